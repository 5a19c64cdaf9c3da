// The canvas size, insert position, new-file type and movie frame-time panels, driven offscreen through
// their fields, steppers, combos and buttons.
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSCanvasSize.h"
#include "NSComboBox.h"
#include "NSInsertImageToFile.h"
#include "NSMacTestDriver.h"
#include "NSMovieOptions.h"
#include "NSSelectFileType.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "PanelTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace
{
// Goes through the field's typing path, so the panel reacts as it would to a user. False means
// either that no such outlet exists or that the field refused the text, so callers assert on it
// when the text ought to be taken.
bool Type(NSWindowController& panel, const char* name, const QString& text)
{
    auto* field = panel.outlet<NSTextField>(name);
    return field && field->typeStringValue(text);
}
} // namespace

TEST(NSCanvasSizeTest, TypedSizesAndPercentagesFollowEachOther)
{
    // One edit and the full state expected after it. The four texts cover both sizes and both
    // percentages, so a field that should have stayed as it was is checked as well as those that
    // follow.
    struct Case
    {
        // With proportions kept, one edit moves all four fields: width 1024 is 200 % of 512, which
        // makes the height 512. Without them only the pair of the edited side moves: width 100
        // gives 20 % (19.53 rounded) and the height stays 256.
        bool constrained;
        const char* field;
        const char* typed;
        const char* width;
        const char* widthProp;
        const char* height;
        const char* heightProp;
        // Whether OK is enabled afterwards. One zero side is enough to disable it, as in the row
        // where the height is 0 and the width still 512.
        bool ok;
    } cases[] = {
        {true, "textFieldNewWidth", "1024", "1024", "200", "512", "200", true},
        {true, "textFieldWidthProp", "33", "169", "33", "84", "33", true},
        {true, "textFieldNewHeight", "128", "256", "50", "128", "50", true},
        {true, "textFieldHeightProp", "150", "768", "150", "384", "150", true},
        {false, "textFieldNewWidth", "100", "100", "20", "256", "100", true},
        {false, "textFieldHeightProp", "1", "512", "100", "3", "1", true},
        {true, "textFieldNewWidth", "0", "0", "0", "0", "0", false},
        {false, "textFieldNewHeight", "0", "512", "100", "0", "0", false},
        {true, "textFieldNewWidth", "", "", "100", "256", "100", false}, // empty: only OK changes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        // A new panel for each row, since every expected value is worked out from the 512 x 256
        // start and not from the row before.
        NSCanvasSize panel;
        // Results round to the nearest pixel: 33 % of 512 is 168.96 and shows 169, 33 % of 256 is
        // 84.48 and shows 84, and 1 % of 256 is 2.56 and shows 3.
        panel.setImageWidth_andHeight_andBytesPerPixel(512, 256, 2);
        ASSERT_NE(panel.window(), nullptr);
        // Set before typing, because the edit itself makes the other fields follow.
        panel.outlet<QCheckBox>("checkBoxConstrainProportions")->setChecked(c.constrained);
        ASSERT_TRUE(Type(panel, c.field, QString::fromLatin1(c.typed)));
        EXPECT_EQ(Text(panel, "textFieldNewWidth"), QString::fromLatin1(c.width));
        EXPECT_EQ(Text(panel, "textFieldWidthProp"), QString::fromLatin1(c.widthProp));
        EXPECT_EQ(Text(panel, "textFieldNewHeight"), QString::fromLatin1(c.height));
        EXPECT_EQ(Text(panel, "textFieldHeightProp"), QString::fromLatin1(c.heightProp));
        EXPECT_EQ(Enabled(panel, "buttonOK"), c.ok);
    }
}

TEST(NSCanvasSizeTest, LoadStateStepperPositionAndResponses)
{
    HelpBookScope book;
    // Declared before the panel and so destroyed after it; it gathers the opened help pages and
    // supplies the answers to the modal runs below.
    NSMacTestDriver driver;
    NSCanvasSize panel;
    panel.setImageWidth_andHeight_andBytesPerPixel(512, 256, 2);
    ASSERT_NE(panel.window(), nullptr);
    // 512 * 256 pixels of 2 bytes are 262144 bytes, and the title counts 1000 bytes to the KB,
    // hence 262.14. Both boxes agree until a size is changed.
    EXPECT_EQ(panel.outlet<NSBox>("boxCurrentSize")->title(), QStringLiteral("Current Size: 262.14 KB"));
    EXPECT_EQ(panel.outlet<NSBox>("boxNewSize")->title(), QStringLiteral("New Size: 262.14 KB"));
    EXPECT_EQ(Text(panel, "textFieldCurrentWidth"), QStringLiteral("512"));
    EXPECT_EQ(Text(panel, "textFieldHeightProp"), QStringLiteral("100"));
    // Positions count from 0 while the button names count from 1, so position 4 belongs to
    // buttonPosition5.
    EXPECT_EQ(panel.getPosition(), 4);
    EXPECT_TRUE(panel.outlet<QAbstractButton>("buttonPosition5")->isChecked());
    EXPECT_FALSE(Type(panel, "textFieldNewWidth", QStringLiteral("2.5"))); // no fractions
    EXPECT_FALSE(Type(panel, "textFieldNewWidth", QStringLiteral("-2")));

    // One step from 100 to 101 % gives 517.12 and 258.56 pixels, rounded to 517 and 259.
    panel.outlet<NSStepper>("stepperWidthProp")->stepUp(); // 101 %, proportions kept
    ExpectTexts(panel,
                {{"textFieldWidthProp", "101"}, {"textFieldNewWidth", "517"}, {"textFieldNewHeight", "259"}});
    // The steppers must follow the texts too, or the next click on one would start from an old
    // value.
    EXPECT_EQ(panel.outlet<NSStepper>("stepperNewHeight")->intValue(), 259);

    // Buttons and combo are two views of one position. This goes from button to combo, and the
    // combo click further down goes the other way.
    NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonPosition9"));
    EXPECT_EQ(panel.outlet<NSComboBox>("comboPosition")->indexOfSelectedItem(), 8);
    EXPECT_EQ(panel.getPosition(), 8);
    // Exactly one of the nine buttons may be on, so the whole set is checked and not just the
    // clicked one. The temporary Latin-1 name lives until the outlet call has returned.
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(
            panel.outlet<QAbstractButton>(QStringLiteral("buttonPosition%1").arg(k).toLatin1().constData())
                ->isChecked(),
            k == 9);
    panel.outlet<NSComboBox>("comboPosition")->clickItemAtIndex(0);
    EXPECT_EQ(panel.getPosition(), 0);
    EXPECT_TRUE(panel.outlet<QAbstractButton>("buttonPosition1")->isChecked());
    EXPECT_FALSE(panel.outlet<QAbstractButton>("buttonPosition9")->isChecked());

    NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonHelp"));
    // Asserted, since the next line reads element 0.
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(
        QStringLiteral("Book/image_image_resize_canvas_size.html")));

    // The close box is Cancel.
    driver.answerModal([&](QWidget* w) { w->close(); });
    // The answer is registered before runModal, which uses it while it runs. Closing returns 0,
    // the value for no change.
    EXPECT_EQ(panel.runModal(), 0);
    // The panel now stands at 517 x 259. The height for 1024 still comes from the original 512 x
    // 256, giving 512; taken from the current, rounded sizes it would be 513.
    driver.answerModal(
        [&](QWidget*)
        {
            Type(panel, "textFieldNewWidth", QStringLiteral("1024"));
            NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonOK"));
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.getNewWidth(), 1024u);
    EXPECT_EQ(panel.getNewHeight(), 512u);
    EXPECT_EQ(driver.unansweredModals, 0);
}

// Time in milliseconds and frames per second are reciprocal: 1000 / 40 is 25 and 1000 / 3 is
// 333.33. A time of 0 shows 0 frames per second instead of dividing by it.
TEST(NSMovieOptionsTest, FrameTimesAndFramesPerSecondFollowEachOther)
{
    struct Case
    {
        double given;
        // Null means that nothing is typed and the row checks the state after loading.
        const char* field; // typed into, after choosing its combo item
        const char* typed;
        const char* time;
        // Unrounded at load (1000 / 66.7 is 14.992503748) but with two decimals once the time has
        // been typed, so the same 66.7 then shows 14.99.
        const char* fps;
        // The value getFrameTime gives back. When the rate is typed it is the rounded time, 333.33
        // and not 333.333...; when the time field is emptied, the last value, 66.7, is kept.
        double frameTime;
        // Whether the original value can be restored: the frame time must differ from the given
        // one, and the given one must not be 0.
        bool restore;
    } cases[] = {
        {66.7, nullptr, "", "66.7", "14.992503748", 66.7, false}, // at load, unrounded
        {66.7, "textFieldFrameTime", "40", "40", "25", 40, true},
        {66.7, "textFieldFramesPerSecond", "3", "333.33", "3", 333.33, true},
        {66.7, "textFieldFrameTime", "66.7", "66.7", "14.99", 66.7, false},
        {66.7, "textFieldFrameTime", "0", "0", "0", 0, true},
        {66.7, "textFieldFrameTime", "", "", "0", 66.7, false}, // empty: the other field shows 0 only
        {0, nullptr, "", "0", "0", 0, false},
        {0, "textFieldFrameTime", "50", "50", "20", 50, false}, // nothing to restore to
    };
    for (const Case& c : cases)
    {
        // The field may be null, and a std::string must not be built from a null pointer.
        SCOPED_TRACE(std::string(c.field ? c.field : "load") + " <- " + c.typed);
        NSMovieOptions panel;
        panel.setFrameTime(c.given);
        ASSERT_NE(panel.window(), nullptr);
        if (c.field)
        {
            // The rate field is disabled until combo item 1 is chosen; without this step the
            // typing would be refused and the assertion below would fail.
            if (std::string(c.field) == "textFieldFramesPerSecond")
                panel.outlet<NSComboBox>("comboFrameTime")->clickItemAtIndex(1);
            ASSERT_TRUE(Type(panel, c.field, QString::fromLatin1(c.typed)));
        }
        EXPECT_EQ(Text(panel, "textFieldFrameTime"), QString::fromLatin1(c.time));
        EXPECT_EQ(Text(panel, "textFieldFramesPerSecond"), QString::fromLatin1(c.fps));
        EXPECT_DOUBLE_EQ(panel.getFrameTime(), c.frameTime);
        EXPECT_EQ(Enabled(panel, "buttonOriginalValue"), c.restore);
    }
}

TEST(NSMovieOptionsTest, ComboPicksTheTypedFieldRestoreAndResponses)
{
    NSMacTestDriver driver;
    NSMovieOptions panel;
    panel.setFrameTime(66.7);
    ASSERT_NE(panel.window(), nullptr);
    auto* time = panel.outlet<NSTextField>("textFieldFrameTime");
    auto* fps = panel.outlet<NSTextField>("textFieldFramesPerSecond");
    EXPECT_TRUE(time->isEnabled());
    EXPECT_FALSE(fps->isEnabled());
    EXPECT_FALSE(fps->typeStringValue(QStringLiteral("3"))); // disabled: the user cannot type there
    // Nine fraction digits are what the loaded rate 14.992503748 needs, so the limit has to lie at
    // nine or above but below ten.
    EXPECT_FALSE(time->typeStringValue(QStringLiteral("1.0000000001"))); // ten fraction digits
    panel.outlet<NSComboBox>("comboFrameTime")->clickItemAtIndex(1);
    EXPECT_FALSE(time->isEnabled());
    EXPECT_TRUE(fps->isEnabled());
    ASSERT_TRUE(fps->typeStringValue(QStringLiteral("3")));
    // Typing 3 had made the time 333.33. Restoring brings back the exact given number and the
    // unrounded rate text, as at load, and then disables the button again.
    NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonOriginalValue"));
    EXPECT_DOUBLE_EQ(panel.getFrameTime(), 66.7);
    EXPECT_EQ(time->stringValue(), QStringLiteral("66.7"));
    EXPECT_EQ(fps->stringValue(), QStringLiteral("14.992503748"));
    EXPECT_FALSE(Enabled(panel, "buttonOriginalValue"));

    driver.answerModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(panel.runModal(), 0);
    driver.answerModal(
        [&](QWidget*)
        {
            // Item 1 is still selected from above, so the time field has to be enabled again
            // before 40 can be typed.
            panel.outlet<NSComboBox>("comboFrameTime")->clickItemAtIndex(0);
            time->typeStringValue(QStringLiteral("40"));
            NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonCancel"));
        });
    // Cancel only changes the answer. The typed 40 stays in the panel, as the last run shows by
    // returning it after a plain OK, so a caller must look at the result of runModal before using
    // getFrameTime.
    EXPECT_EQ(panel.runModal(), 0);
    driver.answerModal([&](QWidget*) { NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonOK")); });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_DOUBLE_EQ(panel.getFrameTime(), 40);
}

TEST(NSInsertImageToFileTest, RadiosPlaceThePicturesAndTheAnswerIsAlwaysOne)
{
    NSMacTestDriver driver;
    // Without setIsSingleFrame the panel starts at "before first", with the places at both ends
    // open to choice.
    NSInsertImageToFile multi;
    ASSERT_NE(multi.window(), nullptr);
    EXPECT_TRUE(multi.radioBeforeFirst()->isChecked());
    EXPECT_TRUE(multi.radioAfterLast()->isEnabled());
    NSMacTestDriver::click(multi.radioAfterLast());
    NSMacTestDriver::click(multi.radioAfterLast()); // a second click keeps it on
    EXPECT_EQ(multi.getSelection(), 3);
    EXPECT_TRUE(multi.radioAfterLast()->isChecked());
    EXPECT_FALSE(multi.radioBeforeFirst()->isChecked());
    driver.answerModal([](QWidget* w) { w->close(); });
    // Even the close box answers 1 here, so the caller cannot tell it from OK and goes by
    // getSelection alone.
    EXPECT_EQ(multi.runModal(), 1);

    NSInsertImageToFile single;
    // Given before the window is first asked for. With a single frame the two end positions are
    // disabled and the choice starts at "before current", selection 0.
    single.setIsSingleFrame(true);
    ASSERT_NE(single.window(), nullptr);
    EXPECT_TRUE(single.radioBeforeCurrent()->isChecked());
    EXPECT_FALSE(single.radioBeforeFirst()->isEnabled());
    EXPECT_FALSE(single.radioAfterLast()->isEnabled());
    EXPECT_EQ(single.getSelection(), 0);
    NSMacTestDriver::click(single.radioAfterCurrent());
    EXPECT_EQ(single.getSelection(), 2);
    // The radios exclude each other: turning one on has to turn the former one off.
    EXPECT_FALSE(single.radioBeforeCurrent()->isChecked());
    driver.answerModal([&](QWidget*) { NSMacTestDriver::click(single.outlet<QAbstractButton>("buttonOK")); });
    EXPECT_EQ(single.runModal(), 1);

    // The file type panel follows the same pattern: a default radio, a selection number, and 1 as
    // the answer even when it is closed.
    NSSelectFileType type;
    ASSERT_NE(type.window(), nullptr);
    EXPECT_TRUE(type.outlet<QRadioButton>("radioMultiFrame")->isChecked());
    NSMacTestDriver::click(type.outlet<QRadioButton>("radioSingleFrame"));
    EXPECT_EQ(type.getSelection(), 1);
    EXPECT_FALSE(type.outlet<QRadioButton>("radioMultiFrame")->isChecked());
    driver.answerModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(type.runModal(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
