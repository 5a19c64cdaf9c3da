/*
 * Reads single pixels and neighbourhoods, and checks the statistics, HSV conversions, windowing
 * and colour inversion that work on pixel values. Expected values are mostly small enough to
 * verify by hand; the HSV functions are instead compared with Python's colorsys, run as a child
 * process that gets the colours on standard input. Read wraps GetPixelValue and gathers its return
 * value and outputs in one Readout, which the readout tests then compare field by field.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace imagetest;

namespace
{
// The starting values differ from the zeros expected outside the image, so an output that
// GetPixelValue fails to write shows up as -1 or 9.
struct Readout
{
    int value = -1;
    unsigned char r = 9, g = 9, b = 9;
    bool colour = false;
};

Readout Read(const MCImage& image, int x, int y, int radius = 0, int statistic = 0)
{
    Readout o;
    o.colour = image.GetPixelValue(x, y, radius, statistic, o.value, o.r, o.g, o.b);
    return o;
}
} // namespace

TEST(MCImagePixel, ReadoutByKind)
{
    std::unique_ptr<MCImage> rgb(Make24({255, 0, 0, 10, 20, 30}, 2, 1));
    Readout o = Read(*rgb, 0, 0);
    EXPECT_TRUE(o.colour);
    // For a colour pixel the value is its grey intensity: full red gives 76.
    EXPECT_EQ(o.value, 76);
    EXPECT_EQ((std::vector<int>{o.r, o.g, o.b}), (std::vector<int>{255, 0, 0}));
    o = Read(*rgb, 2, 0); // outside: zeros
    EXPECT_EQ((std::vector<int>{o.value, o.r, o.g, o.b}), (std::vector<int>{0, 0, 0, 0}));

    uint8_t px[] = {40, 3};
    MCImage grey(px, 2, 1, 8, false, 0, 0, 128, 256);
    o = Read(grey, 0, 0);
    EXPECT_FALSE(o.colour);
    EXPECT_EQ(o.value, 40);
    EXPECT_EQ(o.r, 0);
    // Entry 3 is no longer grey, so the pixel now reads as colour, while its value remains the
    // index 3.
    grey.GetImagePalette()[3] = tagINVRGBQUAD{1, 2, 3, 0};
    o = Read(grey, 1, 0);
    EXPECT_TRUE(o.colour);
    EXPECT_EQ((std::vector<int>{o.value, o.r, o.g, o.b}), (std::vector<int>{3, 1, 2, 3}));

    // 16-bit palette indices past the palette read as its last entry.
    short idx[] = {1, 700};
    uint8_t r[] = {10, 20, 30}, g[] = {11, 21, 31}, b[] = {12, 22, 32};
    MCImage pal16(idx, 2, 1, false, 3, r, g, b);
    o = Read(pal16, 1, 0);
    EXPECT_EQ((std::vector<int>{o.value, o.r, o.g, o.b}), (std::vector<int>{2, 30, 31, 32}));

    std::unique_ptr<MCImage> s16(Make16({-5, -3, -8, 4}, true, -8, 4, 0, 12));
    EXPECT_EQ(Read(*s16, 2, 0).value, -8);
    // Neighbourhoods are cut at the border; statistic 5 reads the centre; radius or statistic 0 the pixel.
    EXPECT_EQ(Read(*s16, 1, 0, 1, 4).value, -3);
    // Radius 1 around x = 1 covers -5, -3 and -8. Statistic 1 is their minimum, 2 the mean, 3 the
    // median and 4 the maximum.
    EXPECT_EQ(Read(*s16, 1, 0, 1, 1).value, -8);
    EXPECT_EQ(Read(*s16, 1, 0, 1, 2).value, -5); // -16 / 3 to the nearest integer
    EXPECT_EQ(Read(*s16, 1, 0, 1, 3).value, -5);
    EXPECT_EQ(Read(*s16, 1, 0, 1, 5).value, -3);
    EXPECT_EQ(Read(*s16, 1, 0, 0, 4).value, -3);
    EXPECT_EQ(Read(*s16, 1, 0, -1, 4).value, -3);
    // A radius far larger than the image is cut to the whole row, whose maximum is 4.
    EXPECT_EQ(Read(*s16, 0, 0, 1000000, 4).value, 4);

    // A corner with radius 1 uses the four pixels inside: channel mean of 10, 11, 11, 12 is 11.
    std::unique_ptr<MCImage> quad(Make24({10, 0, 0, 11, 0, 0, 11, 0, 0, 12, 0, 0}, 2, 2));
    o = Read(*quad, 0, 0, 1, 2);
    EXPECT_TRUE(o.colour);
    EXPECT_EQ(o.r, 11);

    MCImage empty;
    EXPECT_FALSE(empty.GetPixelValue(0, 0, o.value, o.r, o.g, o.b));
}

TEST(MCImagePixel, StatisticFunctions)
{
    int v[] = {1, 5, 3, 2};
    // For an even count the median is the upper of the two middle values: 1, 2, 3, 5 gives 3.
    EXPECT_EQ(MCImage::Median(v, 4), 3);
    EXPECT_EQ(MCImage::Minimum(v, 4), 1);
    EXPECT_EQ(MCImage::Maximum(v, 4), 5);
    EXPECT_EQ(MCImage::ArithmeticMean(v, 4), 2.75);
    // The functions must leave the caller's array in its order, including Median, which needs a
    // ranking.
    EXPECT_EQ((std::vector<int>(v, v + 4)), (std::vector<int>{1, 5, 3, 2}));
    int g[] = {2, 8};
    EXPECT_DOUBLE_EQ(MCImage::GeometricMean(g, 2), 4);
    // 2 / (1/2 + 1/8) = 3.2.
    EXPECT_DOUBLE_EQ(MCImage::HarmonicMean(g, 2), 3.2);
    int z[] = {4, 0, 2};
    // A zero among the values has no reciprocal, so the harmonic mean is defined as 0 here.
    EXPECT_EQ(MCImage::HarmonicMean(z, 3), 0);
    int l[] = {3, -4};
    EXPECT_DOUBLE_EQ(MCImage::VectorLength(l, 2), 5);
    EXPECT_EQ(MCImage::Median(v, 0), 0);
}

// Our HSV conversions against Python's colorsys over a grid of colours.
TEST(MCImagePixel, HsvAgreesWithColorsys)
{
    // The steps 15, 17 and 51 all divide 255, so each channel reaches both 0 and 255. The grid has
    // 18 * 16 * 6 = 1728 colours, greys and ties between channels among them.
    std::ostringstream colours;
    std::vector<std::array<int, 3>> grid;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51)
                grid.push_back({r, g, b});
    for (auto& c : grid)
        colours << c[0] << " " << c[1] << " " << c[2] << "\n";
    // colorsys gives the hue as a fraction of a turn, hence the factor 360. repr prints enough
    // digits to read the same double back, which the tight tolerances below need.
    const std::string script = R"(
import sys, colorsys
for line in sys.stdin:
    r, g, b = map(int, line.split())
    h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    back = colorsys.hsv_to_rgb(h, s, v)
    print(repr(h * 360), repr(s), repr(v), *(repr(x) for x in back))
)";
    auto run = testsupport::Run({testsupport::kPython, "-c", script}, colours.str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream out(run.out);
    // The script answers one line per colour in input order, so walking the grid again pairs each
    // answer with its colour.
    for (auto& c : grid)
    {
        double h, s, v, br, bg, bb;
        out >> h >> s >> v >> br >> bg >> bb;
        double oh, os, ov;
        MCImage::RGBtoHSV(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), oh, os, ov);
        EXPECT_NEAR(oh, h, 1e-9) << c[0] << "," << c[1] << "," << c[2];
        EXPECT_NEAR(os, s, 1e-12);
        EXPECT_NEAR(ov, v, 1e-12);
        // Back to bytes: colorsys's components times 255, and exactly the colour we started from.
        unsigned char r, g, b;
        MCImage::HSVtoRGB(oh, os, ov, r, g, b);
        // The byte may be a cut-off fraction, so it can differ from the unrounded component by
        // anything below 1.
        EXPECT_LT(std::fabs(r - br * 255), 1.0);
        EXPECT_LT(std::fabs(g - bg * 255), 1.0);
        EXPECT_LT(std::fabs(b - bb * 255), 1.0);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), c);
    }
    // A short or malformed answer sets the stream's fail state, which stays set until this check.
    ASSERT_FALSE(out.fail());

    double h, s, v;
    MCImage::RGBtoHSV(0, 0, 255, h, s, v);
    EXPECT_EQ((std::vector<double>{h, s, v}), (std::vector<double>{240, 1, 1}));
    // Red and blue tie for the maximum; the hue has to come out as 300, not as the equivalent -60.
    MCImage::RGBtoHSV(255, 0, 255, h, s, v);
    EXPECT_EQ(h, 300);
    unsigned char r, g, b;
    MCImage::HSVtoRGB(120, 1, 1, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 255, 0}));
    // With saturation 0 the hue has no effect, and 0.5 * 255 = 127.5 is cut to 127.
    MCImage::HSVtoRGB(77, 0, 0.5, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{127, 127, 127}));
}

TEST(MCImagePixel, WindowOnColorAndInversion)
{
    uint8_t px[] = {0, 255};
    MCImage grey(px, 2, 1, 8, false, 0, 0, 128, 256);
    EXPECT_EQ(grey.WindowOnColor(0, 127, 256, 0, 255), 0u);
    EXPECT_EQ(grey.WindowOnColor(255, 127, 256, 0, 255), 0xFFFFFFu);
    std::unique_ptr<MCImage> rgb(Make24({1, 2, 3}, 1, 1));
    // Window 100..200: red 50 below, green 150 in the middle, blue 250 above.
    const MCOLOR c = rgb->WindowOnColor(50 | 150 << 8 | 250 << 16, 150, 100, 0, 255);
    // Packed colours hold red in the low byte, green in the next and blue above them.
    EXPECT_EQ(c & 0xFF, 0u);
    EXPECT_EQ((c >> 8) & 0xFF, 126u); // (150 - 101) / 99 * 255 + 0.5
    EXPECT_EQ(c >> 16, 255u);
    std::unique_ptr<MCImage> u16(Make16({0, 4095}, false, 0, 4095, 2048, 4096));
    EXPECT_EQ(u16->WindowOnColor(4095, 2048, 4096, 0, 4095), 0xFFFFFFu);
    // Mono1 reverses the grey scale, so the value that was white a moment ago becomes black.
    u16->SetMono1(true);
    EXPECT_EQ(u16->WindowOnColor(4095, 2048, 4096, 0, 4095), 0u);
    // An image without pixels gives 0, whereas the static form given a null buffer returns the
    // value it was passed.
    EXPECT_EQ(MCImage().WindowOnColor(5, 0, 0, 0, 0), 0u);
    EXPECT_EQ(MCImage::WindowOnColor(nullptr, 5, 0, 0, 0, 0), 5u);

    std::unique_ptr<MCImage> s16(Make16({-1024, 3071, 0, -2000}, true, -1024, 3071, 0, 0));
    s16->InvertColors();
    const auto words = Bits(*s16, 8);
    // Each value v becomes 3071 - v, the header maximum minus v. For -2000 that would be 5071,
    // which is limited to 4095, the result for the minimum -1024.
    EXPECT_EQ(words, Words({4095, 0, 3071, 4095}));
    EXPECT_EQ(s16->GetMinValue(), -1024);

    rgb->InvertColors();
    EXPECT_EQ(Bits(*rgb, 3), (std::vector<uint8_t>{254, 253, 252}));
    grey.GetImagePalette()[0] = tagINVRGBQUAD{10, 0, 0, 7};
    grey.InvertColors();
    // An 8-bit image is inverted through its palette: colours change, while the reserved byte and
    // the pixel indices stay.
    EXPECT_EQ(grey.GetImagePalette()[0].rgbRed, 245);
    EXPECT_EQ(grey.GetImagePalette()[0].rgbReserved, 7);
    EXPECT_EQ(Bits(grey, 2), (std::vector<uint8_t>{0, 255}));
}
