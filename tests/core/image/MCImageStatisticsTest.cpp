/*
 * Checks the means, deviations, extremes and histograms of MCImage against figures obtained
 * independently. The first test fills buffers from a fixed seed, wraps them in images, writes the
 * same bytes to a temporary directory and runs a Python script over them. The script's output is
 * read back as one stream of numbers, so the order of its prints and the order of the C++ checks
 * must match exactly. The second test uses a few pixels whose results can be worked out by hand.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace imagetest;

namespace
{
uint32_t Next(uint32_t& seed)
{
    // Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same sequence on each
    // platform.
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

std::string Raw(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

void ExpectClose(double ours, double numpy, const std::string& what)
{
    // The tolerance is relative for large figures and absolute below 1: a mean of 50000 may differ
    // by 5e-5, a mean of 0.2 by 1e-9.
    EXPECT_NEAR(ours, numpy, 1e-9 * std::max(1.0, std::fabs(numpy))) << what;
}

std::vector<int> ReadInts(std::istream& in, size_t n)
{
    // Elements start at 0 and a failed read leaves the stream failed, so output that is too short
    // is still caught by the out.fail() check at the end of the test.
    std::vector<int> v(n);
    for (auto& x : v)
        in >> x;
    return v;
}
} // namespace

// Mean, deviation, extremes and histograms of each grey kind over its whole range, and of colour, against
// numpy: the whole image, a selection and a rectangle.
TEST(MCImageStatistics, AgreeWithNumpy)
{
    testsupport::TempDir dir;
    const unsigned W = 61, H = 37;
    const size_t n = W * H;
    uint32_t seed = 99;
    std::vector<uint16_t> u16(n);
    std::vector<uint32_t> u32(n), s32small(n);
    std::vector<uint8_t> rgb(3 * n), mask(n);
    for (size_t k = 0; k < n; ++k)
    {
        u16[k] = uint16_t(Next(seed) >> 16);
        u32[k] = Next(seed);
        // Values run from -70000 to 70000, beyond 16 bits, yet span few enough bins to stay under
        // the 200000 limit for comparing a histogram.
        s32small[k] = uint32_t(int32_t(Next(seed) % 140001) - 70000);
        mask[k] = Next(seed) % 3 ? 255 : 0;
    }
    // Pins the extremes after the random fill. Read as signed, 0xFFFFFFFF is -1 and 0x80000000 is
    // the lowest 32-bit value, so one buffer serves both kinds.
    u16[0] = 0, u16[1] = 65535, u32[0] = 0, u32[1] = 0xFFFFFFFFu, u32[2] = 0x80000000u;
    for (auto& b : rgb)
        b = uint8_t(Next(seed) >> 24);
    MCRegion region(W, H);
    region.NewColorPicker(mask.data());
    // Right and bottom are exclusive, matching a[3:30, 5:50] in the script: 45 columns by 27 rows.
    const CRect rect(5, 3, 50, 30);

    MCImage us16(reinterpret_cast<short*>(u16.data()), false, W, H, 0, 0, 0, 0);
    MCImage ss16(reinterpret_cast<short*>(u16.data()), true, W, H, 0, 0, 0, 0);
    MCImage us32(u32.data(), W, H, false, 0, 0, 0, 0);
    MCImage ss32(u32.data(), W, H, true, 0, 0, 0, 0);
    MCImage small32(s32small.data(), W, H, true, 0, 0, 0, 0);
    MCImage colour(rgb.data(), W, H, 24, false, 0, 255, 128, 256);
    struct Fixture
    {
        const char* name;
        MCImage* image;
        const char* dtype;
        std::string bytes;
    };
    Fixture fixtures[] = {
        {"u16", &us16, "<u2", Raw(u16.data(), 2 * n)},
        {"s16", &ss16, "<i2", Raw(u16.data(), 2 * n)},
        {"u32", &us32, "<u4", Raw(u32.data(), 4 * n)},
        {"s32", &ss32, "<i4", Raw(u32.data(), 4 * n)},
        {"m32", &small32, "<i4", Raw(s32small.data(), 4 * n)},
        {"rgb", &colour, "rgb", Raw(rgb.data(), 3 * n)},
    };
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("mask"), Raw(mask.data(), n)));
    for (auto& f : fixtures)
    {
        // Has to precede the statistics: the grey images start with a 0..0 range, and values below
        // the header minimum are counted as that minimum in the mean.
        f.image->CalculateMinMaxValues();
        ASSERT_TRUE(testsupport::WriteWholeFile(dir.File(f.name), f.bytes));
    }

    // A grey image prints its extremes, three mean and deviation pairs and, for a span below
    // 200000, a histogram of the selection; a colour image prints six pairs and four histograms.
    // Luminance is computed in single precision for the pairs but in double for the histogram, so
    // a borderline pixel can land on different levels. repr prints enough digits to restore the
    // exact double.
    const std::string script = R"(
import sys, numpy as np
d, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
sel = np.fromfile(d + '/mask', dtype=np.uint8).reshape(H, W) == 255
def stats(v):
    print(repr(float(v.mean())), repr(float(v.std())))
for name, dtype in zip(sys.argv[4::2], sys.argv[5::2]):
    if dtype == 'rgb':
        a = np.fromfile(d + '/' + name, dtype=np.uint8).reshape(H, W, 3).astype(np.float32)
        f = np.float32
        lum = np.minimum(np.trunc(((f(0.299) * a[..., 0] + f(0.587) * a[..., 1]) + f(0.114) * a[..., 2]) + f(0.5)), 255)
        a64 = a.astype(np.float64)
        hist = np.trunc(np.minimum(((0.299 * a64[..., 0] + 0.587 * a64[..., 1]) + 0.114 * a64[..., 2]) + 0.5, 255)).astype(int)
        for v in (lum, lum[sel], lum[3:30, 5:50], a[..., 0], a[..., 1][sel], a[3:30, 5:50, 2]):
            stats(v.astype(np.float64))
        for v in (hist.ravel(), a[..., 0].astype(int)[sel], a[..., 1].astype(int).ravel(), a[3:30, 5:50, 2].astype(int).ravel()):
            print(' '.join(map(str, np.bincount(v, minlength=256))))
    else:
        a = np.fromfile(d + '/' + name, dtype=dtype).reshape(H, W).astype(np.int64)
        print(int(a.min()), int(a.max()))
        for v in (a, a[sel], a[3:30, 5:50]):
            stats(v.astype(np.float64))
        if a.max() - a.min() < 200000:
            print(' '.join(map(str, np.bincount((a[sel] - a.min()).ravel(), minlength=int(a.max() - a.min() + 1)))))
)";
    std::vector<std::string> argv{testsupport::kPython, "-c", script, dir.Path(), std::to_string(W),
                                  std::to_string(H)};
    for (auto& f : fixtures)
        argv.push_back(f.name), argv.push_back(f.dtype);
    auto r = testsupport::Run(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    const auto expectStats = [&](double mean, double dev, const std::string& what)
    {
        double m, s;
        out >> m >> s;
        ExpectClose(mean, m, what + " mean");
        ExpectClose(dev, s, what + " deviation");
    };
    for (auto& f : fixtures)
    {
        SCOPED_TRACE(f.name);
        MCImage& im = *f.image;
        if (std::string(f.dtype) == "rgb")
        {
            expectStats(im.GetMeanValue(), im.GetStdDeviation(), "whole");
            expectStats(im.GetMeanValue(&region), im.GetStdDeviation(&region), "selection");
            expectStats(im.GetMeanValue(rect), im.GetStdDeviation(rect), "rectangle");
            expectStats(im.GetMeanValueRed(), im.GetStdDeviationRed(), "red");
            expectStats(im.GetMeanValueGreen(&region), im.GetStdDeviationGreen(&region), "green");
            expectStats(im.GetMeanValueBlue(rect), im.GetStdDeviationBlue(rect), "blue");
            std::vector<int> hist(256);
            im.GetLuminosity(hist.data());
            EXPECT_EQ(hist, ReadInts(out, 256));
            // hist still holds the previous counts, so the comparison passes only if the getter
            // overwrites the bins rather than adding to them.
            im.GetRedComponent(&region, hist.data());
            EXPECT_EQ(hist, ReadInts(out, 256));
            im.GetGreenComponent(hist.data());
            EXPECT_EQ(hist, ReadInts(out, 256));
            im.GetBlueComponent(rect, hist.data());
            EXPECT_EQ(hist, ReadInts(out, 256));
            continue;
        }
        // 64 bits are needed: the unsigned maximum 4294967295 does not fit an int, and hi - lo of
        // the signed 32-bit image would overflow one.
        int64_t lo, hi;
        out >> lo >> hi;
        if (std::string(f.name) == "u32")
        {
            // The header fields are signed 32-bit; an unsigned maximum above them saturates.
            EXPECT_EQ(im.GetMinValue(), lo);
            EXPECT_EQ(im.GetMaxValue(), INT32_MAX);
        }
        else
        {
            EXPECT_EQ(im.GetMinValue(), lo);
            EXPECT_EQ(im.GetMaxValue(), hi);
        }
        expectStats(im.GetMeanValue(), im.GetStdDeviation(), "whole");
        expectStats(im.GetMeanValue(&region), im.GetStdDeviation(&region), "selection");
        expectStats(im.GetMeanValue(rect), im.GetStdDeviation(rect), "rectangle");
        EXPECT_EQ(im.GetMeanValueRed(), 0.0);
        EXPECT_EQ(im.GetStdDeviationBlue(&region), 0.0);
        // This limit must equal the one in the script, or a histogram would be printed and not
        // read, or the reverse.
        if (hi - lo < 200000)
        {
            std::vector<int> hist(size_t(hi - lo + 1), -1);
            im.GetLuminosity(&region, hist.data());
            EXPECT_EQ(hist, ReadInts(out, hist.size()));
        }
    }
    // Every figure numpy printed was read and compared.
    EXPECT_FALSE(out.fail());
    // Comes after the fail() check because running out of input sets the fail bit; a leftover
    // figure would land in rest.
    std::string rest;
    out >> rest;
    EXPECT_TRUE(rest.empty());
}

TEST(MCImageStatistics, WindowBinsAndEdgeCases)
{
    // Window centre 1000, width 256: bounds 873 and 1128.
    auto image =
        std::unique_ptr<MCImage>(Make16({0, 873, 1000, 1128, 30000, 900}, false, 0, 30000, 1000, 256));
    std::vector<int> hist(256, -1), red(256, -1);
    image->GetLuminosity(hist.data());
    image->GetRedComponent(CRect(0, 0, 6, 1), red.data());
    // A value v falls in bin v - 873, limited to 0..255: 0 and 873 give 0, 900 gives 27, 1000
    // gives 127, 1128 and 30000 give 255.
    EXPECT_EQ(hist[0], 2);
    EXPECT_EQ(hist[127], 1);
    EXPECT_EQ(hist[255], 2);
    EXPECT_EQ(hist[27], 1);
    EXPECT_EQ(red, hist);
    // A narrow window still puts far values in the last bin.
    image->SetWindow(100, 2);
    image->GetBlueComponent(hist.data());
    EXPECT_EQ(hist[255], 5);

    // Below the header minimum: not in the selection histogram, counted as the minimum in the mean.
    auto s16 = std::unique_ptr<MCImage>(Make16({-50, 10, 12, 10}, true, 10, 12, 11, 4));
    std::vector<int> bins(3, -1);
    s16->GetLuminosity(static_cast<MCRegion*>(nullptr), bins.data());
    EXPECT_EQ(bins, (std::vector<int>{2, 0, 1}));
    // Here -50 counts as 10, giving (10 + 10 + 12 + 10) / 4 = 10.5.
    EXPECT_DOUBLE_EQ(s16->GetMeanValue(), 10.5);

    // Deviation is the population form; an empty scope gives 0.
    auto pair = std::unique_ptr<MCImage>(Make16({0, 2}, false, 0, 255, 128, 256));
    // Both values lie 1 away from the mean, so dividing by n gives 1; dividing by n - 1 would give
    // about 1.414.
    EXPECT_DOUBLE_EQ(pair->GetStdDeviation(), 1.0);
    EXPECT_EQ(pair->GetMeanValue(CRect(1, 0, 1, 1)), 0.0);
    MCRegion outside(2, 1);
    std::vector<uint8_t> none(2, 0);
    none[0] = 255;
    outside.NewColorPicker(none.data());
    // The mask marks pixel 0 alone, and that pixel holds 0, so the mean is 0 while the whole image
    // gives 1.
    EXPECT_EQ(pair->GetMeanValue(&outside), 0.0);
    // Rectangles reaching past the image are clipped, never read beyond the rows.
    EXPECT_DOUBLE_EQ(pair->GetMeanValue(CRect(-5, -5, 50, 50)), 1.0);

    // An 8-bit grey ramp counts its indices; colour palettes count the palette's grey.
    uint8_t px[] = {0, 17, 17, 200};
    MCImage ramp(px, 4, 1, 8, false, 0, 0, 128, 256);
    ramp.GetLuminosity(hist.data());
    EXPECT_EQ(hist[17], 2);
    // The header range here is 0..0, yet the 8-bit values are not clamped to it: 234 / 4 = 58.5.
    EXPECT_DOUBLE_EQ(ramp.GetMeanValue(), (0 + 17 + 17 + 200) / 4.0);
    ramp.GetImagePalette()[200] = tagINVRGBQUAD{255, 0, 0, 0};
    ramp.GetLuminosity(hist.data());
    // Pure red has the grey 0.299 * 255 + 0.5 = 76.7, cut to 76, so the changed palette entry
    // moves its pixel from bin 200 to bin 76.
    EXPECT_EQ(hist[76], 1);
    EXPECT_DOUBLE_EQ(ramp.GetMeanValueRed(), (0 + 17 + 17 + 255) / 4.0);

    // No buffer: statistics are 0, channel histograms zeroed, luminosity untouched.
    MCImage empty;
    EXPECT_EQ(empty.GetMeanValue(), 0.0);
    std::fill(hist.begin(), hist.end(), 7);
    MCImage::GetRedComponent(static_cast<unsigned char*>(nullptr), hist.data());
    EXPECT_EQ(hist[5], 0);
    std::fill(hist.begin(), hist.end(), 7);
    MCImage::GetLuminosity(static_cast<unsigned char*>(nullptr), hist.data());
    EXPECT_EQ(hist[5], 7);
}
