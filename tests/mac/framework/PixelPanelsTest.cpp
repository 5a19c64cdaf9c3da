// The pixel description, image size and transfer syntax panels driven offscreen through their lists,
// fields, steppers and buttons, with the resample method kept between runs and a screenshot of each.
#include "MacTestSupport.h"
#include "NSBox.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSPixelModule.h"
#include "NSStepper.h"
#include "NSTagImageSize.h"
#include "NSTagTransferSyntax.h"
#include "NSTextField.h"
#include "NSUserDefaults.h"
#include "PanelTestSupport.h"
#include "framework/model/PixelFileValues.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace
{
// Reads the offered entries in their order. A missing combo box gives an empty list, so the
// comparison in the test fails instead of crashing.
QStringList Items(NSWindowController& panel, const char* name)
{
    QStringList items;
    if (const auto* combo = panel.outlet<NSComboBox>(name))
        for (NSInteger i = 0; i < combo->numberOfItems(); ++i)
            items << combo->itemObjectValueAtIndex(i);
    return items;
}

NSComboBox* Combo(NSWindowController& panel, const char* name) { return panel.outlet<NSComboBox>(name); }
} // namespace

TEST(NSPixelModuleTest, ListsFollowTheChoicesAndOkReturnsThem)
{
    NSMacTestDriver driver;
    NSPixelModule rgb;
    // The values are bits allocated, bits stored, high bit, samples per pixel, pixel
    // representation, planar configuration and photometric interpretation. They have to be set
    // before window() is called, because the lists are filled from them.
    SetFileValues(rgb, {8, 8, 7, 3, 0, 1, "RGB"});
    ASSERT_NE(rgb.window(), nullptr);
    EXPECT_EQ(Items(rgb, "comboBitsAllocated"), (QStringList{"16", "12", "8"}));
    EXPECT_EQ(Combo(rgb, "comboBitsAllocated")->stringValue(), QStringLiteral("8"));
    EXPECT_EQ(Items(rgb, "comboBitsStored"), QStringList{"8"});
    // A list with a single choice is disabled, as there is nothing to pick.
    EXPECT_FALSE(Enabled(rgb, "comboBitsStored"));
    EXPECT_EQ(Text(rgb, "textFieldHighBit"), QStringLiteral("7"));
    EXPECT_FALSE(Enabled(rgb, "comboPixelRepresentation"));
    EXPECT_EQ(Combo(rgb, "comboSamplesPerPixel")->stringValue(), QStringLiteral("3"));
    EXPECT_TRUE(Enabled(rgb, "comboSamplesPerPixel"));
    EXPECT_EQ(Combo(rgb, "comboPlanarConfiguration")->stringValue(), QStringLiteral("Color by plane"));
    EXPECT_TRUE(Enabled(rgb, "comboPlanarConfiguration"));
    // DICOM text values have an even length, so the three letters of RGB are offered with a space
    // behind them. The file value had none and must still find its entry.
    EXPECT_EQ(Combo(rgb, "comboPhotometricInterpretation")->stringValue(), QStringLiteral("RGB "));
    for (const char* name : {"comboBitsAllocated", "comboSamplesPerPixel", "comboPhotometricInterpretation"})
        EXPECT_FALSE(Combo(rgb, name)->isEditable()) << name;

    // The user's choice of 16 bits: one sample, MONOCHROME2, the high bit of 16 bits stored.
    Combo(rgb, "comboBitsAllocated")->clickItemAtIndex(0);
    // Changing the bits allocated rebuilds the lists that depend on it. The three samples of RGB
    // do not exist at 16 bits, so the earlier selection cannot be kept.
    EXPECT_EQ(Items(rgb, "comboSamplesPerPixel"), QStringList{"1"});
    EXPECT_FALSE(Enabled(rgb, "comboSamplesPerPixel"));
    EXPECT_EQ(Combo(rgb, "comboPhotometricInterpretation")->stringValue(), QStringLiteral("MONOCHROME2 "));
    EXPECT_EQ(Combo(rgb, "comboPlanarConfiguration")->stringValue(), QStringLiteral("Not applicable"));
    EXPECT_FALSE(Enabled(rgb, "comboPlanarConfiguration"));
    EXPECT_EQ(Items(rgb, "comboBitsStored"), (QStringList{"16", "12", "10"}));
    // The high bit is one less than the bits stored: 16 gives 15, and 12, chosen next, gives 11.
    EXPECT_EQ(Text(rgb, "textFieldHighBit"), QStringLiteral("15"));
    Combo(rgb, "comboBitsStored")->clickItemAtIndex(1);
    EXPECT_EQ(Text(rgb, "textFieldHighBit"), QStringLiteral("11"));
    // A typed high bit is not used: OK takes the one the lists gave.
    rgb.outlet<NSTextField>("textFieldHighBit")->setStringValue(QStringLiteral("3"));
    Combo(rgb, "comboPhotometricInterpretation")->clickItemAtIndex(0);
    driver.answerModal([&](QWidget*) { Click(rgb, "buttonOK"); });
    EXPECT_EQ(rgb.runModal(), 1);
    // The high bit is the 11 that belongs to 12 stored bits and not the typed 3. The photometric
    // interpretation comes back with its padding space.
    ExpectFileValues(rgb, {16, 12, 11, 1, 0, 0, "MONOCHROME1 "});

    // Cancel leaves the caller's values.
    NSPixelModule cancelled;
    SetFileValues(cancelled, {16, 12, 11, 1, 1, 0, "MONOCHROME2"});
    ASSERT_NE(cancelled.window(), nullptr);
    EXPECT_EQ(Items(cancelled, "comboPixelRepresentation"), QStringList{"1"});
    // Index 2 is 8 bits. The change gives Cancel something to discard, so the old 16 below proves
    // that nothing was written.
    Combo(cancelled, "comboBitsAllocated")->clickItemAtIndex(2);
    driver.answerModal([&](QWidget*) { Click(cancelled, "buttonCancel"); });
    EXPECT_EQ(cancelled.runModal(), 0);
    EXPECT_EQ(cancelled.nFileBitsAllocated, 16);
    EXPECT_EQ(cancelled.nFilePixelRepresentation, 1);

    // Five samples are not offered under 8 bits: OK asks for a choice instead of writing 0.
    NSPixelModule many;
    SetFileValues(many, {8, 8, 7, 5, 0, 0, "RGB"});
    ASSERT_NE(many.window(), nullptr);
    // No entry matches 5, and none is selected in its place; the gap stays visible to OK.
    EXPECT_EQ(Combo(many, "comboSamplesPerPixel")->indexOfSelectedItem(), -1);
    // Clicked without a modal run. The refusal shows as a close code still 0 and one alert that
    // names the missing choice, and the caller's 5 is left as it was.
    Click(many, "buttonOK");
    EXPECT_EQ(many.closeCode, 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_TRUE(driver.alerts[0].messageText.contains(QStringLiteral("Samples per Pixel")));
    EXPECT_EQ(many.nFileSamplesPerPixel, 5);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(PixelPanelsTest, ScreenshotsShowTheControls)
{
    MacHomeScope home;
    NSPixelModule pixels;
    SetFileValues(pixels, {8, 8, 7, 3, 0, 0, "YBR_FULL"});
    ExpectScreenshotShows(pixels.window(), QStringLiteral("NSPixelModule.png"),
                          {"comboBitsAllocated", "comboBitsStored", "textFieldHighBit", "comboPixelRepresentation",
                           "comboSamplesPerPixel", "comboPlanarConfiguration", "comboPhotometricInterpretation",
                           "buttonHelp", "buttonCancel", "buttonOK"});
    // YBR_FULL has eight characters, an even number, so unlike RGB it gets no space.
    EXPECT_EQ(Combo(pixels, "comboPhotometricInterpretation")->stringValue(), QStringLiteral("YBR_FULL"));
    pixels.close();

    NSTagImageSize size;
    size.setImageWidth_andHeight_andBytesPerPixel(512, 400, 2);
    ExpectScreenshotShows(size.window(), QStringLiteral("NSTagImageSize.png"),
                          {"boxCurrentSize", "textFieldCurrentWidth", "textFieldCurrentHeight", "boxNewSize",
                           "textFieldNewWidth", "stepperNewWidth", "textFieldWidthProp", "stepperWidthProp",
                           "textFieldNewHeight", "stepperNewHeight", "textFieldHeightProp", "stepperHeightProp",
                           "checkBoxConstrainProportions", "comboResampleMethod", "buttonHelp", "buttonOK"});
    size.close();

    NSTagTransferSyntax syntax;
    // A position in the table of syntaxes, set before the window loads. The description has to
    // follow from it without a click.
    syntax.setSelection(25);
    ExpectScreenshotShows(syntax.window(), QStringLiteral("NSTagTransferSyntax.png"),
                          {"comboTransferSyntax", "textFieldDescription", "buttonCancel", "buttonOK"});
    EXPECT_EQ(Text(syntax, "textFieldDescription"), QStringLiteral("JPEG 2000 Image Compression"));
    syntax.close();
}

TEST(NSTagImageSizeTest, FieldsAndSteppersFollowEachOther)
{
    MacHomeScope home;
    NSTagImageSize square;
    square.setImageWidth_andHeight_andBytesPerPixel(512, 512, 2);
    // The new size starts as the current one, even before the window is loaded.
    EXPECT_EQ(square.getNewWidth(), 512u);
    EXPECT_EQ(square.getNewHeight(), 512u);
    ASSERT_NE(square.window(), nullptr);
    // 512 x 512 x 2 are 524288 bytes, and with 1000 bytes to the KB that is 524.29.
    EXPECT_EQ(square.outlet<NSBox>("boxCurrentSize")->title(), QStringLiteral("Current Size: 524.29 KB"));
    EXPECT_EQ(square.outlet<NSBox>("boxNewSize")->title(), QStringLiteral("New Size: 524.29 KB"));
    EXPECT_EQ(Text(square, "textFieldCurrentWidth"), QStringLiteral("512"));
    EXPECT_EQ(Text(square, "textFieldWidthProp"), QStringLiteral("100"));

    NSTagImageSize wide;
    wide.setImageWidth_andHeight_andBytesPerPixel(512, 400, 1);
    ASSERT_NE(wide.window(), nullptr);
    // 256 of 512 is 50 percent, and with the proportions constrained the height follows: half of
    // 400 is 200. The stepper has to take the new value too, or its next step would start from the
    // old one.
    ASSERT_TRUE(wide.outlet<NSTextField>("textFieldNewWidth")->typeStringValue(QStringLiteral("256")));
    ExpectTexts(wide,
                {{"textFieldWidthProp", "50"}, {"textFieldHeightProp", "50"}, {"textFieldNewHeight", "200"}});
    EXPECT_EQ(wide.outlet<NSStepper>("stepperNewHeight")->intValue(), 200);
    // The titles keep the size the panel opened with.
    EXPECT_EQ(wide.outlet<NSBox>("boxNewSize")->title(), QStringLiteral("New Size: 204.80 KB"));
    // Emptying a field disables OK and changes nothing else; 0 disables it; a number enables it again.
    ASSERT_TRUE(wide.outlet<NSTextField>("textFieldNewWidth")->typeStringValue(QString()));
    EXPECT_FALSE(Enabled(wide, "buttonOK"));
    EXPECT_EQ(Text(wide, "textFieldNewHeight"), QStringLiteral("200"));
    ASSERT_TRUE(wide.outlet<NSTextField>("textFieldNewWidth")->typeStringValue(QStringLiteral("0")));
    EXPECT_FALSE(Enabled(wide, "buttonOK"));
    ASSERT_TRUE(wide.outlet<NSTextField>("textFieldNewWidth")->typeStringValue(QStringLiteral("128")));
    EXPECT_TRUE(Enabled(wide, "buttonOK"));
    // The panel recovers from the empty field and the 0: 128 of 512 is 25 percent, which makes the
    // height 100.
    EXPECT_EQ(Text(wide, "textFieldNewHeight"), QStringLiteral("100"));
    // Without the constraint the height stays.
    wide.outlet<QCheckBox>("checkBoxConstrainProportions")->setChecked(false);
    // Here the stepper leads and the field follows. 129 of 512 is 25.2 percent, shown as 25.
    wide.outlet<NSStepper>("stepperNewWidth")->setValue(129);
    ExpectTexts(wide, {{"textFieldNewWidth", "129"},
                       {"textFieldWidthProp", "25"},
                       {"textFieldNewHeight", "100"},
                       {"textFieldHeightProp", "25"}});

    NSTagImageSize odd;
    // Sides that do not divide evenly: 33 percent of 101 is 33.33 and is cut to 33, the same as
    // the width.
    odd.setImageWidth_andHeight_andBytesPerPixel(100, 101, 2);
    ASSERT_NE(odd.window(), nullptr);
    ASSERT_TRUE(odd.outlet<NSTextField>("textFieldWidthProp")->typeStringValue(QStringLiteral("33")));
    ExpectTexts(odd,
                {{"textFieldNewWidth", "33"}, {"textFieldHeightProp", "33"}, {"textFieldNewHeight", "33"}});
    // Fractions and minus signs are not taken by the fields.
    EXPECT_FALSE(odd.outlet<NSTextField>("textFieldNewHeight")->typeStringValue(QStringLiteral("-5")));
    // Refused text leaves the field's old value in place.
    EXPECT_EQ(Text(odd, "textFieldNewHeight"), QStringLiteral("33"));
    NSMacTestDriver driver;
    driver.answerModal([&](QWidget*) { Click(odd, "buttonOK"); });
    EXPECT_EQ(odd.runModal(), 1);
    EXPECT_EQ(odd.getNewWidth(), 33u);
    EXPECT_EQ(odd.getNewHeight(), 33u);
}

TEST(NSTagImageSizeTest, ResampleMethodIsKeptBetweenRuns)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    {
        NSTagImageSize first;
        first.setImageWidth_andHeight_andBytesPerPixel(64, 64, 1);
        ASSERT_NE(first.window(), nullptr);
        EXPECT_EQ(first.getMethod(), 1); // bilinear when nothing is stored
        EXPECT_FALSE(Combo(first, "comboResampleMethod")->isEditable());
        Combo(first, "comboResampleMethod")->clickItemAtIndex(0);
        driver.answerModal([&](QWidget*) { Click(first, "buttonCancel"); });
        // Cancel gives up the dialog but not the method, which is stored all the same.
        EXPECT_EQ(first.runModal(), 0);
    }
    // A new run of the program reads the store again from its file.
    NSUserDefaults::resetStandardUserDefaults();
    // The stored number is one more than the method, so method 0 is kept as 1. A missing key reads
    // as 0, and the two stay apart.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("Resample Method")), 1);
    {
        NSTagImageSize second;
        second.setImageWidth_andHeight_andBytesPerPixel(64, 64, 1);
        ASSERT_NE(second.window(), nullptr);
        EXPECT_EQ(second.getMethod(), 0);
        Combo(second, "comboResampleMethod")->clickItemAtIndex(2);
        // The close box has to keep the method too, here index 2.
        driver.answerModal([&](QWidget* w) { w->close(); }); // the close box
        EXPECT_EQ(second.runModal(), 0);
    }
    // Reset once more, so that the third panel gets the method from the store and not from memory.
    NSUserDefaults::resetStandardUserDefaults();
    NSTagImageSize third;
    ASSERT_NE(third.window(), nullptr);
    EXPECT_EQ(third.getMethod(), 2);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NSTagTransferSyntaxTest, OffersTheAllowedSyntaxesWithThePreselection)
{
    struct Case
    {
        bool rle, lossless;
        // Counts in the full table, while selection() counts in the offered list. The two differ
        // as soon as a flag removes an entry that stands earlier.
        long tablePosition;
        int count;
        const char* selected; // null: none
    } cases[] = {
        {true, true, -1, 27, nullptr},
        {true, true, 4, 27, "1.2.840.10008.1.2.4.50"},
        {true, false, 21, 22, nullptr},                  // 1.2.840.10008.1.2.4.70 is not offered
        {true, false, 25, 22, "1.2.840.10008.1.2.4.91"}, // lower in the list than in the table
        {false, true, 26, 26, nullptr},                  // RLE Lossless
        {false, true, 25, 26, "1.2.840.10008.1.2.4.91"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.tablePosition) + (c.rle ? " rle" : "") + (c.lossless ? " lossless" : ""));
        NSTagTransferSyntax panel;
        // Flags and preselection are set before window(), where the list is built from them.
        panel.bSupportRLE = c.rle;
        panel.bSupportLossless = c.lossless;
        panel.setSelection(c.tablePosition);
        ASSERT_NE(panel.window(), nullptr);
        const QStringList items = Items(panel, "comboTransferSyntax");
        // The full list has 27 entries; without RLE there are 26, without the lossless ones 22.
        EXPECT_EQ(items.size(), c.count);
        EXPECT_EQ(items.front(), QStringLiteral("1.2.840.10008.1.2"));
        EXPECT_EQ(items.contains(QStringLiteral("1.2.840.10008.1.2.5")), c.rle);
        EXPECT_EQ(items.contains(QStringLiteral("1.2.840.10008.1.2.4.57")), c.lossless);
        if (c.selected)
        {
            EXPECT_EQ(panel.getTransferSyntax(), QString::fromLatin1(c.selected));
            // Reads the entry back through selection(), which proves it an index into the list.
            // Table position 25 would lie outside a list of 22.
            EXPECT_EQ(items.at(panel.selection()), QString::fromLatin1(c.selected));
        }
        else
        {
            // A preselection that is not offered selects nothing, rather than the entry that moved
            // into its place. The syntax is then a null string and the description is empty.
            EXPECT_EQ(panel.selection(), -1);
            EXPECT_TRUE(panel.getTransferSyntax().isNull());
            EXPECT_EQ(Text(panel, "textFieldDescription"), QString());
        }
    }

    NSMacTestDriver driver;
    NSTagTransferSyntax panel;
    // The flags keep their defaults here, which offer the full list.
    panel.setSelection(1);
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_EQ(Text(panel, "textFieldDescription"), QStringLiteral("Explicit VR Little Endian"));
    EXPECT_FALSE(Combo(panel, "comboTransferSyntax")->isEditable());
    Combo(panel, "comboTransferSyntax")->clickItemAtIndex(4);
    EXPECT_EQ(Text(panel, "textFieldDescription"), QStringLiteral("JPEG Baseline (Process 1)"));
    // Later flags do not change the offered list.
    panel.bSupportRLE = false;
    driver.answerModal([&](QWidget*) { Click(panel, "buttonOK"); });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.selection(), 4);
    EXPECT_EQ(panel.getTransferSyntax(), QStringLiteral("1.2.840.10008.1.2.4.50"));
    // Still 27 and not 26: the list was built when the window loaded, and clearing the flag
    // afterwards takes nothing out.
    EXPECT_EQ(Items(panel, "comboTransferSyntax").size(), 27);
    EXPECT_EQ(driver.unansweredModals, 0);
}
