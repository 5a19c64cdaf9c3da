// The number list panel, its one-number panels and the read-only list, driven through their controls.
#include "CDicomTag.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSMacTestDriver.h"
#include "NSTagNumber.h"
#include "NSTagValue.h"
#include "NSTextField.h"
#include "PanelTestSupport.h"
#include "TagValueText.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>

namespace
{
// The length comes from the byte count, so an odd or partial value can be built on purpose; the VR
// is set afterwards because the constructor takes only the tag, the length and the data.
CDicomTag Element(unsigned short group, unsigned short element, const char* vr, std::vector<unsigned char> bytes)
{
    CDicomTag tag(group, element, (unsigned int)bytes.size(), bytes.data());
    tag.SetVR(vr);
    return tag;
}

// Goes through the table itself, so the panel learns of the selection as it would from a user's
// click. The false argument replaces the selection rather than adding to it.
void Select(NSTagNumber& panel, NSUInteger row)
{
    panel.outlet<NSTableView>("tableView")->selectRowIndexes_byExtendingSelection(NSIndexSet({row}), false);
}

// Reads the text the table displays, not the panel's own values, so a list that changed without
// its table being refreshed would show up as a mismatch.
QStringList Rows(NSTagNumber& panel)
{
    auto* table = panel.outlet<NSTableView>("tableView");
    QStringList rows;
    for (NSInteger r = 0; r < table->numberOfRows(); ++r)
        rows << table->textAtColumn_row(0, r);
    return rows;
}

// Answers the next one-number panel by typing text and pressing OK (or Cancel when text is null).
void AnswerOneNumber(NSMacTestDriver& driver, const char* text)
{
    // The lambda runs after this function has returned, so it captures the pointer by value; the
    // text must live until then, as a string literal does. Call this before the click that opens
    // the panel, because that click does not return until the panel has closed.
    driver.answerModal(
        [text](QWidget* w)
        {
            if (!text) {
                NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonCancel")));
                return;
            }
            w->findChild<NSTextField*>(QStringLiteral("textFieldValue"))->typeStringValue(QString::fromLatin1(text));
            NSMacTestDriver::click(w->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
}
} // namespace

TEST(NSTagNumberTest, LoadsTheValuesOfEachVR)
{
    // Bytes are little-endian: 00 02 reads as 0x0200, which is 512, and FF FF as SS is -1. The
    // last FL case is about 1e-7, which six fixed decimals would show as 0.000000, so nine
    // significant digits are expected instead.
    struct Case
    {
        const char* vr;
        std::vector<unsigned char> bytes;
        QStringList rows;
        const char* title;
    } cases[] = {
        {"US", {0x00, 0x02, 0x00, 0x00}, {"512", "0"}, "Unsigned Short"},
        {"SS", {0xFF, 0xFF}, {"-1"}, "Signed Short"},
        {"FL", {0x00, 0x00, 0x00, 0x3F}, {"0.500000"}, "Floating Point Single"},
        {"FL", {0x95, 0xBF, 0xD6, 0x33}, {"1.00000001e-07"}, "Floating Point Single"},
    };
    for (const auto& c : cases) {
        // The tag number stays the same in every case, so the description is "Rows" throughout
        // while the window title follows the VR.
        const CDicomTag tag = Element(0x0028, 0x0010, c.vr, c.bytes);
        NSTagNumber panel;
        panel.setDICOMTag(&tag);
        ASSERT_NE(panel.window(), nullptr);
        EXPECT_EQ(Rows(panel), c.rows) << c.vr;
        EXPECT_EQ(panel.window()->windowTitle(), QLatin1String(c.title));
        EXPECT_EQ(panel.outlet<NSBox>("tagDescription")->title(), QStringLiteral("Rows"));
    }
}

TEST(NSTagNumberTest, EditsMovesAndAcceptsTheList)
{
    // The steps below build on each other: each one starts from the rows and the selection that
    // the step before it left, so moving or removing one changes what the later ones must expect.
    NSMacTestDriver driver;
    const CDicomTag tag = Element(0x0028, 0x0010, "US", {1, 0, 2, 0, 3, 0});
    NSTagNumber panel;
    panel.setDICOMTag(&tag);
    ASSERT_NE(panel.window(), nullptr);
    // The test has selected nothing yet: the move buttons are off, but Edit is already available.
    EXPECT_TRUE(Enabled(panel, "buttonEdit"));
    EXPECT_FALSE(Enabled(panel, "buttonFirst"));
    EXPECT_FALSE(Enabled(panel, "buttonNext"));

    Select(panel, 2);
    EXPECT_TRUE(Enabled(panel, "buttonFirst"));
    EXPECT_FALSE(Enabled(panel, "buttonLast"));
    // The value 3 jumps from row 2 to row 0 and the selection goes with it, which is why the next
    // click on the Last button moves the same value back.
    Click(panel, "buttonFirst");
    EXPECT_EQ(Rows(panel), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(panel.outlet<NSTableView>("tableView")->selectedRow(), 0);
    Click(panel, "buttonLast");
    EXPECT_EQ(Rows(panel), (QStringList{"1", "2", "3"}));
    Click(panel, "buttonLast"); // on the last row: nothing moves
    EXPECT_EQ(Rows(panel), (QStringList{"1", "2", "3"}));

    // Insert with no selection: 0 at the top; its panel is cancelled and the 0 stays.
    panel.outlet<NSTableView>("tableView")->deselectAll();
    AnswerOneNumber(driver, nullptr);
    Click(panel, "buttonInsert");
    EXPECT_EQ(Rows(panel), (QStringList{"0", "1", "2", "3"}));

    // A US value out of range is refused with a prompt and the panel stays open until a number comes.
    driver.answerModal(
        [&](QWidget* w)
        {
            auto* field = w->findChild<NSTextField*>(QStringLiteral("textFieldValue"));
            EXPECT_EQ(field->stringValue(), QStringLiteral("0"));
            auto* ok = w->findChild<QAbstractButton*>(QStringLiteral("buttonOK"));
            // 70000 is above the US maximum of 65535, -1 is below zero, and the last two are not
            // numbers. Each refusal raises one alert, which gives the count of four checked after
            // the edit.
            for (const char* bad : {"70000", "-1", "x", ""}) {
                field->typeStringValue(QString::fromLatin1(bad));
                NSMacTestDriver::click(ok);
                EXPECT_TRUE(w->isVisible()) << bad;
            }
            // The largest US value is accepted and closes the panel; without an accepted text the
            // click on Edit would never return.
            field->typeStringValue(QStringLiteral("65535"));
            NSMacTestDriver::click(ok);
        });
    Select(panel, 0);
    Click(panel, "buttonEdit");
    EXPECT_EQ(driver.alerts.size(), 4u);
    EXPECT_EQ(Rows(panel), (QStringList{"65535", "1", "2", "3"}));

    Select(panel, 1);
    Click(panel, "buttonDelete");
    EXPECT_EQ(Rows(panel), (QStringList{"65535", "2", "3"}));
    // The selection stays on row 1, which now holds the value 2 that moved up.
    EXPECT_EQ(panel.outlet<NSTableView>("tableView")->selectedRow(), 1);

    driver.answerModal([&](QWidget*) { Click(panel, "buttonOK"); });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.getValues(), (QStringList{"65535", "2", "3"}));
    EXPECT_EQ(driver.unansweredModals, 0);

    // An offscreen picture of the panel with its controls.
    NSTagNumber shown;
    shown.setDICOMTag(&tag);
    shown.window()->show();
    const QImage shot = shown.window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // QImage::save does not create missing folders, so the folder is made first, relative to the
    // working directory.
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral("screenshots/NSTagNumber.png")));
    for (const char* name : {"tableView", "buttonFirst", "buttonPrevious", "buttonNext", "buttonLast", "buttonInsert",
                             "buttonEdit", "buttonDelete", "buttonOK", "buttonCancel"}) {
        auto* w = shown.outlet<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        // The control's rectangle is mapped to window coordinates and must lie wholly inside the
        // picture, so a control that is only partly cut off fails too.
        EXPECT_TRUE(shot.rect().contains(QRect(w->mapTo(shown.window(), QPoint(0, 0)), w->size()))) << name;
    }
    shown.close();
}

TEST(NSTagNumberTest, OneNumberPanelsRefuseTextsOutsideTheirRange)
{
    // The accepted integers are the limits of their types: -32768 for SS and 4294967295 for UL.
    // For FD, 1e400 is refused because a double ends near 1.8e308.
    struct Case
    {
        const char* vr;
        const char* text;
        bool accepted;
    } cases[] = {{"SS", "40000", false}, {"SS", "x", false}, {"SS", "-32768", true}, {"UL", "-1", false},
                 {"UL", "4294967295", true}, {"FD", "1e-7", true}, {"FD", "1e400", false}, {"US", "70000", false}};
    for (const auto& c : cases) {
        NSMacTestDriver driver;
        const auto panel = NSTagValuePanel::panelForVR(c.vr);
        ASSERT_NE(panel, nullptr) << c.vr;
        panel->setStringValue_withCodePage_andDescription(c.text, "", "Rows");
        ASSERT_NE(panel->window(), nullptr);
        // Even a text that is out of range is shown as given; the check comes only when OK is
        // pressed.
        EXPECT_EQ(panel->outlet<NSTextField>("textFieldValue")->stringValue(), QLatin1String(c.text));
        driver.answerModal(
            [&](QWidget* w)
            {
                // A refused text leaves the panel open, so Cancel has to end it or runModal would
                // not return. An accepted one has already closed it with the result 1.
                Click(*panel, "buttonOK");
                if (w->isVisible()) Click(*panel, "buttonCancel");
            });
        EXPECT_EQ(panel->runModal(), c.accepted ? 1 : 0) << c.vr << " " << c.text;
        EXPECT_EQ(driver.alerts.size(), c.accepted ? 0u : 1u);
        if (c.accepted) { EXPECT_EQ(panel->stringValue(), QLatin1String(c.text)); }
    }
    // SS, US and UL start their help with the heading line, FD with the definition; none has a length line.
    EXPECT_EQ(TagValueText::Help("US").rfind("US Unsigned Short", 0), 0u);
    // Finding the text at position 0 with rfind limited to 0 is a test for a prefix.
    EXPECT_EQ(TagValueText::Help("FD").rfind("A binary floating-point", 0), 0u);
    EXPECT_EQ(TagValueText::Help("SS").find("Length"), std::string::npos);
}

TEST(NSTagNumberViewerTest, ListsWholeItemsOnly)
{
    NSMacTestDriver driver;
    // Five bytes make two whole SS values, 1 and -1; the trailing 9 is half a value and must not
    // become a row.
    const CDicomTag ss = Element(0x0028, 0x0010, "SS", {1, 0, 0xFF, 0xFF, 9});
    NSTagNumberViewer viewer;
    viewer.setDICOMTag(&ss);
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_EQ(viewer.arrayValues, (QStringList{"1", "-1"}));
    EXPECT_EQ(viewer.outlet<NSTableView>("tableView")->numberOfRows(), 2);
    EXPECT_FALSE(viewer.tableNumberValue.tableView_objectValueForTableColumn_row(nullptr, nullptr, 0).isValid());
    driver.answerModal([&](QWidget*) { Click(viewer, "buttonOK"); });
    EXPECT_EQ(viewer.runModal(), 1);
}
