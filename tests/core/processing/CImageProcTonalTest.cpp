// Automatic tonal adjustments and brightness/contrast: worked examples, ImageMagick as a peer for
// inversion and gamma, and the wide value ranges of 16-bit and 32-bit images.
#include "ProcTestUtil.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unistd.h>

using namespace proctest;

namespace
{
// The pixels as ImageMagick's convert leaves them after the given operation, from a PGM or PPM.
std::vector<uint8_t> Convert(const MCImage& image, bool colour, const std::vector<std::string>& op)
{
    testsupport::TempDir dir;
    // Binary PNM: P6 carries three bytes a pixel, P5 one, and 255 is the largest sample. The pixel
    // bytes follow the header directly, with no row padding, so the line width must equal width
    // times bytes per pixel.
    const std::string in = dir.File(colour ? "in.ppm" : "in.pgm");
    std::string file = std::string(colour ? "P6\n" : "P5\n") + std::to_string(image.GetWidth()) + " " +
                       std::to_string(image.GetHeight()) + "\n255\n";
    const std::vector<uint8_t> px = Pixels(image);
    file.append(px.begin(), px.end());
    testsupport::WriteWholeFile(in, file);
    std::vector<std::string> argv{"/usr/bin/convert", in};
    argv.insert(argv.end(), op.begin(), op.end());
    // Asks for headerless 8-bit samples on standard output, so the result can be compared byte for
    // byte with Pixels().
    argv.push_back("-depth");
    argv.push_back("8");
    argv.push_back(colour ? "rgb:-" : "gray:-");
    const auto r = testsupport::Run(argv);
    // A failed run is recorded but does not stop here; the caller still gets whatever was printed,
    // and its own comparison then fails too.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return std::vector<uint8_t>(r.out.begin(), r.out.end());
}

// Tests that need the peer skip themselves when it is not executable, instead of failing on
// machines without it.
bool HaveConvert()
{
    return access("/usr/bin/convert", X_OK) == 0;
}
} // namespace

TEST(CImageProcTonal, AutoLevelsStretchesTheOccupiedLevels)
{
    // Levels 50..200 hold 160 pixels each, above T = sqrt(152 x 160) = 155.9; levels 10 and 240 hold 80.
    const unsigned w = 152, h = 160;
    std::vector<uint8_t> v(size_t(w) * h);
    // Column x holds level 50 + x from top to bottom, hence 160 pixels per level. The last column
    // is split into 80 rows of 10 and 80 rows of 240, too few to count as occupied.
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            v[y * w + x] = uint8_t(x < 151 ? 50 + x : (y < 80 ? 10 : 240));
    auto image = Grey(v, w, h);
    auto out = Apply(image.get(), [](CImageProc& p) { return p.AutoLevels(); });
    ASSERT_NE(out, nullptr);
    // Level L is read from row 0 at column L - 50, which holds for 50..200. The outliers 10 and
    // 240 have no column of their own and are read directly below.
    auto at = [&](int level) { return Value(*out, Kind::Grey8, level < 151 + 50 ? level - 50 : 0, 0); };
    EXPECT_EQ(at(50), 0);
    // With lo = 50 and hi = 200, level 125 maps to 75 x 255 / 150 = 127.5, which rounds up to 128.
    EXPECT_EQ(at(125), 128);
    EXPECT_EQ(at(200), 255);
    // Levels outside lo..hi must be clamped: 10 would map to -68 and 240 to 323, and both would
    // wrap in a byte.
    EXPECT_EQ(Value(*out, Kind::Grey8, 151, 0), 0);     // 10
    EXPECT_EQ(Value(*out, Kind::Grey8, 151, 100), 255); // 240

    // AutoContrast of a grey image is AutoLevels.
    auto contrast = Apply(image.get(), [](CImageProc& p) { return p.AutoContrast(); });
    EXPECT_EQ(Pixels(*contrast), Pixels(*out));
}

TEST(CImageProcTonal, AThinHistogramLeavesLevelsUnchanged)
{
    // Every level once: no count exceeds T, the search ends with lo = 255 > hi = 0, and the table would
    // run downward. Grey, colour and AutoContrast keep the image.
    std::vector<uint8_t> grey(256), rgb(256 * 3);
    // The first channel rises, the second falls and the third is 7 in all 256 pixels, so a channel
    // with a single level must come through unchanged as well.
    for (int i = 0; i < 256; ++i)
        grey[i] = uint8_t(i), rgb[3 * i] = uint8_t(i), rgb[3 * i + 1] = uint8_t(255 - i), rgb[3 * i + 2] = 7;
    // For 16 x 16 pixels T is sqrt(256) = 16, well above the count of one per level.
    auto g = Grey(grey, 16, 16);
    auto c = FromBytes(Kind::Rgb24, rgb, 16, 16);
    for (MCImage* image : {g.get(), c.get()})
        for (auto op :
             {+[](CImageProc& p) { return p.AutoLevels(); }, +[](CImageProc& p) { return p.AutoContrast(); }})
        {
            auto out = Apply(image, op);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(Pixels(*out), Pixels(*image));
        }
}

TEST(CImageProcTonal, AutoLevelsOfWideGreyImages)
{
    // One value strictly inside the range goes to the minimum; the maximum alone stays.
    auto inside = Grey16(std::vector<int>(12, 500), 4, 3, true, -1024, 3071);
    auto out = Apply(inside.get(), [](CImageProc& p) { return p.AutoLevels(); });
    EXPECT_EQ(Value(*out, Kind::Signed16, 2, 1), -1024);
    auto top = Grey16(std::vector<int>(12, 3071), 4, 3, true, -1024, 3071);
    out = Apply(top.get(), [](CImageProc& p) { return p.AutoLevels(); });
    EXPECT_EQ(Pixels(*out), Pixels(*top));

    // 100..200 present in 0..4095: stretched over the whole range, the header kept.
    std::vector<int> ramp;
    // Each value occurs only once, yet the image is stretched, unlike the thin 8-bit histogram
    // above: here the lowest and highest values present set the range. Value 150 maps to 50 x 4095
    // / 100 = 2047.5, rounded to 2048.
    for (int i = 0; i < 101; ++i)
        ramp.push_back(100 + i);
    auto wide = Grey16(ramp, 101, 1, false, 0, 4095);
    out = Apply(wide.get(), [](CImageProc& p) { return p.AutoLevels(); });
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 0, 0), 0);
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 50, 0), 2048);
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 100, 0), 4095);
    EXPECT_EQ(out->GetMaxValue(), 4095);
    auto contrast = Apply(wide.get(), [](CImageProc& p) { return p.AutoContrast(); });
    EXPECT_EQ(Pixels(*contrast), Pixels(*out));
}

TEST(CImageProcTonal, InvertMatchesImageMagickAndUndoesItself)
{
    if (!HaveConvert()) GTEST_SKIP() << "convert missing";
    for (Kind k : {Kind::Grey8, Kind::Rgb24})
    {
        // The odd width gives 93-byte colour rows, not a multiple of four, so hidden row padding
        // would show up in the comparison.
        auto image = Random(k, 31, 17, 5);
        auto once = Apply(image.get(), [](CImageProc& p) { return p.Invert(); });
        ASSERT_NE(once, nullptr);
        EXPECT_EQ(Pixels(*once), Convert(*image, IsColour(k), {"-negate"})) << Name(k);
        auto twice = Apply(once.get(), [](CImageProc& p) { return p.Invert(); });
        EXPECT_EQ(Pixels(*twice), Pixels(*image)) << Name(k);
    }
}

TEST(CImageProcTonal, InvertOfWideAndPaletteImages)
{
    // Inversion mirrors within the header range, v to min + max - v, here 2047 - v: -1024 becomes
    // 3071 and 0 becomes 2047. The header range stays, which is what lets a second inversion
    // restore the pixels.
    auto image = Grey16({-1024, 0, 3071, 1000}, 2, 2, true, -1024, 3071);
    auto once = Apply(image.get(), [](CImageProc& p) { return p.Invert(); });
    EXPECT_EQ(Value(*once, Kind::Signed16, 0, 0), 3071);
    EXPECT_EQ(Value(*once, Kind::Signed16, 1, 0), 2047);
    EXPECT_EQ(Value(*once, Kind::Signed16, 0, 1), -1024);
    EXPECT_EQ(once->GetMinValue(), -1024);
    auto twice = Apply(once.get(), [](CImageProc& p) { return p.Invert(); });
    EXPECT_EQ(Pixels(*twice), Pixels(*image));

    // A value outside the header range is held to what the pixel can hold, not wrapped.
    auto outside = Grey16({-30000, 0}, 2, 1, true, 0, 20000);
    once = Apply(outside.get(), [](CImageProc& p) { return p.Invert(); });
    EXPECT_EQ(Value(*once, Kind::Signed16, 0, 0), 32767);

    // Palette colour: the whole palette flips, even under a selection, and the indices stay.
    auto pal = PaletteColour(10, 10, 2);
    // The palette is shared by all the pixels, so a selection cannot limit its inversion; the
    // region is passed to show that it is ignored.
    auto region = Disc(10, 10, 2);
    once = Apply(
        pal.get(), [](CImageProc& p) { return p.Invert(); }, region.get());
    EXPECT_EQ(once->GetImageBitCount(), 8);
    EXPECT_EQ(Pixels(*once), Pixels(*pal));
    // Entry 0 starts with green 255 and entry 255 with red 255, so both read 0 after the flip.
    EXPECT_EQ(once->GetImagePalette()[0].rgbGreen, 0);
    EXPECT_EQ(once->GetImagePalette()[255].rgbRed, 0);
}

TEST(CImageProcTonal, PaletteColourImagesComeBackAsColour)
{
    auto pal = PaletteColour(12, 9, 4);
    const std::vector<std::function<MCImage*(CImageProc&)>> ops = {
        [](CImageProc& p) { return p.AutoLevels(); },
        [](CImageProc& p) { return p.AutoContrast(); },
        [](CImageProc& p) { return p.Equalize(); },
        [](CImageProc& p) { return p.EqualizePerChannel(); },
        [](CImageProc& p) { return p.GammaCorrection(1.5); },
        [](CImageProc& p) { return p.GammaCorrection(1.5, 0.7, 1.0); },
    };
    for (const auto& op : ops)
    {
        auto out = Apply(pal.get(), op);
        ASSERT_NE(out, nullptr);
        // The source has 8 bits a pixel; these operations return 24-bit colour instead of
        // adjusting palette indices as if they were grey levels.
        EXPECT_EQ(out->GetImageBitCount(), 24);
    }
    // Gamma 1 through the colour copy gives the palette colours themselves.
    auto same = Apply(pal.get(), [](CImageProc& p) { return p.GammaCorrection(1.0); });
    // Pixel 7 starts at byte 3 x 7 = 21 of the colour copy. The palette built by PaletteColour()
    // gives index i the red i and the green 255 - i.
    const uint8_t index = Pixels(*pal)[7];
    EXPECT_EQ(Pixels(*same)[21], index);
    EXPECT_EQ(Pixels(*same)[22], 255 - index);
}

TEST(CImageProcTonal, EqualizeKeepsTheOrderOfValues)
{
    // Unsigned 0..65535: the ranks reach r + 1 and must not wrap into the darkest values.
    const unsigned w = 256, h = 64;
    std::vector<uint8_t> b(size_t(w) * h * 2);
    std::mt19937 rng(9);
    for (size_t i = 0; i < size_t(w) * h; ++i)
    {
        // Fifty pixels share the top value, so the highest ranks are certainly in use, where an
        // overflow of 16 bits would occur. The remaining values are spread at random.
        const uint16_t v = i < 50 ? 65535 : uint16_t(rng());
        b[2 * i] = uint8_t(v), b[2 * i + 1] = uint8_t(v >> 8);
    }
    auto image = FromBytes(Kind::Unsigned16, b, w, h);
    // FromBytes() took the range from the pixels, and the random data need not contain 0, so the
    // full range is set by hand.
    image->SetMinValue(0);
    image->SetMaxValue(65535);
    auto out = Apply(image.get(), [](CImageProc& p) { return p.Equalize(); });
    ASSERT_NE(out, nullptr);
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            pairs.emplace_back(Value(*image, Kind::Unsigned16, x, y), Value(*out, Kind::Unsigned16, x, y));
    // Sorting by input, then output, reduces the order check to neighbours: the output may never
    // fall as the input rises. A wrapped rank would put a small output after a large one.
    std::sort(pairs.begin(), pairs.end());
    for (size_t i = 1; i < pairs.size(); ++i)
        ASSERT_LE(pairs[i - 1].second, pairs[i].second) << "input " << pairs[i].first;
    EXPECT_EQ(pairs.back().second, 65535);
    EXPECT_EQ(out->GetMaxValue(), 65535);

    // The header range is taken from the result: the pixels outside the rectangle keep 200 and 5000,
    // which now bound it, not the source header's -1024..3071.
    auto narrow = Grey16({100, 100, 200, 5000}, 2, 2, true, -1024, 3071);
    CImageProc proc(narrow.get());
    // The edges are inclusive, so this covers exactly the two pixels of the top row, both 100. The
    // row with 200 and 5000 is left alone.
    proc.SetRect(CRect(0, 0, 1, 0));
    out.reset(proc.Equalize());
    EXPECT_EQ(Value(*out, Kind::Signed16, 0, 1), 200);
    EXPECT_EQ(Value(*out, Kind::Signed16, 1, 1), 5000);
    EXPECT_EQ(out->GetMinValue(), 200);
    EXPECT_EQ(out->GetMaxValue(), 5000);
}

TEST(CImageProcTonal, EqualizeSpreadsEightBitAndColourLevels)
{
    // Four equal groups of levels end evenly spread over 0..255, in order.
    std::vector<uint8_t> v;
    // Levels 10, 15, 20 and 25 with 100 pixels each. The lowest must reach 0 and the highest 255;
    // for the two between, only their order is checked.
    for (int i = 0; i < 400; ++i)
        v.push_back(uint8_t(10 + (i % 4) * 5));
    auto image = Grey(v, 20, 20);
    auto out = Apply(image.get(), [](CImageProc& p) { return p.Equalize(); });
    const std::vector<uint8_t> px = Pixels(*out);
    EXPECT_EQ(px[0], 0);
    EXPECT_LT(px[1], px[2]);
    EXPECT_EQ(px[3], 255);

    // Per channel each channel is spread by itself; across channels one table serves all three.
    std::vector<uint8_t> rgb;
    // Even pixels hold the higher value of the first two channels, so pixel 0 goes to 255 and
    // pixel 1 to 0. A table shared by the channels could not send 100 to 0, because 20 and 30 lie
    // below it.
    for (int i = 0; i < 400; ++i)
        rgb.insert(rgb.end(), {uint8_t(i % 2 ? 100 : 110), uint8_t(i % 2 ? 20 : 30), 200});
    auto colour = FromBytes(Kind::Rgb24, rgb, 20, 20);
    out = Apply(colour.get(), [](CImageProc& p) { return p.EqualizePerChannel(); });
    EXPECT_EQ(Pixels(*out)[0], 255);
    EXPECT_EQ(Pixels(*out)[3], 0);
    EXPECT_EQ(Pixels(*out)[4], 0);
}

TEST(CImageProcTonal, GammaMatchesImageMagick)
{
    if (!HaveConvert()) GTEST_SKIP() << "convert missing";
    std::vector<uint8_t> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = uint8_t(i);
    auto image = Grey(ramp, 16, 16);
    for (double g : {0.2, 0.45, 1.0, 2.2, 5.0})
    {
        auto out = Apply(image.get(), [&](CImageProc& p) { return p.GammaCorrection(g); });
        const std::vector<uint8_t> ours = Pixels(*out),
                                   peer = Convert(*image, false, {"-gamma", std::to_string(g)});
        // Has to stop the test, since the loop below indexes both buffers by the size of the
        // first.
        ASSERT_EQ(ours.size(), peer.size());
        // One level of difference is allowed, because the two implementations may round
        // differently.
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_LE(std::abs(int(ours[i]) - int(peer[i])), 1) << "gamma " << g << " level " << i;
    }
}

TEST(CImageProcTonal, GammaArgumentsAreHeldToTheirRange)
{
    auto image = Random(Kind::Grey8, 16, 16, 3);
    // The temporary image lives until the end of the full expression, long enough for Pixels() to
    // copy its bytes.
    auto run = [&](double a, double b, double c)
    { return Pixels(*Apply(image.get(), [&](CImageProc& p) { return p.GammaCorrection(a, b, c); })); };
    // Gamma is held to 0.2..5, so 0.1 acts as 0.2 and, below, 7 as 5. The second and third
    // arguments differ on purpose: a grey image uses only the first.
    EXPECT_EQ(run(0.1, 1, 1), run(0.2, 3, 3));
    EXPECT_EQ(run(7, 1, 1), run(5, 0.5, 0.5));
    EXPECT_EQ(run(1, 2, 0.5), Pixels(*image));
    // NaN compares false with both limits, so a plain range check would let it through; it has to
    // behave like gamma 1.
    EXPECT_EQ(run(std::nan(""), 1, 1), Pixels(*image));

    // Wide grey: the table over the header range; gamma 2 lifts the middle.
    auto wide = Grey16({0, 1000, 4095}, 3, 1, false, 0, 4095);
    auto out = Apply(wide.get(), [](CImageProc& p) { return p.GammaCorrection(2.0); });
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 0, 0), 0);
    // The result is truncated, not rounded: sqrt(1000 / 4095) x 4095 is about 2023.6 and is stored
    // as 2023.
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 1, 0), int64_t(std::sqrt(1000.0 / 4095) * 4095));
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 2, 0), 4095);
}

TEST(CImageProcTonal, BrightnessAndContrastTable)
{
    std::vector<uint8_t> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = uint8_t(i);
    auto grey = Grey(ramp, 16, 16);
    // A second image is needed because the Mono1 flag belongs to the image and would otherwise
    // affect all the cases. With it, brightness works in reverse: +10 takes 100 to 74 instead of
    // 125.
    auto grey1 = Grey(ramp, 16, 16);
    grey1->SetMono1(true);
    struct Case
    {
        MCImage* image;
        short b, c;
        std::vector<std::pair<int, int>> map; // source value, expected value
    };
    // Brightness is a percentage of 255, so 10 adds 25.5 before truncation: 100 becomes 125. With
    // -10 the same value becomes 74.5 and then 74, so the two directions shift by 25 and 26.
    // Contrast 100 is a threshold between 127 and 128.
    const std::vector<Case> cases = {
        {grey.get(), 0, 0, {{0, 0}, {77, 77}, {255, 255}}},
        {grey.get(), 10, 0, {{0, 25}, {100, 125}, {230, 255}, {255, 255}}},
        {grey.get(), -10, 0, {{25, 0}, {26, 0}, {100, 74}, {255, 229}}},
        {grey1.get(), 10, 0, {{100, 74}}},
        {grey.get(), 0, 100, {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
        {grey.get(), 0, -100, {{0, 128}, {127, 128}, {128, 127}, {255, 127}}},
        {grey.get(), 0, 50, {{0, 0}, {128, 128}, {255, 255}}},
        {grey.get(), 0, -1, {{0, 1}, {255, 253}}},
    };
    for (const Case& c : cases)
    {
        auto out = Apply(c.image, [&](CImageProc& p) { return p.BrightnessContrast(c.b, c.c, nullptr); });
        for (auto [from, to] : c.map)
            EXPECT_EQ(Pixels(*out)[from], to) << "B " << c.b << " C " << c.c << " value " << from;
    }

    // Colour: the contrast works on the span the bytes cover.
    std::vector<uint8_t> rgb;
    // Each channel runs over all of 0..255, so the span is the full byte range and its middle lies
    // between 127 and 128.
    for (int i = 0; i < 256; ++i)
        rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i), uint8_t(255 - i)});
    auto colour = FromBytes(Kind::Rgb24, rgb, 16, 16);
    auto hard = Apply(colour.get(), [](CImageProc& p) { return p.BrightnessContrast(0, 100, nullptr); });
    auto flat = Apply(colour.get(), [](CImageProc& p) { return p.BrightnessContrast(0, -100, nullptr); });
    EXPECT_EQ(Pixels(*hard)[3 * 127], 0);
    EXPECT_EQ(Pixels(*hard)[3 * 128], 255);
    EXPECT_EQ(Pixels(*flat)[3 * 127], 127);
    EXPECT_EQ(Pixels(*flat)[3 * 128], 128);
    // Every byte is 90, so the span is a single value and there is nothing to scale; the image
    // must come back unchanged.
    auto one = FromBytes(Kind::Rgb24, std::vector<uint8_t>(48, 90), 4, 4);
    EXPECT_EQ(Pixels(*Apply(one.get(), [](CImageProc& p) { return p.BrightnessContrast(0, 80, nullptr); })),
              Pixels(*one));

    // 16-bit: a percentage of the number of values.
    std::vector<int> values;
    // Each pixel's value is its index, so value v sits at (v % 100, v / 100): 950 is at (50, 9).
    for (int i = 0; i < 1000; ++i)
        values.push_back(i);
    auto wide = Grey16(values, 100, 10, false, 0, 999);
    auto up = Apply(wide.get(), [](CImageProc& p) { return p.BrightnessContrast(10, 0, nullptr); });
    auto hard16 = Apply(wide.get(), [](CImageProc& p) { return p.BrightnessContrast(0, 100, nullptr); });
    auto flat16 = Apply(wide.get(), [](CImageProc& p) { return p.BrightnessContrast(0, -100, nullptr); });
    // The columns are source value, brightness +10, contrast +100 and contrast -100. Ten per cent
    // of 1000 values adds 100, and 950 + 100 stops at 999. Full contrast splits between 499 and
    // 500; full negative contrast collapses each half onto the one of those two on its side.
    for (auto [v, u, hv, fv] : std::vector<std::array<int, 4>>{
             {0, 100, 0, 499}, {499, 599, 0, 499}, {500, 600, 999, 500}, {950, 999, 999, 500}})
    {
        EXPECT_EQ(Value(*up, Kind::Unsigned16, v % 100, v / 100), u) << v;
        EXPECT_EQ(Value(*hard16, Kind::Unsigned16, v % 100, v / 100), hv) << v;
        EXPECT_EQ(Value(*flat16, Kind::Unsigned16, v % 100, v / 100), fv) << v;
    }
    auto single = Grey16({700, 700, 12, 900}, 2, 2, false, 700, 700);
    auto kept = Apply(single.get(), [](CImageProc& p) { return p.BrightnessContrast(0, 60, nullptr); });
    EXPECT_EQ(Pixels(*kept), Pixels(*single)); // max = min; 12 and 900 lie outside and pass through
}

TEST(CImageProcTonal, BrightnessContrastHistogramCountsTheMappedPixels)
{
    const int w = 20, h = 20;
    auto image = Random(Kind::Grey8, w, h, 6);
    auto region = Disc(w, h, 6);
    // Filled with sevens to show that the counters are cleared before counting; otherwise each
    // would come out 7 too high.
    std::vector<int> hist(256, 7);
    auto out = Apply(
        image.get(), [&](CImageProc& p) { return p.BrightnessContrast(5, 30, hist.data()); }, region.get());
    std::vector<int> expected(256, 0);
    const std::vector<uint8_t> px = Pixels(*out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (region->IsInsideRegion(x, y)) ++expected[px[size_t(y) * w + x]];
    EXPECT_EQ(hist, expected);

    // A palette image keeps its palette; only the indices move.
    auto pal = PaletteColour(8, 8, 1);
    out = Apply(pal.get(), [](CImageProc& p) { return p.BrightnessContrast(10, 0, nullptr); });
    // 1024 bytes are the 256 palette entries of four bytes each.
    EXPECT_EQ(0, std::memcmp(out->GetImagePalette(), pal->GetImagePalette(), 1024));
    // The index itself gets the brightness shift of 25 and is held to 255, just like a grey level.
    EXPECT_EQ(Pixels(*out)[0], std::min(255, Pixels(*pal)[0] + 25));

    // 16-bit: counters from the header minimum; values outside the range are not counted.
    auto wide = Grey16({-5, 0, 3, 3, 50}, 5, 1, true, 0, 9);
    std::vector<int> wideHist(10, 3);
    out = Apply(wide.get(), [&](CImageProc& p) { return p.BrightnessContrast(0, 0, wideHist.data()); });
    EXPECT_EQ(wideHist, (std::vector<int>{1, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
}
