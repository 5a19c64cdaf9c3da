// The level/window panel and the presets: the panel shows and sets windows in the series' display units
// (a CT's Hounsfield units reach the frames as stored values), follows the VOI LUT switch and the
// apply-to-range option; the presets window edits, stores and restores the preset list, and the Image
// menu's preset items follow the list the window leaves.
#include "ImageCommandsTestSupport.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "NSComboBox.h"
#include "NSInsertLevelWindow.h"
#include "NSLevelWindowPanel.h"
#include "NSLevelWindowPresets.h"
#include "NSMenu.h"
#include "NSViewMPR.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace imagetest;

namespace
{
// A CT of six frames (window 40/400 in Hounsfield units) open as the active series of a launched shell.
struct OpenedCT
{
    // Members initialise in declaration order and are destroyed in reverse, so this order matters:
    // the directory must exist before MakeCT writes into it, and the shell goes away before the
    // directory that holds its open file.
    QTemporaryDir dir;
    QString ct = MakeCT(dir, 6, 40, 400);
    Launched shell;
    // Null when the file gives no series; the member initialiser cannot assert, so each test using
    // this struct checks it first.
    CDicomSeries* series = OpenActive(shell.delegate, ct);
};

// The centre of every frame in frame order, as GetWindowCenter holds it, which is in stored
// values: 40 HU in a CT with intercept -1024 reads as 1064 here. The series must not be null.
std::vector<int> StoredCenters(CDicomSeries* series)
{
    std::vector<int> centers;
    for (unsigned long n = 0; n < series->GetFrameCount(); ++n) centers.push_back(series->GetFrame(n)->GetWindowCenter());
    return centers;
}

// The six window controls' states, the three for the centre first and then the three for the
// width. Tests compare the result with std::vector<bool>(6, state), so one comparison covers them
// all.
std::vector<bool> Enabled(const NSLevelWindowPanel& panel)
{
    return {panel.sliderCenter()->isEnabled(), panel.stepperCenter()->isEnabled(), panel.textFieldCenter()->isEnabled(),
            panel.sliderWidth()->isEnabled(),  panel.stepperWidth()->isEnabled(),  panel.textFieldWidth()->isEnabled()};
}

// Looked up by title from the main menu on each call, so a test that asks again after the presets
// window closes sees the menu as it is then. Neither title may be missing, as nothing here checks
// for null.
NSMenu* PresetMenu()
{
    NSMenuItem* image = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Image"));
    return image->submenu()->itemWithTitle(QStringLiteral("Level-Window"))->submenu();
}

QPushButton* Button(const NSWindowController& window, const char* name)
{
    return window.outlet<QPushButton>(name);
}

// Answers the next insert or edit dialog with the three texts and OK (or Cancel).
void AnswerPreset(NSMacTestDriver& driver, const QString& title, const QString& level, const QString& width,
                  bool ok = true)
{
    // The lambda runs only when the dialog opens, after this function has returned, so it captures
    // by value; the texts are references to the callers' temporaries and would dangle otherwise.
    // Callers therefore queue the answer first and click the button that opens the dialog next.
    driver.answerModal(
        [=](QWidget* window)
        {
            auto* dialog = dynamic_cast<NSInsertLevelWindow*>(NSWindowController::controllerOfWindow(window));
            // A failed ASSERT leaves only this lambda, not the test that queued it, and it needs a
            // lambda returning void.
            ASSERT_NE(dialog, nullptr);
            dialog->textFieldTitle()->typeStringValue(title);
            dialog->textFieldLevel()->typeStringValue(level);
            dialog->textFieldWindow()->typeStringValue(width);
            NSMacTestDriver::click(Button(*dialog, ok ? "buttonOK" : "buttonCancel"));
        });
}

// Read from the global preset list and not from the table, so the tests see what the window's
// buttons do to the data itself.
QStringList Titles()
{
    QStringList titles;
    for (const NSLevelWindow& preset : *g_arLevelWindows) titles << preset.title;
    return titles;
}
} // namespace

TEST(LevelWindowPanel, WithoutASeriesEverythingIsEmptyAndOff)
{
    Launched shell;
    NSLevelWindowPanel* panel = shell.delegate.getLevelWindowPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->window(), nullptr);
    EXPECT_EQ(panel->sliderCenter()->minValue(), 0);
    EXPECT_EQ(panel->sliderCenter()->maxValue(), 255);
    EXPECT_EQ(panel->sliderWidth()->maxValue(), 255);
    // With no series the fields still show a number, 0, within the fallback range of 0 to 255.
    EXPECT_EQ(panel->textFieldCenter()->stringValue(), QStringLiteral("0"));
    EXPECT_EQ(panel->textFieldWidth()->stringValue(), QStringLiteral("0"));
    EXPECT_EQ(Enabled(*panel), std::vector<bool>(6, false));
    EXPECT_FALSE(panel->checkEnableLUT()->isEnabled());
    EXPECT_FALSE(panel->checkEnableLUT()->isChecked());
    EXPECT_FALSE(panel->comboLUT()->isEnabled());
    EXPECT_EQ(panel->comboLUT()->numberOfItems(), 0);
    // A move without a series moves only its twins.
    panel->sliderCenter()->setValue(40);
    // The slider's change is passed on to the stepper and the text field even though there is no
    // window to set.
    EXPECT_EQ(panel->stepperCenter()->intValue(), 40);
    EXPECT_EQ(panel->textFieldCenter()->intValue(), 40);

    // The View menu item shows it, and closes it when shown.
    NSMenuItem* item = NSApp->mainMenu()->itemWithTitle(QStringLiteral("View"))->submenu()->itemWithTag(3020);
    ASSERT_NE(item, nullptr);
    // The same item is sent twice because its action toggles: the first press shows the panel, the
    // second closes it.
    EXPECT_TRUE(item->sendAction());
    EXPECT_TRUE(panel->window()->isVisible());
    EXPECT_TRUE(item->sendAction());
    EXPECT_FALSE(panel->window()->isVisible());
}

TEST(LevelWindowPanel, CentreInHounsfieldUnitsReachesTheFramesAsStoredValues)
{
    QTemporaryDir dir;
    const QString ct = MakeCT(dir, 9, 300, 1000);
    // One run of the test for each setting of the apply-to-range option; everything else stays
    // equal, so a difference in the stored centres comes from the option alone.
    struct Case
    {
        bool toRange;
        std::vector<int> expected; // stored centres of frames 0..8 after the move to 40 HU
    };
    // The stored centre of a frame the move leaves alone. Display value = stored × 1 - 1024, so
    // the file's 300 HU is stored as 1324, and the new 40 HU as 1064.
    const int none = 300 + 1024;
    // Without the option only the active frame, 4, changes. With it frames 3 to 7 change, both
    // ends included, which makes five values of 1064.
    const Case cases[] = {
        {false, {none, none, none, none, 1064, none, none, none, none}},
        {true, {none, none, none, 1064, 1064, 1064, 1064, 1064, none}},
    };
    for (const Case& c : cases)
    {
        // A new shell opens the file again for each case, so the second case does not start from
        // the windows the first one set.
        Launched shell;
        AppDelegate& app = shell.delegate;
        CDicomSeries* series = OpenActive(app, ct);
        ASSERT_NE(series, nullptr);
        // Range and active frame are set straight on the core series, before onSeriesChanged is
        // called and the panel is read. The active frame lies inside the range, so both cases
        // change frame 4.
        series->SetFrameRangeFrom(3);
        series->SetFrameRangeTo(7);
        series->SetActiveFrame(4);
        SetApplyWindowToRange(c.toRange);
        NSLevelWindowPanel* panel = app.getLevelWindowPanel();
        ASSERT_NE(panel->window(), nullptr);
        app.onSeriesChanged(false);
        // Shown in Hounsfield units, ranges ascending.
        EXPECT_EQ(panel->textFieldCenter()->intValue(), 300);
        EXPECT_EQ(panel->textFieldWidth()->intValue(), 1000);
        // The image's stored values start at 0, so a minimum below zero shows that the slider
        // works in Hounsfield units.
        EXPECT_LT(panel->sliderCenter()->minValue(), 0);
        EXPECT_EQ(panel->sliderCenter()->minValue(), std::min(series->GetMinCenter(), series->GetMaxCenter()));
        EXPECT_EQ(Enabled(*panel), std::vector<bool>(6, true));
        // MakeCT writes no VOI LUT, so there is nothing to switch on or choose.
        EXPECT_FALSE(panel->checkEnableLUT()->isEnabled());
        EXPECT_FALSE(panel->comboLUT()->isEnabled());

        panel->sliderCenter()->setValue(40);
        EXPECT_EQ(panel->stepperCenter()->intValue(), 40);
        EXPECT_EQ(panel->textFieldCenter()->intValue(), 40);
        EXPECT_EQ(StoredCenters(series), c.expected) << "range " << c.toRange;
        // The series reports its current centre in display units, while the frames just compared
        // hold 1064 for the same window.
        EXPECT_EQ(series->GetCurrentCenter(), 40);
        // Moving the centre must leave the width alone. With a slope of 1 the width is the same
        // number in both units.
        EXPECT_EQ(series->GetFrame(4)->GetWindowWidth(), 1000);
        // A window set elsewhere (the default-window command) reaches the panel.
        app.updateWindowCenter_andWidth(-500, 1500);
        // This is the opposite direction to the slider move: the application sets the window and
        // the panel's controls take over its values.
        EXPECT_EQ(panel->textFieldCenter()->intValue(), -500);
        EXPECT_EQ(panel->sliderWidth()->intValue(), 1500);
    }
    // The option is set through a free function and not through a shell, so it is switched off
    // again for whatever runs next.
    SetApplyWindowToRange(false);
}

TEST(LevelWindowPanel, AClickOnAnMprTileHandsItsSeriesToThePanel)
{
    OpenedCT opened;
    AppDelegate& app = opened.shell.delegate;
    CDicomSeries* series = opened.series;
    ASSERT_NE(series, nullptr);
    NSLevelWindowPanel* panel = app.getLevelWindowPanel();
    ASSERT_NE(panel->window(), nullptr);
    app.onMenuWindowViewMPR(nullptr);
    NSViewMPR* mpr = app.getMPRView();
    ASSERT_FALSE(mpr->isHidden());
    // A fixed size gives the click grid below a known area; the tile sizes are then calculated
    // again, because they depend on the view's size.
    mpr->resize(600, 600);
    app.calculateTileSizesAndScales(1);
    // Cleared so that a series found in the panel later can only have come from a click.
    panel->setSeries(nullptr);
    // Clicks across the view until one lands on a tile that shows an image.
    bool handed = false;
    // The grid runs from 20 to 580 in steps of 40, 15 points each way and at most 225 clicks. This
    // avoids fixing the tile layout in the test, and both loops stop at the first hit.
    for (int y = 20; y < 600 && !handed; y += 40)
        for (int x = 20; x < 600 && !handed; x += 40)
        {
            NSMacTestDriver::click(mpr, QPoint(x, y));
            const int tile = mpr->getActiveTile();
            // The panel's series must be non-null as well as equal: it was cleared above, so a
            // tile without a series would otherwise match it as null against null. The check on
            // tile keeps a negative index from being converted to a huge unsigned one.
            if (tile >= 0 && panel->pSeries && panel->pSeries == mpr->getDicomSeriesOfTile(uint32_t(tile)))
                handed = true;
        }
    EXPECT_TRUE(handed);
}

// With slope -1 and intercept 100 a stored 0 displays as 100 and a stored 200 as -100, so
// converting the ends of a range swaps their order. The panel has to sort them before giving them
// to its controls.
TEST(LevelWindowPanel, ANegativeSlopeStillGivesAscendingRanges)
{
    QTemporaryDir dir;
    const QString path = WriteImage(dir, QStringLiteral("neg.dcm"),
                                    {QStringLiteral("slope=-1"), QStringLiteral("intercept=100")});
    // No shell is launched in this test, so it installs the image bridge itself before it opens a
    // file.
    DicomImage::installImageBridge();
    DICOMSeries wrapper;
    ASSERT_TRUE(wrapper.openFile(path));
    CDicomSeries* series = wrapper.getDICOMSeries();
    // Declared after the wrapper, so the panel is destroyed first and does not outlive the series
    // it points to.
    NSLevelWindowPanel panel;
    panel.setSeries(series);
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_EQ(panel.sliderCenter()->minValue(), std::min(series->GetMinCenter(), series->GetMaxCenter()));
    EXPECT_EQ(panel.sliderCenter()->maxValue(), std::max(series->GetMinCenter(), series->GetMaxCenter()));
    EXPECT_LT(panel.sliderCenter()->minValue(), panel.sliderCenter()->maxValue());
    EXPECT_LT(panel.stepperWidth()->minimum(), panel.stepperWidth()->maximum());
}

TEST(LevelWindowPanel, VoiLutSwitchAndChoice)
{
    QTemporaryDir dir;
    const QString path = WriteImage(dir, QStringLiteral("voi.dcm"), {QStringLiteral("voilut=3")});
    Launched shell;
    AppDelegate& app = shell.delegate;
    CDicomSeries* series = OpenActive(app, path);
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(series->HasVOILUT());
    NSLevelWindowPanel* panel = app.getLevelWindowPanel();
    ASSERT_NE(panel->window(), nullptr);
    // Switched off explicitly, so the test does not depend on the state in which the series opens.
    series->EnableVOILUT(false);
    app.onSeriesChanged(false);
    EXPECT_TRUE(panel->checkEnableLUT()->isEnabled());
    EXPECT_FALSE(panel->checkEnableLUT()->isChecked());
    EXPECT_EQ(panel->comboLUT()->numberOfItems(), 3);
    // The entries are numbered from 1 while indexes count from 0, so index 2 carries the text 3.
    EXPECT_EQ(panel->comboLUT()->itemObjectValueAtIndex(2), QStringLiteral("3"));
    EXPECT_EQ(Enabled(*panel), std::vector<bool>(6, true));
    // A choice while the switch is off changes nothing.
    panel->comboLUT()->clickItemAtIndex(2);
    EXPECT_FALSE(series->IsVOILUTEnabled());

    NSMacTestDriver::click(panel->checkEnableLUT());
    EXPECT_TRUE(series->IsVOILUTEnabled());
    EXPECT_TRUE(panel->checkEnableLUT()->isChecked());
    // The first table is selected, which shows that the click on index 2 made while the switch was
    // off was not kept for later.
    EXPECT_EQ(panel->comboLUT()->indexOfSelectedItem(), 0);
    // While a VOI LUT is in force it takes the place of the centre and width, so all six window
    // controls are off.
    EXPECT_EQ(Enabled(*panel), std::vector<bool>(6, false));
    panel->comboLUT()->clickItemAtIndex(2);
    // The series counts its tables from 0 like the combo box, so the entry with the text 3 is
    // table 2.
    EXPECT_EQ(series->GetVOILUT(), 2);

    // The main window's VOI LUT button switches it off; the panel follows.
    app.onButtonEnableVoiLUT(nullptr);
    EXPECT_FALSE(series->IsVOILUTEnabled());
    EXPECT_FALSE(panel->checkEnableLUT()->isChecked());
    EXPECT_EQ(Enabled(*panel), std::vector<bool>(6, true));
}

TEST(LevelWindowPresets, FirstStartListsTheBuiltInPresetsInTableAndMenu)
{
    Launched shell;
    NSMenu* menu = PresetMenu();
    ASSERT_EQ(menu->numberOfItems(), 9);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("1. CT - Abdomen"));
    // Tags run on from 5091 by position in the list: the first preset has 5091 and the ninth, at
    // index 8, has 5099.
    EXPECT_EQ(menu->itemAtIndex(0)->tag(), 5091);
    EXPECT_EQ(menu->itemAtIndex(0)->keyEquivalent(), QStringLiteral("1"));
    // The key equivalent holds the digit alone; the Command modifier appears in the Qt shortcut as
    // Qt::CTRL, which is how Qt names the Command key on macOS.
    EXPECT_EQ(menu->itemAtIndex(0)->qAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(menu->itemAtIndex(8)->title(), QStringLiteral("9. US - Low Contrast"));
    EXPECT_EQ(menu->itemAtIndex(8)->tag(), 5099);
    EXPECT_EQ(menu->itemAtIndex(8)->keyEquivalent(), QStringLiteral("9"));
    EXPECT_EQ(menu->itemAtIndex(8)->qAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_9));

    NSLevelWindowPresets presets;
    ASSERT_NE(presets.window(), nullptr);
    NSTableView* table = presets.tableView();
    ASSERT_EQ(table->numberOfRows(), 9);
    // The arguments are column, then row: this reads the title, level and width of the second
    // preset.
    EXPECT_EQ(table->textAtColumn_row(0, 1), QStringLiteral("CT - Lung"));
    EXPECT_EQ(table->textAtColumn_row(1, 1), QStringLiteral("-500"));
    EXPECT_EQ(table->textAtColumn_row(2, 1), QStringLiteral("1500"));
    // Row 0 selected, no series open.
    EXPECT_EQ(table->selectedRow(), 0);
    // On the first row nothing can move up, so First and Previous are off while Next and Last are
    // on. Editing and deleting need only a selected row; applying also needs a series.
    const std::pair<const char*, bool> states[] = {
        {"buttonFirst", false}, {"buttonPrevious", false}, {"buttonNext", true},       {"buttonLast", true},
        {"buttonEditRow", true}, {"buttonDeleteRow", true}, {"buttonApplyWindow", false},
    };
    for (const auto& [name, enabled] : states) EXPECT_EQ(Button(presets, name)->isEnabled(), enabled) << name;
    // Row 8 is the last of nine, so the states of the move buttons turn round.
    table->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(8), false);
    EXPECT_FALSE(Button(presets, "buttonNext")->isEnabled());
    EXPECT_FALSE(Button(presets, "buttonLast")->isEnabled());
    EXPECT_TRUE(Button(presets, "buttonFirst")->isEnabled());
    presets.onButtonCancel();
}

TEST(LevelWindowPresets, OkStoresInsertionsAndRebuildsTheMenuCancelRestores)
{
    Launched shell;
    NSMacTestDriver& driver = shell.driver;
    // The answer is queued before the menu item is sent, because sendAction runs the window
    // modally and returns only once this handler has closed it. The same holds inside: each
    // AnswerPreset comes before the click that opens its dialog.
    driver.answerModal(
        [&](QWidget* window)
        {
            auto* presets = dynamic_cast<NSLevelWindowPresets*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(presets, nullptr);
            AnswerPreset(driver, QStringLiteral("Liver"), QStringLiteral("60"), QStringLiteral("160"));
            NSMacTestDriver::click(Button(*presets, "buttonInsertRow"));
            // The new preset is added after the nine built-in ones and becomes the selected row,
            // index 9.
            EXPECT_EQ(presets->tableView()->selectedRow(), 9);
            // A level of 0 is a real centre; a width of 0 or Cancel adds nothing.
            AnswerPreset(driver, QStringLiteral("Water"), QStringLiteral("0"), QStringLiteral("400"));
            NSMacTestDriver::click(Button(*presets, "buttonInsertRow"));
            AnswerPreset(driver, QStringLiteral("Flat"), QStringLiteral("40"), QStringLiteral("0"));
            NSMacTestDriver::click(Button(*presets, "buttonInsertRow"));
            AnswerPreset(driver, QStringLiteral("Gone"), QStringLiteral("40"), QStringLiteral("80"), false);
            NSMacTestDriver::click(Button(*presets, "buttonInsertRow"));
            // Nine built-in presets plus Liver and Water make 11; Flat with its width of 0 and the
            // cancelled Gone are not added.
            EXPECT_EQ(presets->tableView()->numberOfRows(), 11);
            NSMacTestDriver::click(Button(*presets, "buttonOK"));
        });
    NSMenu* options = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Options"))->submenu();
    ASSERT_TRUE(options->itemWithTag(14020)->sendAction());
    // A dialog that opened without a queued answer would be counted here.
    EXPECT_EQ(driver.unansweredModals, 0);

    // A missing key becomes an empty array, so the test fails on the size instead of reading an
    // empty optional.
    const QJsonArray stored = shell.defaults().arrayForKey(QStringLiteral("Level Window Values")).value_or(QJsonArray());
    EXPECT_EQ(stored.size(), 11);
    NSMenu* menu = PresetMenu();
    ASSERT_EQ(menu->numberOfItems(), 11);
    EXPECT_EQ(menu->itemAtIndex(9)->title(), QStringLiteral("10. Liver"));
    // The numbering goes on past the ninth item: 5091 + 9 = 5100. Shortcuts do not, since there is
    // no single digit for a tenth preset.
    EXPECT_EQ(menu->itemAtIndex(9)->tag(), 5100);
    EXPECT_TRUE(menu->itemAtIndex(9)->keyEquivalent().isEmpty());
    EXPECT_EQ(menu->itemAtIndex(10)->title(), QStringLiteral("11. Water"));
    // Loads the list again from the defaults, so the comparisons below test what was stored and
    // not the list still in memory from the editing.
    LoadLevelWindows();
    ASSERT_EQ(g_arLevelWindows->size(), 11u);
    EXPECT_EQ(g_arLevelWindows->at(9), NSLevelWindow(QStringLiteral("Liver"), 60, 160));
    EXPECT_EQ(g_arLevelWindows->at(10), NSLevelWindow(QStringLiteral("Water"), 0, 400));

    // Moves, an edit and a deletion, then Cancel: the stored list comes back, in memory and in the menu.
    driver.answerModal(
        [&](QWidget* window)
        {
            auto* presets = dynamic_cast<NSLevelWindowPresets*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(presets, nullptr);
            NSTableView* table = presets->tableView();
            // Liver, at index 9 of 0 to 10, is moved to 0, 1, 10 and back to 9. The selection has
            // to follow it each time, because every button acts on the selected row.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(9), false);
            NSMacTestDriver::click(Button(*presets, "buttonFirst"));
            EXPECT_EQ(table->selectedRow(), 0);
            EXPECT_EQ(Titles().mid(0, 3), (QStringList{"Liver", "CT - Abdomen", "CT - Lung"}));
            NSMacTestDriver::click(Button(*presets, "buttonNext"));
            EXPECT_EQ(table->selectedRow(), 1);
            NSMacTestDriver::click(Button(*presets, "buttonLast"));
            EXPECT_EQ(Titles().back(), QStringLiteral("Liver"));
            NSMacTestDriver::click(Button(*presets, "buttonPrevious"));
            EXPECT_EQ(table->selectedRow(), 9);
            // Back at index 9 with Water behind it, so the four moves together leave the order as
            // it was.
            EXPECT_EQ(Titles().mid(9), (QStringList{"Liver", "Water"}));
            // Edit: the dialog opens on the preset's values; a width of 0 keeps the preset.
            driver.answerModal(
                [&](QWidget* w)
                {
                    auto* dialog = dynamic_cast<NSInsertLevelWindow*>(NSWindowController::controllerOfWindow(w));
                    ASSERT_NE(dialog, nullptr);
                    EXPECT_EQ(dialog->textFieldTitle()->stringValue(), QStringLiteral("Liver"));
                    EXPECT_EQ(dialog->textFieldLevel()->stringValue(), QStringLiteral("60"));
                    EXPECT_EQ(dialog->textFieldWindow()->stringValue(), QStringLiteral("160"));
                    dialog->textFieldWindow()->typeStringValue(QStringLiteral("0"));
                    NSMacTestDriver::click(Button(*dialog, "buttonOK"));
                });
            NSMacTestDriver::click(Button(*presets, "buttonEditRow"));
            EXPECT_EQ(g_arLevelWindows->at(9), NSLevelWindow(QStringLiteral("Liver"), 60, 160));
            // The same rule as for inserting: a level of 0 is accepted as a real centre, whereas
            // the width of 0 was refused.
            AnswerPreset(driver, QStringLiteral("Liver 2"), QStringLiteral("0"), QStringLiteral("150"));
            NSMacTestDriver::click(Button(*presets, "buttonEditRow"));
            EXPECT_EQ(g_arLevelWindows->at(9), NSLevelWindow(QStringLiteral("Liver 2"), 0, 150));
            table->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(0), false);
            NSMacTestDriver::click(Button(*presets, "buttonDeleteRow"));
            // After the deletion the selection stays on row 0, which now holds the preset that was
            // second.
            EXPECT_EQ(table->selectedRow(), 0);
            EXPECT_EQ(Titles().front(), QStringLiteral("CT - Lung"));
            EXPECT_EQ(table->numberOfRows(), 10);
            // By now the list in memory differs from the stored one by a changed preset and a
            // missing one, so Cancel has something to undo.
            NSMacTestDriver::click(Button(*presets, "buttonCancel"));
        });
    ASSERT_TRUE(options->itemWithTag(14020)->sendAction());
    ASSERT_EQ(g_arLevelWindows->size(), 11u);
    EXPECT_EQ(Titles().front(), QStringLiteral("CT - Abdomen"));
    EXPECT_EQ(g_arLevelWindows->at(9), NSLevelWindow(QStringLiteral("Liver"), 60, 160));
    // The edits were made in memory only; the stored array keeps its 11 entries throughout.
    EXPECT_EQ(shell.defaults().arrayForKey(QStringLiteral("Level Window Values")).value_or(QJsonArray()).size(), 11);
    EXPECT_EQ(PresetMenu()->itemAtIndex(0)->title(), QStringLiteral("1. CT - Abdomen"));
    EXPECT_EQ(PresetMenu()->numberOfItems(), 11);
}

TEST(LevelWindowPresets, PresetsApplyInHounsfieldUnitsToTheFrameRange)
{
    OpenedCT opened;
    CDicomSeries* series = opened.series;
    ASSERT_NE(series, nullptr);
    series->SetFrameRangeFrom(1);
    series->SetFrameRangeTo(3);
    series->SetActiveFrame(2);
    SetApplyWindowToRange(true);
    // "CT - Lung" from the Image menu: -500/1500 HU on frames 1 to 3 only.
    ASSERT_TRUE(PresetMenu()->itemWithTag(5092)->sendAction());
    // Stored centres again: the file's 40 HU is 1064 and the preset's -500 HU is 524.
    const int kept = 40 + 1024, lung = -500 + 1024;
    EXPECT_EQ(StoredCenters(series), (std::vector<int>{kept, lung, lung, lung, kept, kept}));
    EXPECT_EQ(series->GetFrame(3)->GetWindowWidth(), 1500);
    // Frame 4 lies just past the end of the range and keeps the file's width.
    EXPECT_EQ(series->GetFrame(4)->GetWindowWidth(), 400);
    // An item past the end of the list does nothing.
    NSMenuItem past(QStringLiteral("past"), QStringLiteral("onMenuImageLevelWindow:"));
    // Nine presets use the tags 5091 to 5099, so 5100 asks for index 9, one past the end. The
    // action still counts as sent, and the centre stays at -500.
    past.setTag(5091 + 9);
    EXPECT_TRUE(past.sendAction());
    EXPECT_EQ(series->GetCurrentCenter(), -500);

    // The presets window's Apply, with the range switch off: the active frame only.
    SetApplyWindowToRange(false);
    NSLevelWindowPresets presets;
    ASSERT_NE(presets.window(), nullptr);
    // The window finds the active series by itself; the test never hands it one.
    EXPECT_EQ(presets.pSeries, series);
    presets.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(3), false);
    ASSERT_TRUE(Button(presets, "buttonApplyWindow")->isEnabled());
    NSMacTestDriver::click(Button(presets, "buttonApplyWindow"));
    // Only frame 2 leaves the lung window; frames 1 and 3 keep 524 although they are in the range.
    // The preset's centre of 40 HU equals the file's, so the width of 80, against 400 in the file,
    // is what shows that the preset was applied.
    EXPECT_EQ(StoredCenters(series), (std::vector<int>{kept, lung, 40 + 1024, lung, kept, kept}));
    EXPECT_EQ(series->GetFrame(2)->GetWindowWidth(), 80);
    presets.onButtonCancel();
}
