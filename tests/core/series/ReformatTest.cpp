/*
 * Tests cuts taken across a stack of frames, where one image axis runs through the frames instead
 * of within one. Cuts made through CDicomSeries are written to disk and judged by a Python script,
 * or compared with each other for size, window, turn and limits. Further tests cover a frame's
 * orientation code and the two crossing lines drawn on an image. The last ones fill a series with
 * synthetic images through ReplaceImage, call Gather on a CVolumeCut and then compare its cuts
 * with each other or with values worked out by hand. Cuts come back as raw pointers that the tests
 * must delete, mostly through unique_ptr.
 */
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CVolumeCut.h"
#include "MCImage.h"
#include "VolumeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace
{
using volumefixtures::VolumeSeries;

// Reads one signed sample from rows packed without padding: at width 64, pixel (30, 1) starts at
// byte (64 + 30) * 2 = 188. The copy through memcpy avoids an unaligned or wrongly typed read of
// the byte buffer.
int Pixel16(MCImage* image, unsigned x, unsigned y)
{
    int16_t v;
    std::memcpy(&v, image->GetImageBits() + (size_t(y) * image->GetWidth() + x) * 2, 2);
    return v;
}

// Writes the image's 16-bit samples as name.raw and lists the cut in the manifest.
void Dump(MCImage* image, const std::string& folder, const std::string& name, const char* kind, int index,
          bool reverse, double scale, std::ofstream& manifest)
{
    // A failed ASSERT leaves just this function, which must return void for that; the calling test
    // carries on with its next cut.
    ASSERT_NE(image, nullptr) << name;
    ASSERT_EQ(image->GetImageBitCount(), 16);
    std::ofstream raw(folder + "/" + name + ".raw", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(image->GetImageBits()),
              std::streamsize(size_t(image->GetWidth()) * image->GetHeight() * 2));
    // For row 5 in reversed order this gives "xz5r xz 5 1 1 64 40".
    manifest << name << ' ' << kind << ' ' << index << ' ' << (reverse ? 1 : 0) << ' ' << scale << ' '
             << image->GetWidth() << ' ' << image->GetHeight() << '\n';
}
} // namespace

// Every row and column of a 64 × 64 × 40 volume against numpy's slices, both stacking orders, and
// a few of them stretched by 2.5 against scipy's linear zoom.
TEST(Reformat, CutsEqualNumpySlices)
{
    auto series = VolumeSeries(40);
    ASSERT_EQ(series->GetFrameCount(), 40u);
    ASSERT_EQ(series->GetVolumeFrameCount(0), 40u);
    const std::string cuts = volumefixtures::Volume(40) + "/cuts";
    std::filesystem::create_directories(cuts);
    std::ofstream manifest(cuts + "/manifest.txt");
    for (int reverse = 0; reverse < 2; ++reverse)
        for (int i = 0; i < 64; ++i)
        {
            // The 9 and 7 are the upper and lower end of the value range, in that order. They have
            // no bearing on the samples the script compares.
            std::unique_ptr<MCImage> xz(series->CreateXZImage(0, i, 1.0, 9, 7, reverse));
            std::unique_ptr<MCImage> yz(series->CreateYZImage(0, i, 1.0, 9, 7, reverse));
            ASSERT_TRUE(xz && yz);
            // An XZ cut is as wide as a frame and as high as the stack; a YZ cut is as wide as the
            // stack and as high as a frame.
            EXPECT_EQ(xz->GetWidth(), 64u);
            EXPECT_EQ(xz->GetHeight(), 40u);
            EXPECT_EQ(yz->GetWidth(), 40u);
            EXPECT_EQ(yz->GetHeight(), 64u);
            const std::string suffix = std::to_string(i) + (reverse ? "r" : "");
            Dump(xz.get(), cuts, "xz" + suffix, "xz", i, reverse, 1.0, manifest);
            Dump(yz.get(), cuts, "yz" + suffix, "yz", i, reverse, 1.0, manifest);
        }
    for (int i : {0, 17, 63})
    {
        std::unique_ptr<MCImage> xz(series->CreateXZImage(0, i, 2.5, 3000, -1000, true));
        std::unique_ptr<MCImage> yz(series->CreateYZImage(0, i, 2.5, 3000, -1000, false));
        ASSERT_TRUE(xz && yz);
        // 40 frames stretched by 2.5 make 100 lines.
        EXPECT_EQ(xz->GetHeight(), 100u);
        EXPECT_EQ(yz->GetWidth(), 100u);
        Dump(xz.get(), cuts, "xzs" + std::to_string(i), "xz", i, true, 2.5, manifest);
        Dump(yz.get(), cuts, "yzs" + std::to_string(i), "yz", i, false, 2.5, manifest);
    }
    // Closing flushes the buffered lines, so the script finds the complete manifest; each raw file
    // was already closed when Dump returned.
    manifest.close();
    const auto r = testsupport::Run(
        {testsupport::kPython, volumefixtures::Script(), "cuts", volumefixtures::Volume(40)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Reformat, WindowRangeAndTurns)
{
    auto series = VolumeSeries(40);
    series->UpdateWindow(123, 456, true, false);
    series->SetActiveFrame(39);
    // GetFrame() without a number gives the active frame, here 39, whose window the cut is
    // expected to carry.
    const int centre = series->GetFrame()->GetCurrentCenter(), width = series->GetFrame()->GetCurrentWidth();
    std::unique_ptr<MCImage> xz(series->CreateXZImage(0, 5, 1.0, -3, 5, false));
    ASSERT_TRUE(xz);
    // The range is the caller's, even where the pixels lie far outside it.
    EXPECT_EQ(xz->GetMinValue(), 5);
    EXPECT_EQ(xz->GetMaxValue(), -3);
    const int windowCentre = xz->GetImageHeader()->nWindowCenter,
              windowWidth = xz->GetImageHeader()->nWindowWidth;
    EXPECT_EQ(windowCentre, centre);
    EXPECT_EQ(windowWidth, width);
    EXPECT_TRUE(xz->IsSigned());

    // The turned YZ image puts the same end of the stack on top as the XZ image.
    for (bool reverse : {false, true})
    {
        std::unique_ptr<MCImage> top(series->CreateXZImage(0, 9, 1.0, 0, 0, reverse));
        std::unique_ptr<MCImage> side(series->CreateYZImageRotated(0, 30, 1.0, 0, 0, reverse));
        ASSERT_TRUE(top && side);
        ASSERT_EQ(side->GetWidth(), 64u);
        ASSERT_EQ(side->GetHeight(), 40u);
        // Both pixels are the same point of the volume, column 30 of row 9: the XZ cut at row 9
        // has it at x = 30, the turned YZ cut at column 30 has it at x = 9. So line k must show
        // the same frame in both.
        for (unsigned k = 0; k < 40; ++k)
            EXPECT_EQ(Pixel16(side.get(), 9, k), Pixel16(top.get(), 30, k)) << k;
    }
    // At scale 2.0 the 40 frames make 80 lines, so an XZ cut is 64 x 80 and a YZ cut 80 x 64. A
    // quarter turn swaps the two sides and a flip leaves them. The pointers are owned by nobody
    // until the loop below takes them.
    struct Turned
    {
        MCImage* image;
        unsigned width, height;
    } turned[] = {
        {series->CreateXZImageRotated(0, 1, 2.0, 0, 0, false), 80, 64},
        {series->CreateXZImageFlipped(0, 1, 2.0, 0, 0, false), 64, 80},
        {series->CreateXZImageRotatedAndFlipped(0, 1, 2.0, 0, 0, false), 80, 64},
        {series->CreateYZImageFlipped(0, 1, 2.0, 0, 0, false), 80, 64},
        {series->CreateYZImageRotatedAndFlipped(0, 1, 2.0, 0, 0, false), 64, 80},
    };
    for (const Turned& t : turned)
    {
        std::unique_ptr<MCImage> owned(t.image);
        ASSERT_TRUE(owned);
        EXPECT_EQ(owned->GetWidth(), t.width);
        EXPECT_EQ(owned->GetHeight(), t.height);
    }
}

// Rows, columns and ranges outside the volume, and a frame of another size, give null: never a read
// past a frame.
TEST(Reformat, OutsideTheVolumeGivesNull)
{
    auto series = VolumeSeries(40);
    EXPECT_EQ(series->CreateXZImage(0, 64, 1.0, 0, 0, false), nullptr);
    EXPECT_EQ(series->CreateXZImage(0, -1, 1.0, 0, 0, false), nullptr);
    EXPECT_EQ(series->CreateYZImage(0, 64, 1.0, 0, 0, false), nullptr);
    EXPECT_EQ(series->CreateYZImageRotated(0, -5, 1.0, 0, 0, false), nullptr);
    EXPECT_EQ(series->CreateXZImage(1, 0, 1.0, 0, 0, false), nullptr);
    EXPECT_EQ(series->GetVolumeFrameCount(1), 0u);
    // Absurd depth scales still give an image of bounded size.
    for (double scale : {0.0, -3.0, std::nan(""), 1e300})
    {
        std::unique_ptr<MCImage> image(series->CreateXZImage(0, 3, scale, 0, 0, false));
        ASSERT_TRUE(image);
        EXPECT_GE(image->GetHeight(), 1u);
        EXPECT_LE(image->GetHeight(), 65535u);
    }

    MCImage* small = MCImage::CreateEmptyImage(32, 32, 16, 0);
    // Row and column 40 exist in the other 39 frames but not in this 32 x 32 one, and a single
    // frame that lacks the line makes the whole cut null.
    series->ReplaceImage(7, small, -1, -1, true);
    ASSERT_EQ(series->GetFrame(7)->GetImage()->GetWidth(), 32u);
    EXPECT_EQ(series->CreateXZImage(0, 40, 1.0, 0, 0, false), nullptr);
    EXPECT_EQ(series->CreateYZImage(0, 40, 1.0, 0, 0, false), nullptr);
}

TEST(Reformat, OneFrameRangeIsStretchedByRepeating)
{
    auto series = VolumeSeries(40);
    // The end frame is inclusive, so 0 leaves a range of one frame. With no neighbour to blend
    // with, the three lines of the stretched cut must be equal.
    series->SetVolumeEndFrame(0);
    ASSERT_EQ(series->GetVolumeFrameCount(), 1u);
    std::unique_ptr<MCImage> xz(series->CreateXZImage(0, 2, 3.0, 0, 0, false));
    ASSERT_TRUE(xz);
    EXPECT_EQ(xz->GetHeight(), 3u);
    for (unsigned x = 0; x < 64; ++x)
        EXPECT_EQ(Pixel16(xz.get(), x, 2), Pixel16(xz.get(), x, 0));
}

TEST(Reformat, FrameOrientation)
{
    auto series = VolumeSeries(5);
    // The last text has ties in both directions, 0.6 twice and 0.9 twice. Its normal is about
    // (0.07, -0.49, 0.48) and leans to y, so the expected 0 does not follow the normal's largest
    // component. It agrees with taking the first largest value of each direction: x for the row
    // and y for the column, as in the axial case.
    struct Case
    {
        const char* orientation;
        int plane;
    } cases[] = {
        {"1\\0\\0\\0\\0\\-1", 1},
        {"0\\1\\0\\0\\0\\-1", 2},
        {"1\\0\\0\\0\\1\\0", 0},
        {"0.6\\0.6\\0.52\\0.1\\0.9\\0.9", 0},
    };
    for (const Case& c : cases)
    {
        CDicomTag tag(0x0020, 0x0037, c.orientation);
        // The same file gets the tag in each pass, so the result must follow the value added last.
        series->GetDicomFile(2)->AddTag(&tag);
        EXPECT_EQ(series->GetFrameOrientation(2), c.plane) << c.orientation;
    }
    // The series has five frames; a frame number past the end gives 3 instead of a plane.
    EXPECT_EQ(series->GetFrameOrientation(99), 3);
}

TEST(Reformat, CrossingLinePoints)
{
    // Points 0 and 1 are the ends of the line at the given angle, points 2 and 3 those of the line
    // a quarter turn further. With y pointing down, angles grow clockwise: 0 runs left to right,
    // 90 top to bottom. 405 equals 45, while 225 swaps the ends within each pair. The centre (-7,
    // 80) is first moved onto the image, to (0, 49).
    struct Case
    {
        int width, height, x, y;
        double angle;
        CPoint expected[4];
    } cases[] = {
        {100, 50, 10, 20, 0, {{0, 20}, {99, 20}, {10, 0}, {10, 49}}},
        {100, 50, 10, 20, 90, {{10, 0}, {10, 49}, {99, 20}, {0, 20}}},
        {100, 50, 50, 25, 45, {{24, 0}, {75, 49}, {75, 0}, {25, 49}}},
        {100, 50, 50, 25, 405, {{24, 0}, {75, 49}, {75, 0}, {25, 49}}},
        {100, 50, 50, 25, 225, {{75, 49}, {24, 0}, {25, 49}, {75, 0}}},
        {100, 50, -7, 80, 0, {{0, 49}, {99, 49}, {0, 0}, {0, 49}}},
    };
    for (const Case& c : cases)
    {
        CPoint p[4];
        CDicomSeries::CalculateLinePoints(c.width, c.height, c.x, c.y, c.angle, p);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(p[k], c.expected[k]) << c.angle << " point " << k;
    }
    // Steep, negative, whole-turn and undefined angles keep every point on the image.
    for (double angle : {89.9999999, 179.99999999, -90.0, 360.0, -1e9, 1e-300, std::nan(""),
                         std::numeric_limits<double>::infinity()})
    {
        CPoint p[4];
        // The centre is the bottom left corner, where a slanting line may touch the image in a
        // single pixel.
        CDicomSeries::CalculateLinePoints(512, 512, 0, 511, angle, p);
        for (const CPoint& q : p)
        {
            EXPECT_TRUE(q.x >= 0 && q.x < 512 && q.y >= 0 && q.y < 512) << angle;
        }
    }
}

namespace
{
// An image of the layout with pseudo-random samples (a fixed seed per frame).
MCImage* NoiseImage(unsigned bits, bool grey32, bool isSigned, bool indices, unsigned size, unsigned seed)
{
    MCImage* image =
        grey32 ? new MCImage(reinterpret_cast<_MIMAGEHEADER*>(MCImage::Create32BitMonoEmptyImage(size, size)))
               : MCImage::CreateEmptyImage(size, size, (unsigned char)bits, 0);
    // The red entries run backwards, index 0 holding 255, so a sample no longer equals the red
    // value it stands for.
    if (bits == 8 && indices)
        for (int k = 0; k < 256; ++k)
            image->GetImagePalette()[k].rgbRed = (unsigned char)(255 - k);
    if (bits == 16 || grey32) image->SetSigned(isSigned);
    unsigned char* p = image->GetImageBits();
    // The seed shifts the start value, so frames differ from each other but repeat from run to
    // run. An xorshift state of zero would stay zero for good; the small seeds used here keep it
    // away from that.
    uint32_t x = 2463534242u + seed * 7919u;
    for (size_t k = 0, n = size_t(size) * size * (bits / 8); k < n; ++k)
    {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        p[k] = (unsigned char)x;
    }
    return image;
}

bool SameImage(const MCImage* a, const MCImage* b)
{
    // Two nulls count as equal, one null does not. Size and bit count must match before memcmp,
    // which would otherwise read past the smaller buffer. The palette and the signed flag are not
    // compared.
    if (!a || !b) return a == b;
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetImageBitCount() != b->GetImageBitCount() || a->GetMinValue() != b->GetMinValue() ||
        a->GetMaxValue() != b->GetMaxValue() ||
        a->GetImageHeader()->nWindowCenter != b->GetImageHeader()->nWindowCenter ||
        a->GetImageHeader()->nWindowWidth != b->GetImageHeader()->nWindowWidth)
        return false;
    return std::memcmp(a->GetImageBits(), b->GetImageBits(),
                       size_t(a->GetWidth()) * a->GetHeight() * (a->GetImageBitCount() / 8)) == 0;
}
} // namespace

// Columns cut together in runs give the very images of columns cut one at a time, for every layout a
// cut can hold, steps on and between the frames, both stacking orders, and runs of any length.
TEST(Reformat, ColumnRunsEqualSingleCuts)
{
    struct Layout
    {
        unsigned bits;
        bool grey32, isSigned, indices;
    } layouts[] = {{8, false, false, false}, {8, false, false, true},   {16, false, false, false},
                   {16, false, true, false}, {24, false, false, false}, {32, true, true, false},
                   {32, true, false, false}, {32, false, false, false}};
    constexpr unsigned kSize = 24;
    for (const Layout& layout : layouts)
    {
        auto series = VolumeSeries(6, kSize);
        for (unsigned long n = 0; n < series->GetFrameCount(); ++n)
            series->ReplaceImage(
                n,
                NoiseImage(layout.bits, layout.grey32, layout.isSigned, layout.indices, kSize, unsigned(n)),
                -1, -1, true);
        // Gather has to follow the replacements above, so that the cut is taken from the noise
        // frames.
        CVolumeCut cut;
        ASSERT_TRUE(cut.Gather(*series, 0)) << layout.bits;
        // A step is the distance between lines in frames: 1.0 lands on each frame, 0.5 on each
        // frame and each midpoint, and 2.3 visits 0, 2.3 and 4.6, skipping frames.
        for (double step : {0.37, 0.5, 1.0, 2.3})
            for (bool reverse : {false, true})
                for (auto turn : {CVolumeCut::Turn::None, CVolumeCut::Turn::CounterClockwise})
                {
                    const unsigned count = CVolumeCut::SpacedLength(cut.GetFrameCount(), step);
                    for (unsigned run : {1u, 5u, kSize})
                        for (unsigned first = 0; first + run <= kSize; first += run)
                        {
                            const auto images =
                                cut.ReformatSpacedRun(false, int(first), run, step, count, 900, -40, reverse,
                                                      series->GetFrame(), turn);
                            ASSERT_EQ(images.size(), run);
                            for (unsigned c = 0; c < run; ++c)
                            {
                                std::unique_ptr<MCImage> together(images[c]);
                                std::unique_ptr<MCImage> alone(cut.ReformatSpaced(false, int(first + c), step,
                                                                                  count, 900, -40, reverse,
                                                                                  series->GetFrame(), turn));
                                ASSERT_TRUE(together && alone);
                                EXPECT_TRUE(SameImage(together.get(), alone.get()))
                                    << layout.bits << " bits, step " << step << ", column " << first + c;
                            }
                        }
                }
        // A run that reaches past the frames makes the columns inside them and null for the rest.
        auto past = cut.ReformatSpacedRun(false, int(kSize) - 2, 3, 0.5, 11, 0, 0, false, nullptr,
                                          CVolumeCut::Turn::None);
        // The run asks for columns 22, 23 and 24 of 24. The list keeps its full length, so an
        // entry's index is still its distance from the first column.
        ASSERT_EQ(past.size(), 3u);
        EXPECT_TRUE(past[0] && past[1]);
        EXPECT_EQ(past[2], nullptr);
        for (MCImage* image : past)
            delete image;
    }
}

// Samples halfway between two frames round half away from zero, on both sides of zero, and blends
// stay inside the type's range at its ends.
TEST(Reformat, SpacedBlendsRoundHalfAwayFromZero)
{
    // Each half is the rounded mean of a and b: -3 and -2 give -2.5 and so -3, where adding a half
    // and rounding down would give -2. 6 and 9 give 7.5 and so 8. At the ends of the type, 65534.5
    // becomes 65535 and -32767.5 becomes -32768.
    struct Case
    {
        bool isSigned;
        int a, b, half;
    } cases[] = {{true, -3, -2, -3},
                 {true, 2, 3, 3},
                 {true, -1, 0, -1},
                 {true, 0, 1, 1},
                 {true, -32768, -32767, -32768},
                 {true, 32766, 32767, 32767},
                 {false, 65534, 65535, 65535},
                 {false, 0, 1, 1},
                 {false, 6, 9, 8},
                 {true, -9, -6, -8}};
    for (const Case& c : cases)
    {
        auto series = VolumeSeries(2, 4);
        for (unsigned long n = 0; n < 2; ++n)
        {
            MCImage* image = MCImage::CreateEmptyImage(4, 4, 16, 0);
            image->SetSigned(c.isSigned);
            // The cast keeps the low 16 bits, so -3 is stored as 65533, the same bytes as a signed
            // -3.
            const auto v = uint16_t(n == 0 ? c.a : c.b);
            for (unsigned k = 0; k < 16; ++k)
                std::memcpy(image->GetImageBits() + k * 2, &v, 2);
            series->ReplaceImage(n, image, -1, -1, true);
        }
        CVolumeCut cut;
        ASSERT_TRUE(cut.Gather(*series, 0));
        for (bool rows : {true, false})
        {
            // Two frames at step 0.5 make three lines, at 0, 0.5 and 1, and the middle one is the
            // blend whichever way the stack runs. Frames are uniform, so the position along the
            // line does not matter: a row cut is 4 x 3 and is read at (2, 1), a column cut is 3 x
            // 4 and is read at (1, 2).
            std::unique_ptr<MCImage> image(
                cut.ReformatSpaced(rows, 1, 0.5, 3, 0, 0, false, nullptr, CVolumeCut::Turn::None));
            ASSERT_TRUE(image);
            // Rows run top to bottom; columns run towards the top frame.
            const unsigned x = rows ? 2 : 1, y = rows ? 1 : 2;
            uint16_t raw;
            std::memcpy(&raw, image->GetImageBits() + (size_t(y) * image->GetWidth() + x) * 2, 2);
            const int got = c.isSigned ? int(int16_t(raw)) : int(raw);
            EXPECT_EQ(got, c.half) << c.a << " and " << c.b << (rows ? " in a row" : " in a column");
        }
    }
}
