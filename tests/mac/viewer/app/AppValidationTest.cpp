// Enabling menu and toolbar items by tag: the rules over scripted states, and the delegate reading the
// program's real state (series opened from files, the current tool, an ejectable medium, the menu bar
// and a toolbar).
#include "AppTestSupport.h"
#include "DADisk.h"
#include "DICOMSeries.h"
#include "ItemValidation.h"
#include "ValidationTestSupport.h"
#include "NSFileManager.h"
#include "NSLevelWindow.h"
#include "NSSecondWindow.h"
#include "NSMenu.h"
#include "NSTool.h"
#include "NSToolbar.h"
#include "NSUserOptions.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QTemporaryDir>
#include <functional>

using namespace validationtest;

TEST(ItemValidationTest, MenuRulesOverScriptedStates)
{
    const Script loading = [](State& s) { s.loading = true; };
    const Script disc = [](State& s) { s.discDICOMDIR = true; };
    const Script undo = [](State& s) { s.canUndo = true; };
    const Script tool = [](State& s) { s.tool = 0; };
    const auto withTool = [](int t) { return Script([t](State& s) { s.tool = t; }); };
    const Script oneFrame = Series(1, 1);
    const Script threeFramesOneFile = Series(3, 1);
    const Script threeFilesLast = Series(3, 3, 2);
    const Script twoSeries = Then(oneFrame, [](State& s) { s.seriesCount = 2; });
    const Script spacing = Then(oneFrame, [](State& s) { s.hasPixelSpacing = true; s.unit = 2; });
    const Script mmNoSpacing = Then(oneFrame, [](State& s) { s.unit = 1; });
    const Script usRegions = Then(oneFrame, [](State& s) { s.hasUSRegions = true; s.unit = 3; s.usModality = true; });
    const Script texts = [](State& s) { s.viewTextsAndArrows = false; s.viewMeasurements = true; };

    const MenuCase cases[] = {
        // No series: the open commands, layer switches, tools and items without a rule are on.
        {"nothing open", kNothing, 1010, true},
        {"nothing open", kNothing, 1017, true},
        {"nothing open", kNothing, 1018, false},
        {"nothing open", kNothing, 1020, false},
        {"nothing open", kNothing, 1030, false},
        {"nothing open", kNothing, 1050, false},
        {"nothing open", kNothing, 1064, false},
        {"nothing open", kNothing, 1120, false},
        {"nothing open", kNothing, 1200, false},
        {"nothing open", kNothing, 2010, false},
        {"nothing open", kNothing, 2041, true, kOff},
        {"nothing open", kNothing, 2070, false},
        {"nothing open", kNothing, 3080, true, kOff},
        {"nothing open", kNothing, 3100, false},
        {"nothing open", kNothing, 3160, true, kOff},
        {"nothing open", kNothing, 4010, true, kOff},
        {"nothing open", kNothing, 4020, true, kOff},
        {"nothing open", kNothing, 5010, false},
        {"nothing open", kNothing, 5012, false},
        {"nothing open", kNothing, 5091, false},
        {"nothing open", kNothing, 5241, false, kOff},
        {"nothing open", kNothing, 6010, false},
        {"nothing open", kNothing, 7010, false},
        {"nothing open", tool, 9010, true, kOff},
        {"nothing open", kNothing, 10010, false},
        {"nothing open", kNothing, 14010, true},
        {"nothing open", kNothing, 16030, false},
        {"nothing open", kNothing, 11010, true},
        {"nothing open", kNothing, 18010, true},
        {"undo possible", undo, 2010, true},
        {"undo possible", undo, 2020, false},
        // Loading DICOMDIR series locks opening and closing.
        {"loading", Then(oneFrame, loading), 1010, false},
        {"loading", Then(oneFrame, loading), 1020, false},
        {"loading", Then(oneFrame, loading), 1030, false},
        {"loading", Then(oneFrame, loading), 1050, true},
        {"disc", disc, 1018, true},
        {"disc while loading", Then(disc, loading), 1019, false},
        // One frame in one file: nothing to merge, split, play or step through.
        {"one frame", oneFrame, 1050, true},
        {"one frame", oneFrame, 1052, false},
        {"one frame", oneFrame, 1053, false},
        {"one frame", oneFrame, 1056, false},
        {"one frame", oneFrame, 1057, false},
        {"one frame", oneFrame, 1082, false},
        {"one frame", oneFrame, 1083, true},
        {"one frame", oneFrame, 1200, true},
        {"one frame", oneFrame, 2030, false},
        {"one frame", oneFrame, 3170, true, kOff},
        {"one frame", oneFrame, 5010, false},
        {"one frame", oneFrame, 5013, false},
        {"one frame", oneFrame, 5091, true},
        {"one frame", oneFrame, 5102, true},
        {"one frame", oneFrame, 5200, false},
        {"one frame", oneFrame, 5220, false},
        {"one frame", oneFrame, 7010, false},
        {"one frame", oneFrame, 7060, false},
        {"one frame", oneFrame, 6100, true},
        // Three frames of one file, the first active; three files, the last frame active.
        {"three frames one file", threeFramesOneFile, 1056, false},
        {"three frames one file", threeFramesOneFile, 1057, true},
        {"three frames one file", threeFramesOneFile, 5010, false},
        {"three frames one file", threeFramesOneFile, 5012, true},
        {"three frames one file", threeFramesOneFile, 7010, true},
        {"three frames one file", threeFramesOneFile, 7060, false},
        {"three files last frame", threeFilesLast, 1052, true},
        {"three files last frame", threeFilesLast, 1056, true},
        {"three files last frame", threeFilesLast, 1057, false},
        {"three files last frame", threeFilesLast, 2110, true},
        {"three files last frame", threeFilesLast, 5011, true},
        {"three files last frame", threeFilesLast, 5012, false},
        {"three files last frame", threeFilesLast, 7060, true},
        // Several series.
        {"two series", twoSeries, 1053, true},
        {"two series", twoSeries, 1064, true},
        {"two series", twoSeries, 1062, false},
        {"two series", twoSeries, 2111, true},
        {"same study open", Then(twoSeries, [](State& s) { s.sameStudyOpen = true; }), 1062, true},
        // Layer switches the current tool holds on.
        {"text tool", Then(withTool(21), texts), 4020, false, kOn},
        {"text tool", Then(withTool(21), texts), 4030, true, kOn},
        {"text tool", Then(withTool(21), texts), 9150, true, kOn},
        {"text tool", Then(withTool(21), texts), 9160, true, kOff},
        {"move annotation", Then(withTool(23), texts), 4030, false, kOn},
        {"pan", Then(withTool(1), texts), 4020, true, kOff},
        {"angle 2", withTool(15), 4030, false, kOn},
        {"angle 2", withTool(15), 9132, true, kOn},
        {"polygon selection", withTool(5), 4040, false, kOn},
        {"polygon selection", withTool(5), 9072, true, kOn},
        {"eyedropper", withTool(10), 4040, false, kOn},
        {"colour probe", withTool(11), 4040, true, kOff},
        // Measurement units.
        {"mm without spacing", mmNoSpacing, 5241, true, kOff},
        {"mm without spacing", mmNoSpacing, 5242, false, kOff},
        {"cm with spacing", spacing, 5242, true, kOff},
        {"cm with spacing", spacing, 5243, true, kOn},
        {"cm with spacing", spacing, 5244, false, kOff},
        {"ultrasound regions", usRegions, 5244, true, kOn},
        {"ultrasound regions", usRegions, 3140, true},
        {"ultrasound regions", usRegions, 3153, true},
        {"not ultrasound", oneFrame, 3140, false},
        // Rulers need both switches; the grid a series.
        {"both rulers", [](State& s) { s.showHorizontalRuler = s.showVerticalRuler = true; }, 3160, true, kOn},
        {"horizontal ruler only", [](State& s) { s.showHorizontalRuler = true; }, 3160, true, kOff},
        {"grid without series", [](State& s) { s.showGrid = true; }, 3170, false, kOff},
        {"grid with series", Then(oneFrame, [](State& s) { s.showGrid = true; }), 3170, true, kOn},
        // View switches of the series and MPR views.
        {"localizer lines, views hidden", Then(oneFrame, [](State& s) { s.showAllLocalizerLines = true; }), 3120,
         false, kOn},
        {"localizer lines shown", Then(oneFrame, [](State& s) { s.seriesOrMPRViewVisible = true; }), 3120, true, kOff},
        {"level/window sync without series", [](State& s) { s.synchronizedSeriesLevelWindow = true; }, 3090, true,
         kOff},
        {"level/window sync", Then(oneFrame, [](State& s) { s.synchronizedSeriesLevelWindow = true; }), 3090, true,
         kOn},
        // Images and files.
        {"monochrome", Then(oneFrame, [](State& s) { s.monoImage = true; }), 5250, true},
        {"not monochrome", oneFrame, 5262, false},
        {"palette", Then(oneFrame, [](State& s) { s.paletteImageWithPalette = true; }), 5270, true},
        {"16-bit first file", Then(oneFrame, [](State& s) { s.firstFile16Bit = true; }), 1087, true},
        {"16-bit first file", Then(oneFrame, [](State& s) { s.firstFile16Bit = true; }), 5310, false},
        {"16-bit active frame file", Then(oneFrame, [](State& s) { s.activeFrameFile16Bit = true; }), 5310, true},
        {"no preamble", Then(oneFrame, [](State& s) { s.activeFileLacksPreamble = true; }), 2160, true},
        {"preamble", oneFrame, 2160, false},
        {"multi-frame file", Then(oneFrame, [](State& s) { s.activeFileMultiFrame = true; }), 2190, true},
        {"polyline only", Then(oneFrame, [](State& s) { s.framesHaveAnnotationsRoisOrPolylines = true; }), 2091, true},
        {"polyline only", Then(oneFrame, [](State& s) { s.framesHaveAnnotationsRoisOrPolylines = true; }), 4080, false},
        {"pasteboard", [](State& s) { s.pasteboardHasItems = true; }, 2170, true},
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
        {"MPR shown", [](State& s) { s.mprViewHidden = false; }, 14010, false},
        {"CT of 5 frames", Then(Series(5, 5), [](State& s) { s.mprModality = true; }), 15010, true},
        {"CT of 4 frames", Then(Series(4, 4), [](State& s) { s.mprModality = true; }), 15020, false},
        {"template", oneFrame, 13021, true},
    };
    ExpectMenuCases(cases, ValidateMenuItemTag);
}

TEST(ItemValidationTest, ToolbarRulesOverScriptedStates)
{
    const auto withTool = [](int t) { return Script([t](State& s) { s.tool = t; }); };
    const Script paletteThree = Then(Series(3, 1), [](State& s) { s.palette = 3; });
    const ToolbarCase cases[] = {
        // Playing a movie disables every item.
        {"cine", Then(Series(3, 1), withTool(19)), 1010, false},
        {"cine", Then(Series(3, 1), withTool(19)), 9010, false},
        {"cine", Then(Series(3, 1), withTool(19)), 77777, false},
        // Copying to a folder needs only series; all series has no rule.
        {"one series", Series(1, 1), 1062, true},
        {"nothing open", kNothing, 1063, false},
        {"nothing open", kNothing, 1064, true},
        {"nothing open", kNothing, 1200, true},
        {"one frame", Series(1, 1), 1057, false},
        {"three frames", Series(3, 1), 1057, true},
        {"three files", Series(3, 3), 2110, true},
        // Switches show their state by picture.
        {"frames sync", [](State& s) { s.synchronizedSeriesFrames = true; }, 3080, true, "frames-sync-on"},
        {"frames not synced", kNothing, 3080, true, "frames-sync"},
        {"level/window sync", [](State& s) { s.synchronizedSeriesLevelWindow = true; }, 3090, true,
         "level-window-sync-on"},
        {"localizer lines, hidden views", Then(Series(1, 1), [](State& s) { s.showAllLocalizerLines = true; }), 3120,
         false, "localizer"},
        {"localizer lines shown",
         Then(Series(1, 1), [](State& s) { s.showAllLocalizerLines = s.seriesOrMPRViewVisible = true; }), 3120, true,
         "localizer-on"},
        {"scout lines without series", [](State& s) { s.drawCrossReferenceLines = true; }, 3130, false,
         "scout-lines"},
        {"scout lines", Then(Series(1, 1), [](State& s) { s.drawCrossReferenceLines = true; }), 3130, true,
         "scout-lines-on"},
        // Image items with toolbar tags.
        {"one frame", Series(1, 1), 5100, false},
        {"three frames", Series(3, 1), 5110, true},
        {"spacing", Then(Series(1, 1), [](State& s) { s.hasPixelSpacing = true; }), 5142, true},
        {"no ultrasound regions", Series(1, 1), 5143, false},
        // The palette pop-up follows the active series for every tag past the image rules.
        {"palette 3", paletteThree, 6010, true, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 7060, false, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 9120, true, nullptr, nullptr, 5153},
        {"palette 3", paletteThree, 1010, true},
        {"palette 3", paletteThree, 5020, true},
        // The selected tool item follows the tool.
        {"distance tool", withTool(13), 9120, true, nullptr, "Distance Tool"},
        {"distance tool", withTool(13), 9010, true},
        {"cobb angle", withTool(16), 9133, true, nullptr, "Cobb Angle Tool"},
        {"move annotation", withTool(23), 9180, true, nullptr, "Move Annotation"},
        {"magic wand", withTool(9), 9010, true, nullptr, "Selection"},
        {"magic wand", withTool(9), 14010, true, nullptr, "Selection"},
        {"MPR shown", [](State& s) { s.mprViewHidden = false; }, 14010, false},
        {"template without series", kNothing, 13011, false},
    };
    ExpectToolbarCases(cases, ValidateToolbarItemTag);
}

namespace
{
struct Launched : apptest::Shell
{
    Launched()
    {
        defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
        launch();
    }
};

// The enabled state and check mark the delegate gives an item of the tag.
std::pair<bool, long> Validate(AppDelegate& delegate, NSInteger tag)
{
    NSMenuItem item(QStringLiteral("Item"));
    item.setTag(tag);
    item.setState(kLeft);
    const bool enabled = delegate.validateMenuItem(&item);
    return {enabled, item.state()};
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
    EXPECT_TRUE(Validate(d, 1050).first);
    EXPECT_FALSE(Validate(d, 1057).first);
    EXPECT_FALSE(Validate(d, 7010).first);
    EXPECT_FALSE(Validate(d, 5012).first);
    EXPECT_TRUE(Validate(d, 1087).first);
    EXPECT_TRUE(Validate(d, 5310).first);
    EXPECT_FALSE(Validate(d, 2160).first);
    EXPECT_TRUE(Validate(d, 5250).first) << "a monochrome image takes palettes";
    EXPECT_TRUE(Validate(d, 2050).first);
    EXPECT_FALSE(Validate(d, 1053).first);

    // The three-frame series becomes the active one: it plays, splits and steps forward.
    ASSERT_NE(d.openFile(three), nullptr);
    EXPECT_EQ(d.getDocument()->getActiveSeries(), 1);
    EXPECT_TRUE(Validate(d, 1057).first);
    EXPECT_TRUE(Validate(d, 7010).first);
    EXPECT_TRUE(Validate(d, 5012).first);
    EXPECT_FALSE(Validate(d, 5010).first);
    EXPECT_TRUE(Validate(d, 2190).first);
    // Both series come from one study of the fixture.
    EXPECT_TRUE(Validate(d, 1053).first);
    EXPECT_TRUE(Validate(d, 1062).first);
    d.setActiveFrame(2);
    EXPECT_TRUE(Validate(d, 5010).first);
    EXPECT_FALSE(Validate(d, 5012).first);
    EXPECT_TRUE(Validate(d, 7060).first);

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

TEST(AppValidationTest, DiscOpenCommandsNeedADicomdirFileOnTheFirstEjectableMedium)
{
    QTemporaryDir root;
    const QString sys = root.filePath(QStringLiteral("sys"));
    const QString medium = root.filePath(QStringLiteral("media/DISC"));
    QDir().mkpath(medium);
    WriteText(sys + QStringLiteral("/block/sr0/removable"), "1\n");
    WriteText(sys + QStringLiteral("/block/sr0/events"), "media_change eject_request\n");
    WriteText(root.filePath(QStringLiteral("mounts")),
              "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + medium.toUtf8() + " iso9660 ro 0 0\n");
    NSFileManager::setMountTablePath(root.filePath(QStringLiteral("mounts")));
    DADisk::setSysfsRoot(sys);
    struct Reset
    {
        ~Reset()
        {
            NSFileManager::setMountTablePath(QString());
            DADisk::setSysfsRoot(QString());
        }
    } reset;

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
