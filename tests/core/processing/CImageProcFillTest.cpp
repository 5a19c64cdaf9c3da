// Clear, fill and thresholds: the worked examples of each format.
#include "ProcTestUtil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace proctest;

namespace
{
// A 16-bit palette colour image of the given indices with a palette of the given size.
std::unique_ptr<MCImage> Palette16(std::vector<short> indices, unsigned w, unsigned h, unsigned entries)
{
    std::vector<uint8_t> r(entries), g(entries), b(entries);
    // Red equals the index and green runs the other way, so each of up to 256 entries has a colour
    // of its own.
    for (unsigned i = 0; i < entries; ++i)
        r[i] = uint8_t(i), g[i] = uint8_t(255 - i), b[i] = 9;
    return std::make_unique<MCImage>(indices.data(), w, h, false, entries, r.data(), g.data(), b.data());
}

std::vector<uint8_t> Thresholded(MCImage* image, int low, int high, CImageProc::THRESHOLDTYPE type)
{
    // A refused threshold gives a null image, which is passed on as an empty vector. Callers can
    // thus tell a refusal from a result by its size.
    auto out = Apply(image, [&](CImageProc& p) { return p.Threshold(low, high, type); });
    return out ? Pixels(*out) : std::vector<uint8_t>{};
}
} // namespace

TEST(CImageProcFill, ClearAndFillTakeTheirValueFromTheRightPixel)
{
    const int w = 12, h = 10;
    std::vector<uint8_t> v(size_t(w) * h);
    // The 120 pixels hold 10 to 129, all different and without overflow, so a value in the output
    // tells which pixel it came from.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(10 + i);
    // 0 now occurs only in the last pixel, the one Clear is expected to take its value from.
    v.back() = 0;
    auto image = Grey(v, w, h);
    auto disc = Disc(w, h, 3);
    const std::vector<uint8_t> mask = MaskOf(*disc, w, h);
    const CRect box = disc->GetRegionRect();
    // Fill reads the corner of the region's rectangle although that pixel is not selected. With a
    // selected corner the test could not tell this from reading the first selected pixel.
    ASSERT_EQ(mask[size_t(box.top) * w + box.left], 0) << "the corner lies outside the disc";

    auto cleared = Apply(
        image.get(), [](CImageProc& p) { return p.Clear(); }, disc.get());
    auto filled = Apply(
        image.get(), [](CImageProc& p) { return p.Fill(); }, disc.get());
    for (size_t i = 0; i < v.size(); ++i)
    {
        // Clear writes the image's last pixel, not the last one of the region's rectangle, and
        // only where the mask is set.
        EXPECT_EQ(Pixels(*cleared)[i], mask[i] ? 0 : v[i]);
        EXPECT_EQ(Pixels(*filled)[i], mask[i] ? v[size_t(box.top) * w + box.left] : v[i]);
    }

    // No selection, or an empty one: the whole image takes the top-left value.
    auto empty = Selection(std::vector<uint8_t>(v.size(), 0), w, h);
    // The cast gives both list entries the same pointer type, without which the list's type could
    // not be deduced.
    for (MCRegion* region : {static_cast<MCRegion*>(nullptr), empty.get()})
    {
        auto all = Apply(
            image.get(), [](CImageProc& p) { return p.Fill(); }, region);
        EXPECT_EQ(Pixels(*all), std::vector<uint8_t>(v.size(), 10));
    }

    // Colour: all three bytes of the chosen pixel; the fourth byte stays.
    auto colour = Random(Kind::Rgba32, 5, 4, 8);
    const std::vector<uint8_t> src = Pixels(*colour);
    auto last = Pixels(*Apply(colour.get(), [](CImageProc& p) { return p.Clear(); }));
    auto first = Pixels(*Apply(colour.get(), [](CImageProc& p) { return p.Fill(); }));
    for (size_t i = 0; i < src.size(); i += 4)
        for (int c = 0; c < 4; ++c)
        {
            // The last pixel starts four bytes before the end, so its channel c lies at size - 4 +
            // c. Byte 3 is compared with the pixel's own old value.
            EXPECT_EQ(last[i + c], c < 3 ? src[src.size() - 4 + c] : src[i + c]);
            EXPECT_EQ(first[i + c], c < 3 ? src[c] : src[i + c]);
        }
}

TEST(CImageProcFill, ClearValuesAreLimitedPerFormat)
{
    auto grey = Random(Kind::Grey8, 4, 3, 1);
    // The low byte of 300 would be 44 and that of -5 would be 251; the limits give 255 and 0
    // instead.
    EXPECT_EQ(Pixels(*Apply(grey.get(), [](CImageProc& p) { return p.Clear(short(300)); })),
              std::vector<uint8_t>(12, 255));
    EXPECT_EQ(Pixels(*Apply(grey.get(), [](CImageProc& p) { return p.Clear(short(-5)); })),
              std::vector<uint8_t>(12, 0));

    auto pal = Palette16(std::vector<short>(6, 3), 3, 2, 256);
    ASSERT_TRUE(pal->IsPaletteColor());
    // Both values end at the last palette index, 255. The negative one does not go to 0, unlike on
    // a grey image.
    for (short value : {short(1000), short(-1)})
    {
        auto out = Apply(pal.get(), [&](CImageProc& p) { return p.Clear(value); });
        EXPECT_EQ(Value(*out, Kind::Unsigned16, 2, 1), 255) << value;
    }
    EXPECT_EQ(
        Value(*Apply(pal.get(), [](CImageProc& p) { return p.Clear(short(17)); }), Kind::Unsigned16, 0, 0),
        17);

    auto wide = Grey16({0, 100, 4095, 7}, 2, 2, false, 0, 4095);
    EXPECT_EQ(
        Value(*Apply(wide.get(), [](CImageProc& p) { return p.Clear(short(5000)); }), Kind::Unsigned16, 1, 1),
        4095);
    // With three values given, a single-channel image takes the first.
    EXPECT_EQ(
        Value(*Apply(wide.get(), [](CImageProc& p) { return p.Clear(10, 20, 30); }), Kind::Unsigned16, 0, 1),
        10);
    // The last pixel's value, limited to the header range.
    auto over = Grey16({-3, 5, 9, 40}, 2, 2, true, -2, 20);
    // The last pixel, 40, is lowered to the maximum of 20. Fill below takes the first pixel, -3,
    // and raises it to the minimum of -2.
    EXPECT_EQ(Value(*Apply(over.get(), [](CImageProc& p) { return p.Clear(); }), Kind::Signed16, 0, 0), 20);
    EXPECT_EQ(Value(*Apply(over.get(), [](CImageProc& p) { return p.Fill(); }), Kind::Signed16, 1, 1), -2);

    auto colour = Random(Kind::Rgba32, 3, 3, 2);
    auto out = Pixels(*Apply(colour.get(), [](CImageProc& p) { return p.Clear(10, 20, 30); }));
    // Bytes 4 to 7 are the second pixel: three new channel values and its old fourth byte.
    EXPECT_EQ((std::vector<uint8_t>(out.begin() + 4, out.begin() + 8)),
              (std::vector<uint8_t>{10, 20, 30, Pixels(*colour)[7]}));
    out = Pixels(*Apply(colour.get(), [](CImageProc& p) { return p.Clear(short(-9)); }));
    EXPECT_EQ(out[0], 0);
}

TEST(CImageProcFill, EightBitThresholds)
{
    // Each pixel's value equals its position, so out[before] is what the value before has become.
    std::vector<uint8_t> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = uint8_t(i);
    auto image = Grey(ramp, 16, 16);
    // What chosen values of the ramp become.
    const struct
    {
        int lo, hi;
        CImageProc::THRESHOLDTYPE type;
        std::vector<std::pair<int, int>> values; // before, after
    } cases[] = {
        {50, 200, CImageProc::THRESHOLD_CLIP, {{30, 0}, {50, 50}, {200, 200}, {201, 255}}},
        {100, 200, CImageProc::THRESHOLD_STRETCH, {{99, 0}, {100, 0}, {150, 128}, {199, 252}, {200, 255}}},
        {100, 200, CImageProc::THRESHOLD_COMPRESS, {{0, 100}, {128, 150}, {255, 200}}},
        {100, 100, CImageProc::THRESHOLD_STRETCH, {{100, 255}}},
    };
    // Clip sends values below the bounds to 0 and those above to 255. Stretch spreads the bounds
    // over 0 to 255: 199 gives 99 * 255 / 100 = 252.45, so 252. Compress does the reverse: 128
    // gives 100 + 128 * 100 / 255 = 150.2, so 150.
    for (const auto& c : cases)
    {
        const auto out = Thresholded(image.get(), c.lo, c.hi, c.type);
        // A refused type gives an empty vector, so the size must be right before the values are
        // indexed.
        ASSERT_EQ(out.size(), ramp.size()) << c.lo << ".." << c.hi;
        for (const auto& [before, after] : c.values)
            EXPECT_EQ(out[before], after) << c.lo << ".." << c.hi << ", kind " << int(c.type) << ", value " << before;
    }
    // Equal bounds leave a span of 0 to divide by. Just the value 100 becomes 255; the values
    // above it do not.
    const auto one = Thresholded(image.get(), 100, 100, CImageProc::THRESHOLD_STRETCH);
    EXPECT_EQ(std::count(one.begin(), one.end(), 255), 1);
    const auto bilevel = Thresholded(image.get(), 10, 20, CImageProc::THRESHOLD_BILEVEL);
    // Both bounds belong to the range: 10 to 20 are eleven values.
    EXPECT_EQ(std::count(bilevel.begin(), bilevel.end(), 255), 11);
    // Bounds in the wrong order are no error.
    const auto reversed = Thresholded(image.get(), 200, 100, CImageProc::THRESHOLD_BILEVEL);
    // No value is at least 200 and at most 100 at once, so every pixel turns 0.
    EXPECT_EQ(std::count(reversed.begin(), reversed.end(), 0), 256);
    // Numbers outside the known kinds, on either side, are refused with a null image.
    EXPECT_TRUE(Thresholded(image.get(), 1, 2, CImageProc::THRESHOLDTYPE(4)).empty());
    EXPECT_TRUE(Thresholded(image.get(), 1, 2, CImageProc::THRESHOLDTYPE(-1)).empty());
}

TEST(CImageProcFill, WideThresholds)
{
    // Signed 16-bit -1024..3071 with bounds 0 and 1000.
    auto image = Grey16({-1, 500, 1000, -1024, 0, 1024, 3071, -3000, 9000}, 9, 1, true, -1024, 3071);
    auto at = [&](CImageProc::THRESHOLDTYPE type)
    {
        auto out = Apply(image.get(), [&](CImageProc& p) { return p.Threshold(0, 1000, type); });
        std::vector<int64_t> v;
        for (int x = 0; x < 9; ++x)
            v.push_back(Value(*out, Kind::Signed16, x, 0));
        return v;
    };
    const auto stretch = at(CImageProc::THRESHOLD_STRETCH);
    EXPECT_EQ(stretch[0], -1024);
    // 500 is halfway between the bounds: -1024 + 500 * 4095 / 1000 = 1023.5, rounded to 1024.
    EXPECT_EQ(stretch[1], 1024);
    EXPECT_EQ(stretch[2], 3071);
    EXPECT_EQ(stretch[7], -3000); // below the minimum: kept
    EXPECT_EQ(stretch[8], 3071);  // above the maximum: mapped as the maximum, not read past the table
    const auto compress = at(CImageProc::THRESHOLD_COMPRESS);
    EXPECT_EQ(compress[3], 0);
    // Compress maps the whole header range onto the bounds: 0 lies 1024 above the minimum, and
    // 1024 * 1000 / 4095 = 250.06 gives 250.
    EXPECT_EQ(compress[4], 250);
    EXPECT_EQ(compress[5], 500);
    EXPECT_EQ(compress[6], 1000);
    EXPECT_EQ(compress[8], 1000);
    const auto bilevel = at(CImageProc::THRESHOLD_BILEVEL);
    // Values inside the bounds become the header's maximum, the others its minimum. 9000 counts as
    // 3071, which is outside the bounds, so it ends at -1024.
    EXPECT_EQ(bilevel, (std::vector<int64_t>{-1024, 3071, 3071, -1024, 3071, -1024, -1024, -3000, -1024}));
    const auto clip = at(CImageProc::THRESHOLD_CLIP);
    EXPECT_EQ(clip, (std::vector<int64_t>{-1024, 500, 1000, -1024, 0, 3071, 3071, -3000, 3071}));
}

TEST(CImageProcFill, ColourThresholdsAndChannels)
{
    auto colour = FromBytes(Kind::Rgb24, {10, 200, 30}, 1, 1); // luminance 124
    auto run = [&](MCImage* image, auto op)
    {
        auto out = Apply(image, op);
        return out ? Pixels(*out) : std::vector<uint8_t>{};
    };
    // None of the channels 10, 200 and 30 lies within 100 to 150, only the luminance does, so the
    // white result shows that luminance decides.
    EXPECT_EQ(
        run(colour.get(), [](CImageProc& p) { return p.Threshold(100, 150, CImageProc::THRESHOLD_BILEVEL); }),
        (std::vector<uint8_t>{255, 255, 255}));
    // Luminance decides here too: green's own 200 is outside the bounds, yet it becomes 255. The
    // other two channels stay.
    EXPECT_EQ(run(colour.get(),
                  [](CImageProc& p) { return p.ThresholdGreen(100, 150, CImageProc::THRESHOLD_BILEVEL); }),
              (std::vector<uint8_t>{10, 255, 30}));
    EXPECT_EQ(
        run(colour.get(), [](CImageProc& p) { return p.ThresholdRed(130, 200, CImageProc::THRESHOLD_CLIP); }),
        (std::vector<uint8_t>{0, 200, 30}));
    // Compressing onto 0 to 255 changes nothing, and blue stays 30. The mapped value is therefore
    // the channel's own, not the luminance of 124.
    EXPECT_EQ(run(colour.get(),
                  [](CImageProc& p) { return p.ThresholdBlue(0, 255, CImageProc::THRESHOLD_COMPRESS); }),
              (std::vector<uint8_t>{10, 200, 30}));

    // Palette colour comes back as 24-bit colour; grey images have no channels.
    auto pal = PaletteColour(4, 4, 3);
    // The plus sign turns each lambda into a plain function pointer. Two lambdas have different
    // types and could not share one list.
    for (auto op : {+[](CImageProc& p) { return p.Threshold(10, 20, CImageProc::THRESHOLD_CLIP); },
                    +[](CImageProc& p) { return p.ThresholdBlue(10, 20, CImageProc::THRESHOLD_STRETCH); }})
        EXPECT_EQ(Apply(pal.get(), op)->GetImageBitCount(), 24);
    auto grey = Random(Kind::Grey8, 4, 4, 3);
    auto wide = Random(Kind::Unsigned16, 4, 4, 3);
    for (MCImage* image : {grey.get(), wide.get()})
        EXPECT_EQ(
            Apply(image, [](CImageProc& p) { return p.ThresholdRed(1, 2, CImageProc::THRESHOLD_CLIP); }),
            nullptr);
}
