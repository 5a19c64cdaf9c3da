/*
 * Resizes images with nearest-neighbour, bilinear and bicubic B-spline resampling and checks size,
 * values and refusal of bad arguments. The three static resamplers share one signature, so several
 * tests run the same checks over a table of function pointers. Each returns a new buffer or null,
 * which a Buffer owns, and Value reads single pixels from it. Later tests cover the member
 * functions that convert and resize in one call, and the last compares the interpolators with
 * scipy in a child process.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace imagetest;

namespace
{
// Image buffers are released with std::free, not delete. Wrapping a call in a temporary Buffer
// also frees the result when a test expects null but gets an image.
struct Freed
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

// Reads one grey pixel as a number, whatever its width and sign. The bytes are copied into a
// zeroed 32-bit word, which relies on little-endian order, and signed images then get their sign
// extended. int64_t holds both the signed and the unsigned 32-bit range. Rows are taken to follow
// each other without padding.
int64_t Value(unsigned char* lp, unsigned x, unsigned y)
{
    const unsigned bytes = MCImage::GetImageBitCount(lp) / 8;
    const unsigned char* p = MCImage::GetImageBits(lp) + (size_t(y) * MCImage::GetWidth(lp) + x) * bytes;
    uint32_t v = 0;
    std::memcpy(&v, p, bytes);
    if (!MCImage::IsSigned(lp)) return v;
    return bytes == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v));
}

using Resampler = unsigned char* (*)(unsigned char*, unsigned int, unsigned int);
const Resampler kResamplers[] = {MCImage::NearestNeighbour, MCImage::BilinearInterpolation,
                                 MCImage::BicubicInterpolation};
} // namespace

TEST(MCImageResample, BadArgumentsGiveNullAndKeepTheImage)
{
    std::vector<short> v(12, 5);
    MCImage image(v.data(), false, 4, 3, 0, 0, 0, 0);
    image.CalculateMinMaxValues();
    MCImage thin(v.data(), false, 1, 12, 0, 0, 0, 0);
    for (Resampler r : kResamplers)
    {
        // Corners map onto corners, so the step between samples is (old size - 1) / (new size -
        // 1). A target side of 1 would make the divisor zero; a source side of 1 is refused as
        // well.
        EXPECT_FALSE(Buffer(r(image.GetImage(), 1, 5)));
        EXPECT_FALSE(Buffer(r(image.GetImage(), 5, 1)));
        EXPECT_FALSE(Buffer(r(thin.GetImage(), 5, 5)));
        EXPECT_FALSE(Buffer(r(nullptr, 5, 5)));
    }
    // Method numbers 0 to 2 are used in these tests; 3 and -1 must be refused.
    EXPECT_FALSE(Buffer(MCImage::Resize(image.GetImage(), 8, 6, 3)));
    EXPECT_FALSE(image.Resize(8, 6, 3));
    EXPECT_FALSE(image.Resize(0, 6, 1));
    EXPECT_EQ(image.GetWidth(), 4u);
    // A failed CreateImage returns 0 and must leave the old image in place, as the width shows.
    EXPECT_EQ(image.CreateImage(image.GetImage(), 8, 6, -1), 0u);
    EXPECT_EQ(image.GetWidth(), 4u);
    // Source and destination are the same image here, so the resized pixels have to be complete
    // before the old buffer is given up.
    const unsigned size = image.CreateImage(image.GetImage(), 8, 6, 2);
    EXPECT_EQ(size, image.GetImageSize());
    EXPECT_EQ(image.GetWidth(), 8u);
    EXPECT_EQ(Value(image.GetImage(), 7, 5), 5);
}

TEST(MCImageResample, NearestNeighbourRepeatsAndKeepsCorners)
{
    uint8_t px[] = {10, 20, 30, 40};
    MCImage image(px, 2, 2, 8, false, 0, 0, 100, 50);
    // Columns 0 to 3 fall on source positions 0, 1/3, 2/3 and 1, which round to 0, 0, 1, 1.
    Buffer big(MCImage::NearestNeighbour(image.GetImage(), 4, 4));
    EXPECT_EQ(Bits(big.get(), 16),
              (std::vector<uint8_t>{10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}));
    EXPECT_EQ(MCImage::GetWindowCenter(big.get()), 100);

    auto noise = Noise<short>(7 * 5, 9);
    MCImage s16(noise.data(), true, 7, 5, 0, 0, 0, 0);
    s16.CalculateMinMaxValues();
    // The sizes cover shrinking on both axes and each mix of shrinking one axis while enlarging
    // the other.
    for (auto [w, h] : {std::pair{2u, 2u}, {3u, 9u}, {13u, 4u}})
    {
        Buffer out(MCImage::NearestNeighbour(s16.GetImage(), w, h));
        EXPECT_EQ(Value(out.get(), 0, 0), Value(s16.GetImage(), 0, 0));
        EXPECT_EQ(Value(out.get(), w - 1, 0), Value(s16.GetImage(), 6, 0));
        EXPECT_EQ(Value(out.get(), 0, h - 1), Value(s16.GetImage(), 0, 4));
        EXPECT_EQ(Value(out.get(), w - 1, h - 1), Value(s16.GetImage(), 6, 4));
    }
}

TEST(MCImageResample, InterpolatedValuesStayInsideTheRangeOfEveryGreyKind)
{
    // Neighbouring -1000 and 1000 run from one to the other (the B-spline smooths the ends).
    short pair[] = {-1000, 1000, -1000, 1000};
    MCImage image(pair, true, 2, 2, -1000, 1000, 0, 2000);
    for (Resampler r : {MCImage::BilinearInterpolation, MCImage::BicubicInterpolation})
    {
        Buffer out(r(image.GetImage(), 9, 3));
        ASSERT_TRUE(out);
        const bool linear = r == MCImage::BilinearInterpolation;
        // At the left end the B-spline weights are 4/6 for the first pixel and 1/6 for the second;
        // the 1/6 beyond the border is dropped. Scaled back to a sum of 1 they are 4/5 and 1/5:
        // -800 + 200 = -600.
        EXPECT_EQ(Value(out.get(), 0, 1), linear ? -1000 : -600);
        EXPECT_EQ(Value(out.get(), 8, 1), linear ? 1000 : 600);
        for (unsigned x = 1; x < 9; ++x)
            EXPECT_GE(Value(out.get(), x, 1), Value(out.get(), x - 1, 1));
    }
    // The middle of three columns lies at source position 0.5, halfway between -1000 and 1000.
    Buffer mid(MCImage::BilinearInterpolation(image.GetImage(), 3, 2));
    EXPECT_EQ(Value(mid.get(), 1, 0), 0);

    // Full-range data of each grey kind, signed and unsigned, up- and downsampled.
    auto noise = Noise<short>(31 * 17, 4);
    // Multiplying by 65537 repeats the 16-bit value in the upper half, so 1 becomes 0x00010001,
    // and spreads the noise over 32 bits. The product is unsigned, so wrapping is well defined.
    std::vector<unsigned> v32(noise.size());
    for (size_t k = 0; k < v32.size(); ++k)
        v32[k] = unsigned(noise[k]) * 65537u;
    for (bool bSigned : {false, true})
    {
        MCImage g16(noise.data(), bSigned, 31, 17, 0, 0, 0, 0);
        g16.CalculateMinMaxValues();
        MCImage g32(v32.data(), 31, 17, bSigned, 0, 0, 0, 0);
        g32.CalculateMinMaxValues();
        for (MCImage* image : {&g16, &g32})
            for (Resampler r : kResamplers)
                for (auto [w, h] : {std::pair{64u, 40u}, {12u, 5u}})
                {
                    SCOPED_TRACE(std::to_string(image->GetImageBitCount()) +
                                 (bSigned ? " signed" : " unsigned"));
                    Buffer out(r(image->GetImage(), w, h));
                    ASSERT_TRUE(out);
                    int64_t lo = image->GetMinValue(), hi = image->GetMaxValue();
                    // Unsigned 32-bit results are held against the full range of the type instead
                    // of the header's limits.
                    if (image == &g32 && !bSigned) lo = 0, hi = UINT32_MAX;
                    int64_t seenLo = INT64_MAX, seenHi = INT64_MIN;
                    for (unsigned y = 0; y < h; ++y)
                        for (unsigned x = 0; x < w; ++x)
                        {
                            const int64_t value = Value(out.get(), x, y);
                            seenLo = std::min(seenLo, value), seenHi = std::max(seenHi, value);
                        }
                    EXPECT_GE(seenLo, lo);
                    EXPECT_LE(seenHi, hi);
                    // A constant image would also stay inside the limits, so the result must
                    // contain at least two different values.
                    EXPECT_LT(seenLo, seenHi);
                }
    }
}

TEST(MCImageResample, BicubicKeepsFlatBordersAndSmoothsInside)
{
    // Renormalised border weights: a flat image stays flat to its outermost pixels.
    std::vector<short> flat(6 * 5, -300);
    MCImage image(flat.data(), true, 6, 5, 0, 0, 0, 0);
    image.CalculateMinMaxValues();
    // Without the renormalising, a corner at the same size would keep only 5/6 of the weight per
    // axis, and -300 would become about -208.
    for (auto [w, h] : {std::pair{6u, 5u}, {11u, 3u}})
    {
        Buffer out(MCImage::BicubicInterpolation(image.GetImage(), w, h));
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                ASSERT_EQ(Value(out.get(), x, y), -300) << x << "," << y;
    }
    std::vector<uint8_t> rgb(5 * 5 * 3, 90);
    MCImage colour(rgb.data(), 5, 5, 24, false, 0, 255, 128, 256);
    Buffer same(MCImage::BicubicInterpolation(colour.GetImage(), 5, 5));
    EXPECT_EQ(Bits(same.get(), rgb.size()), rgb);

    // An impulse at the same size spreads with weights 1/6, 4/6, 1/6 per axis.
    std::vector<short> spike(5 * 5, 0);
    // Index 12 is the centre, column 2 of row 2. As 3600 is 36 * 100, the products come out whole:
    // 3600 * 4/6 * 4/6 = 1600 at the centre, 400 beside it and 100 diagonally. The corner is two
    // pixels away and gets nothing.
    spike[12] = 3600;
    MCImage impulse(spike.data(), false, 5, 5, 0, 0, 0, 0);
    impulse.CalculateMinMaxValues();
    Buffer spread(MCImage::BicubicInterpolation(impulse.GetImage(), 5, 5));
    EXPECT_EQ(Value(spread.get(), 2, 2), 1600);
    EXPECT_EQ(Value(spread.get(), 1, 2), 400);
    EXPECT_EQ(Value(spread.get(), 1, 1), 100);
    EXPECT_EQ(Value(spread.get(), 0, 0), 0);
}

TEST(MCImageResample, PalettesAndEightBitGrey)
{
    uint8_t px[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    MCImage pal(px, 3, 3, 8, false, 0, 0, 128, 256);
    // One red entry makes this a colour palette. Blending indices would then produce unrelated
    // colours, so both interpolators must give the nearest-neighbour result, byte for byte.
    pal.GetImagePalette()[4] = tagINVRGBQUAD{255, 0, 0, 0};
    Buffer nearest(MCImage::NearestNeighbour(pal.GetImage(), 7, 5));
    for (Resampler r : {MCImage::BilinearInterpolation, MCImage::BicubicInterpolation})
    {
        Buffer out(r(pal.GetImage(), 7, 5));
        ASSERT_TRUE(out);
        EXPECT_EQ(std::memcmp(out.get(), nearest.get(), MCImage::GetImageSize(out.get())), 0);
    }

    // An inverted grey palette comes back as the ordinary ramp holding the displayed intensities.
    uint8_t two[] = {0, 255, 0, 255};
    MCImage inverted(two, 2, 2, 8, false, 0, 0, 128, 256);
    for (int i = 0; i < 256; ++i)
        inverted.GetImagePalette()[i] =
            tagINVRGBQUAD{uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i), 0};
    Buffer out(MCImage::BilinearInterpolation(inverted.GetImage(), 3, 2));
    // Index 0 shows as 255 and index 255 as 0, so the row runs 255, 127.5 cut to 127, 0.
    // Interpolating the raw indices would run the other way, from 0 to 255.
    EXPECT_EQ(Bits(out.get(), 6), (std::vector<uint8_t>{255, 127, 0, 255, 127, 0}));
    // The source palette had 55 at entry 200; the result has the plain ramp.
    EXPECT_EQ(MCImage::GetImagePalette(out.get())[200].rgbRed, 200);
    EXPECT_EQ(MCImage::GetWindowCenter(out.get()), 128);
}

TEST(MCImageResample, ResampledCopiesConvertThenResize)
{
    short v[] = {0, 4095, 4095, 0};
    MCImage image(v, false, 2, 2, 0, 4095, 2048, 4096);
    Buffer colour(image.GetColorImage(4, 4, 1));
    ASSERT_TRUE(colour);
    EXPECT_EQ(MCImage::GetImageBitCount(colour.get()), 24);
    EXPECT_EQ(MCImage::GetWidth(colour.get()), 4u);
    Buffer copy(image.GetImage(3, 3, 0));
    // Nearest neighbour keeps the corners, so the top right pixel is still 4095.
    EXPECT_EQ(Value(copy.get(), 2, 0), 4095);
    EXPECT_FALSE(Buffer(MCImage::GetImage(nullptr, 3, 3, 0)));

    std::vector<uint8_t> rgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    MCImage c(rgb.data(), 2, 2, 24, false, 0, 255, 128, 256);
    MCImage target;
    EXPECT_NE(target.CreateMonoImage(c.GetImage(), 5, 4, 1), 0u);
    EXPECT_EQ(target.GetWidth(), 5u);
    const unsigned char* p = target.GetImageBits();
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    // The target already holds a 5 x 4 image; the call replaces it with one of another size made
    // from a 16-bit source.
    EXPECT_NE(target.CreateColorImage(image.GetImage(), 6, 2, 2), 0u);
    EXPECT_EQ(target.GetImageBitCount(), 24);
}

TEST(MCImageResample, AgreesWithScipyInterpolation)
{
    // scipy's linear interpolation, and its cubic B-spline without prefilter where all taps lie inside.
    testsupport::TempDir dir;
    const unsigned W = 23, H = 17, w = 50, h = 31;
    auto noise = Noise<short>(W * H, 21);
    // Clearing the top bit keeps the values within 0 to 32767, where signed and unsigned readings
    // agree.
    for (auto& x : noise)
        x = short(uint16_t(x) >> 1);
    MCImage image(noise.data(), false, W, H, 0, 0, 0, 0);
    image.CalculateMinMaxValues();
    // The samples are written in the machine's byte order and the script reads them as
    // little-endian, so both sides agree only on a little-endian host.
    ASSERT_TRUE(testsupport::WriteWholeFile(
        dir.File("in.raw"), std::string(reinterpret_cast<const char*>(noise.data()), noise.size() * 2)));
    // Positions are scaled so that the outermost pixels of both sizes coincide. The script prints
    // one line per order, linear before cubic, with rows one after another and fractions cut off.
    const std::string script = R"(
import sys, numpy as np
from scipy import ndimage
W, H, w, h = map(int, sys.argv[2:6])
a = np.fromfile(sys.argv[1], dtype='<u2').reshape(H, W).astype(np.float64)
yy, xx = np.meshgrid(np.arange(h) * (H - 1) / (h - 1), np.arange(w) * (W - 1) / (w - 1), indexing='ij')
for order in (1, 3):
    v = ndimage.map_coordinates(a, [yy, xx], order=order, prefilter=False, mode='nearest')
    print(' '.join(str(int(np.trunc(x))) for x in v.ravel()))
)";
    auto r = testsupport::Run({testsupport::kPython, "-c", script, dir.File("in.raw"), std::to_string(W),
                               std::to_string(H), std::to_string(w), std::to_string(h)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    // This order must match the script's orders 1 and 3, because the expected values are read from
    // a single stream.
    for (Resampler resample : {MCImage::BilinearInterpolation, MCImage::BicubicInterpolation})
    {
        Buffer out(resample(image.GetImage(), w, h));
        int exact = 0, compared = 0;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
            {
                int64_t expected;
                // The number is read before any pixel is skipped; otherwise all later comparisons
                // would be out of step.
                lines >> expected;
                const double sx = x * double(W - 1) / (w - 1), sy = y * double(H - 1) / (h - 1);
                // The cubic uses the pixels from floor(s) - 1 to floor(s) + 2. These bounds keep
                // all four inside the image, because scipy repeats the edge pixel where the
                // B-spline here renormalises its weights.
                const bool allInside = sx >= 1 && sy >= 1 && sx < W - 2 && sy < H - 2;
                if (resample == MCImage::BicubicInterpolation && !allInside) continue;
                ++compared;
                const int64_t ours = Value(out.get(), x, y);
                // Rounding errors next to a whole number can cut to either side, 499 against 500
                // for example, so a difference of 1 is accepted.
                ASSERT_LE(std::llabs(ours - expected), 1) << x << "," << y;
                exact += ours == expected;
            }
        // Such differences must stay rare: for the linear case all 50 * 31 = 1550 pixels are
        // compared and at least 1520 must match exactly. The strict comparison also fails if
        // nothing was compared.
        EXPECT_GT(exact, compared * 98 / 100);
    }
}
