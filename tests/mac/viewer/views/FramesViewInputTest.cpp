// The frames view's mouse, wheel and key dispatch: what presses, drags and releases of each button do
// with the current tool and modifier keys, what the shell is handed, and the context menus.
#include "FramesViewTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "NSActionTarget.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"
#include "NSMouseOption.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <gtest/gtest.h>

namespace
{
// The shell records what the view hands it: frames, windows and menu commands by name.
class RecordingShell : public TestShell, public NSActionTarget
{
  public:
    // Claiming every action makes this shell a taker for whatever command the view sends on, so
    // nothing is lost for want of a target.
    bool respondsToAction(const NSString&) const override { return true; }
    bool performAction(const NSString& action, NSObject*) override
    {
        // The command is noted and reported as handled but not carried out: a recorded "next
        // image" leaves the shown frame where it was, which keeps the later steps of a test
        // independent of it.
        actions << action;
        return true;
    }
    void setActiveFrame(int frame) override { activeFrames.push_back(frame); }
    // The series argument is dropped. This call is recorded apart from setActiveFrame so that a
    // test can tell which of the two routes the view took.
    void setActiveFrame_ofSeries(int frame, CDicomSeries*) override { seriesFrames.push_back(frame); }
    void updateWindowCenter_andWidth(int center, int width) override { windows.push_back({center, width}); }

    // Entries are in order of arrival and are not cleared between the steps of a test, so an
    // expectation covers everything since the shell was made.
    QStringList actions;
    std::vector<int> activeFrames, seriesFrames;
    std::vector<std::pair<int, int>> windows;
};
} // namespace

TEST(FramesViewInput, LevelWindowDragUsesTheSensitivityAndAppliesOnRelease)
{
    ShellOnImage<RecordingShell> on(QStringLiteral("f.dcm"),
                                    {QStringLiteral("rows=64"), QStringLiteral("cols=64")}, kPlatformTexts);
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOut(view, 408, 330);
    Tool(view, 3);
    // Both values are read before the press, because the drag changes the series itself while the
    // button is still down.
    const int center = series->GetCurrentCenter(), width = series->GetCurrentWidth();
    // Window units per point of movement. With a maximum width of 4096 and a sensitivity of 50
    // this is 4096 / (2 * 1024) = 2, so a drag of (10, 5) adds 20 to the width and 10 to the
    // centre.
    const double f = series->GetMaxWidth() / ((100.0 / GetMouseSensitivity()) * 1024);
    const NSPoint start = ViewOf(view, 20, 20);
    Send(view, NSEventTypeLeftMouseDown, start);
    Send(view, NSEventTypeLeftMouseDragged, start + NSPoint(10, 5));
    // Right widens, down raises the centre, counted from the press.
    EXPECT_EQ(series->GetCurrentWidth(), width + int(10 * f));
    // The product is cut to an int before it is added, as the view does; rounding the sum instead
    // could differ by one.
    EXPECT_EQ(series->GetCurrentCenter(), center + int(5 * f));
    Send(view, NSEventTypeLeftMouseDragged, start + NSPoint(-100000, 5));
    // So far to the left the computed width would fall below zero; it stops at 1.
    EXPECT_EQ(series->GetCurrentWidth(), 1);
    // The release is sent at (10, 5) although the last drag was far to the left. The values
    // expected below therefore show that the release works out the window from its own point, not
    // from the last drag.
    Send(view, NSEventTypeLeftMouseUp, start + NSPoint(10, 5));
    // A single entry after two drags and a release: the drags change the series but do not report
    // to the shell.
    ASSERT_EQ(on.shell.windows.size(), 1u);
    EXPECT_EQ(on.shell.windows[0], std::make_pair(center + int(5 * f), width + int(10 * f)));
    EXPECT_FALSE(view.bLevelWindow);
}

TEST(FramesViewInput, FrameBrowserTilesAndWheel)
{
    ShellOnImage<RecordingShell> on(
        QStringLiteral("f.dcm"),
        {QStringLiteral("rows=8"), QStringLiteral("cols=8"), QStringLiteral("frames=100")}, kPlatformTexts);
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    // An inner rectangle 600 high over 100 frames: 4 points a frame.
    LayOut(view, 408, 630);
    // The drag distances below are chosen for this height, so a change in the layout stops the
    // test here instead of showing up as a puzzling frame number.
    ASSERT_EQ(view.getTile(0)->m_rcInner.Height(), 600);
    Tool(view, 2);
    const NSPoint start = ViewOf(view, 4, 4);
    Send(view, NSEventTypeLeftMouseDown, start);
    Send(view, NSEventTypeLeftMouseDragged, start + NSPoint(0, 1));
    // One point is less than a frame's step, so the shell hears nothing; a repeated call for an
    // unchanged frame would fail here.
    EXPECT_TRUE(on.shell.seriesFrames.empty());
    Send(view, NSEventTypeLeftMouseDragged, start + NSPoint(0, 6));
    EXPECT_EQ(on.shell.seriesFrames, std::vector<int>{2});
    Send(view, NSEventTypeLeftMouseUp, start + NSPoint(0, 6));

    // The wheel's function for the browser tool is the common one: frames; zoom for the zoom tools.
    LoadMouseOptionsDefaults();
    g_nMiddleScrollType = 2;
    NSEvent down = NSEvent::scrollEvent(view.convertPointToWindow(start), 0, -1);
    view.scrollWheel(down);
    // A delta of 0 is not ignored: with the browser tool it is expected to ask for the previous
    // image, and with tool 25 below to zoom out.
    NSEvent none = NSEvent::scrollEvent(view.convertPointToWindow(start), 0, 0);
    view.scrollWheel(none);
    // The tool is set directly on NSTool, without the helper that also takes the view; the next
    // wheel event already follows it.
    NSTool::setTool(25);
    (*g_arMouseOptions)[2].middleScroll = 1;
    view.scrollWheel(none);
    EXPECT_EQ(on.shell.actions, (QStringList{QStringLiteral("onMenuImageViewNextImage:"),
                                             QStringLiteral("onMenuImageViewPreviousImage:"),
                                             QStringLiteral("onMenuImageZoomOut:")}));

    // On a 2 x 2 layout a press on another tile only makes its frame active.
    LayOut(view, 800, 630, 2, 2);
    Tool(view, 1);
    // Tile 0 has to be the active one, or the press on tile 3 would not be a press on another
    // tile.
    ASSERT_EQ(view.getActiveTile(), 0);
    const CRect other = view.getTile(3)->GetDestRect();
    Send(view, NSEventTypeLeftMouseDown, NSPoint(other.left + 5, other.top + 5));
    // Tiles and frames both count from 0 here, so tile 3 shows frame 3. It arrives through
    // setActiveFrame, not through the series call that the browser drag uses.
    EXPECT_EQ(on.shell.activeFrames, std::vector<int>{3});
    // The same press must not also begin a scroll, or the next drag would move the image just made
    // active.
    EXPECT_FALSE(view.bScroll);
}

TEST(FramesViewInput, ZoomClicksAndTheRectangleSelectionRubberBand)
{
    ShellOnImage<RecordingShell> on(QStringLiteral("f.dcm"),
                                    {QStringLiteral("rows=512"), QStringLiteral("cols=512")}, kPlatformTexts);
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    LayOut(view, 808, 630);
    const NSPoint at = ViewOf(view, 256, 256);
    // The pointer is pinned to the spot that is clicked, so code that asks for the pointer's place
    // and code that reads the event agree.
    NSView::setPointerLocationForTesting(view.convertPointToWindow(at));
    Tool(view, 25);
    // Each row is a starting scale, the modifier keys and the scale after one press. A plain click
    // takes 1.0 to 1.2; from 7.9 such a step would pass 8.0, and the result stops exactly there.
    // Control reverses the direction, 0.1 to 0.05.
    for (const auto& [scale, flags, expected] :
         std::vector<std::tuple<double, NSEventModifierFlags, double>>{{0.1, NSEventModifierFlagControl, 0.05},
                                                                        {7.9, 0, 8.0},
                                                                        {1.0, 0, 1.2}})
    {
        view.setScaleFactorOfTile_Scale_Redraw(0, scale, false);
        Send(view, NSEventTypeLeftMouseDown, at, 0, 1, flags);
        // Checked before the release, since the press alone does the zooming.
        EXPECT_NEAR(view.getScaleFactorOfTile(0), expected, 1e-12) << scale;
        Send(view, NSEventTypeLeftMouseUp, at);
    }
    // The pinned pointer is static and would otherwise carry over into later tests.
    NSView::setPointerLocationForTesting(std::nullopt);

    // At scale 1 the 512 rows leave room within the tile, which the clamping step further down
    // needs: it drags to points beside and below the image.
    view.setScaleFactorOfTile_Scale_Redraw(0, 1.0, false);
    Tool(view, 4);
    const CRect d = view.getTile(0)->GetDestRect();
    const NSPoint origin(d.left + 100, d.top + 100);
    Send(view, NSEventTypeLeftMouseDown, origin);
    Send(view, NSEventTypeLeftMouseDragged, origin + NSPoint(-50, 50));
    // The drag went left and down, yet the rectangle comes out ordered: x runs from 50 to 100 and
    // y from 100 to 150, with the press at its top right corner.
    EXPECT_EQ(view.rectWindow, CRect(d.left + 50, d.top + 100, d.left + 100, d.top + 150));
    Send(view, NSEventTypeLeftMouseDragged, origin + NSPoint(50, 20));
    // The drag has crossed to the other side of the press. The rectangle is built anew from the
    // press point, so nothing of the earlier left half remains.
    EXPECT_EQ(view.rectWindow, CRect(d.left + 100, d.top + 100, d.left + 150, d.top + 120));
    // Beside the drawn image, still on the tile, the rectangle stops at the image.
    ASSERT_LT(d.right + 50, view.getTile(0)->m_rcInner.right);
    ASSERT_LT(d.bottom + 20, view.getTile(0)->m_rcInner.bottom);
    Send(view, NSEventTypeLeftMouseDragged, NSPoint(d.right + 50, d.bottom + 20));
    EXPECT_EQ(view.rectWindow.right, d.right);
    EXPECT_EQ(view.rectWindow.bottom, d.bottom);
    Send(view, NSEventTypeLeftMouseUp, NSPoint(d.right + 50, d.bottom + 20));
    EXPECT_FALSE(view.bSelRectangle);
    // The released rectangle became the frame's selection, and its outline marches.
    CDicomSeries* series = view.getDicomSeriesOfTile(0);
    EXPECT_TRUE(series->RegionExists());
    EXPECT_TRUE(view.timerIsOn);
    // A tool change stops the march; the next start makes exactly one timer again.
    Tool(view, 1);
    EXPECT_FALSE(view.timerIsOn);
    view.startTimer();
    EXPECT_TRUE(view.timerIsOn);
}

TEST(FramesViewInput, ShiftErasesOnlyBeforeAMeasurementIsBegunAndAToolChangeDropsIt)
{
    ShellOnImage<RecordingShell> on(QStringLiteral("f.dcm"),
                                    {QStringLiteral("rows=64"), QStringLiteral("cols=64")}, kPlatformTexts);
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 408, 330, 2.0);
    Tool(view, 13);
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 10, 10));
    Send(view, NSEventTypeLeftMouseUp, ViewOf(view, 10, 10));
    // One click fixes the start, and the distance now waits for its end; this pending step is what
    // changes the meaning of Shift below.
    ASSERT_EQ(view.nStep, 1);
    Send(view, NSEventTypeMouseMoved, ViewOf(view, 30, 10));
    // Shift with the distance begun places its end instead of erasing.
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 30, 10), 0, 1, NSEventModifierFlagShift);
    CDicomFrame* frame = series->GetFrame((unsigned long)series->GetActiveFrame());
    // The press alone completes the distance and puts it on the frame; no release has been sent
    // yet.
    ASSERT_EQ(frame->GetAnnotationCount(), 1u);
    EXPECT_EQ(frame->GetAnnotation(0ul)->GetPoint(1), CPoint(30, 10));
    // Back at 0, nothing is pending, and the next press with Shift can erase.
    EXPECT_EQ(view.nStep, 0);
    // Now Shift erases it.
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 20, 10), 0, 1, NSEventModifierFlagShift);
    // The press at (20, 10) hit the middle of the line from (10, 10) to (30, 10), so erasing does
    // not need an end point.
    EXPECT_EQ(frame->GetAnnotationCount(), 0u);

    // A distance under construction is dropped by a tool change, and so is its tracking area.
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 10, 10));
    ASSERT_TRUE(view.pAnnotation);
    ASSERT_EQ(view.trackingAreas().size(), 1u);
    Tool(view, 23);
    EXPECT_FALSE(view.pAnnotation);
    EXPECT_FALSE(view.bMeasureDistance);
    // The move tool keeps one area of its own for the hover highlight.
    EXPECT_EQ(view.trackingAreas().size(), 1u);
    Tool(view, 1);
    EXPECT_TRUE(view.trackingAreas().empty());
}

TEST(FramesViewInput, TheFourContextMenusAreShownWithTheirItems)
{
    ShellOnImage<RecordingShell> on(QStringLiteral("f.dcm"),
                                    {QStringLiteral("rows=128"), QStringLiteral("cols=128")}, kPlatformTexts);
    // The driver has to exist before the first right click: it records each context menu and
    // supplies the choice. With no answer queued nothing is chosen, so the first three menus leave
    // the annotations alone.
    NSMacTestDriver driver;
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 408, 330, 2.0);
    CDicomFrame* frame = series->GetFrame((unsigned long)series->GetActiveFrame());
    CAnnotation text(_MANNOTATION::TEXT);
    text.CreateText("Lesion", nullptr);
    // The text starts at (10, 10), which puts the right click at (12, 12) just inside it. The
    // arrow and the distance lie on rows 80 and 110, far enough apart for a click to hit one of
    // them alone.
    text.SetOffsetX(10);
    text.SetOffsetY(10);
    series->InsertTextAnnotation(text, false);
    CAnnotation arrow(_MANNOTATION::ARROW);
    arrow.SetParentRect(CRect(0, 0, 128, 128));
    arrow.SetPoint(0, _POINT{20, 80});
    arrow.SetPoint(1, _POINT{60, 80});
    series->InsertArrowAnnotation(arrow);
    CAnnotation distance(_MANNOTATION::DISTANCE);
    distance.SetParentRect(CRect(0, 0, 128, 128));
    distance.SetPoint(0, _POINT{20, 110});
    distance.SetPoint(1, _POINT{100, 110});
    series->InsertDistanceAnnotation(distance);
    ASSERT_EQ(frame->GetAnnotationCount(), 3u);

    // Coordinates are image pixels, turned into view points by ViewOf. Press and release are both
    // sent, so that each right click is a finished gesture before the tool changes.
    const auto right = [&](double x, double y)
    {
        Send(view, NSEventTypeRightMouseDown, ViewOf(view, x, y), 1);
        Send(view, NSEventTypeRightMouseUp, ViewOf(view, x, y), 1);
    };
    Tool(view, 21);
    right(12, 12);
    Tool(view, 22);
    right(40, 80);
    Tool(view, 13);
    right(60, 110);
    // Away from everything, tool 13 on a series that is no ultrasound shows nothing.
    right(100, 30);
    // Four right clicks but three menus, recorded in click order: text, arrow, distance.
    ASSERT_EQ(driver.contextMenus.size(), 3u);
    const QStringList text3 = {QStringLiteral("Modify font and color..."), QStringLiteral("-"), QStringLiteral("Delete"),
                               QStringLiteral("-"), QStringLiteral("Add to frame range")};
    EXPECT_EQ(driver.contextMenus[0].title, QStringLiteral("Contextual Menu"));
    EXPECT_EQ(driver.contextMenus[0].items, text3);
    EXPECT_EQ(driver.contextMenus[0].actions[0], QStringLiteral("onMenuTextProperties:"));
    EXPECT_EQ(driver.contextMenus[1].items,
              (QStringList{QStringLiteral("Color..."), QStringLiteral("-"), QStringLiteral("Delete"), QStringLiteral("-"),
                           QStringLiteral("Add to frame range")}));
    // Items and actions share their indices, and separators count: "Color..." is 0, the separator
    // 1 and "Delete" 2.
    EXPECT_EQ(driver.contextMenus[1].actions[2], QStringLiteral("onMenuArrowDelete:"));
    EXPECT_EQ(driver.contextMenus[2].items, text3);
    EXPECT_EQ(driver.contextMenus[2].actions[4], QStringLiteral("onMenuMeasurementAddToFrameRange:"));

    // Choosing "Delete" in the arrow's menu removes the arrow from the frame.
    Tool(view, 22);
    // The answer is an index into the items with separators counted, so 2 is "Delete"; it is used
    // up by the next menu shown.
    driver.contextMenuAnswers.push_back(2);
    right(40, 80);
    // The shell merely records commands, so the arrow can be gone only if the view carried out the
    // deletion itself.
    ASSERT_EQ(frame->GetAnnotationCount(), 2u);
    for (unsigned long i = 0; i < 2; ++i) EXPECT_NE(frame->GetAnnotation(i)->GetType(), _MANNOTATION::ARROW);

    // On ultrasound, tool 13 away from any measurement offers the region menu.
    CDicomSeries* us = on.shell.open(
        WriteImage(on.dir, QStringLiteral("us.dcm"),
                   {QStringLiteral("rows=128"), QStringLiteral("cols=128"), QStringLiteral("modality=US")}));
    // The region menu depends on the modality read from the file, so this is settled before the
    // click.
    ASSERT_TRUE(us && us->IsUSModality());
    LayOut(view, 408, 330);
    Tool(view, 13);
    // The newly opened file has no annotations, so the centre of the image is away from any
    // measurement.
    right(64, 64);
    // Three menus from the first round, the arrow's second one, and this one, which is therefore
    // at index 4.
    ASSERT_EQ(driver.contextMenus.size(), 5u);
    EXPECT_EQ(driver.contextMenus[4].items,
              (QStringList{QStringLiteral("Enable First Region"), QStringLiteral("Enable Previous Region"),
                           QStringLiteral("Enable Next Region"), QStringLiteral("Enable Last Region"), QStringLiteral("-"),
                           QStringLiteral("Set Active US Region...")}));
    EXPECT_EQ(driver.contextMenus[4].actions[5], QStringLiteral("onMenuUSRegionSetActiveUSRegion:"));
}
