#include "PixelShape.h"

#include "CPixelModule.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
struct ShapeCase
{
    double ratio;
    double x, y;           // stored point
    double shownX, shownY; // displayed point
    unsigned w, h;         // stored size
    unsigned shownW, shownH;
};

// Row spacing over column spacing: 2 (rows farther apart, 1\0.5) stretches y; 0.5 (0.5\1) stretches x.
const ShapeCase kCases[] = {
    {2.0, 10, 20, 10, 40, 100, 50, 100, 100},
    {0.5, 10, 20, 20, 20, 50, 100, 100, 100},
    {1.0, 7, 9, 7, 9, 64, 32, 64, 32},
    {0.0, 7, 9, 7, 9, 64, 32, 64, 32},
    {1.5, 3, 3, 3, 4.5, 3, 3, 3, 5}, // 4.5 rounds half up, as the image correction sizes it
    {0.8, 4, 1, 5, 1, 3, 3, 4, 3},   // 3.75 -> 4
    {-2.0, 1, 1, 1, 1, 8, 8, 8, 8},  // nonsense ratios leave pixels square
};
} // namespace

TEST(PixelShape, MapsStoredToDisplayedAndBack)
{
    for (const ShapeCase& c : kCases)
    {
        SCOPED_TRACE(c.ratio);
        const PixelShape shape(c.ratio);
        double x = c.x, y = c.y;
        shape.ToDisplayed(x, y);
        EXPECT_DOUBLE_EQ(x, c.shownX);
        EXPECT_DOUBLE_EQ(y, c.shownY);
        shape.ToStored(x, y);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        unsigned w = c.w, h = c.h;
        shape.DisplayedSize(w, h);
        EXPECT_EQ(w, c.shownW);
        EXPECT_EQ(h, c.shownH);
        EXPECT_EQ(shape.IsSquare(), c.shownX == c.x && c.shownY == c.y);
    }
}

TEST(PixelShape, ShownPixelMeasuresTheSmallerSpacing)
{
    EXPECT_DOUBLE_EQ(PixelShape::ShownPixelSize(1.0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(PixelShape::ShownPixelSize(0.5, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(PixelShape::ShownPixelSize(0.7, 0.7), 0.7);
    EXPECT_DOUBLE_EQ(PixelShape::ShownPixelSize(0, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(PixelShape::ShownPixelSize(0, 0), 0);
}

TEST(PixelShape, DataSetChainsAspectThenSpacing)
{
    CPixelModule module;
    module.m_dAspectRatio = 2;    // y doubled
    module.m_dSpacingRatio = 0.5; // then x doubled
    const PixelShape shape = PixelShape::Of(module);
    EXPECT_DOUBLE_EQ(shape.ScaleX(), 2);
    EXPECT_DOUBLE_EQ(shape.ScaleY(), 2);
    module.m_dAspectRatio = 0;
    EXPECT_TRUE(PixelShape::Of(CPixelModule()).IsSquare());
    EXPECT_DOUBLE_EQ(PixelShape::Of(module).ScaleY(), 1);
}

TEST(PixelShape, ShownPixelGoesToTheStoredPixelItWasStretchedFrom)
{
    // Rows twice as far apart: stored row 2 fills shown rows 4 and 5; a point left of the image stays left.
    const PixelShape tall(2.0);
    for (auto [shown, stored] : {std::pair{4, 2}, {5, 2}, {6, 3}, {0, 0}, {-1, -1}})
    {
        int x = 7, y = shown;
        tall.ToStored(x, y);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, stored) << shown;
    }
    const PixelShape wide(0.5);
    int x = 9, y = 9;
    wide.ToStored(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 9);
}
