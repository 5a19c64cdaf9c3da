/*
 * Tests MCImage::Transform, which maps an image onto a quadrilateral given by its top left, top
 * right, bottom right and bottom left corners and fills the rest of the canvas with a background
 * value. The static form returns a new buffer, held here in a Buffer, or null when it refuses the
 * corners; the member form changes the image itself. The 16-bit cases use a generated texture
 * whose values cannot be mistaken for the background.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace imagetest;

namespace
{
struct Freed
{
    // unique_ptr does not call its deleter for null, so the result of a refused transform can be
    // wrapped too.
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

std::unique_ptr<MCImage> Texture16(unsigned w, unsigned h)
{
    std::vector<short> v(size_t(w) * h);
    // Values stay within 100..999, clear of the backgrounds 0, 1 and 7 used below, and 37 shares
    // no factor with 900, so the first 900 pixels all differ.
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = short(100 + (k * 37) % 900);
    auto image = std::make_unique<MCImage>(v.data(), false, w, h, 0, 0, 500, 1000);
    image->CalculateMinMaxValues();
    return image;
}

int Value16(unsigned char* lp, unsigned x, unsigned y)
{
    // Rows follow each other without padding, and the sample is read low byte first, as unsigned.
    const unsigned char* p = MCImage::GetImageBits(lp) + (size_t(y) * MCImage::GetWidth(lp) + x) * 2;
    return p[0] | p[1] << 8;
}
} // namespace

TEST(MCImageTransform, CornersOnTheImageCornersGiveItBack)
{
    const unsigned W = 17, H = 11;
    auto image = Texture16(W, H);
    const size_t bytes = size_t(W) * H * 2;
    Buffer same(MCImage::Transform(image->GetImage(), CPoint(0, 0), CPoint(W - 1, 0), CPoint(W - 1, H - 1),
                                   CPoint(0, H - 1), 0));
    ASSERT_TRUE(same);
    EXPECT_EQ(Bits(same.get(), bytes), Bits(*image, bytes));
    // Only the points' places relative to their bounding box count.
    Buffer shifted(MCImage::Transform(image->GetImage(), CPoint(100, 50), CPoint(W + 99, 50),
                                      CPoint(W + 99, H + 49), CPoint(100, H + 49), 0));
    // The right corners are at W + 99 = 116, which less the left edge 100 is 16 = W - 1, so the
    // quadrilateral is the same.
    EXPECT_EQ(Bits(shifted.get(), bytes), Bits(*image, bytes));
    // A single column or row is refused.
    EXPECT_FALSE(Buffer(
        MCImage::Transform(image->GetImage(), CPoint(3, 0), CPoint(3, 0), CPoint(3, 9), CPoint(3, 9), 0)));
}

TEST(MCImageTransform, ShortenedRightEdgeLeavesBackgroundTriangles)
{
    const unsigned W = 40, H = 60;
    auto image = Texture16(W, H);
    Buffer out(MCImage::Transform(image->GetImage(), CPoint(0, 0), CPoint(W - 1, 20), CPoint(W - 1, H - 21),
                                  CPoint(0, H - 1), 7));
    ASSERT_TRUE(out);
    EXPECT_EQ(MCImage::GetWidth(out.get()), W);
    EXPECT_EQ(MCImage::GetHeight(out.get()), H);
    // The right edge runs only from y = 20 to y = 39, so (39, 0) and (39, 59) lie outside it while
    // (39, 30) is covered.
    EXPECT_EQ(Value16(out.get(), W - 1, 0), 7);
    EXPECT_EQ(Value16(out.get(), W - 1, H - 1), 7);
    EXPECT_NE(Value16(out.get(), W - 1, H / 2), 7);
    EXPECT_NE(Value16(out.get(), 0, 0), 7);
    EXPECT_NE(Value16(out.get(), 0, H - 1), 7);

    // Crossing edges still write only inside the canvas; an inverted bounding box is refused.
    Buffer crossed(
        MCImage::Transform(image->GetImage(), CPoint(0, 0), CPoint(39, 50), CPoint(5, 59), CPoint(30, 3), 1));
    EXPECT_TRUE(crossed);
    EXPECT_FALSE(Buffer(MCImage::Transform(image->GetImage(), CPoint(30, 50), CPoint(0, 0), CPoint(5, 59),
                                           CPoint(39, 3), 1)));
}

TEST(MCImageTransform, EightBitImagesComeBackAsTheirKind)
{
    std::vector<uint8_t> px(12 * 9);
    for (size_t k = 0; k < px.size(); ++k)
        px[k] = uint8_t(k % 4);
    MCImage grey(px.data(), 12, 9, 8, false, 0, 0, 128, 256);
    Buffer g(
        MCImage::Transform(grey.GetImage(), CPoint(2, 0), CPoint(11, 1), CPoint(10, 8), CPoint(0, 7), 0));
    ASSERT_TRUE(g);
    EXPECT_EQ(MCImage::GetImageBitCount(g.get()), 8);
    EXPECT_FALSE(MCImage::IsColorImage(g.get()));

    // The pixels hold indices 0 to 3, so both changed entries are in use; entries that are not
    // grey make the 8-bit image count as colour.
    grey.GetImagePalette()[1] = tagINVRGBQUAD{255, 0, 0, 0};
    grey.GetImagePalette()[2] = tagINVRGBQUAD{0, 0, 255, 0};
    Buffer c(
        MCImage::Transform(grey.GetImage(), CPoint(2, 0), CPoint(11, 1), CPoint(10, 8), CPoint(0, 7), 0));
    ASSERT_TRUE(c);
    EXPECT_EQ(MCImage::GetImageBitCount(c.get()), 8);
    EXPECT_TRUE(MCImage::IsColorImage(c.get()));

    // A 32-bit colour canvas with zero colour bytes stays all zero, the fourth byte included.
    std::vector<uint8_t> c32(6 * 6 * 4, 50);
    MCImage colour(c32.data(), 6, 6, 32, false, 0, 255, 128, 256);
    ASSERT_TRUE(colour.Transform(
        std::array<CPoint, 4>{CPoint(0, 0), CPoint(5, 2), CPoint(5, 3), CPoint(0, 5)}.data(), 0xFF000000u));
    const unsigned char* p = colour.GetImageBits();
    // Bytes 20 to 23 are pixel 5 of row 0, above the right edge that starts at y = 2, so they show
    // the background.
    EXPECT_EQ((std::vector<int>{p[20], p[21], p[22], p[23]}), (std::vector<int>{0, 0, 0, 0}));
}
