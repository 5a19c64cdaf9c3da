// The frames view's mouse: navigation drags, zoom tools and commands, the wheel, the button mapping of
// the mouse options, cursors and the band timer, driven through the view's handlers and Qt events.
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CMessagePump.h"
#include "CMouseOptions.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCImage.h"
#include "MouseTools.h"
#include "RecordingCanvas.h"
#include "ViewTestFiles.h"
#include "WinInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <set>

namespace
{

class MouseView : public CDicomImageView
{
  public:
    using CDicomImageView::CDicomImageView;
    using CDicomImageView::m_bFrameBrowser;
    using CDicomImageView::m_bLevelWindow;
    using CDicomImageView::m_bScroll;
    using CDicomImageView::m_bZoomDynamic;
    using CDicomImageView::m_bZoomWindow;
    using CDicomImageView::m_nDashPhase;
    using CDicomImageView::m_rcWindow;
};

// The keys held and the pointer's screen position, answered by the test.
struct InputScope
{
    InputScope()
    {
        SetKeyStateHook([this](int vk) { return keys.count(vk) > 0; });
        SetCursorPosHook([this] { return cursor; });
    }
    ~InputScope()
    {
        SetKeyStateHook(nullptr);
        SetCursorPosHook(nullptr);
    }
    std::set<int> keys;
    CPoint cursor;
};

// A one-tile frames view of a test file in an 808 x 630 window without a widget: client and screen
// pixels are the same.
struct MouseViewer
{
    explicit MouseViewer(const char* file, int cx = 808, int cy = 630) : view(&doc)
    {
        view.OnCreate(1, 1);
        view.OnSize(cx, cy);
        doc.AddSeries(OpenViewTestSeries(file));
    }
    ~MouseViewer()
    {
        g_nMouseTool = TOOL_PAN_HAND;
        SetMouseOptions(nullptr);
    }
    CTile& Tile() { return *view.GetMode().GetTile(0); }
    CDicomSeries& Series() { return *doc.GetActiveSeries(); }
    CPoint Middle() { return Tile().m_rcDest.CenterPoint(); }
    // A left-button drag through the points; the pointer follows.
    void Drag(std::initializer_list<CPoint> points)
    {
        const CPoint* p = points.begin();
        input.cursor = *p;
        view.OnLButtonDown(MK_LBUTTON, *p);
        for (++p; p != points.end(); ++p)
        {
            input.cursor = *p;
            view.OnMouseMove(MK_LBUTTON, *p);
        }
        view.OnLButtonUp(0, input.cursor);
    }
    void Command(UINT nID) { view.OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }

    InputScope input;
    CDicomDoc doc;
    MouseView view;
};

} // namespace

TEST(MouseTools, ZoomCommandsHoldTheLimitsAndFitTheArea)
{
    MouseViewer v("ct512.dcm");
    g_nMouseTool = TOOL_ZOOM;
    v.Tile().SetScale(7.9);
    v.Command(ID_ZOOM_IN);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 8.0);
    v.Command(ID_ZOOM_IN);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 8.0);
    // At the limit the zoom tool's cursor says so; with Ctrl it could still zoom out.
    v.input.cursor = v.Middle();
    v.view.OnSetCursor();
    EXPECT_EQ(GetCursor(), CDicomImageView::CURSOR_ZOOM_LIMIT);
    v.input.keys = {VK_CONTROL};
    v.view.OnSetCursor();
    EXPECT_EQ(GetCursor(), CDicomImageView::CURSOR_ZOOM_OUT);
    v.input.keys.clear();

    v.Tile().SetScale(0.3);
    v.Command(ID_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 0.2);
    v.Command(ID_ACTUAL_SIZE);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 1.0);

    // 512 x 512 in an image area of 1028 x 772.
    v.Tile().m_rcInner = CRect(0, 22, 1028, 794);
    v.Command(ID_FIT_ON_SCREEN);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 1.5);
    v.Command(ID_FIT_WIDTH);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 2.009);
    v.Command(ID_FIT_HEIGHT);
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 1.509);

    CCmdUI ui(ID_ZOOM_IN);
    v.view.OnCmdMsg(ID_ZOOM_IN, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.m_bEnabled);
    v.doc.CloseAllSeries();
    v.view.OnCmdMsg(ID_ZOOM_IN, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST(MouseTools, WheelStepsFramesOrZoomsByTheOptions)
{
    ProfileScope profile;
    CDicomDoc doc;
    MouseView view(&doc);
    ASSERT_TRUE(view.Create(nullptr, &doc));
    view.GetWidget()->resize(808, 630);
    view.OnSize(808, 630);
    doc.AddSeries(OpenViewTestSeries("ct5.dcm"));
    doc.SetActiveFrame(2);
    const auto turn = [&](int delta) {
        QWheelEvent e(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.GetWidget(), &e);
    };
    // The default wheel steps frames for every tool: a notch away shows the previous frame.
    g_nMouseTool = TOOL_DISTANCE;
    turn(120);
    EXPECT_EQ(doc.GetActiveSeries()->GetActiveFrame(), 1);
    turn(-240);
    EXPECT_EQ(doc.GetActiveSeries()->GetActiveFrame(), 2);

    // Code 1 under the pan hand zooms about the pointer: away zooms out by 0.2.
    CMouseOptions options;
    options.m_nMiddleScrollSet[0] = 1;
    SetMouseOptions(&options);
    g_nMouseTool = TOOL_PAN_HAND;
    InputScope input;
    CTile& tile = *view.GetMode().GetTile(0);
    input.cursor = tile.m_rcDest.CenterPoint();
    view.ClientToScreen(&input.cursor);
    tile.SetScale(2.0);
    turn(120);
    EXPECT_DOUBLE_EQ(tile.GetScale(), 1.8);
    turn(-120);
    EXPECT_DOUBLE_EQ(tile.GetScale(), 2.0);
    EXPECT_EQ(doc.GetActiveSeries()->GetActiveFrame(), 2);
    SetMouseOptions(nullptr);
    g_nMouseTool = TOOL_PAN_HAND;
}

TEST(MouseTools, LevelWindowDragMovesTwoPerPixel)
{
    MouseViewer v("ct512.dcm");
    g_nMouseTool = TOOL_LEVEL_WINDOW;
    CDicomSeries& s = v.Series();
    s.GetFrame()->SetMaxWidth(4096);
    ASSERT_EQ(s.GetMaxWidth(), 4096);
    const int c0 = s.GetCurrentCenter(), w0 = s.GetCurrentWidth();
    const CPoint a = v.Middle();
    v.input.cursor = a;
    v.view.OnLButtonDown(MK_LBUTTON, a);
    EXPECT_TRUE(v.view.m_bLevelWindow);
    v.view.OnMouseMove(MK_LBUTTON, CPoint(a.x + 10, a.y - 7));
    EXPECT_EQ(s.GetFrame()->GetCurrentWidth(), w0 + 20);
    v.view.OnLButtonUp(0, CPoint(a.x - 5, a.y + 3));
    EXPECT_FALSE(v.view.m_bLevelWindow);
    // The release point's window becomes the series' own.
    EXPECT_EQ(s.GetCurrentWidth(), w0 - 10);
    EXPECT_EQ(s.GetCurrentCenter(), c0 + 6);
}

TEST(MouseTools, FrameBrowserMovesOneFramePerPixelOverTwoThirdsOfTheTile)
{
    MouseViewer v("ct300.dcm");
    g_nMouseTool = TOOL_FRAME_BROWSER;
    v.Tile().m_rcInner = CRect(10, 30, 460, 480); // 450 pixels high
    const CPoint a(200, 100);
    v.Drag({a, CPoint(200, 101), CPoint(200, 111), CPoint(200, 106)});
    // Back 5 pixels: trunc(-4.5) steps 4 frames.
    EXPECT_EQ(v.Series().GetActiveFrame(), 7);
    v.Drag({a, CPoint(200, 20)}); // far up, out of the tile: the step is ignored
    EXPECT_EQ(v.Series().GetActiveFrame(), 7);
    v.Drag({a, CPoint(200, 90)});
    EXPECT_EQ(v.Series().GetActiveFrame(), 0);
}

TEST(MouseTools, PanFollowsWholePixelsAndStopsAtTheLastColumn)
{
    MouseViewer v("square.dcm"); // 128 x 128
    g_nMouseTool = TOOL_PAN_HAND;
    v.view.SetTileScale(0, 8.0);
    CTile& t = v.Tile();
    const CRect before = t.m_rcSource;
    const CPoint a = v.Middle();
    // At scale 8 a move needs 8 pixels to shift the image by one.
    v.Drag({a, CPoint(a.x + 7, a.y), CPoint(a.x + 14, a.y)});
    EXPECT_EQ(t.m_rcSource, before);
    v.Drag({a, CPoint(a.x + 16, a.y + 8)});
    EXPECT_EQ(t.m_rcSource, CRect(before.left - 2, before.top - 1, before.right - 2, before.bottom - 1));
    // Dragged far left the image shows its last column at the right edge, never one past it.
    v.Drag({a, CPoint(a.x - 2000, a.y)});
    EXPECT_EQ(t.m_rcSource.right, 127);
    EXPECT_EQ(t.m_rcSource.Width(), before.Width());
    v.Drag({a, CPoint(a.x + 4000, a.y - 4000)});
    EXPECT_EQ(t.m_rcSource.left, 0);
    EXPECT_EQ(t.m_rcSource.bottom, 127);
    // An image that fits does not pan.
    v.view.SetTileScale(0, 1.0);
    const CRect fitted = t.m_rcSource;
    v.Drag({a, CPoint(a.x + 50, a.y + 50)});
    EXPECT_EQ(t.m_rcSource, fitted);
}

TEST(MouseTools, BandZoomCutsToTwoDecimalsEitherWay)
{
    MouseViewer v("ct512.dcm");
    g_nMouseTool = TOOL_ZOOM_WINDOW;
    const CRect area = v.Tile().m_rcInner;
    const CRect dest = v.Tile().m_rcDest;
    const double fit = v.Tile().GetScale();
    const CPoint a(dest.left + 50, dest.top + 60), b(dest.left + 347, dest.top + 241);
    std::vector<double> scales;
    std::vector<CRect> ranges;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}})
    {
        v.view.SetTileScale(0, fit);
        v.Drag({from, CPoint((from.x + to.x) / 2, from.y), to});
        EXPECT_FALSE(v.view.m_bZoomWindow);
        scales.push_back(v.Tile().GetScale());
        ranges.push_back(v.Tile().m_rcSource);
    }
    const double expected =
        std::floor(std::min(double(area.Width()) / (b.x - a.x), double(area.Height()) / (b.y - a.y)) * fit * 100) / 100;
    EXPECT_NEAR(scales[0], expected, 1e-9);
    EXPECT_DOUBLE_EQ(scales[1], scales[0]);
    EXPECT_EQ(ranges[1], ranges[0]);
    // A tiny band stops at 8.
    v.Drag({v.Middle(), CPoint(v.Middle().x + 2, v.Middle().y + 2)});
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 8.0);
}

TEST(MouseTools, DynamicZoomFollowsTheVerticalDrag)
{
    MouseViewer v("ct512.dcm");
    g_nMouseTool = TOOL_DYNAMIC_ZOOM;
    v.view.SetTileScale(0, 1.0);
    const CPoint a = v.Middle();
    v.input.cursor = a;
    v.view.OnLButtonDown(MK_LBUTTON, a);
    v.view.OnMouseMove(MK_LBUTTON, CPoint(a.x, a.y - 25));
    EXPECT_NEAR(v.Tile().GetScale(), 1.5, 1e-9);
    v.view.OnMouseMove(MK_LBUTTON, CPoint(a.x, a.y + 200));
    EXPECT_DOUBLE_EQ(v.Tile().GetScale(), 0.2);
    v.view.OnLButtonUp(0, a);
    EXPECT_FALSE(v.view.m_bZoomDynamic);
}

// Rows stored 1 mm apart and columns 0.5 mm apart are shown twice as tall; a zoom click on the marked
// block brings the block, as shown, to the middle of the visible range (a small window lets the range
// reach it).
TEST(MouseTools, ZoomClickCentresTheShownPointOfUnequalPixels)
{
    MouseViewer v("tall.dcm", 408, 330);
    g_nMouseTool = TOOL_ZOOM;
    CTile& t = v.Tile();
    ASSERT_EQ(t.m_nImageWidth, 120u);
    ASSERT_EQ(t.m_nImageHeight, 120u);
    const CPoint mark = CPoint(83, 37); // stored column, row
    int x = mark.x, y = mark.y;
    v.view.ImageToClient(0, &x, &y);
    for (int k = 0; k < 40 && t.GetScale() < 8.0; ++k)
    {
        v.input.cursor = CPoint(x, y);
        v.view.OnLButtonDown(MK_LBUTTON, v.input.cursor);
        v.view.OnLButtonUp(0, v.input.cursor);
        x = mark.x, y = mark.y;
        v.view.ImageToClient(0, &x, &y);
    }
    ASSERT_DOUBLE_EQ(t.GetScale(), 8.0);
    ASSERT_LT(t.m_rcSource.Width(), 60);
    const CPoint middle((t.m_rcSource.left + t.m_rcSource.right) / 2, (t.m_rcSource.top + t.m_rcSource.bottom) / 2);
    EXPECT_NEAR(middle.x, 83, 1);
    EXPECT_NEAR(middle.y, 74, 1); // stored row 37 covers shown rows 74 and 75
    // The shown pixel under the middle of the tile is the mark's, within one shown pixel.
    CPoint centre = t.m_rcDest.CenterPoint();
    v.view.ClientToImage(0, &centre, false);
    EXPECT_NEAR(centre.x, 83, 1);
    EXPECT_NEAR(centre.y, 74, 1);
    MCImage* pImage = v.Series().GetFrame()->GetImage();
    ASSERT_NE(pImage, nullptr);
    int value = 0;
    unsigned char r, g, b;
    pImage->GetPixelValue(centre.x, centre.y, value, r, g, b);
    EXPECT_EQ(value, 4000);
}

TEST(MouseTools, ButtonMappingFollowsTheOptions)
{
    struct Row
    {
        int tool, right, middle, wheel;
    };
    const CMouseOptions defaults;
    // With the defaults the right button browses frames under the pan hand and level/window and pans
    // under the zoom tools; the middle button gives level/window under the pan hand and the zoom tools
    // and the pan hand under level/window; the wheel steps frames under every tool.
    for (const Row& r : {Row{TOOL_PAN_HAND, TOOL_FRAME_BROWSER, TOOL_LEVEL_WINDOW, 2},
                         Row{TOOL_LEVEL_WINDOW, TOOL_FRAME_BROWSER, TOOL_PAN_HAND, 2},
                         Row{TOOL_ZOOM, TOOL_PAN_HAND, TOOL_LEVEL_WINDOW, 2},
                         Row{TOOL_ZOOM_WINDOW, TOOL_PAN_HAND, TOOL_LEVEL_WINDOW, 2},
                         Row{TOOL_DYNAMIC_ZOOM, TOOL_PAN_HAND, TOOL_LEVEL_WINDOW, 2},
                         Row{TOOL_FRAME_BROWSER, -1, -1, 2}, Row{TOOL_DISTANCE, -1, -1, 2}})
    {
        EXPECT_EQ(defaults.RightButtonTool(r.tool), r.right) << r.tool;
        EXPECT_EQ(defaults.MiddleButtonTool(r.tool), r.middle) << r.tool;
        EXPECT_EQ(defaults.WheelActionCode(r.tool), r.wheel) << r.tool;
    }
    for (const auto& [code, tool] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{2, 25}, std::pair{3, 26},
                                     std::pair{4, 27}, std::pair{5, 2}, std::pair{13, 13}, std::pair{-1, -1}})
        EXPECT_EQ(CMouseOptions::MouseButtonToolCode(code), tool) << code;
    CMouseOptions changed;
    changed.m_nMiddleScrollSet[1] = 0;
    changed.m_nMiddleScroll = 1;
    EXPECT_EQ(changed.WheelActionCode(TOOL_LEVEL_WINDOW), 0);
    EXPECT_EQ(changed.WheelActionCode(TOOL_ROI), 1);

    // Through the view: the right button under the pan hand browses, the middle button under
    // level/window pans, and each release ends its own drag.
    MouseViewer v("ct5.dcm");
    const CPoint a = v.Middle();
    v.input.cursor = a;
    g_nMouseTool = TOOL_PAN_HAND;
    v.view.OnRButtonDown(MK_RBUTTON, a);
    EXPECT_TRUE(v.view.m_bFrameBrowser);
    v.view.OnRButtonUp(0, a);
    EXPECT_FALSE(v.view.m_bFrameBrowser);
    g_nMouseTool = TOOL_LEVEL_WINDOW;
    v.view.OnMButtonDown(MK_MBUTTON, a);
    EXPECT_TRUE(v.view.m_bScroll);
    EXPECT_EQ(GetCursor(), CDicomImageView::CURSOR_OPEN_HAND);
    v.view.OnMButtonUp(0, a);
    EXPECT_FALSE(v.view.m_bScroll);
    // Options that give the right button no tool leave it its own use.
    CMouseOptions none;
    none.m_nRightTool[1] = -1;
    SetMouseOptions(&none);
    v.view.OnRButtonDown(MK_RBUTTON, a);
    EXPECT_FALSE(v.view.m_bFrameBrowser || v.view.m_bScroll || v.view.m_bLevelWindow);
    v.view.OnRButtonUp(0, a);
}

TEST(MouseTools, BandTimerCrawlsAndStandsStillDuringDrags)
{
    ProfileScope profile;
    CWinTestDriver driver; // manual timers
    CDicomDoc doc;
    MouseView view(&doc);
    ASSERT_TRUE(view.Create(nullptr, &doc));
    view.GetWidget()->resize(808, 630);
    view.GetWidget()->show();
    view.OnSize(808, 630);
    doc.AddSeries(OpenViewTestSeries("ct512.dcm"));
    InputScope input;
    g_nMouseTool = TOOL_ZOOM_WINDOW;
    const CPoint a = view.GetMode().GetTile(0)->m_rcDest.CenterPoint();
    view.OnLButtonDown(MK_LBUTTON, a);
    ASSERT_TRUE(view.m_bZoomWindow);
    ASSERT_TRUE(view.HasTimer(CDicomImageView::TILES_TIMER_ID));
    std::vector<int> phases;
    for (int k = 0; k < 13; ++k)
    {
        CWnd::FireTimer(view, CDicomImageView::TILES_TIMER_ID);
        phases.push_back(view.m_nDashPhase);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    view.m_bLevelWindow = true;
    CWnd::FireTimer(view, CDicomImageView::TILES_TIMER_ID);
    view.m_bLevelWindow = false;
    view.m_bZoomDynamic = true;
    CWnd::FireTimer(view, CDicomImageView::TILES_TIMER_ID);
    view.m_bZoomDynamic = false;
    EXPECT_EQ(view.m_nDashPhase, 1);
    view.OnLButtonUp(0, a);
    EXPECT_FALSE(view.HasTimer(CDicomImageView::TILES_TIMER_ID));
    EXPECT_EQ(view.m_nDashPhase, 0);
    g_nMouseTool = TOOL_PAN_HAND;
}

TEST(MouseTools, CineStepsByItsModeAndStopsAtAToolChangeOrAQuit)
{
    MouseViewer v("ct5.dcm");
    g_nMouseTool = TOOL_ZOOM;
    std::vector<int> frames;
    std::function<void()> after;
    v.doc.m_fnCineFrameShown = [&] {
        frames.push_back(v.Series().GetActiveFrame());
        EXPECT_EQ(g_nMouseTool, TOOL_CINE);
        if (after)
            after();
    };
    const auto play = [&](UINT nID, size_t nStopAfter, std::function<void()> stop) {
        frames.clear();
        after = [&frames, nStopAfter, stop] {
            if (frames.size() == nStopAfter)
                stop();
        };
        v.doc.OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
    };

    // A press in the view ends the run: the cine tool's press gives the pan hand.
    play(ID_PLAY_LOOP, 7, [&] {
        v.input.cursor = v.Middle();
        v.view.OnLButtonDown(MK_LBUTTON, v.Middle());
        v.view.OnLButtonUp(0, v.Middle());
    });
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 0, 1, 2}));
    EXPECT_EQ(g_nMouseTool, TOOL_PAN_HAND);

    // A tool command ends it and keeps its tool.
    play(ID_PLAY_SWEEP, 7, [] { g_nMouseTool = TOOL_DISTANCE; });
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 3, 2, 1, 0, 1}));
    EXPECT_EQ(g_nMouseTool, TOOL_DISTANCE);

    // A quit ends it and stays for the program's own loop.
    play(ID_PLAY_LOOP, 2, [] { CMessagePump::PostQuit(0); });
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_TRUE(CMessagePump::QuitPending());
    CMessagePump::TakeQuit();
    EXPECT_EQ(g_nMouseTool, TOOL_DISTANCE);

    // Runs that reach their end give the tool back; at the end already they start from the other end.
    play(ID_PLAY, 0, [] {});
    EXPECT_EQ(frames, (std::vector<int>{4}));
    play(ID_PLAY_FAST_FORWARD, 0, [] {});
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4}));
    play(ID_PLAY_REVERSE, 0, [] {});
    EXPECT_EQ(frames, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(g_nMouseTool, TOOL_DISTANCE);
    EXPECT_NEAR(v.doc.GetCineInterval(), 66.7, 1e-9);
}

TEST(MouseTools, TitleBandButtonsPostOnAReleaseInsideThem)
{
    MouseViewer v("ct5.dcm");
    MeasurerScope measurer(7, 14);
    RecordingCanvas canvas(measurer.Measurer());
    v.view.OnDraw(canvas); // places the buttons
    QWidget mainWidget;
    CWnd main;
    main.Attach(&mainWidget);
    std::vector<UINT> posted;
    main.MapCommand(ID_TILES_LAYOUT, [&] { posted.push_back(ID_TILES_LAYOUT); });
    main.MapCommand(ID_CLOSE_ALL, [&] { posted.push_back(ID_CLOSE_ALL); });
    CWnd* pPrevious = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = &main;
    const auto click = [&](CPoint down, CPoint up) {
        v.view.OnLButtonDown(MK_LBUTTON, down);
        v.view.OnLButtonUp(0, up);
        QCoreApplication::processEvents();
    };
    const CPoint tiles = v.view.GetTilesButtonRect().CenterPoint();
    const CPoint close = v.view.GetCloseButtonRect().CenterPoint();
    click(tiles, CPoint(tiles.x, tiles.y + 40));
    EXPECT_TRUE(posted.empty());
    click(tiles, tiles);
    EXPECT_EQ(posted, std::vector<UINT>{ID_TILES_LAYOUT});
    // Series still loading keep the close button from acting.
    bool bLoading = true;
    v.doc.m_fnReleaseSeriesLoads = [&] { return !bLoading; };
    click(close, close);
    EXPECT_EQ(posted.size(), 1u);
    bLoading = false;
    click(close, close);
    EXPECT_EQ(posted, (std::vector<UINT>{ID_TILES_LAYOUT, ID_CLOSE_ALL}));
    AfxGetApp()->m_pMainWnd = pPrevious;
}

TEST(MouseTools, DoubleClickOpensTheContentsOfReportsOnly)
{
    for (const auto& [file, opens] : {std::pair{"basic_sr.dcm", true}, std::pair{"other_sr.dcm", true},
                                      std::pair{"doc.dcm", false}, std::pair{"ct5.dcm", false}})
    {
        MouseViewer v(file);
        int n = 0;
        v.doc.MapCommand(ID_FILE_CONTENTS, [&] { ++n; });
        v.view.OnLButtonDblClk(MK_LBUTTON, v.Middle());
        EXPECT_EQ(n, opens ? 1 : 0) << file;
    }
}

// The measurement tools reached through the buttons: the tool's own step, Ctrl to grab and Shift to erase.
TEST(MouseTools, MeasurementToolsTakeTheirStepsThroughTheButtons)
{
    MouseViewer v("square.dcm");
    CDicomFrame& frame = *v.Series().GetFrame();
    // The middle of the shown pixel (x, y).
    const auto client = [&](int x, int y) {
        int x1 = x + 1, y1 = y + 1;
        v.view.ImageToClient(0, &x, &y);
        v.view.ImageToClient(0, &x1, &y1);
        return CPoint((x + x1) / 2, (y + y1) / 2);
    };
    // The pointer comes over the point, then presses and lets go.
    const auto click = [&](CPoint p) {
        v.input.cursor = p;
        v.view.OnMouseMove(0, p);
        v.Drag({p});
    };

    g_nMouseTool = TOOL_DISTANCE;
    click(client(20, 20));
    click(client(60, 20));
    ASSERT_EQ(frame.GetAnnotationCount(), 1u);
    v.input.keys = {VK_CONTROL};
    v.Drag({client(60, 20), client(60, 40), client(60, 50)});
    EXPECT_EQ(frame.GetAnnotation(0ul)->GetPoint(1), CPoint(60, 50));
    v.input.keys = {VK_SHIFT};
    click(client(40, 35));
    v.input.keys.clear();
    EXPECT_EQ(frame.GetAnnotationCount(), 0u);

    g_nMouseTool = TOOL_ROI;
    v.Drag({client(20, 20), client(50, 50), client(80, 80)});
    ASSERT_EQ(frame.GetRoiCount(), 1u);
    v.input.keys = {VK_SHIFT};
    click(client(20, 50));
    v.input.keys.clear();
    EXPECT_EQ(frame.GetRoiCount(), 0u);

    // A polyline ends at the right button, without the line to the pointer.
    g_nMouseTool = TOOL_POLYLINE;
    click(client(10, 100));
    click(client(40, 100));
    click(client(40, 120));
    v.view.OnRButtonDown(MK_RBUTTON, client(40, 120));
    v.view.OnRButtonUp(0, client(40, 120));
    ASSERT_EQ(frame.GetPolylineCount(), 1);
    EXPECT_GE(frame.GetPolyline(0)->GetLineCount(), 1u);
}
