// Enabling menu and toolbar items by tag: the rules over scripted states, and the delegate reading the
// program's real state (series opened from files, the current tool, an ejectable medium, the menu bar
// and a toolbar).
#include "AppTestSupport.h"
#include "DADisk.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "ElementVisits.h"
#include "HostileFile.h"
#include "ItemValidation.h"
#include "NSDicomHeaderEditor.h"
#include "ValidationTestSupport.h"
#include "NSFileManager.h"
#include "NSLevelWindow.h"
#include "NSSecondWindow.h"
#include "NSMenu.h"
#include "NSTool.h"
#include "NSToolbar.h"
#include "NSUserOptions.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QTemporaryDir>
#include <functional>

using namespace validationtest;

// The full viewer's rules: first the answers it shares with the disc viewer, then its own.
TEST(ItemValidationTest, MenuRulesOverScriptedStates)
{
    ExpectMenuCases(MenuCasesOfBothViewers(), ValidateMenuItemTag);

    const Script oneFrame = Series(1, 1);
    const Script threeFramesOneFile = Series(3, 1);
    const Script threeFilesLast = Series(3, 3, 2);
    const Script twoSeries = Then(oneFrame, [](State& s) { s.seriesCount = 2; });
    const Script usRegions = Then(oneFrame,
                                  [](State& s)
                                  {
                                      s.hasUSRegions = true;
                                      s.unit = 3;
                                      s.usModality = true;
                                  });
    const MenuCase cases[] = {
        // No series: the items the disc viewer lacks.
        {"nothing open", kNothing, 1064, false},
        {"nothing open", kNothing, 1120, false},
        {"nothing open", kNothing, 2041, true, kOff},
        {"nothing open", kNothing, 10010, false},
        {"nothing open", kNothing, 16030, false},
        {"nothing open", kNothing, 11010, true},
        {"nothing open", kNothing, 18010, true},
        // Merging (1053, several series), combining (1056, frames in several files) and splitting (1057,
        // frames in one file).
        {"one frame", oneFrame, 1053, false},
        {"one frame", oneFrame, 1056, false},
        {"one frame", oneFrame, 1057, false},
        {"three frames one file", threeFramesOneFile, 1056, false},
        {"three frames one file", threeFramesOneFile, 1057, true},
        {"three files last frame", threeFilesLast, 1056, true},
        {"three files last frame", threeFilesLast, 1057, false},
        // Several series.
        {"two series", twoSeries, 1053, true},
        {"two series", twoSeries, 1064, true},
        {"two series", twoSeries, 1062, false},
        {"two series", twoSeries, 2111, true},
        {"same study open", Then(twoSeries, [](State& s) { s.sameStudyOpen = true; }), 1062, true},
        // Selection layers the selection tools hold on.
        {"polygon selection", Tool(5), 4040, false, kOn},
        {"polygon selection", Tool(5), 9072, true, kOn},
        {"eyedropper", Tool(10), 4040, false, kOn},
        {"colour probe", Tool(11), 4040, true, kOff},
        // Ultrasound regions.
        {"ultrasound regions", usRegions, 3140, true},
        {"ultrasound regions", usRegions, 3153, true},
        {"not ultrasound", oneFrame, 3140, false},
        // Images and files.
        {"16-bit first file", Then(oneFrame, [](State& s) { s.firstFile16Bit = true; }), 5310, false},
        {"16-bit active frame file", Then(oneFrame, [](State& s) { s.activeFrameFile16Bit = true; }), 5310,
         true},
        {"multi-frame file", Then(oneFrame, [](State& s) { s.activeFileMultiFrame = true; }), 2190, true},
        {"polyline only", Then(oneFrame, [](State& s) { s.framesHaveAnnotationsRoisOrPolylines = true; }),
         2091, true},
        // Selections.
        {"selection", Then(oneFrame, [](State& s) { s.regionExists = true; }), 10030, true},
        {"selection", Then(oneFrame, [](State& s) { s.regionExists = true; }), 10099, true},
        {"selection", Then(oneFrame, [](State& s) { s.regionExists = true; }), 10040, false},
        {"no selection", oneFrame, 10170, false},
        {"kept selection", Then(oneFrame, [](State& s) { s.keptSelections = 1; }), 10150, true},
        {"selection undo", Then(oneFrame, [](State& s) { s.regionCanUndo = true; }), 10100, true},
        {"selection undo", Then(oneFrame, [](State& s) { s.regionCanUndo = true; }), 10110, false},
        // Later menus.
        {"database results", [](State& s) { s.dbHasSelectedResults = true; }, 12101, true},
        {"network results", kNothing, 16020, false},
        {"a DICOM node", [](State& s) { s.hasDicomNodes = true; }, 16030, true},
        {"CT of 5 frames", Then(Series(5, 5), [](State& s) { s.mprModality = true; }), 15010, true},
        {"CT of 4 frames", Then(Series(4, 4), [](State& s) { s.mprModality = true; }), 15020, false},
        {"template", oneFrame, 13021, true},
    };
    ExpectMenuCases(cases, ValidateMenuItemTag);
}

TEST(ItemValidationTest, ToolbarRulesOverScriptedStates)
{
    ExpectToolbarCases(ToolbarCasesOfBothViewers(), ValidateToolbarItemTag);

    const ToolbarCase cases[] = {
        // Splitting needs frames in one file.
        {"one frame", Series(1, 1), 1057, false},
        {"three frames", Series(3, 1), 1057, true},
        // Only the asked tool's own item shows as selected.
        {"distance tool", Tool(13), 9010, true},
        {"template without series", kNothing, 13011, false},
    };
    ExpectToolbarCases(cases, ValidateToolbarItemTag);
}

namespace
{
using Launched = apptest::LaunchedShell;

// The enabled state and check mark the delegate gives an item of the tag.
std::pair<bool, long> Validate(AppDelegate& delegate, NSInteger tag)
{
    NSMenuItem item(QStringLiteral("Item"));
    item.setTag(tag);
    item.setState(kLeft);
    const bool enabled = delegate.validateMenuItem(&item);
    return {enabled, item.state()};
}

// Whether each item, by tag, is enabled as the table says.
void ExpectEnabled(AppDelegate& delegate, std::initializer_list<std::pair<NSInteger, bool>> items)
{
    for (const auto& [tag, enabled] : items)
        EXPECT_EQ(Validate(delegate, tag).first, enabled) << "item " << tag;
}

void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

TEST(AppValidationTest, TheDelegateReadsTheOpenSeriesTheToolAndTheOptions)
{
    QTemporaryDir folder;
    const QString one = folder.filePath(QStringLiteral("one.dcm"));
    const QString three = folder.filePath(QStringLiteral("three.dcm"));
    Fixture({QStringLiteral("image"), one, QStringLiteral("series=1.2.3.4.1")});
    Fixture({QStringLiteral("image"), three, QStringLiteral("frames=3"), QStringLiteral("series=1.2.3.4.3")});
    Launched shell;
    AppDelegate& d = shell.delegate;
    NSTool::setTool(NSTool::kPan);

    EXPECT_EQ(Validate(d, 1010), std::make_pair(true, kLeft));
    EXPECT_EQ(Validate(d, 1050).first, false);
    EXPECT_EQ(Validate(d, 9010), std::make_pair(true, kOn));

    // One frame of one 16-bit file, written with the file preamble.
    ASSERT_NE(d.openFile(one), nullptr);
    ExpectEnabled(d, {{1050, true},
                      {1057, false},
                      {7010, false},
                      {5012, false},
                      {1087, true},
                      {5310, true},
                      {2160, false}});
    EXPECT_TRUE(Validate(d, 5250).first) << "a monochrome image takes palettes";
    ExpectEnabled(d, {{2050, true}, {1053, false}});

    // The three-frame series becomes the active one: it plays, splits and steps forward.
    ASSERT_NE(d.openFile(three), nullptr);
    EXPECT_EQ(d.getDocument()->getActiveSeries(), 1);
    ExpectEnabled(d, {{1057, true}, {7010, true}, {5012, true}, {5010, false}, {2190, true}});
    // Both series come from one study of the fixture.
    ExpectEnabled(d, {{1053, true}, {1062, true}});
    d.setActiveFrame(2);
    ExpectEnabled(d, {{5010, true}, {5012, false}, {7060, true}});

    // The text tool holds texts and arrows on whatever the option says.
    NSTool::setTool(21);
    EXPECT_EQ(Validate(d, 4020), std::make_pair(false, kOn));
    EXPECT_EQ(Validate(d, 9150), std::make_pair(true, kOn));
    EXPECT_EQ(Validate(d, 9010), std::make_pair(true, kOff));
    NSTool::setTool(NSTool::kPan);
    for (bool on : {false, true})
    {
        SetApplyZoomToRange(on);
        EXPECT_EQ(Validate(d, 2044), std::make_pair(true, on ? kOn : kOff));
    }
    SetApplyZoomToRange(false);

    // The views: the MPR view hides the tiles layout item while it shows.
    EXPECT_TRUE(Validate(d, 14010).first);
    d.onMenuWindowViewMPR(nullptr);
    EXPECT_FALSE(Validate(d, 14010).first);
    d.onMenuWindowViewSeries(nullptr);
    d.getDocument()->clear();
    d.onSeriesChanged(true);
    EXPECT_FALSE(Validate(d, 1050).first);
}

namespace
{
// What a click makes the program validate: the toolbar's items and, as a menu opens, its items.
void ValidateToolbarAndMenus(AppDelegate& delegate)
{
    if (delegate.toolbar) delegate.toolbar->validateVisibleItems();
    std::function<void(NSMenu*)> update = [&](NSMenu* menu)
    {
        if (!menu) return;
        menu->update();
        for (NSInteger i = 0; i < menu->numberOfItems(); ++i)
            if (NSMenuItem* item = menu->itemAtIndex(i)) update(item->submenu());
    };
    update(NSApp->mainMenu());
}
} // namespace

// A file of a million elements: validating the toolbar and the menus again and again looks at none of
// its elements, since what the rules ask of the data set (modality, pixel spacing, patient and study)
// was taken once and kept. An edit of a header through the Edit menu is what they answer right after.
TEST(AppValidationTest, ValidationLooksAtNoElementOfALargeFileAndFollowsAnEditOfAHeader)
{
    const HostileFile file("outoforder", QStringLiteral("falling.dcm"), {"1000000"});
    ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.dcm"));
    Fixture({QStringLiteral("image"), small, QStringLiteral("series=1.2.3.4.9")});
    Launched shell;
    AppDelegate& d = shell.delegate;
    ASSERT_NE(d.openFile(file.path), nullptr);
    ASSERT_NE(d.toolbar, nullptr);
    ValidateToolbarAndMenus(d);

    const uint64_t visits = ElementVisits::OnThisThread();
    const unsigned long taken = DICOMSeries::dataSetFactsTaken();
    for (int click = 0; click < 5; ++click)
        ValidateToolbarAndMenus(d);
    // One lookup of an element the file lacks walks all of its million.
    EXPECT_LT(ElementVisits::OnThisThread() - visits, 100000u);
    EXPECT_EQ(DICOMSeries::dataSetFactsTaken(), taken);

    ASSERT_NE(d.openFile(small), nullptr);
    ASSERT_EQ(d.getDocument()->getActiveSeries(), 1);
    EXPECT_FALSE(Validate(d, 3140).first) << "not an ultrasound image";
    shell.driver.answerModal(
        [](QWidget* w)
        {
            auto* editor = static_cast<NSDicomHeaderEditor*>(NSWindowController::controllerOfWindow(w));
            ASSERT_TRUE(editor && editor->pFile);
            CDicomTag modality(0x0008, 0x0060, "US");
            editor->pFile->ValidateTag(&modality);
            editor->pFile->AddTag(&modality);
            editor->isEdited = true;
            NSMacTestDriver::click(editor->outlet<QAbstractButton>("buttonOK"));
        });
    NSMenuItem* edit = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Edit"))->submenu()->itemWithTag(2100);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->sendAction());
    EXPECT_EQ(d.getDocument()->getSeries()->getDICOMSeries()->GetDicomFile(0UL)->GetModality(), "US");
    EXPECT_TRUE(Validate(d, 3140).first) << "an ultrasound image now";
}

TEST(AppValidationTest, DiscOpenCommandsNeedADicomdirFileOnTheFirstEjectableMedium)
{
    const apptest::MediaScope media;
    const QString medium = media.Path(QStringLiteral("media/DISC"));
    QDir().mkpath(medium);
    media.Device("sr0", "removable", "1\n");
    media.Device("sr0", "events", "media_change eject_request\n");
    media.Mount("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + medium.toUtf8() + " iso9660 ro 0 0\n");

    Launched shell;
    EXPECT_FALSE(Validate(shell.delegate, 1018).first) << "no DICOMDIR";
    // A folder named DICOMDIR is not a DICOMDIR file.
    ASSERT_TRUE(QDir(medium).mkdir(QStringLiteral("DICOMDIR")));
    EXPECT_FALSE(Validate(shell.delegate, 1018).first);
    EXPECT_FALSE(Validate(shell.delegate, 1019).first);
    ASSERT_TRUE(QDir(medium).rmdir(QStringLiteral("DICOMDIR")));
    WriteText(medium + QStringLiteral("/DICOMDIR"), "x");
    EXPECT_TRUE(Validate(shell.delegate, 1018).first);
    EXPECT_TRUE(Validate(shell.delegate, 1019).first);
}

TEST(AppValidationTest, TheToolbarIsLockedDuringCineAndSelectsTheToolsItem)
{
    Launched shell;
    AppDelegate& d = shell.delegate;
    const QJsonObject definition = QJsonDocument::fromJson(R"({"identifier": "Main", "selectable":
        ["Pan Hand", "Distance Tool", "Selection"], "items": [
        {"identifier": "Pan Hand", "tag": 9010},
        {"identifier": "Distance Tool", "tag": 9120},
        {"identifier": "Selection", "tag": 9071},
        {"identifier": "Frames", "tag": 17020, "action": "onMenuWindowViewFrames:"},
        {"identifier": "Close", "tag": 1020, "action": "onMenuWindowViewSeries:"}]})")
                                       .object();
    std::unique_ptr<NSToolbar> toolbar(NSToolbar::toolbarFromDefinition(definition));
    d.toolbar = toolbar.get();
    const auto enabled = [&](const char* identifier)
    { return toolbar->itemWithIdentifier(QString::fromLatin1(identifier))->isEnabled(); };

    NSTool::setTool(13);
    toolbar->validateVisibleItems();
    EXPECT_EQ(toolbar->selectedItemIdentifier(), QStringLiteral("Distance Tool"));
    EXPECT_TRUE(enabled("Pan Hand"));
    EXPECT_TRUE(enabled("Frames"));
    EXPECT_FALSE(enabled("Close")) << "no series";
    // Its action reaches the delegate.
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("Frames"))->sendAction());
    EXPECT_EQ(d.selectedTab, 1);

    NSTool::setTool(6);
    toolbar->validateVisibleItems();
    EXPECT_EQ(toolbar->selectedItemIdentifier(), QStringLiteral("Selection"));

    NSTool::setTool(NSTool::kCine);
    toolbar->validateVisibleItems();
    for (const char* identifier : {"Pan Hand", "Distance Tool", "Selection", "Frames", "Close"})
        EXPECT_FALSE(enabled(identifier)) << identifier;
    EXPECT_FALSE(toolbar->itemWithIdentifier(QStringLiteral("Frames"))->sendAction());
    NSTool::restoreTool();
    NSTool::setTool(NSTool::kPan);
    d.toolbar = nullptr;
}

TEST(AppValidationTest, TheMenuBarSendsToTheDelegateAndHoldsThePresets)
{
    apptest::Shell shell;
    g_arLevelWindows = NSMutableArrayNew<NSLevelWindow>();
    for (int i = 0; i < 12; ++i)
        g_arLevelWindows->push_back(NSLevelWindow(QStringLiteral("P%1").arg(i + 1), 40 + i, 400));
    SaveLevelWindows();
    g_arLevelWindows.reset();
    shell.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    shell.launch();
    AppDelegate& d = shell.delegate;
    NSMenu* menu = NSApp->mainMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu, d.mainMenu.get());
    NSMenu* presets =
        menu->itemWithTitle(QStringLiteral("Image"))->submenu()->itemWithTitle(QStringLiteral("Level-Window"))->submenu();
    ASSERT_EQ(presets->numberOfItems(), 12);
    EXPECT_EQ(presets->itemAtIndex(11)->tag(), 5102);
    EXPECT_EQ(presets->itemAtIndex(11)->title(), QStringLiteral("12. P12"));

    NSMenu* window = menu->itemWithTitle(QStringLiteral("Window"))->submenu();
    window->update();
    NSMenuItem* frames = window->itemWithTitle(QStringLiteral("Frames"));
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(frames->isEnabled());
    EXPECT_TRUE(frames->sendAction());
    EXPECT_EQ(d.selectedTab, 1);
    NSMenu* network = menu->itemWithTitle(QStringLiteral("Network"))->submenu();
    EXPECT_TRUE(network->performActionForItemAtIndex(0));
    EXPECT_EQ(d.getSecondWindowController()->selectedTab, 1);
    // The menu bar shows in the main window.
    EXPECT_NE(d.getMainWindow()->findChild<QMenuBar*>(), nullptr);
}
