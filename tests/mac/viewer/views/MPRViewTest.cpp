// The MPR view: its tiles in both modes, the reference lines and crossing of the three planes on a
// 100-frame CT, dragging the crossing, and volumes whose formulas would divide by zero.
#include "SeriesViewTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CTileTransform.h"
#include "MCImage.h"
#include "NSTool.h"
#include "NSUserDefaults.h"
#include "NSViewMPR.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr GfxColor kTeal{0, 204, 204, 255};
constexpr GfxColor kGreen{0, 204, 0, 255};

// A shown image pixel of the tile in the view, unrounded.
NSPoint ViewOf(NSViewMPR& view, int tile, double x, double y)
{
    const CTile& t = *view.getTile(uint32_t(tile));
    const double s = t.GetScale();
    return NSPoint(t.m_rcDest.left + (x - t.m_rcSource.left) * s,
                   t.m_rcDest.top + (y - (t.m_nImageHeight - 1 - t.m_rcSource.bottom)) * s);
}

// An axial CT of the size opened as the active series with its reconstructions built.
CDicomSeries* OpenVolume(TestShell& shell, QTemporaryDir& dir, int frames, const QString& size)
{
    SeriesFixture({QStringLiteral("ct"), dir.path(), QString::number(frames), size, QStringLiteral("0")});
    const auto opened = OpenFolder(shell.document, dir.path());
    EXPECT_EQ(opened.size(), 1u);
    if (opened.size() != 1) return nullptr;
    shell.document.setActiveSeries(int32_t(shell.document.getSeriesCount() - 1));
    CDicomSeries* series = opened[0]->getDICOMSeries();
    series->CreateCoronalAndSagittalSeries(false);
    return series;
}

void Show(NSViewMPR& view)
{
    view.resize(1200, 450);
    view.calculateTileSizesAndScales(false);
    view.onSeriesChanged(true);
}
} // namespace

TEST(MPRView, ModeGivesThreeOrFourTilesAndIsStored)
{
    TestShell shell;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger_forKey(0, QStringLiteral("MPR Mode"));
    {
        NSViewMPR view;
        EXPECT_EQ(view.getTilesCount(), 3);
        EXPECT_EQ(view.sourceTile(), 0);
        view.toggleMPRMode();
        EXPECT_EQ(view.getTilesCount(), 4);
        EXPECT_EQ(view.getActiveTile(), 1);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("MPR Mode")), 1);
    }
    NSViewMPR again;
    EXPECT_TRUE(again.isMPRMode());
    EXPECT_EQ(again.getTilesCount(), 4);
    again.toggleMPRMode();
    EXPECT_EQ(again.getTilesCount(), 3);
    EXPECT_EQ(again.getActiveTile(), 0);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("MPR Mode")), 0);
}

TEST(MPRView, CrossingOfAHundredFrameCTAndItsDrag)
{
    TestShell shell;
    NSUserDefaults::standardUserDefaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
    QTemporaryDir dir;
    CDicomSeries* S = OpenVolume(shell, dir, 100, QStringLiteral("256"));
    ASSERT_TRUE(S);
    CDicomSeries* coronal = S->GetXZSeries();
    CDicomSeries* sagittal = S->GetYZSeries();
    ASSERT_TRUE(coronal && sagittal);
    ASSERT_EQ(coronal->GetImage()->GetHeight(), 100u) << "1 mm slices over 1 mm pixels";
    NSViewMPR view;
    Show(view);
    ASSERT_EQ(view.getDicomSeriesOfTile(1), coronal);
    EXPECT_EQ(view.getActiveTile(), 0);
    S->SetActiveFrame(30);
    coronal->SetActiveFrame(128);
    sagittal->SetActiveFrame(64);

    // The coronal tile: the sagittal line with the source slice marked on it, at row 30 of 100
    // (69 when the reconstruction runs the other way).
    const int row = S->IsXZInverted() ? 69 : 30;
    auto canvas = Record(view);
    int squares = 0;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillRect))
        if (op.color == kTeal && op.clip == view.getTile(1)->GetInnerRect())
        {
            ++squares;
            NSPoint c = ViewOf(view, 1, 64, row);
            EXPECT_NEAR((op.rect.left + op.rect.right) / 2.0, c.x(), 1.0);
            EXPECT_NEAR((op.rect.top + op.rect.bottom) / 2.0, c.y(), 1.0);
        }
    EXPECT_EQ(squares, 1);
    int green = 0;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::LineF))
        if (op.color == kGreen && op.clip == view.getTile(0)->GetInnerRect()) ++green;
    EXPECT_EQ(green, 2) << "the coronal line in the source tile, cut around the crossing";

    // A press within 10 shown pixels of the crossing starts a move; 11 pixels away it does not.
    EXPECT_TRUE(view.cursorInCenter(ViewOf(view, 0, 64 + 10, 128)));
    EXPECT_FALSE(view.cursorInCenter(ViewOf(view, 0, 64 + 11.5, 128)));

    NSTool::setTool(1);
    view.onToolChanged();
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 0, 64, 128));
    Send(view, NSEventTypeLeftMouseDragged, ViewOf(view, 0, 200.7, 120.2));
    EXPECT_EQ(coronal->GetActiveFrame(), 120);
    EXPECT_EQ(sagittal->GetActiveFrame(), 200);
    // Over another tile the drag moves nothing.
    Send(view, NSEventTypeLeftMouseDragged, ViewOf(view, 1, 10, 10));
    EXPECT_EQ(coronal->GetActiveFrame(), 120);
    Send(view, NSEventTypeLeftMouseUp, ViewOf(view, 0, 50.2, 60.9));
    EXPECT_EQ(coronal->GetActiveFrame(), 60);
    EXPECT_EQ(sagittal->GetActiveFrame(), 50);

    // In the coronal tile the crossing moves the source through its slices.
    const NSPoint onCoronal = ViewOf(view, 1, 50, S->IsXZInverted() ? 69 : 30);
    Send(view, NSEventTypeLeftMouseDown, onCoronal);
    Send(view, NSEventTypeLeftMouseUp, ViewOf(view, 1, 40.6, 75.5));
    EXPECT_EQ(sagittal->GetActiveFrame(), 40);
    EXPECT_EQ(S->GetActiveFrame(), S->IsXZInverted() ? 99 - 75 : 75);
    EXPECT_EQ(view.getActiveTile(), 1);
}

// A press away from the crossing reaches the frames view's tools once: one zoom step, not two.
TEST(MPRView, APressReachesTheFramesViewOnce)
{
    TestShell shell;
    NSUserDefaults::standardUserDefaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
    QTemporaryDir dir;
    CDicomSeries* S = OpenVolume(shell, dir, 12, QStringLiteral("64"));
    ASSERT_TRUE(S && S->GetXZSeries());
    NSViewMPR view;
    Show(view);
    NSTool::setTool(25);
    view.onToolChanged();
    const double before = view.getScaleFactorOfTile(2);
    const NSPoint at = ViewOf(view, 2, 5, 5);
    NSView::setPointerLocationForTesting(view.convertPointToWindow(at));
    Send(view, NSEventTypeLeftMouseDown, at);
    Send(view, NSEventTypeLeftMouseUp, at);
    NSView::setPointerLocationForTesting(std::nullopt);
    EXPECT_EQ(view.getActiveTile(), 2);
    EXPECT_NEAR(view.getScaleFactorOfTile(2), before + 0.2, 1e-9);
    NSTool::setTool(1);
}

// A volume of one frame would divide by zero in the crossing and move formulas: drawing, pressing
// and dragging go through without a trap. (Images one pixel across do not open as a series; the
// core's table covers their formulas.)
TEST(MPRView, AOneFrameVolumeRaisesNoSignal)
{
    for (const char* size : {"16"})
    {
        SCOPED_TRACE(size);
        const int frames = 6;
        TestShell shell;
        NSUserDefaults::standardUserDefaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
        QTemporaryDir dir;
        CDicomSeries* S = OpenVolume(shell, dir, frames, QString::fromLatin1(size));
        ASSERT_TRUE(S);
        if (std::string(size) == "16")
        {
            // One frame in the current volume.
            S->SetVolumeStartFrame(2);
            S->SetVolumeEndFrame(2);
            S->SetActiveFrame(2);
            ASSERT_EQ(S->GetVolumeFrameCount(), 1u);
        }
        if (!S->GetXZSeries()) continue;
        NSViewMPR view;
        Show(view);
        NSTool::setTool(1);
        view.onToolChanged();
        Record(view);
        for (int tile = 0; tile < 3; ++tile)
        {
            const NSPoint at = ViewOf(view, tile, 0, 0);
            Send(view, NSEventTypeLeftMouseDown, at);
            Send(view, NSEventTypeLeftMouseDragged, ViewOf(view, tile, 0.4, 0.4));
            Send(view, NSEventTypeLeftMouseUp, at);
            Record(view);
        }
        EXPECT_GE(S->GetActiveFrame(), 0);
    }
}

// The MPR view's corner texts are sized for the screen, as the frames view's are: the same height on
// a 128-column and a 512-column volume in the same view, not scaled up or down with the image.
TEST(MPRView, CornerTextsReadAlikeOnEveryMatrix)
{
    const auto lineHeight = [](const char* size)
    {
        TestShell shell;
        FixedTexts texts;
        NSUserDefaults::standardUserDefaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
        QTemporaryDir dir;
        CDicomSeries* S = OpenVolume(shell, dir, 8, QString::fromLatin1(size));
        EXPECT_TRUE(S);
        if (!S) return 0;
        NSViewMPR view;
        Show(view);
        const auto canvas = Record(view);
        for (const auto& op : canvas->Texts())
            if (QString::fromStdU16String(op.text).startsWith(QStringLiteral("Fr: ")))
                return op.font.height != 0 ? std::abs(op.font.height) : op.font.pointSize10 / 10;
        ADD_FAILURE() << "no frame line on " << size;
        return 0;
    };
    const int small = lineHeight("128"), large = lineHeight("512");
    ASSERT_GT(small, 0);
    EXPECT_EQ(small, large);
}
