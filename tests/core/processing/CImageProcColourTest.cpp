// Curves, hue/saturation/value against Python's colorsys, and the colour mode conversions.
#include "ProcTestUtil.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace proctest;

namespace
{
std::unique_ptr<MCImage> Rgb(const std::vector<uint8_t>& bytes, unsigned w, unsigned h)
{
    return FromBytes(Kind::Rgb24, bytes, w, h);
}

// The colours go in as one row of three-byte pixels, so the byte count must be a multiple of
// three. The result keeps their order, which lets callers compare it with the input index by
// index.
std::vector<uint8_t> Turned(const std::vector<uint8_t>& rgb, int hue, int sat, int val)
{
    auto image = Rgb(rgb, unsigned(rgb.size() / 3), 1);
    return Pixels(*Apply(image.get(), [&](CImageProc& p) { return p.HueSaturationValue(hue, sat, val); }));
}
} // namespace

TEST(CImageProcColour, EightBitCurves)
{
    std::vector<double> identity(256), bright(256), low(256);
    // A curve entry is a fraction of full brightness, so 1.0 stands for 255. The entries of 1.2
    // and -0.5 lie outside 0 to 1 on purpose.
    for (int v = 0; v < 256; ++v)
        identity[v] = v / 255.0, bright[v] = v < 128 ? 1.0 : 1.2, low[v] = -0.5;
    auto image = Random(Kind::Grey8, 17, 15, 2);
    EXPECT_EQ(Pixels(*Apply(image.get(), [&](CImageProc& p) { return p.CurveAdjustment(identity.data()); })),
              Pixels(*image));
    const std::vector<uint8_t> b =
        Pixels(*Apply(image.get(), [&](CImageProc& p) { return p.CurveAdjustment(bright.data()); }));
    // 1.2 * 255 is 306, whose low byte is 50; only a limit at the top gives 255 here.
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 255; }));
    // A negative entry is dark, not the low byte of a negative number.
    const std::vector<uint8_t> d =
        Pixels(*Apply(image.get(), [&](CImageProc& p) { return p.CurveAdjustment(low.data()); }));
    EXPECT_TRUE(std::all_of(d.begin(), d.end(), [](uint8_t v) { return v == 0; }));

    // Colour: one curve per channel; the fourth byte stays.
    auto colour = Random(Kind::Rgba32, 9, 7, 3);
    // Three different curves show which channel each one reaches: the first byte keeps its value,
    // the second goes to 255 and the third to 0.
    auto out = Apply(colour.get(), [&](CImageProc& p)
                     { return p.CurveAdjustment(identity.data(), bright.data(), low.data()); });
    for (size_t i = 0; i < Pixels(*out).size(); i += 4)
    {
        EXPECT_EQ(Pixels(*out)[i], Pixels(*colour)[i]);
        EXPECT_EQ(Pixels(*out)[i + 1], 255);
        EXPECT_EQ(Pixels(*out)[i + 2], 0);
        EXPECT_EQ(Pixels(*out)[i + 3], Pixels(*colour)[i + 3]);
    }

    // Palette colour comes back as 24-bit colour from both forms; grey uses only its first curve.
    auto pal = PaletteColour(6, 5, 1);
    EXPECT_EQ(Apply(pal.get(), [&](CImageProc& p) { return p.CurveAdjustment(identity.data()); })
                  ->GetImageBitCount(),
              24);
    auto three = Apply(pal.get(), [&](CImageProc& p)
                       { return p.CurveAdjustment(identity.data(), low.data(), low.data()); });
    EXPECT_EQ(three->GetImageBitCount(), 24);
    EXPECT_EQ(Pixels(*three)[0], Pixels(*pal)[0]);
    // If the second or third curve touched a grey image, its entries of -0.5 would turn pixels
    // black.
    EXPECT_EQ(Pixels(*Apply(image.get(), [&](CImageProc& p)
                            { return p.CurveAdjustment(identity.data(), low.data(), low.data()); })),
              Pixels(*image));
}

TEST(CImageProcColour, WideCurvesCoverTheHeaderRange)
{
    // A wide curve has one entry for each value from the header's minimum to its maximum, so 0 to
    // 4095 needs 4096 entries.
    std::vector<double> identity(4096);
    for (int d = 0; d < 4096; ++d)
        identity[d] = d / 4095.0;
    auto image = Grey16({0, 17, 2048, 4095, 9000}, 5, 1, false, 0, 4095);
    auto out = Apply(image.get(), [&](CImageProc& p) { return p.CurveAdjustment(identity.data()); });
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Value(*out, Kind::Unsigned16, x, 0), Value(*image, Kind::Unsigned16, x, 0));
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 4, 0), 4095); // above the header's maximum: read as the maximum

    // Signed, with a curve that inverts.
    std::vector<double> down(11);
    // Eleven entries cover -5 to 5. A value v reads entry v + 5, and the fraction found there is
    // spread over the header range: -5 reads 1.0 and becomes -5 + 10 = 5, while 0 reads 0.5 and
    // stays 0.
    for (int d = 0; d <= 10; ++d)
        down[d] = 1.0 - d / 10.0;
    auto signedImage = Grey16({-5, 0, 5, -40}, 4, 1, true, -5, 5);
    out = Apply(signedImage.get(), [&](CImageProc& p) { return p.CurveAdjustment(down.data()); });
    EXPECT_EQ(Value(*out, Kind::Signed16, 0, 0), 5);
    EXPECT_EQ(Value(*out, Kind::Signed16, 1, 0), 0);
    EXPECT_EQ(Value(*out, Kind::Signed16, 2, 0), -5);
    // -40 lies below the header's minimum and is read as -5, so it takes entry 0 and becomes 5.
    EXPECT_EQ(Value(*out, Kind::Signed16, 3, 0), 5);

    // 32-bit values far outside the header read the curve only inside its length; an inverted header
    // gives no length to trust.
    auto full = Random(Kind::Signed32, 9, 7, 5);
    full->SetMinValue(-5);
    full->SetMaxValue(5);
    out = Apply(full.get(), [&](CImageProc& p) { return p.CurveAdjustment(down.data()); });
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // The two-way expectation fits values at or beyond the header's ends. A value strictly
            // between them would differ: 2 reads entry 7, which is 0.3, and gives -2. The random
            // data must therefore stay clear of that narrow band.
            const int64_t v = Value(*full, Kind::Signed32, x, y);
            EXPECT_EQ(Value(*out, Kind::Signed32, x, y), v < 0 ? 5 : -5);
        }
    full->SetMinValue(5);
    full->SetMaxValue(-5);
    // The refusal shows as a null result, not as an unchanged copy.
    EXPECT_EQ(Apply(full.get(), [&](CImageProc& p) { return p.CurveAdjustment(down.data()); }), nullptr);
}

TEST(CImageProcColour, HueSaturationValueExamples)
{
    // Hue is a turn in degrees, saturation and value are changes in percent. Magenta at 300
    // degrees plus 60 wraps round to red, and blue at 240 minus 240 is red too. A saturation of
    // -100 lifts all channels to the largest one, here 200.
    EXPECT_EQ(Turned({255, 0, 0}, 180, 0, 0), (std::vector<uint8_t>{0, 255, 255}));
    EXPECT_EQ(Turned({255, 0, 255}, 60, 0, 0), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(Turned({200, 100, 50}, 0, -100, 0), (std::vector<uint8_t>{200, 200, 200}));
    EXPECT_EQ(Turned({10, 20, 30}, 0, 0, -100), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(Turned({0, 0, 255}, -240, 0, 0), (std::vector<uint8_t>{255, 0, 0}));

    // Grey: only the value acts, whatever hue and saturation say.
    auto grey = Grey({100, 200, 0, 255}, 4, 1);
    // Plus 50 percent makes 100 into 150; 200 would become 300 and stops at 255.
    EXPECT_EQ(Pixels(*Apply(grey.get(), [](CImageProc& p) { return p.HueSaturationValue(77, 40, 50); })),
              (std::vector<uint8_t>{150, 255, 0, 255}));
    // Half of 255 is 127.5 and comes out as 127, so the fraction is dropped here, not rounded up.
    EXPECT_EQ(Pixels(*Apply(grey.get(), [](CImageProc& p) { return p.HueSaturationValue(0, 0, -50); })),
              (std::vector<uint8_t>{50, 100, 0, 127}));

    auto wide = Random(Kind::Signed16, 7, 5, 4);
    // A 16-bit image comes back with its pixels unchanged, even with all three settings in use.
    EXPECT_EQ(Pixels(*Apply(wide.get(), [](CImageProc& p) { return p.HueSaturationValue(90, 50, 50); })),
              Pixels(*wide));
    auto pal = PaletteColour(6, 5, 1);
    EXPECT_EQ(
        Apply(pal.get(), [](CImageProc& p) { return p.HueSaturationValue(90, 0, 0); })->GetImageBitCount(),
        24);
}

TEST(CImageProcColour, NoChangeKeepsEveryColour)
{
    // All 2^24 colours in one 4096 x 4096 image.
    const unsigned side = 4096;
    std::vector<uint8_t> rgb(size_t(side) * side * 3);
    // The counter itself is the colour: its upper, middle and lower bytes become the three
    // channels, so each of the 16,777,216 colours occurs exactly once.
    for (uint32_t c = 0; c < side * side; ++c)
        rgb[3 * size_t(c)] = uint8_t(c >> 16), rgb[3 * size_t(c) + 1] = uint8_t(c >> 8),
                rgb[3 * size_t(c) + 2] = uint8_t(c);
    auto image = Rgb(rgb, side, side);
    rgb.clear();
    // Clearing alone keeps the vector's capacity. This asks for its roughly 50 million bytes back
    // before the conversion needs room for a second image.
    rgb.shrink_to_fit();
    auto out = Apply(image.get(), [](CImageProc& p) { return p.HueSaturationValue(0, 0, 0); });
    ASSERT_NE(out, nullptr);
    // The comparison is exact: the way to hue, saturation and value and back may not shift a
    // single channel by one. It reads the pixels as one block, so the rows must follow each other
    // without padding.
    EXPECT_EQ(0, std::memcmp(out->GetImageBits(), image->GetImageBits(), size_t(side) * side * 3));
}

TEST(CImageProcColour, HueSaturationValueAgreesWithColorsys)
{
    // Each row holds hue, saturation and value. The first seven change one setting at a time, the
    // last three combine them, and the negative turns test the wrap below 0 degrees.
    const int turns[][3] = {{30, 0, 0}, {-75, 0, 0}, {200, 0, 0},    {0, 40, 0},      {0, -60, 0},
                            {0, 0, 30}, {0, 0, -45}, {120, 25, -20}, {-300, -10, 80}, {359, 100, 100}};
    // The fixed seed gives the same 200 random colours on every run, so a failure can be repeated.
    std::mt19937 rng(12);
    std::vector<uint8_t> colours;
    for (int i = 0; i < 3 * 200; ++i)
        colours.push_back(uint8_t(rng()));
    // Greys have no hue and black has no saturation either, so these are the cases where a
    // division by zero could occur. In a colour as dark as 1, 2, 3 one step of a channel moves the
    // hue a long way.
    colours.insert(colours.end(), {0, 0, 0, 255, 255, 255, 128, 128, 128, 255, 0, 0, 1, 2, 3});
    std::ostringstream in;
    std::vector<std::vector<uint8_t>> ours;
    for (const auto& t : turns)
    {
        in << t[0] << ' ' << t[1] << ' ' << t[2];
        // Results are stored in the order in which the input lines are written, since the script
        // answers line by line and the check below pairs them by position.
        ours.push_back(Turned(colours, t[0], t[1], t[2]));
        // Without the cast a byte would be written as a character instead of a number.
        for (uint8_t c : colours)
            in << ' ' << int(c);
        in << '\n';
    }
    // Python's % gives a result from 0 up even for a negative sum: a hue of 30 turned by -75
    // becomes 315. The values are printed unrounded, and the script's lines start at the left
    // margin because Python reads indentation.
    const std::string script = R"(
import colorsys, sys
for line in sys.stdin:
    v = [int(x) for x in line.split()]
    hue, sat, val, c = v[0], v[1], v[2], v[3:]
    out = []
    for i in range(0, len(c), 3):
        h, s, b = colorsys.rgb_to_hsv(c[i] / 255, c[i + 1] / 255, c[i + 2] / 255)
        h = ((h * 360 + hue) % 360) / 360
        s = min(max(s * (1 + sat / 100), 0), 1)
        b = min(max(b * (1 + val / 100), 0), 1)
        out += [x * 255 for x in colorsys.hsv_to_rgb(h, s, b)]
    print(' '.join('%.6f' % x for x in out))
)";
    // The script travels as an argument because standard input carries the colours.
    const auto r = testsupport::Run({testsupport::kPython, "-c", script}, in.str());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    for (size_t k = 0; k < ours.size(); ++k)
    {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream values(line);
        for (size_t i = 0; i < colours.size(); ++i)
        {
            double expected = 0;
            values >> expected;
            // One step of tolerance accepts both rounding and truncation of the exact value. The
            // message finds the pixel's first byte with i / 3 * 3, so byte 7 reports the colour
            // starting at byte 6.
            ASSERT_LE(std::fabs(ours[k][i] - expected), 1.0)
                << "turn " << turns[k][0] << "/" << turns[k][1] << "/" << turns[k][2] << " colour "
                << int(colours[i / 3 * 3]) << "," << int(colours[i / 3 * 3 + 1]) << ","
                << int(colours[i / 3 * 3 + 2]);
        }
    }
}

TEST(CImageProcColour, ModeConversions)
{
    auto colour = Rgb({200, 100, 50, 0, 0, 255}, 2, 1);
    auto grey = Apply(colour.get(), [](CImageProc& p) { return p.ModeGrayscale(); });
    ASSERT_EQ(grey->GetImageBitCount(), 8);
    // 59.8 + 58.7 + 5.7 = 124.2 gives 124, and pure blue gives 29.07, so 29.
    EXPECT_EQ(Pixels(*grey), (std::vector<uint8_t>{124, 29})); // 0.299 / 0.587 / 0.114, rounded

    // The result is grey in content but still has three equal channels per pixel.
    auto mono = Apply(colour.get(), [](CImageProc& p) { return p.ModePaletteColor(); });
    EXPECT_EQ(mono->GetImageBitCount(), 24);
    EXPECT_EQ(Pixels(*mono), (std::vector<uint8_t>{124, 124, 124, 29, 29, 29}));

    // The weights are divided by their sum: 350 / 3 = 116.7 gives 117. With 2, 1, 1 below, 550 / 4
    // = 137.5 gives 138.
    auto third = Apply(colour.get(), [](CImageProc& p) { return p.Discoloration(1, 1, 1); });
    EXPECT_EQ(Pixels(*third), (std::vector<uint8_t>{117, 85}));
    auto half = Apply(colour.get(), [](CImageProc& p) { return p.Discoloration(2, 1, 1); });
    EXPECT_EQ(Pixels(*half), (std::vector<uint8_t>{138, 64}));
    // Weights that sum to 0 leave nothing to divide by; the expected result is black.
    auto zero = Apply(colour.get(), [](CImageProc& p) { return p.Discoloration(0, 0, 0); });
    EXPECT_EQ(Pixels(*zero), (std::vector<uint8_t>{0, 0}));

    auto wide = Random(Kind::Unsigned16, 5, 4, 2);
    EXPECT_EQ(Pixels(*Apply(wide.get(), [](CImageProc& p) { return p.ModeGrayscale(); })), Pixels(*wide));
    auto rgb = Apply(PaletteColour(4, 3, 6).get(), [](CImageProc& p) { return p.ModeRgbColor(); });
    EXPECT_EQ(rgb->GetImageBitCount(), 24);

    // A processor without an image answers with null.
    CImageProc none(nullptr);
    EXPECT_EQ(none.ModeGrayscale(), nullptr);
    EXPECT_EQ(none.Discoloration(1, 1, 1), nullptr);
}
