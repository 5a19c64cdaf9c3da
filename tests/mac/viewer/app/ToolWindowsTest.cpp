// The tiles layout window and the small tool dialogs, driven as the user drives them: the grid each
// choice shows in the view and the keys OK stores; the frame range lists that keep from <= to; the
// tolerance panel's range; the ultrasound region list; the viewer's cine options window.
#include "AppTestSupport.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSSelectionTolerance.h"
#include "NSSetFrameRange.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSTilesLayout.h"
#include "NSUserDefaults.h"
#include "NSViewFrames.h"
#include "NSViewUSRegionDetails.h"
#include "ViewerMovieOptions.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QTemporaryDir>

namespace
{
// Each test builds a dialog, reaches its controls by outlet name, operates them as clicks, steps
// or typing, and then checks three places: the controls, the object being edited, and the stored
// defaults. Every test opens its own MacHomeScope before touching defaults, so expected first-use
// values don't depend on what another test stored. Calling window() loads a dialog without running
// it, so most tests click directly, and only the first goes through runModal. Whatever a dialog
// reads on opening, such as stored keys, the view's grid or the series' values, has to be set
// before that point.
struct Grid
{
    uint32_t rows, columns;
};

Grid GridOf(const NSViewFrames& view)
{
    // The getter fills three values; the first tile index is required by the call but dropped,
    // since the tests compare only rows and columns.
    uint32_t r = 0, c = 0, f = 0;
    view.getTilesLayoutWithRows_andColumns_andFirstSize(&r, &c, &f);
    return {r, c};
}

NSInteger Stored(const char* key)
{
    return NSUserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(key));
}

// A missing outlet ends only this helper, because a fatal assertion returns from the function it
// stands in; the calling test records the failure and runs on. Fatal assertions also need a void
// return type, so the helper can't hand back the button.
void Click(NSWindowController& window, const char* name)
{
    auto* button = window.outlet<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name;
    NSMacTestDriver::click(button);
}
} // namespace

TEST(ToolWindowsTest, ChoosingTwoByThreeShowsItAtOnceAndOkStoresLayoutSix)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    NSViewFrames view;
    view.resize(600, 400);
    NSTilesLayout layout(&view);
    layout.initWithView(true);
    // The answer has to be registered before runModal, which doesn't return until the window
    // closes. The lambda runs inside that call, so its captured references to layout and view are
    // still alive.
    driver.answerModal(
        [&](QWidget*)
        {
            Click(layout, "bn2x3");
            // Shown while the window is open.
            EXPECT_EQ(GridOf(view).rows, 2u);
            EXPECT_EQ(GridOf(view).columns, 3u);
            EXPECT_TRUE(layout.outlet<QAbstractButton>("bn2x3")->isChecked());
            EXPECT_FALSE(layout.outlet<QAbstractButton>("bn1x1")->isChecked());
            Click(layout, "buttonOK");
        });
    EXPECT_EQ(layout.runModal(), 1);
    // The stored layout counts from one while m_nLayout counts from zero: a stored 9 opens as 8 in
    // the next test, so this 6 stands for button index 5.
    EXPECT_EQ(Stored("FramesView Layout"), 6);
    EXPECT_EQ(Stored("FramesView Rows"), 2);
    EXPECT_EQ(Stored("FramesView Columns"), 3);
    EXPECT_EQ(Stored("FramesView User Defined"), 0);
    // A new frames view starts with the stored grid.
    NSViewFrames next;
    EXPECT_EQ(GridOf(next).rows, 2u);
    EXPECT_EQ(GridOf(next).columns, 3u);
}

TEST(ToolWindowsTest, OpeningStateFollowsTheStoredKeysAndTheViewsGrid)
{
    // One opening state: keys are written first, then shown is put in the view, and the remaining
    // members are what the loaded window must hold. The noChange flag is expected only where the
    // view shows a grid that neither a preset nor the stored keys account for.
    struct Case
    {
        const char* name;
        bool frameView;
        Grid shown;
        std::vector<std::pair<const char*, NSInteger>> keys;
        unsigned layout;
        bool userDefined;
        Grid user;
        bool noChange;
    };
    const Case cases[] = {
        // First use of the series view's window: the 2 x 4 preset, a 2 x 4 user grid.
        {"series first use", false, {2, 4}, {}, 10, false, {2, 4}, false},
        // A grid set elsewhere becomes the user grid, and Cancel will leave it alone.
        {"frames 3x5", true, {3, 5}, {}, 0, true, {3, 5}, true},
        // The user grid on without its counts: 1 x 1 on opening.
        {"frames user no counts", true, {1, 1}, {{"FramesView User Defined", 1}}, 0, true, {1, 1}, false},
        {"series stored 3x3", false, {3, 3}, {{"SeriesView Layout", 9}}, 8, false, {2, 4}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that the keys of one case are gone before the next; the
        // first-use cases rely on finding none.
        MacHomeScope home;
        for (const auto& [key, value] : c.keys)
            NSUserDefaults::standardUserDefaults().setInteger_forKey(value, QString::fromLatin1(key));
        NSViewFrames view;
        // Set after construction because a new view takes its grid from the stored keys; this call
        // makes the case's grid win.
        view.setTilesLayoutWithRows_andColumns_andFirstSize(c.shown.rows, c.shown.columns, 1);
        NSTilesLayout layout(&view);
        layout.initWithView(c.frameView);
        ASSERT_NE(layout.window(), nullptr);
        EXPECT_EQ(layout.m_nLayout, c.layout);
        EXPECT_EQ(bool(layout.m_bUserDefined), c.userDefined);
        EXPECT_EQ(layout.m_nUserRows, c.user.rows);
        EXPECT_EQ(layout.m_nUserColumns, c.user.columns);
        EXPECT_EQ(layout.m_bNoChangeView, c.noChange);
        EXPECT_EQ(layout.outlet<QAbstractButton>("bnUserDefined")->isChecked(), c.userDefined);
        // A preset button stays checked even when the user grid is on: with layout 0 and
        // userDefined true, both kButtonNames[0] and bnUserDefined are expected checked.
        EXPECT_TRUE(layout.outlet<QAbstractButton>(NSTilesLayout::kButtonNames[c.layout])->isChecked());
        EXPECT_EQ(layout.outlet<NSTextField>("edRows")->intValue(), int(c.user.rows));
        EXPECT_EQ(layout.outlet<NSTextField>("edColumns")->intValue(), int(c.user.columns));
    }
}

TEST(ToolWindowsTest, CancelRestoresTheStoredChoiceUnlessTheViewShowedAnotherGrid)
{
    {
        SCOPED_TRACE("3 x 5 shown");
        MacHomeScope home;
        NSViewFrames view;
        view.setTilesLayoutWithRows_andColumns_andFirstSize(3, 5, 1);
        NSTilesLayout layout(&view);
        layout.initWithView(true);
        ASSERT_NE(layout.window(), nullptr);
        // The click applies 2 x 2 straight away. As the window opened on 3 x 5 with
        // m_bNoChangeView set, Cancel neither undoes this preview nor brings 3 x 5 back.
        Click(layout, "bn2x2");
        Click(layout, "buttonCancel");
        // The view keeps the grid last applied; nothing is stored.
        EXPECT_EQ(GridOf(view).rows, 2u);
        EXPECT_EQ(GridOf(view).columns, 2u);
        // Asks for the key's presence, not its value, so that a number written by Cancel can't
        // pass for an absent key.
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults().hasKey(QStringLiteral("FramesView Layout")));
    }
    {
        SCOPED_TRACE("user grid without counts");
        MacHomeScope home;
        NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("FramesView User Defined"));
        NSViewFrames view;
        ASSERT_EQ(GridOf(view).rows, 1u);
        NSTilesLayout layout(&view);
        layout.initWithView(true);
        ASSERT_NE(layout.window(), nullptr);
        // Moves the view to 3 x 3 first, so the 2 x 4 found afterwards can come only from Cancel,
        // not from the preview or from the 1 x 1 the window opened with.
        Click(layout, "bn3x3");
        Click(layout, "buttonCancel");
        // Cancel's own fallbacks: a 2 x 4 user grid.
        EXPECT_EQ(GridOf(view).rows, 2u);
        EXPECT_EQ(GridOf(view).columns, 4u);
        EXPECT_EQ(layout.closeCode, 0);
    }
}

TEST(ToolWindowsTest, AStepperSwitchesToTheUserGridAtOnce)
{
    MacHomeScope home;
    NSViewFrames view;
    NSTilesLayout layout(&view);
    layout.initWithView(true);
    ASSERT_NE(layout.window(), nullptr);
    ASSERT_FALSE(layout.m_bUserDefined);
    auto* rows = layout.outlet<NSStepper>("stRows");
    ASSERT_NE(rows, nullptr);
    rows->stepBy(2); // 1 -> 3, as the arrows do
    EXPECT_TRUE(layout.m_bUserDefined);
    EXPECT_TRUE(layout.outlet<QAbstractButton>("bnUserDefined")->isChecked());
    EXPECT_EQ(layout.outlet<NSTextField>("edRows")->intValue(), 3);
    EXPECT_EQ(GridOf(view).rows, 3u);
    // Both counts are applied on a step, not just the changed one. The untouched column count is 1
    // here, giving 3 x 1.
    EXPECT_EQ(GridOf(view).columns, 1u);
    Click(layout, "buttonOK");
    EXPECT_EQ(Stored("FramesView User Defined"), 1);
    EXPECT_EQ(Stored("FramesView User Rows"), 3);
    // The preset choice is stored alongside the user grid: index 0 was never changed, so it's
    // written as 1, and the User Defined key is what tells the two apart.
    EXPECT_EQ(Stored("FramesView Layout"), 1);
}

TEST(ToolWindowsTest, FrameRangeListsKeepFromAtMostTo)
{
    MacHomeScope home;
    DicomImage::installImageBridge();
    QTemporaryDir dir;
    const QString path = WriteImage(dir, QStringLiteral("ten.dcm"), {QStringLiteral("frames=10")});
    DICOMSeries wrapper;
    ASSERT_TRUE(wrapper.openFile(path));
    CDicomSeries* series = wrapper.getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), 10u);
    // Set before setSeries, since the lists must open on the series' current range. Frames count
    // from zero and list positions equal frame numbers, so 1 and 3 are also the expected selected
    // indexes.
    series->SetFrameRangeFrom(1);
    series->SetFrameRangeTo(3);

    NSSetFrameRange range;
    range.setSeries(series);
    ASSERT_NE(range.window(), nullptr);
    auto* from = range.outlet<NSComboBox>("comboFromFrame");
    auto* to = range.outlet<NSComboBox>("comboToFrame");
    ASSERT_EQ(from->numberOfItems(), 10);
    EXPECT_EQ(from->itemObjectValueAtIndex(0), QStringLiteral("0"));
    EXPECT_EQ(to->itemObjectValueAtIndex(9), QStringLiteral("9"));
    EXPECT_EQ(from->indexOfSelectedItem(), 1);
    EXPECT_EQ(to->indexOfSelectedItem(), 3);
    // From 7 while to is 3: to gives way.
    from->clickItemAtIndex(7);
    EXPECT_EQ(to->indexOfSelectedItem(), 7);
    // To 2 while from is 7... then from 5 and to 2: from gives way.
    from->clickItemAtIndex(5);
    // Only a crossing moves the other list: 5 is still at most 7, so lowering from leaves to
    // alone.
    EXPECT_EQ(to->indexOfSelectedItem(), 7);
    to->clickItemAtIndex(2);
    EXPECT_EQ(from->indexOfSelectedItem(), 2);
    Click(range, "buttonOK");
    EXPECT_EQ(range.closeCode, 1);
    EXPECT_EQ(series->GetFrameRangeFrom(), 2u);
    EXPECT_EQ(series->GetFrameRangeTo(), 2u);

    NSSetFrameRange cancelled;
    cancelled.setSeries(series);
    ASSERT_NE(cancelled.window(), nullptr);
    // 9 is above the stored from of 2, so this is a valid choice that OK would accept. The series
    // still holding 2 afterwards shows that list clicks alone don't write to it.
    cancelled.outlet<NSComboBox>("comboToFrame")->clickItemAtIndex(9);
    Click(cancelled, "buttonCancel");
    EXPECT_EQ(cancelled.closeCode, 0);
    EXPECT_EQ(series->GetFrameRangeTo(), 2u);
}

TEST(ToolWindowsTest, TolerancePanelRangeFollowsTheSeries)
{
    MacHomeScope home;
    DicomImage::installImageBridge();
    NSSelectionTolerance panel;
    ASSERT_NE(panel.window(), nullptr);
    auto* slider = panel.outlet<NSSlider>("sliderTolerance");
    auto* stepper = panel.outlet<NSStepper>("stepperTolerance");
    auto* field = panel.outlet<NSTextField>("textFieldTolerance");
    EXPECT_EQ(slider->maxValue(), 100);
    EXPECT_EQ(slider->intValue(), 0);
    // Without a series a move changes only the twins.
    slider->setValue(40);
    EXPECT_EQ(stepper->intValue(), 40);
    EXPECT_EQ(field->intValue(), 40);

    QTemporaryDir dir;
    const QString path = WriteImage(dir, QStringLiteral("a.dcm"), {QStringLiteral("bits=16")});
    DICOMSeries wrapper;
    ASSERT_TRUE(wrapper.openFile(path));
    CDicomSeries* series = wrapper.getDICOMSeries();
    // Given before setSeries so the panel has a value to load. The image must be at least 30 wide:
    // the maximum is half the width, and the later step to 15 has to fit within it.
    series->SetSelectionTolerance(12);
    panel.setSeries(series);
    EXPECT_EQ(slider->maxValue(), series->GetMaxWidth() / 2);
    EXPECT_EQ(slider->intValue(), 12);
    EXPECT_EQ(field->intValue(), 12);
    // Steps from 12 to 15 and reaches the series at once; this panel has no OK to wait for.
    stepper->stepBy(3);
    EXPECT_EQ(series->GetSelectionTolerance(), 15);
    EXPECT_EQ(slider->intValue(), 15);
    // Detaching the series returns the panel to its empty state, range 0 to 100 and value 0,
    // instead of keeping the last 15.
    panel.setSeries(nullptr);
    EXPECT_EQ(slider->maxValue(), 100);
    EXPECT_EQ(slider->intValue(), 0);
}

TEST(ToolWindowsTest, CineOptionsOfTheViewerUseItsOwnWindow)
{
    MacHomeScope home;
    pellucor::NSMovieOptions options;
    EXPECT_EQ(options.windowNibName(), QStringLiteral("viewer/NSMovieOptions"));
    // The time is in milliseconds and must be set before the window loads, as the opening rate is
    // derived from it: 1000 / 33.3 is about 30.03 frames per second.
    options.setFrameTime(33.3);
    ASSERT_NE(options.window(), nullptr);
    EXPECT_EQ(options.window()->windowTitle(), QStringLiteral("Cine Options"));
    EXPECT_DOUBLE_EQ(options.dFramePerSec, 1000.0 / 33.3);
    auto* fps = options.outlet<NSTextField>("textFieldFramesPerSecond");
    EXPECT_FALSE(fps->isEnabled());
    // The rate field is locked until the second entry is chosen, so typing before this click would
    // have no field to go to.
    options.outlet<NSComboBox>("comboFrameTime")->clickItemAtIndex(1);
    ASSERT_TRUE(fps->isEnabled());
    // Typing takes effect without closing the window: 25 frames per second become 1000 / 25 = 40
    // ms.
    EXPECT_TRUE(fps->typeStringValue(QStringLiteral("25")));
    EXPECT_DOUBLE_EQ(options.getFrameTime(), 40);
    auto* restore = options.outlet<QAbstractButton>("buttonOriginalValue");
    EXPECT_TRUE(restore->isEnabled());
    // Restoring brings back the exact 33.3 passed in, not a value recomputed from the rate, and
    // the button then disables itself because nothing is left to restore.
    NSMacTestDriver::click(restore);
    EXPECT_DOUBLE_EQ(options.getFrameTime(), 33.3);
    EXPECT_FALSE(restore->isEnabled());
    // A frame time of zero has no usable rate, so 66.7 ms, about 15 frames per second, takes its
    // place; 40 passes through unchanged.
    EXPECT_DOUBLE_EQ(pellucor::NSMovieOptions::initialFrameTime(0), 66.7);
    EXPECT_DOUBLE_EQ(pellucor::NSMovieOptions::initialFrameTime(40), 40);
}
