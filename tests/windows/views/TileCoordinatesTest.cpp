// Client-to-image mapping and hit tests of the frames view, over files made by pydicom.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "MCImage.h"
#include "ViewerFixture.h"

#include <gtest/gtest.h>

// Checks how the frames view turns window points into image pixels and back, and what it finds
// under a point: image, ROI part or handle, annotation end or ultrasound region. Each test opens a
// file in a Viewer, and most then call Place to fix the tile's scale, destination and source by
// hand, so that expected values follow from (client - destination) / scale + source. The tests
// without Place keep the view's own layout and derive their click points from the tile's fields or
// ImageToClient. The Viewer's destructor resets the global switches and mouse tool, so one test's
// settings do not reach the next.
TEST(TileCoordinates, MappingTableAtScaleTwo)
{
    Viewer v("ct5.dcm");
    v.Place(2.0, 100, 50, 10, 20);
    struct Case
    {
        CPoint client, image;
    };
    // Truncation towards zero, then the visible range's origin.
    const Case cases[] = {{{103, 57}, {11, 23}},
                          {{100, 50}, {10, 20}},
                          {{101, 51}, {10, 20}},
                          {{199, 149}, {59, 69}},
                          {{97, 47}, {9, 19}}};
    for (const Case& c : cases)
    {
        CPoint p = c.client;
        // Points off the destination are converted, not refused: for (97, 47), -3 / 2 truncates to
        // -1, giving (9, 19), where rounding down would give (8, 18).
        v.view.ClientToImage(0, &p, true);
        EXPECT_EQ(p, c.image) << c.client.x << "," << c.client.y;
    }
    int x = 11, y = 23;
    // The way back yields the first client pixel of the image pixel: (11 - 10) x 2 + 100 = 102 and
    // (23 - 20) x 2 + 50 = 56, so (103, 57) does not survive a round trip.
    v.view.ImageToClient(0, &x, &y);
    EXPECT_EQ(CPoint(x, y), CPoint(102, 56));

    // Holding keeps points inside the 64 x 64 image; the rectangle is normalised first.
    CPoint far(1000, 10);
    // x comes to 900 / 2 + 10 = 460 and is held at 63; y comes to -40 / 2 + 20 = 0 and needs no
    // holding.
    EXPECT_TRUE(v.view.ClientToImageClamped(0, &far, true));
    EXPECT_EQ(far, CPoint(63, 0));
    CRect rc(300, 200, 103, 57);
    EXPECT_TRUE(v.view.ClientToImageRect(0, &rc, true));
    EXPECT_EQ(rc, CRect(11, 23, 63, 63));
    EXPECT_FALSE(v.view.ClientToImageClamped(-1, &far, true));

    // A point on the destination's edge is on the image; no tile holds a point far outside.
    EXPECT_EQ(v.view.IsPointInImage(0, CPoint(100, 50)), 1);
    // The far corner, 100 + 400 and 50 + 400, counts as inside, whereas CRect::PtInRect leaves out
    // the right and bottom edges.
    EXPECT_EQ(v.view.IsPointInImage(0, CPoint(500, 450)), 1);
    EXPECT_EQ(v.view.IsPointInImage(0, CPoint(99, 50)), 0);
}

TEST(TileCoordinates, UnequalSpacingMapsShownPixelsBackToStoredOnes)
{
    // Rows twice as far apart as columns: the shown image is twice as tall, so shown y halves inwards
    // and stored y doubles outwards; with the spacings the other way round x does.
    {
        Viewer v("tall.dcm");
        v.Place(1.0, 0, 0, 0, 0);
        CPoint p(30, 41);
        v.view.ClientToImage(0, &p, true);
        EXPECT_EQ(p, CPoint(30, 20));
        p = CPoint(30, 41);
        // With the last argument false the point stays in shown pixels, so the row spacing is not
        // divided out.
        v.view.ClientToImage(0, &p, false);
        EXPECT_EQ(p, CPoint(30, 41));
        int x = 30, y = 20;
        v.view.ImageToClient(0, &x, &y);
        EXPECT_EQ(CPoint(x, y), CPoint(30, 40));
        CPoint far(5000, 5000);
        v.view.ClientToImageClamped(0, &far, true);
        // The limit is the stored size, 120 columns by 60 rows, not the 120 x 120 shown.
        EXPECT_EQ(far, CPoint(119, 59));
    }
    {
        Viewer v("wide.dcm");
        v.Place(1.0, 0, 0, 0, 0);
        CPoint p(41, 30);
        v.view.ClientToImage(0, &p, true);
        EXPECT_EQ(p, CPoint(20, 30));
        int x = 20, y = 30;
        v.view.ImageToClient(0, &x, &y);
        EXPECT_EQ(CPoint(x, y), CPoint(40, 30));
    }
}

TEST(TileCoordinates, ClickOnTheMarkedPixelFindsItsStoredRowAndColumn)
{
    // The marked pixel as pydicom wrote it (row, column), found on the shown image the core stretched.
    struct Case
    {
        const char* file;
        CPoint stored; // column, row
    };
    for (const Case& c : {Case{"tall.dcm", CPoint(83, 37)}, Case{"wide.dcm", CPoint(37, 83)}})
    {
        Viewer v(c.file);
        CDicomFrame* pFrame = v.doc.GetActiveSeries()->GetFrame(0ul);
        MCImage* pImage = pFrame->GetImage();
        ASSERT_TRUE(pImage && pImage->GetImage());
        EXPECT_EQ(pImage->GetWidth(), 120u) << c.file;
        EXPECT_EQ(pImage->GetHeight(), 120u) << c.file;
        // The brightest shown pixel, taken in the middle of its run.
        int best = -1;
        std::vector<CPoint> at;
        for (unsigned y = 0; y < pImage->GetHeight(); ++y)
            for (unsigned x = 0; x < pImage->GetWidth(); ++x)
            {
                int value = 0;
                unsigned char r, g, b;
                pImage->GetPixelValue(static_cast<int>(x), static_cast<int>(y), value, r, g, b);
                // A brighter pixel discards the earlier candidates, so the list ends up holding
                // only the ties for the maximum, in row order.
                if (value > best) best = value, at.clear();
                if (value == best) at.push_back(CPoint(static_cast<int>(x), static_cast<int>(y)));
            }
        ASSERT_FALSE(at.empty());
        const CPoint shown = at[at.size() / 2];
        const CTile& t = v.Tile();
        const double s = t.GetScale();
        // Inverts the view's mapping by hand; the added half aims at the middle of the magnified
        // pixel, so that truncation does not slip into its neighbour.
        CPoint click(static_cast<int>(t.m_rcDest.left + (shown.x - t.m_rcSource.left + 0.5) * s),
                     static_cast<int>(t.m_rcDest.top + (shown.y - t.m_rcSource.top + 0.5) * s));
        v.view.ClientToImage(0, &click, true);
        EXPECT_NEAR(click.x, c.stored.x, 1) << c.file;
        EXPECT_NEAR(click.y, c.stored.y, 1) << c.file;
    }
}

TEST(TileCoordinates, RoiPartsAndHandles)
{
    Viewer v("ct5.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    CDicomFrame* pFrame = v.doc.GetActiveSeries()->GetFrame(0ul);
    CRoi roi;
    roi.SetROIRect(CRect(10, 10, 50, 30));
    pFrame->AddRoi(roi);
    struct Case
    {
        CPoint pt;
        int part, handle;
    };
    const Case cases[] = {{{13, 13}, 1, 2},
                          {{12, 12}, 2, 2},
                          {{30, 8}, 3, 3},
                          {{29, 20}, 1, 0},
                          {{52, 9}, 4, 4},
                          {{8, 20}, 5, 5},
                          {{51, 22}, 6, 6},
                          {{10, 30}, 7, 7},
                          {{31, 33}, 8, 8},
                          {{50, 30}, 9, 9},
                          // On the outline between two handles, and outside the grab margin.
                          {{20, 10}, 0, 0},
                          {{5, 5}, 0, 0}};
    for (const Case& c : cases)
    {
        // The two tests differ near a corner: (13, 13), three pixels in on both axes, is already
        // interior (1) for the part test but still the top left handle (2) for the handle test.
        EXPECT_EQ(v.view.GetROIPartAtPoint(0, c.pt), c.part) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(v.view.GetROIHandleAtPoint(0, c.pt), c.handle) << c.pt.x << "," << c.pt.y;
    }
    // The last two points hit nothing, yet the active ROI stays set. It is the frame's own copy,
    // not the local roi.
    EXPECT_EQ(v.view.ActiveRoi(), pFrame->GetRoi(0));
}

TEST(TileCoordinates, RoiOfOneFrameIsNotHitFromAnotherFramesTile)
{
    // Tiles 0 and 1 show the third and fourth frame.
    Viewer v("ct5.dcm", 1, 2);
    v.view.SetFirstVisible(2);
    v.view.UpdateTileImageSizes(false);
    CDicomSeries* pSeries = v.doc.GetActiveSeries();
    CRoi roi;
    roi.SetROIRect(CRect(10, 10, 50, 30));
    pSeries->GetFrame(2ul)->AddRoi(roi);
    pSeries->GetFrame(2ul)->GetRoi(0)->SetTextRect(CRect(10, 35, 40, 45)); // copies drop the label box

    auto client = [&](int nTile, int x, int y)
    {
        v.view.ImageToClient(nTile, &x, &y);
        return CPoint(x, y);
    };
    // Tile 0 goes first to prove the points do hit, and it leaves an active ROI behind that the
    // checks on tile 1 must not pick up.
    EXPECT_EQ(v.view.GetROIPartAtPoint(0, client(0, 30, 20)), 1);
    EXPECT_EQ(v.view.ActiveRoi(), pSeries->GetFrame(2ul)->GetRoi(0));
    EXPECT_TRUE(v.view.IsPointOnROIText(0, client(0, 20, 40)));

    TestView& view = v.view;
    EXPECT_EQ(view.GetROIPartAtPoint(1, client(1, 30, 20)), 0);
    EXPECT_EQ(view.GetROIHandleAtPoint(1, client(1, 10, 10)), 0);
    EXPECT_FALSE(view.IsPointOnROIText(1, client(1, 20, 40)));
}

TEST(TileCoordinates, AnnotationPointsAndCobbAndPolylineEnds)
{
    Viewer v("ct5.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    CDicomFrame* pFrame = v.doc.GetActiveSeries()->GetFrame(0ul);
    pFrame->CreateDistanceAnnotation(CPoint(10, 10), CPoint(40, 10));
    pFrame->CreateAngleAnnotation(CPoint(20, 50), CPoint(50, 50), CPoint(20, 30));
    // The margin is a square of three pixels each way: (13, 7) is over four pixels away diagonally
    // and hits, while (14, 10), four along one axis, misses.
    EXPECT_TRUE(v.view.IsPointOnDistancePoint(0, CPoint(13, 7)));
    EXPECT_FALSE(v.view.IsPointOnDistancePoint(0, CPoint(14, 10)));
    EXPECT_TRUE(v.view.IsPointOnAnglePoint(0, CPoint(52, 52)));
    EXPECT_FALSE(v.view.IsPointOnArrowPoint(0, CPoint(10, 10)));
    EXPECT_FALSE(v.view.IsPointOnDistancePoint(-1, CPoint(10, 10)));
}

TEST(TileCoordinates, ClippingKeepsTheFreeEndOnTheSegment)
{
    Viewer v("ct5.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    CPoint p(100, 30);
    EXPECT_TRUE(v.view.ClipToImage(0, CPoint(10, 10), &p));
    EXPECT_EQ(p, CPoint(63, 21)); // (30 - 10) / 90 x 53 + 10
    p = CPoint(-10, -30);
    v.view.ClipToImage(0, CPoint(10, 10), &p);
    // Both coordinates leave the image, but y gets to 0 first, a quarter of the way along: 10 - 20
    // / 4 = 5.
    EXPECT_EQ(p, CPoint(5, 0));
    p = CPoint(500, 100);
    v.view.ClipToTileImage(0, CPoint(100, 100), &p);
    // This variant works in client pixels and stops at the destination's right edge, 400, far
    // beyond the 64-pixel image.
    EXPECT_EQ(p, CPoint(400, 100));
}

TEST(TileCoordinates, UltrasoundRegionUnderTheClick)
{
    Viewer v("us2.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    CDicomFile* pFile = v.doc.GetActiveSeries()->GetFrame(0ul)->GetDicomFile();
    ASSERT_EQ(pFile->GetUSRegionCount(), 2ul);
    // In both regions the smaller wins; in none, region 0.
    v.view.SelectUSRegionAtPoint(0, CPoint(20, 20));
    EXPECT_EQ(pFile->GetCurrentUSRegion(), 1ul);
    EXPECT_TRUE(v.view.IsPointInUSRegion(0, CPoint(30, 30)));
    EXPECT_FALSE(v.view.IsPointInUSRegion(0, CPoint(31, 20)));
    CPoint p(45, 5);
    // False reports that the point lay outside; it is still moved to the region's nearest edge, 45
    // to 30 and 5 to 10.
    EXPECT_FALSE(v.view.ClientToUSRegion(0, &p));
    EXPECT_EQ(p, CPoint(30, 10));
    // Region 1 is current at this point, so the result shows that a click outside both regions
    // resets the choice instead of keeping it.
    v.view.SelectUSRegionAtPoint(0, CPoint(62, 62));
    EXPECT_EQ(pFile->GetCurrentUSRegion(), 0ul);
}
