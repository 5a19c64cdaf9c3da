// Localizer and cross-reference lines drawn on a tile that shows another series of the same study,
// checked against numpy's cuts of the planes.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "GuiTestSupport.h"
#include "MCImage.h"
#include "RecordingCanvas.h"
#include "LocalizerFiles.h"
#include "ViewTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Tiles that each show a series of their own at its active frame, as the series view's do.
class TiledView : public CDicomImageView
{
  public:
    using CDicomImageView::CDicomImageView;
    std::vector<CDicomSeries*> m_vTiles;
    CDicomSeries* GetTileSeries(int nTile) override
    {
        return nTile >= 0 && nTile < static_cast<int>(m_vTiles.size()) ? m_vTiles[static_cast<size_t>(nTile)]
                                                                       : nullptr;
    }
    int GetTileFrame(int nTile) override
    {
        CDicomSeries* pSeries = GetTileSeries(nTile);
        return pSeries ? pSeries->GetActiveFrame() : -1;
    }
};

// The CT, the sagittal MR and the ultrasound volume in one document; tile 0 shows the reference,
// tile 1 the sagittal slice.
struct LocalizerViewer
{
    LocalizerViewer() : view(&doc)
    {
        InstallFrameBitmapServices();
        ct = OpenFolder(Files().Path("ct"));
        sag = OpenFolder(Files().Path("sag"));
        us = OpenFile(Files().Path("usvol.dcm"));
        doc.AddSeries(ct);
        doc.AddSeries(sag);
        doc.AddSeries(us);
        view.OnCreate(1, 2);
        view.OnSize(808, 630);
    }
    void Show(CDicomSeries* reference)
    {
        view.m_vTiles = {reference, sag};
        view.RecalcLayoutAndFit();
    }
    // The numpy ends of a reference frame's cut in client pixels of tile 1, whose rows are shown twice
    // as tall as they are stored (0.8 mm against 0.4 mm).
    std::vector<GfxPointF> Expected(const std::string& name, int index)
    {
        const auto& e = Files().expected.at({name, index});
        EXPECT_EQ(e.size(), 4u) << name << index;
        const CTile& tile = *view.GetMode().GetTile(1);
        const double s = tile.GetScale();
        auto client = [&](double x, double y)
        {
            return GfxPointF{tile.m_rcDest.left + (x - tile.m_rcSource.left) * s,
                             tile.m_rcDest.top + (2 * y - tile.m_rcSource.top) * s};
        };
        return {client(e[0], e[1]), client(e[2], e[3])};
    }

    CDicomDoc doc;
    TiledView view;
    CDicomSeries* ct = nullptr;
    CDicomSeries* sag = nullptr;
    CDicomSeries* us = nullptr;
    FixedTextMeasurer measurer{7, 14};
    RecordingCanvas canvas{measurer};
};

void ExpectSameSegment(const RecordingCanvas::Op& line, const std::vector<GfxPointF>& expected)
{
    ASSERT_EQ(expected.size(), 2u);
    GfxPointF a = line.centre, b = line.at;
    if (std::hypot(a.x - expected[0].x, a.y - expected[0].y) >
        std::hypot(b.x - expected[0].x, b.y - expected[0].y))
        std::swap(a, b);
    EXPECT_NEAR(a.x, expected[0].x, 1.0);
    EXPECT_NEAR(a.y, expected[0].y, 1.0);
    EXPECT_NEAR(b.x, expected[1].x, 1.0);
    EXPECT_NEAR(b.y, expected[1].y, 1.0);
}

} // namespace

TEST(LocalizerLines, ActiveSliceGivesOneYellowLineWhereNumpyCutsTheSagittalImage)
{
    LocalizerViewer v;
    v.ct->SetActiveFrame(7);
    v.Show(v.ct);
    const CTile& tile = *v.view.GetMode().GetTile(1);
    // The sagittal image is shown with its rows stretched to the columns' spacing.
    ASSERT_EQ(tile.m_nImageWidth, 128u);
    ASSERT_EQ(tile.m_nImageHeight, 256u);

    EXPECT_EQ(v.view.DrawSeriesLocalizerLines(v.canvas, 1, tile.m_rcDest, v.ct, false), 1);
    const auto lines = v.canvas.OfKind(RecordingCanvas::Op::LineF);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color, CDicomImageView::kLocalizerYellow);
    EXPECT_DOUBLE_EQ(lines[0].strokeWidth, 1.5);
    CRect rcClip = tile.m_rcTile;
    rcClip.DeflateRect(1, 1);
    EXPECT_EQ(lines[0].clip, rcClip);
    ExpectSameSegment(lines[0], v.Expected("ct", 7));

    // Zoomed in, the line is cut at the edges of the shown image and stays on its course.
    CTile& zoomed = *v.view.GetMode().GetTile(1);
    zoomed.SetScale(3.0);
    RecordingCanvas canvas(v.measurer);
    ASSERT_EQ(v.view.DrawSeriesLocalizerLines(canvas, 1, zoomed.m_rcDest, v.ct, false), 1);
    const auto cut = canvas.OfKind(RecordingCanvas::Op::LineF)[0];
    const auto full = v.Expected("ct", 7);
    for (const GfxPointF& p : {cut.centre, cut.at})
    {
        EXPECT_GE(p.x, zoomed.m_rcDest.left);
        EXPECT_LE(p.x, zoomed.m_rcDest.right);
        EXPECT_NEAR(p.y, full[0].y, 1.0);
    }
}

TEST(LocalizerLines, AllLinesAreThoseOfTheCurrentVolume)
{
    LocalizerViewer v;
    ASSERT_EQ(v.us->GetVolumeCount(), 2u);
    v.us->SetActiveFrame(25);
    ASSERT_EQ(v.us->GetCurrentVolume(), 1u);
    v.Show(v.us);
    const CTile& tile = *v.view.GetMode().GetTile(1);
    ASSERT_EQ(v.view.DrawSeriesLocalizerLines(v.canvas, 1, tile.m_rcDest, v.us, true), 20);
    const auto lines = v.canvas.OfKind(RecordingCanvas::Op::LineF);
    ASSERT_EQ(lines.size(), 20u);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[static_cast<size_t>(i)].color, CDicomImageView::kLocalizerGreen);
        EXPECT_DOUBLE_EQ(lines[static_cast<size_t>(i)].strokeWidth, 1.0);
        ExpectSameSegment(lines[static_cast<size_t>(i)], v.Expected("us", 20 + i));
    }
}

TEST(LocalizerLines, NoLinesWithinASeriesAcrossStudiesOrOnParallelPlanes)
{
    LocalizerViewer v;
    v.Show(v.ct);
    const CRect rcDest = v.view.GetMode().GetTile(1)->m_rcDest;
    // The tile's own series, and a series of the same orientation.
    EXPECT_EQ(v.view.DrawSeriesLocalizerLines(v.canvas, 1, rcDest, v.sag, false), 0);
    EXPECT_EQ(v.view.DrawSeriesLocalizerLines(v.canvas, 0, v.view.GetMode().GetTile(0)->m_rcDest, v.us, true),
              0);
    // Another study: the view test CT of another patient.
    CDicomSeries* other = OpenViewTestSeries("ct5.dcm");
    v.doc.AddSeries(other);
    EXPECT_EQ(v.view.DrawSeriesLocalizerLines(v.canvas, 1, rcDest, other, false), 0);
    EXPECT_TRUE(v.canvas.OfKind(RecordingCanvas::Op::LineF).empty());
}
