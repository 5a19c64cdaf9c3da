#include "ImageTestUtil.h"
#include "MCImage.h"
#include "MCRegion.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace imagetest;

namespace
{
struct Freed
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using Mask = std::unique_ptr<unsigned char, Freed>;

std::vector<uint8_t> Marks(const Mask& m, size_t n)
{
    return m ? std::vector<uint8_t>(m.get(), m.get() + n) : std::vector<uint8_t>{};
}
} // namespace

TEST(MCImageMask, TolerancesAndRangesPerKind)
{
    // Unsigned 32-bit: the clicked pixel passes even where value - tolerance would go below zero.
    unsigned v32[] = {3, 9, 4000000000u, 1};
    MCImage g32(v32, 4, 1, false, 0, 0, 0, 0);
    EXPECT_EQ(Marks(Mask(g32.GetThresholdedRawData(CPoint(0, 0), 5)), 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Marks(Mask(g32.GetThresholdedRawData(CPoint(1, 0), -1)), 4),
              (std::vector<uint8_t>{0, 255, 0, 0}));
    EXPECT_EQ(Marks(Mask(g32.GetThresholdedRawData(CPoint(2, 0), 0)), 4),
              (std::vector<uint8_t>{0, 0, 255, 0}));
    EXPECT_EQ(Marks(Mask(g32.GetThresholdedRawData(-10, 3)), 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_FALSE(Mask(g32.GetThresholdedRawData(CPoint(4, 0), 5)));
    EXPECT_FALSE(Mask(g32.GetThresholdedRawData(CPoint(-1, 0), 5)));

    // Signed 16-bit compares as signed; low above high marks nothing.
    std::unique_ptr<MCImage> s16(Make16({-100, -5, 0, 5, 100}, true, -100, 100, 0, 200));
    EXPECT_EQ(Marks(Mask(s16->GetThresholdedRawData(-5, 5)), 5), (std::vector<uint8_t>{0, 255, 255, 255, 0}));
    EXPECT_EQ(Marks(Mask(s16->GetThresholdedRawData(5, -5)), 5), (std::vector<uint8_t>(5, 0)));
    EXPECT_EQ(Marks(Mask(s16->GetThresholdedRawData(0, 0, 0, 0, 5)), 5),
              (std::vector<uint8_t>{0, 255, 255, 255, 0}));

    // 8-bit images are tested on their palette colours: the grey ramp marks g - t to g + t.
    uint8_t px[] = {10, 12, 14, 16, 99};
    MCImage grey(px, 5, 1, 8, false, 0, 0, 128, 256);
    EXPECT_EQ(Marks(Mask(grey.GetThresholdedRawData(CPoint(1, 0), 2)), 5),
              (std::vector<uint8_t>{255, 255, 255, 0, 0}));
    grey.GetImagePalette()[99] = tagINVRGBQUAD{12, 12, 12, 0};
    EXPECT_EQ(Marks(Mask(grey.GetThresholdedRawData(0, 12, 12, 12, 0)), 5),
              (std::vector<uint8_t>{0, 255, 0, 0, 255}));

    // 16-bit palette images are tested on their indices, not their colours.
    short idx[] = {0, 1, 2};
    uint8_t r[] = {50, 50, 200}, g[] = {0, 0, 0}, b[] = {0, 0, 0};
    MCImage pal16(idx, 3, 1, false, 3, r, g, b);
    EXPECT_EQ(Marks(Mask(pal16.GetThresholdedRawData(CPoint(0, 0), 0)), 3),
              (std::vector<uint8_t>{255, 0, 0}));

    // 32-bit colour ignores its fourth byte; each channel must pass.
    uint8_t c32[] = {10, 20, 30, 0, 10, 20, 30, 255, 10, 21, 30, 0};
    MCImage colour(c32, 3, 1, 32, false, 0, 255, 128, 256);
    EXPECT_EQ(Marks(Mask(colour.GetThresholdedRawData(CPoint(0, 0), 0)), 3),
              (std::vector<uint8_t>{255, 255, 0}));
    EXPECT_EQ(Marks(Mask(colour.GetThresholdedRawData(10, 20)), 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(Marks(Mask(colour.GetThresholdedRawData(-5, 30)), 3), (std::vector<uint8_t>{255, 255, 255}));

    MCImage empty;
    EXPECT_FALSE(Mask(empty.GetThresholdedRawData(0, 10)));
}

TEST(MCImageMask, SelectionRangesAndSeeds)
{
    // 5 x 5 grey values 0..24; without a selection every value in the header range passes and the seed is
    // the last pixel.
    std::vector<short> v(25);
    for (int k = 0; k < 25; ++k)
        v[k] = short(k);
    MCImage image(v.data(), false, 5, 5, 0, 0, 0, 0);
    image.SetMinValue(3);
    image.SetMaxValue(20);
    CPoint seed;
    Mask all(image.GetThresholdedRawData(nullptr, seed));
    EXPECT_EQ(seed.x, 4);
    EXPECT_EQ(seed.y, 4);
    EXPECT_EQ(all.get()[2], 0);
    EXPECT_EQ(all.get()[3], 255);
    EXPECT_EQ(all.get()[21], 0);

    // A 3 x 3 block at (1, 1): its range is 6..18 and the seed its centre, the first interior pixel.
    std::vector<uint8_t> m(25, 0);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            m[y * 5 + x] = 255;
    MCRegion block(5, 5);
    block.NewColorPicker(m.data());
    Mask inBlock(image.GetThresholdedRawData(&block, seed));
    EXPECT_EQ(seed.x, 2);
    EXPECT_EQ(seed.y, 2);
    EXPECT_EQ(inBlock.get()[5], 0);
    EXPECT_EQ(inBlock.get()[6], 255);
    EXPECT_EQ(inBlock.get()[18], 255);
    EXPECT_EQ(inBlock.get()[19], 0);

    // Only border or ragged pixels selected: the seed is the last selected pixel in scan order.
    std::vector<uint8_t> edge(25, 0);
    edge[0] = edge[7] = edge[13] = 255;
    MCRegion ragged(5, 5);
    ragged.NewColorPicker(edge.data());
    Mask r(image.GetThresholdedRawData(&ragged, seed));
    EXPECT_EQ(seed.x, 3);
    EXPECT_EQ(seed.y, 2);

    // Colour: per-channel bounds of the selected pixels.
    std::vector<uint8_t> rgb(25 * 3);
    for (int k = 0; k < 25; ++k)
        rgb[3 * k] = uint8_t(k * 10), rgb[3 * k + 1] = 7, rgb[3 * k + 2] = uint8_t(k == 24 ? 9 : 8);
    MCImage colour(rgb.data(), 5, 5, 24, false, 0, 255, 128, 256);
    Mask c(colour.GetThresholdedRawData(&block, seed));
    EXPECT_EQ(c.get()[6], 255);
    EXPECT_EQ(c.get()[24], 0);
    // The smart form leaves the deviation of colour images as the caller set it.
    double deviation = -1;
    Mask smart(colour.GetSDThresholdedRawData(&block, seed, deviation));
    ASSERT_TRUE(smart);
    EXPECT_EQ(deviation, -1);
    EXPECT_FALSE(Mask(colour.GetSDThresholdedRawData(nullptr, seed, deviation)));
}

TEST(MCImageMask, DeviationFilterDropsEdgesAndSparesTheBorder)
{
    // 24 x 24 with a gentle texture and a strong step at column 12.
    const unsigned n = 24;
    std::vector<short> v(n * n);
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x)
            v[y * n + x] = short((x >= 12 ? 1000 : 100) + ((x + y) % 2) * 4);
    MCImage image(v.data(), false, n, n, 0, 0, 0, 0);
    image.CalculateMinMaxValues();
    Mask filtered(image.GetSDThresholdedRawData(0, 2000, 2.0));
    ASSERT_TRUE(filtered);
    const auto at = [&](unsigned x, unsigned y) { return filtered.get()[y * n + x]; };
    // Blocks of columns x - 4 to x + 3: flat (deviation 2) left of 9 and right of 15, the step in between.
    for (unsigned x = 4; x <= n - 5; ++x)
        EXPECT_EQ(at(x, 10), x >= 9 && x <= 15 ? 0 : 255) << x;
    EXPECT_EQ(at(12, 2), 255); // within four pixels of the border: never cleared
    EXPECT_EQ(at(12, n - 3), 255);

    // 8 x 8 images are not filtered.
    std::vector<short> small(64, 0);
    small[10] = 30000;
    MCImage tiny(small.data(), false, 8, 8, 0, 0, 0, 0);
    tiny.CalculateMinMaxValues();
    Mask unfiltered(tiny.GetSDThresholdedRawData(0, 30000, 0.001));
    EXPECT_EQ(Marks(unfiltered, 64), std::vector<uint8_t>(64, 255));

    // The smart selection form measures the reference at the seed.
    std::vector<uint8_t> m(n * n, 0);
    for (unsigned y = 5; y < 15; ++y)
        for (unsigned x = 3; x < 10; ++x)
            m[y * n + x] = 255;
    MCRegion region(n, n);
    region.NewColorPicker(m.data());
    CPoint seed;
    double deviation = -1;
    Mask smart(image.GetSDThresholdedRawData(&region, seed, deviation));
    EXPECT_EQ(seed.x, 4);
    EXPECT_EQ(seed.y, 6);
    EXPECT_DOUBLE_EQ(deviation, 2.0);
}
