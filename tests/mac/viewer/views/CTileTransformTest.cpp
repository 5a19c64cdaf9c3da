#include "CTileTransform.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace
{
// A tile whose inner rectangle is w x h at (left, top), showing an image of iw x ih at scale s.
CTile MakeTile(int left, int top, int w, int h, int iw, int ih, double s)
{
    CTile tile;
    tile.m_rcTile = tile.m_rcInner = CRect(left, top, left + w, top + h);
    tile.SetImageSize(iw, ih);
    tile.SetScale(s);
    return tile;
}
} // namespace

TEST(CTileTransform, FitFactorsAreMeasuredTwoPixelsInsideAndMayEnlarge)
{
    struct Case
    {
        int iw, ih, w, h;
        double fitWidth, fitHeight, fit;
    } cases[] = {
        {512, 512, 400, 300, 0.773, 0.578, 0.578},
        {64, 64, 400, 300, 6.187, 4.625, 4.625},
        {0, 0, 400, 300, 1.0, 1.0, 1.0},   // no image
        {512, 0, 400, 300, 0.773, 1.0, 1.0}, // one side missing
        {512, 512, 3, 3, 1.0, 1.0, 1.0},   // nothing fits: never 0 or negative
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih << " in " << c.w << "x" << c.h);
        const CTile tile = MakeTile(0, 0, c.w, c.h, c.iw, c.ih, 1.0);
        EXPECT_DOUBLE_EQ(CTileTransform::FitWidth(tile), c.fitWidth);
        EXPECT_DOUBLE_EQ(CTileTransform::FitHeight(tile), c.fitHeight);
        EXPECT_DOUBLE_EQ(CTileTransform::Fit(tile), c.fit);
    }
}

TEST(CTileTransform, ZoomStepsAndTheZoomWindowStayInRange)
{
    EXPECT_DOUBLE_EQ(CTileTransform::ZoomIn(7.9), 8.0);
    EXPECT_DOUBLE_EQ(CTileTransform::ZoomIn(8.0), 8.0);
    EXPECT_NEAR(CTileTransform::ZoomIn(1.0), 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(CTileTransform::ZoomOut(0.2), 0.05);
    EXPECT_DOUBLE_EQ(CTileTransform::ZoomOut(0.0), 0.05);
    // Two decimals cut down, at single precision; exactly 1 becomes 0.99.
    const std::pair<double, double> window[] = {{1.234, 1.23f}, {4.0, 4.0}, {1.0, 0.99f}, {20, 8.0}, {0.001, 0.05},
                                                {std::numeric_limits<double>::infinity(), 8.0}};
    for (auto [factor, scale] : window) EXPECT_DOUBLE_EQ(CTileTransform::ZoomWindowScale(factor), scale) << factor;
}

TEST(CTileTransform, ViewAndImagePointsMapBothWays)
{
    // Scale 2 on a 512-wide image in a 300-wide inner rectangle: columns 181.. visible, shifted so the
    // visible part starts at column 100 and the destination at x 50.
    CTile tile = MakeTile(50, 10, 300, 300, 512, 512, 2.0);
    CRect src = tile.GetSourceRect();
    src.right += 100 - src.left;
    src.left = 100;
    tile.SetSourceRect(src);
    const CTileTransform t(tile, PixelShape());
    double x = 61, y = tile.m_rcDest.top;
    t.ViewToImage(x, y, true);
    EXPECT_EQ(x, 106);
    EXPECT_EQ(y, 511 - src.bottom);
    t.ImageToView(x, y);
    EXPECT_EQ(x, 62);
    EXPECT_EQ(y, tile.m_rcDest.top);

    // Whole image visible: the destination's top edge is row 0 (the source counts rows from the
    // bottom and its bottom is the last row drawn), and a point below the image clamps to the last row.
    const CTile whole = MakeTile(0, 0, 600, 600, 100, 80, 1.0);
    const CTileTransform w(whole, PixelShape());
    x = whole.m_rcDest.left, y = whole.m_rcDest.top;
    w.ViewToImage(x, y, false);
    EXPECT_EQ(y, 0);
    x = 10, y = 5000;
    w.ViewToImage(x, y, false);
    w.ClampToImage(x, y, false);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 79);
}

TEST(CTileTransform, StoredPointsFollowTheShownPixelShape)
{
    // Row spacing 1, column spacing 0.5: the stored 100 x 100 image is shown 100 x 200 (rows stretched);
    // spacing 0.5\1 shows it 200 x 100. A stored point goes to the view and comes back unchanged, and
    // the clamp keeps stored points inside the stored image.
    struct Case
    {
        double ratio;
        int shownW, shownH;
    } cases[] = {{2.0, 100, 200}, {0.5, 200, 100}, {1.0, 100, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        const CTile tile = MakeTile(0, 0, 700, 700, c.shownW, c.shownH, 1.5);
        const CTileTransform t(tile, PixelShape(c.ratio));
        for (auto [sx, sy] : {std::pair{0, 0}, {37, 64}, {99, 99}})
        {
            double x = sx, y = sy;
            t.ImageToView(x, y);
            t.ViewToImage(x, y, true);
            EXPECT_NEAR(x, sx, 1) << sx << "," << sy;
            EXPECT_NEAR(y, sy, 1) << sx << "," << sy;
        }
        double x = 5000, y = 5000;
        t.ClampToImage(x, y, true);
        EXPECT_EQ(x, 99);
        EXPECT_EQ(y, 99);
        int w = 0, h = 0;
        t.StoredImageSize(w, h);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 100);
    }
    // Rows twice as far apart: the shown row is twice the stored one, not half.
    const CTile tile = MakeTile(0, 0, 700, 700, 100, 200, 1.0);
    const CTileTransform t(tile, PixelShape(2.0));
    double x = 10, y = 30;
    t.ImageToView(x, y);
    EXPECT_EQ(y - tile.m_rcDest.top, 60);
}

TEST(CTileTransform, TilesWithoutAUsableScaleOrImageNeverDivideByZero)
{
    CTile tile = MakeTile(0, 0, 400, 300, 512, 512, 1.0);
    tile.m_dScaleX = tile.m_dScaleY = 0;
    const CTileTransform t(tile, PixelShape(2.0));
    double x = 61, y = 70;
    t.ViewToImage(x, y, true);
    EXPECT_EQ(x, 61);
    EXPECT_EQ(y, 70);
    t.ImageToView(x, y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));

    CTile empty = MakeTile(0, 0, 400, 300, 0, 0, 0.0);
    const CTileTransform e(empty, PixelShape());
    x = 10, y = 10;
    e.ViewToImage(x, y, false);
    e.ClampToImage(x, y, false);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(CTileTransform::Scroll(empty, 5, 5));
}

TEST(CTileTransform, ScrollingStopsAtTheImageEdges)
{
    // 512 x 512 at scale 2 in 300 x 300: 150 columns visible, starting at 181.
    CTile tile = MakeTile(0, 0, 300, 300, 512, 512, 2.0);
    CRect rc = tile.GetSourceRect();
    rc.right -= rc.left - 100;
    rc.left = 100;
    tile.SetSourceRect(rc);
    ASSERT_TRUE(CTileTransform::Scroll(tile, 1000, 0));
    EXPECT_EQ(tile.GetSourceRect().left, 0);
    EXPECT_EQ(tile.GetSourceRect().right, 149);
    ASSERT_TRUE(CTileTransform::Scroll(tile, -1000, -1000));
    EXPECT_EQ(tile.GetSourceRect().right, 511);
    EXPECT_EQ(tile.GetSourceRect().bottom, 511);
    EXPECT_EQ(tile.GetSourceRect().top, 511 - 149);

    CTile fits = MakeTile(0, 0, 600, 600, 100, 100, 1.0);
    const CRect before = fits.GetSourceRect();
    EXPECT_FALSE(CTileTransform::Scroll(fits, 10, 10));
    EXPECT_EQ(fits.GetSourceRect(), before);
}

TEST(CTileTransform, PointsArePulledAlongTheirLineIntoTheRectangle)
{
    const CRect d(10, 20, 110, 220);
    struct Case
    {
        double p1x, p1y, p2x, p2y, x, y;
    } cases[] = {
        {60, 120, 60, 500, 60, 220},   // vertical line out at the bottom
        {60, 120, 60, -50, 60, 20},    // and at the top
        {60, 120, -40, 120, 10, 120},  // horizontal line out at the left
        {60, 120, 300, 120, 110, 120}, // and at the right
        {60, 120, 160, 220, 110, 170}, // diagonal out at the right
        {60, 120, 60, 120, 60, 120},   // no line at all, inside
        {0, 0, 0, 300, 10, 220},       // vertical line that lies left of the rectangle
    };
    for (const Case& c : cases)
    {
        double x = c.p2x, y = c.p2y;
        CTileTransform::ClipToRect(d, c.p1x, c.p1y, x, y);
        EXPECT_EQ(x, c.x) << c.p2x << "," << c.p2y;
        EXPECT_EQ(y, c.y) << c.p2x << "," << c.p2y;
    }
    double x = 50, y = -30;
    CTileTransform::ClipToImage(100, 100, 50, 50, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 0);
    x = 150, y = 100;
    CTileTransform::ClipToImage(100, 100, 50, 50, x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 74);
}

TEST(CTileTransform, HitShapesMeasureImagePixels)
{
    EXPECT_TRUE(CTileTransform::Near(50, 50, 53, 47));
    EXPECT_FALSE(CTileTransform::Near(50, 50, 54, 50));

    const CRect crop(100, 100, 300, 200);
    const std::tuple<int, int, int> parts[] = {
        {105, 150, 5}, {106, 150, 1}, {200, 100, 3}, {202, 100, 3}, {203, 100, 1}, {100, 100, 2},
        {300, 100, 4}, {300, 150, 6}, {100, 200, 7}, {197, 200, 8}, {300, 200, 9}, {99, 150, 0},
    };
    for (auto [x, y, part] : parts) EXPECT_EQ(CTileTransform::CropPart(crop, x, y), part) << x << "," << y;

    const CRect roi(100, 100, 200, 160);
    EXPECT_EQ(CTileTransform::RoiPart(roi, 150, 130, true), 1);
    EXPECT_EQ(CTileTransform::RoiPart(roi, 150, 130, false), 0);
    EXPECT_EQ(CTileTransform::RoiPart(roi, 97, 97, false), 2);
    EXPECT_EQ(CTileTransform::RoiPart(roi, 153, 163, true), 8);
    EXPECT_EQ(CTileTransform::RoiPart(roi, 96, 130, true), 0);
    EXPECT_EQ(CTileTransform::RoiPart(roi, 120, 100, true), 0); // on an edge away from every handle
}
