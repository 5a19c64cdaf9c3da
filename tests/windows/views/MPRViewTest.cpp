// The multiplanar reconstruction view driven through its handlers: its two modes and the registry, the
// planes' crossing dragged, the wheel, the scout tile's localizer lines against numpy, and what a press
// forgets and the drawing leaves out.
#include "CCobbAngle.h"
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomMPRView.h"
#include "CDicomSeries.h"
#include "CWinApp.h"
#include "CommandIds.h"
#include "CLine.h"
#include "GuiTestSupport.h"
#include "LocalizerFiles.h"
#include "MCImage.h"
#include "RecordingCanvas.h"
#include "ViewTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

// The using-declaration lets a test call the MPR view's own DrawAnnotationsAndMeasurements
// directly, beside the base class's version on the same object, so the two can be compared over
// identical state.
class TestMPRView : public CDicomMPRView
{
  public:
    using CDicomMPRView::CDicomMPRView;
    using CDicomMPRView::DrawAnnotationsAndMeasurements;
    void DrawAsFramesView(ICanvas& canvas, int nFrame, int nTile)
    {
        // The qualified name switches off virtual dispatch; an unqualified call would run the MPR
        // view's override again.
        CDicomImageView::DrawAnnotationsAndMeasurements(canvas, nFrame, nTile);
    }
};

// The localizer files' CT as the document's only series, in an MPR view of 1208 x 830 pixels that is
// the document's active view.
struct MPRViewer
{
    // The steps depend on their order. The mode is stored before OnCreate and OnSize lay out the
    // tiles, the scout is attached before the series joins the document, and the reconstructions
    // are built before the first paint. A test therefore starts with a placed mode button and
    // filled tiles.
    explicit MPRViewer(int nMode = 0, bool bScout = false) : view(&doc)
    {
        InstallFrameBitmapServices();
        AfxGetApp()->WriteProfileInt(u"Settings", u"MPR Mode", nMode);
        ct = OpenFolder(Files().Path("ct"));
        if (bScout)
        {
            scout = OpenFile(Files().Path("scout.dcm"));
            EXPECT_TRUE(ct->SelectScoutLocalizer(scout));
        }
        doc.AddSeries(ct);
        view.OnCreate();
        view.OnSize(1208, 830);
        doc.SetActiveView(&view);
        doc.CreateOrientationVolumes(false);
        Paint();
    }
    // The body runs while doc and view still exist, so the document drops its active view before
    // either is destroyed. The scout was never added to the document, so it is deleted here;
    // without one the pointer is null and the delete does nothing.
    ~MPRViewer()
    {
        doc.SetActiveView(nullptr);
        delete scout;
    }
    // Paints once: the title band places the mode button.
    RecordingCanvas& Paint()
    {
        // A new canvas for each paint keeps operations of an earlier paint out of the counts. The
        // returned reference is valid only until the next call.
        canvas = std::make_unique<RecordingCanvas>(measurer);
        view.OnDraw(*canvas);
        return *canvas;
    }
    // Maps an image point to the client pixel of its upper left corner, rounded to the nearest
    // before the tile's origin is added. With scale 2.5, source left 0 and x 11, 27.5 becomes 28.
    // Expected line positions use this, whereas presses use PixelCentre.
    CPoint ShownToClient(int nTile, CPoint p)
    {
        const CTile& tile = *view.GetMode().GetTile(static_cast<uint32_t>(nTile));
        const double s = tile.GetScale();
        return CPoint(
            static_cast<int>(std::trunc((p.x - tile.m_rcSource.left) * s + 0.5)) + tile.m_rcDest.left,
            static_cast<int>(std::trunc((p.y - tile.m_rcSource.top) * s + 0.5)) + tile.m_rcDest.top);
    }
    // The client point over the middle of a shown pixel, where a press lands on that pixel.
    CPoint PixelCentre(int nTile, CPoint p)
    {
        const CTile& tile = *view.GetMode().GetTile(static_cast<uint32_t>(nTile));
        const double s = tile.GetScale();
        // Half a pixel is added before scaling, so truncation cannot slip to the neighbour. With
        // scale 3 and source left 0, x 10 gives 31, inside the pixel's span of 30 to 32.
        return CPoint(static_cast<int>((p.x - tile.m_rcSource.left + 0.5) * s) + tile.m_rcDest.left,
                      static_cast<int>((p.y - tile.m_rcSource.top + 0.5) * s) + tile.m_rcDest.top);
    }
    void Click(CPoint pt)
    {
        view.OnLButtonDown(MK_LBUTTON, pt);
        view.OnLButtonUp(0, pt);
    }

    // Declared first, so it exists before the constructor writes the mode and outlives the
    // document and the view.
    ProfileScope profile;
    MeasurerScope measure{7, 14};
    CDicomDoc doc;
    TestMPRView view;
    CDicomSeries* ct = nullptr;
    CDicomSeries* scout = nullptr;
    FixedTextMeasurer measurer{7, 14};
    // Declared after measurer, which it is built on, so it is destroyed first.
    std::unique_ptr<RecordingCanvas> canvas;
};

} // namespace

TEST(MPRView, ModeButtonSwitchesBetweenThreeAndFourTilesAndIsStored)
{
    MPRViewer v(0);
    ASSERT_TRUE(v.ct->GetXZSeries() && v.ct->GetYZSeries());
    EXPECT_EQ(v.view.GetTileCount(), 3);
    EXPECT_EQ(v.view.GetActiveTile(), 0);
    EXPECT_EQ(v.view.GetTileSeries(0), v.ct);
    EXPECT_EQ(v.view.GetTileSeries(1), v.ct->GetXZSeries());
    EXPECT_EQ(v.view.GetTileSeries(2), v.ct->GetYZSeries());
    // The document's commands work on the active tile's series.
    EXPECT_EQ(v.doc.GetActiveSeries(), v.ct);

    // The button's rectangle is known here only because the constructor has already painted once.
    v.Click(v.view.GetModeButtonRect().CenterPoint());
    EXPECT_EQ(v.view.GetTileCount(), 4);
    // The axial series moves from tile 0 to tile 1 in the four-tile mode, and the active tile
    // moves with it.
    EXPECT_EQ(v.view.GetActiveTile(), 1);
    EXPECT_EQ(v.view.GetTileSeries(1), v.ct);
    // Without a scout the top-left tile stays empty: no image is drawn there and a click leaves the
    // active tile where it was.
    EXPECT_EQ(v.view.GetTileSeries(0), nullptr);
    const CRect rcScout = v.view.GetMode().GetTile(0)->m_rcTile;
    for (const auto& op : v.Paint().OfKind(RecordingCanvas::Op::Bitmap))
        EXPECT_FALSE(rcScout.PtInRect(op.rect.CenterPoint()));
    v.Click(rcScout.CenterPoint());
    EXPECT_EQ(v.view.GetActiveTile(), 1);

    v.view.OnDestroy();
    // The constructor stored 0 and the default is 0 too, so reading 1 proves that the new mode was
    // written.
    EXPECT_EQ(AfxGetApp()->GetProfileInt(u"Settings", u"MPR Mode", 0), 1);
}

TEST(MPRView, DraggingTheCrossingInTheAxialTileMovesTheOtherPlanes)
{
    MPRViewer v(0);
    CDicomSeries* xz = v.ct->GetXZSeries();
    CDicomSeries* yz = v.ct->GetYZSeries();
    ASSERT_TRUE(xz && yz);
    const int axial = v.ct->GetActiveFrame();
    CPoint cross;
    ASSERT_TRUE(v.view.GetCrossing(0, cross));
    // In the axial image a column is a sagittal plane and a row is a coronal one, so x comes from
    // the YZ series' frame and y from the XZ series' frame.
    EXPECT_EQ(cross, CPoint(yz->GetActiveFrame(), xz->GetActiveFrame()));

    const CPoint from = v.PixelCentre(0, cross);
    EXPECT_TRUE(v.view.IsPointOnCrossing(from));
    const CPoint to = v.PixelCentre(0, CPoint(10, 50));
    v.view.OnLButtonDown(MK_LBUTTON, from);
    // The stop at (20, 40) on the way shows that the planes end where the drag ends, at column 10
    // and row 50, whatever lay between.
    v.view.OnMouseMove(MK_LBUTTON, v.PixelCentre(0, CPoint(20, 40)));
    v.view.OnMouseMove(MK_LBUTTON, to);
    v.view.OnLButtonUp(0, to);
    EXPECT_EQ(xz->GetActiveFrame(), 50);
    EXPECT_EQ(yz->GetActiveFrame(), 10);
    EXPECT_EQ(v.ct->GetActiveFrame(), axial);
    // The lines follow: the coronal plane's row and the sagittal plane's column, split at the crossing.
    const auto lines = v.Paint().OfKind(RecordingCanvas::Op::LineF);
    const CPoint c = v.ShownToClient(0, CPoint(10, 50));
    int nGreen = 0, nCyan = 0;
    for (const auto& line : lines)
    {
        // Both ends must share the crossing's exact row, or its column for cyan. Each line is
        // split at the crossing, hence two pieces of each colour.
        if (line.color == CDicomMPRView::kCoronalGreen && line.centre.y == c.y && line.at.y == c.y) ++nGreen;
        if (line.color == CDicomMPRView::kSagittalCyan && line.centre.x == c.x && line.at.x == c.x) ++nCyan;
    }
    EXPECT_EQ(nGreen, 2);
    EXPECT_EQ(nCyan, 2);

    // A press away from the crossing moves nothing.
    v.view.OnLButtonDown(MK_LBUTTON, v.PixelCentre(0, CPoint(40, 5)));
    v.view.OnLButtonUp(0, v.PixelCentre(0, CPoint(40, 5)));
    EXPECT_EQ(xz->GetActiveFrame(), 50);
}

TEST(MPRView, DraggingInTheCoronalTileMovesTheAxialSliceThroughTheVolume)
{
    MPRViewer v(0);
    CDicomSeries* xz = v.ct->GetXZSeries();
    ASSERT_TRUE(xz);
    const CTile& tile = *v.view.GetMode().GetTile(1);
    const int Hc = static_cast<int>(tile.m_nImageHeight);
    CPoint cross;
    ASSERT_TRUE(v.view.GetCrossing(1, cross));
    const CPoint from = v.PixelCentre(1, cross);
    // The bottom row of the coronal image is the volume's last slice (or its first when inverted).
    const CPoint to = v.PixelCentre(1, CPoint(cross.x, Hc - 1));
    // There is no mouse move between press and release, so the release point alone must carry the
    // crossing to its new place.
    v.view.OnLButtonDown(MK_LBUTTON, from);
    v.view.OnLButtonUp(0, to);
    const unsigned long E = v.ct->GetVolumeEndFrame(), S = v.ct->GetVolumeStartFrame();
    EXPECT_EQ(static_cast<unsigned long>(v.ct->GetActiveFrame()), v.ct->IsInverted() ? S : E);
}

TEST(MPRView, WheelStepsTheActiveTileOnly)
{
    MPRViewer v(0);
    CDicomSeries* xz = v.ct->GetXZSeries();
    const int axial = v.ct->GetActiveFrame();
    const int coronal = xz->GetActiveFrame();
    // Over the coronal tile the wheel still steps the active (axial) tile.
    v.view.OnMouseWheel(0, -120, v.view.GetMode().GetTile(1)->m_rcDest.CenterPoint());
    // One notch of -120 goes a slice forward and +120 a slice back, so the starting axial slice
    // must not be the last one.
    EXPECT_EQ(v.ct->GetActiveFrame(), axial + 1);
    EXPECT_EQ(xz->GetActiveFrame(), coronal);
    v.Click(v.view.GetMode().GetTile(1)->m_rcDest.CenterPoint());
    ASSERT_EQ(v.view.GetActiveTile(), 1);
    EXPECT_EQ(v.doc.GetActiveSeries(), xz);
    // The point is the client origin, not the coronal tile, so the step follows the active tile.
    // The count from the old frame also requires that the click left the coronal plane in place.
    v.view.OnMouseWheel(0, 120, CPoint());
    EXPECT_EQ(xz->GetActiveFrame(), coronal - 1);
}

TEST(MPRView, ScoutTileShowsTheAxialSlicesWhereNumpyCutsTheScout)
{
    MPRViewer v(1, true);
    ASSERT_EQ(v.view.GetTileCount(), 4);
    ASSERT_EQ(v.view.GetTileSeries(0), v.ct->GetScoutSeries());
    ASSERT_NE(v.view.GetTileSeries(0), nullptr);
    const CTile& tile = *v.view.GetMode().GetTile(0);
    // The scout's rows lie twice as far apart as its columns: it is shown twice as tall.
    ASSERT_EQ(tile.m_nImageWidth, 120u);
    ASSERT_EQ(tile.m_nImageHeight, 160u);
    // The stored ends are in unstretched scout pixels, so y is doubled before scaling. Stored row
    // 30 is shown row 60, which at scale 1.5 and source top 0 lies 90 pixels below the tile's top.
    auto expected = [&](int k)
    {
        const auto& e = Files().expected.at({"scout", k});
        const double s = tile.GetScale();
        auto client = [&](double x, double y)
        {
            return GfxPointF{tile.m_rcDest.left + (x - tile.m_rcSource.left) * s,
                             tile.m_rcDest.top + (2 * y - tile.m_rcSource.top) * s};
        };
        return std::vector<GfxPointF>{client(e[0], e[1]), client(e[2], e[3])};
    };
    // Filters by the localizer colours, since a paint also records the lines of the other tiles.
    auto scoutLines = [&](RecordingCanvas& canvas)
    {
        std::vector<RecordingCanvas::Op> found;
        for (const auto& op : canvas.OfKind(RecordingCanvas::Op::LineF))
            if (op.color == CDicomImageView::kLocalizerGreen || op.color == CDicomImageView::kLocalizerCyan)
                found.push_back(op);
        return found;
    };
    // A line may be drawn from either end, so the end closer to the first expected point is taken
    // as the start. For expected ends (10, 50) and (200, 50), a line recorded from 200 to 10 is
    // swapped and then matches within one pixel.
    auto near = [](const RecordingCanvas::Op& op, const std::vector<GfxPointF>& e)
    {
        GfxPointF a = op.centre, b = op.at;
        if (std::hypot(a.x - e[0].x, a.y - e[0].y) > std::hypot(b.x - e[0].x, b.y - e[0].y)) std::swap(a, b);
        return std::abs(a.x - e[0].x) <= 1 && std::abs(a.y - e[0].y) <= 1 && std::abs(b.x - e[1].x) <= 1 &&
               std::abs(b.y - e[1].y) <= 1;
    };

    v.ct->SetActiveFrame(6);
    auto lines = scoutLines(v.Paint());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color, CDicomImageView::kLocalizerCyan);
    EXPECT_TRUE(near(lines[0], expected(6)));

    v.view.OnCmdMsg(ID_ALL_LOCALIZER_LINES, CN_COMMAND, nullptr, nullptr);
    lines = scoutLines(v.Paint());
    // Twenty lines for the slices plus one more. The slices' lines come first and in slice order,
    // which lets index k be compared with slice k.
    ASSERT_EQ(lines.size(), 21u);
    for (int k = 0; k < 20; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(lines[static_cast<size_t>(k)].color, CDicomImageView::kLocalizerGreen);
        EXPECT_TRUE(near(lines[static_cast<size_t>(k)], expected(k)));
    }
}

TEST(MPRView, APressForgetsTheRememberedWandSeedAndCobbAnglesAreNotDrawn)
{
    MPRViewer v(0);
    ASSERT_TRUE(v.ct->KeepSelectionInfo(9, CPoint(3, 3), true));
    v.Click(v.PixelCentre(0, CPoint(40, 5)));
    EXPECT_FALSE(v.ct->IsSelectionKept());

    // A Cobb angle on the axial frame: the frames view's drawing labels it, the MPR view leaves it out.
    CCobbAngle cobb;
    // The first line is horizontal and the second rises 15 over 25 pixels, so the angle is
    // atan(15/25), about 30.96 degrees, and its label contains the 31.0 searched for below.
    cobb.AddLine(new CLine(_POINT{5, 5}, _POINT{30, 5}, 1, 1));
    cobb.AddLine(new CLine(_POINT{5, 20}, _POINT{30, 35}, 1, 1));
    ASSERT_TRUE(cobb.Finalize(64, 64));
    cobb.SetOffsets(10, 40);
    ASSERT_TRUE(v.ct->GetFrame()->AddCobbAngle(&cobb));
    const int f = v.ct->GetActiveFrame();
    const auto labels = [](RecordingCanvas& canvas)
    {
        int n = 0;
        for (const auto& t : canvas.Texts())
            n += t.text.find(u"31.0") != std::u16string::npos ? 1 : 0;
        return n;
    };
    RecordingCanvas frames(v.measurer), mpr(v.measurer);
    v.view.DrawAsFramesView(frames, f, 0);
    v.view.DrawAnnotationsAndMeasurements(mpr, f, 0);
    // This is the control: the same angle on the same frame does get a label in the base drawing,
    // so the zeros that follow are due to the MPR view and not to an angle that could not be
    // drawn.
    EXPECT_GT(labels(frames), 0);
    EXPECT_EQ(labels(mpr), 0);
    EXPECT_EQ(labels(v.Paint()), 0);
}

TEST(MPRView, BuildingTheReconstructionsShowsItsProgressOnlyWhileItBuilds)
{
    MPRViewer v(0);
    struct Shown
    {
        CString title;
        int count = 0;
        std::vector<int> steps;
        bool closed = false;
    };
    std::vector<Shown> shown;
    // Holds the vector rather than an element, because a later push_back could move the elements.
    // Each call writes to the last entry, the one pushed just before the recorder was made, and
    // destruction marks it closed.
    class Recorder : public CDicomDoc::IProgress
    {
      public:
        explicit Recorder(std::vector<Shown>& all) : m_all(all) {}
        ~Recorder() override { m_all.back().closed = true; }
        void SetStep(int nStep) override { m_all.back().steps.push_back(nStep); }

      private:
        std::vector<Shown>& m_all;
    };
    v.doc.m_fnBeginProgress = [&](const CString& strTitle, int nCount)
    {
        shown.push_back({strTitle, nCount, {}, false});
        return std::unique_ptr<CDicomDoc::IProgress>(std::make_unique<Recorder>(shown));
    };
    // Built already: no window.
    v.doc.CreateOrientationVolumes(false);
    EXPECT_TRUE(shown.empty());
    // Passing true forces a rebuild although the volumes exist, which opens exactly one progress
    // window.
    v.doc.CreateOrientationVolumes(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, u"Creating Orientation Volumes");
    // Two steps for each volume, one per reconstruction direction. Steps are reported from 0 up to
    // and including the count, so one volume gives 0, 1, 2.
    const int count = 2 * static_cast<int>(v.ct->GetVolumeCount());
    EXPECT_EQ(shown[0].count, count);
    std::vector<int> steps(static_cast<size_t>(count) + 1);
    std::iota(steps.begin(), steps.end(), 0);
    EXPECT_EQ(shown[0].steps, steps);
    EXPECT_TRUE(shown[0].closed);
    EXPECT_TRUE(v.ct->GetXZSeries() && v.ct->GetYZSeries());
    // The callback refers to shown, which is declared after the viewer and so destroyed before it;
    // clearing it leaves the document no reference to a dead vector.
    v.doc.m_fnBeginProgress = nullptr;
}
