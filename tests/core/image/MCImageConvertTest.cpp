/*
 * Checks MCImage's pixel format conversions against hand-worked pixels and against pydicom. The
 * main table pairs a three-pixel source with the name of an operation: MakeSource builds a fresh
 * image, Ops turns the name into a call, and the bit count, file mode and bytes of the result are
 * compared. Buffer and Static wrap the conversions that return a new buffer, so the table can
 * treat them like the in-place ones. The later tests cover header values, windowing, rescaling and
 * DICOM sample layouts, and the last one hands samples to a Python process and compares what it
 * prints.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace imagetest;

namespace
{
// The enumerators double as indexes into kSourceNames, so a new kind must be added to both at the
// same place.
enum Source
{
    G8,
    P8,
    G16,
    S16,
    P16,
    RGB24,
    C32,
    G32
};
const char* kSourceNames[] = {"G8", "P8", "G16", "S16", "P16", "RGB24", "C32", "G32"};

// Three pixels of each kind of buffer.
std::unique_ptr<MCImage> MakeSource(Source s)
{
    // The values are picked so that different conversion paths give different results. The colour
    // kinds share red, blue and (10, 20, 30), whose greys with the weights 0.299, 0.587 and 0.114
    // are 76, 29 and 18. A value outside the enum gives null.
    switch (s)
    {
    case G8:
    {
        uint8_t px[] = {0, 128, 255};
        return std::make_unique<MCImage>(px, 3, 1, 8, false, 0, 0, 128, 256);
    }
    case P8:
    {
        uint8_t px[] = {0, 1, 2};
        auto image = std::make_unique<MCImage>(px, 3, 1, 8, false, 0, 0, 128, 256);
        // Only entries 1 and 2 are changed. They make this a colour palette, so a conversion that
        // goes through the palette gives 76 and 29 where a plain copy of the pixels would give 1
        // and 2.
        image->GetImagePalette()[1] = tagINVRGBQUAD{255, 0, 0, 0};
        image->GetImagePalette()[2] = tagINVRGBQUAD{0, 0, 255, 0};
        return image;
    }
    case G16:
        return std::unique_ptr<MCImage>(Make16({0, 2048, 4095}, false, 0, 4095, 2048, 4096));
    // The minimum is negative, so a conversion that ignores the sign or the offset shows up: 0 is
    // a quarter of the way up this range and must become 64, not black.
    case S16:
        return std::unique_ptr<MCImage>(Make16({-1024, 0, 3071}, true, -1024, 3071, 1024, 4096));
    case P16:
    {
        short idx[] = {0, 1, 2};
        uint8_t r[] = {10, 255, 0}, g[] = {20, 0, 0}, b[] = {30, 0, 255};
        return std::make_unique<MCImage>(idx, 3, 1, false, 3, r, g, b);
    }
    case RGB24:
        return std::unique_ptr<MCImage>(Make24({255, 0, 0, 0, 0, 255, 10, 20, 30}, 3, 1));
    case C32:
    {
        uint8_t px[] = {255, 0, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
        return std::make_unique<MCImage>(px, 3, 1, 32, false, 0, 255, 128, 256);
    }
    case G32:
    {
        // As bytes, 500 is 244, 1, 0, 0 and 1000 is 232, 3, 0, 0. These numbers come back in the
        // table where a conversion copies the bytes instead of scaling the value.
        unsigned int v[] = {0, 500, 1000};
        return std::make_unique<MCImage>(v, 3, 1, false, 0, 1000, 500, 1001);
    }
    }
    return nullptr;
}

// One row of the table. op must be a key of Ops, mode is the file mode expected afterwards, and
// pixels holds raw bytes, so a 16-bit pixel takes two entries.
struct Cell
{
    Source source;
    const char* op;
    int bits;
    unsigned mode;
    std::vector<uint8_t> pixels;
};

using Op = std::function<void(MCImage&)>;
// Buffer forms are applied by the object to its own buffer, then adopted.
Op Buffer(unsigned char* (MCImage::*f)(unsigned char*) const)
{
    // The parameter type of f picks the buffer overload out of the ConvertToXBit family, which
    // also has forms without arguments. The unique_ptr is a temporary that lives to the end of the
    // full expression, so the converted buffer stays valid throughout CreateImage and is released
    // with free right after it.
    return [f](MCImage& m)
    {
        m.CreateImage(
            std::unique_ptr<unsigned char, decltype(&std::free)>((m.*f)(m.GetImage()), &std::free).get());
    };
}
// Same as Buffer, for static members: their address is a plain function pointer, which the member
// pointer type of Buffer does not accept.
Op Static(unsigned char* (*f)(unsigned char*))
{
    return [f](MCImage& m) {
        m.CreateImage(
            std::unique_ptr<unsigned char, decltype(&std::free)>(f(m.GetImage()), &std::free).get());
    };
}

// The keys are the strings used in the op column. Return values are dropped here because the table
// judges each operation by the image it leaves behind.
std::map<std::string, Op> Ops()
{
    return {
        {"To8", [](MCImage& m) { m.ConvertTo8Bit(); }},
        {"To16", [](MCImage& m) { m.ConvertTo16Bit(); }},
        {"To24", [](MCImage& m) { m.ConvertTo24Bit(); }},
        {"To32", [](MCImage& m) { m.ConvertTo32Bit(); }},
        {"To8(buf)", Buffer(&MCImage::ConvertTo8Bit)},
        {"To16(buf)", Buffer(&MCImage::ConvertTo16Bit)},
        {"To24(buf)", Buffer(&MCImage::ConvertTo24Bit)},
        {"Grayscale", [](MCImage& m) { m.ConvertToGrayscale(); }},
        {"Mono", [](MCImage& m) { m.ConvertToMono(); }},
        {"To16Pal", [](MCImage& m) { m.ConvertTo16BitPalette(); }},
        {"ToPal", [](MCImage& m) { m.ConvertToPalette(); }},
        {"Mono(w)", [](MCImage& m) { m.ConvertToMono(0.5, 0.25, 0.25); }},
        {"Video", Static(&MCImage::ConvertVideo32To24Bit)},
    };
}

// Writes each value times times, then extra once if it is not negative. Rep({0, 128}, 3, 0) gives
// 0, 0, 0, 0, 128, 128, 128, 0: two grey 32-bit pixels with a zero fourth byte. The default of -1
// leaves the extra byte out.
std::vector<uint8_t> Rep(std::initializer_list<int> v, int times, int extra = -1)
{
    std::vector<uint8_t> out;
    for (int x : v)
    {
        for (int i = 0; i < times; ++i)
            out.push_back(uint8_t(x));
        if (extra >= 0) out.push_back(uint8_t(extra));
    }
    return out;
}
} // namespace

// Every source kind through every dispatcher; the expected pixels follow from the grey table,
// the window and stretch bounds and the palettes of MakeSource.
TEST(MCImageConvert, EverySourceToEveryTarget)
{
    // Stretching and windowing differ by one at the middle of G16: 2048 of 4095 is 127.53, which
    // the stretch rounds to 128, while the window gives 127. Rows with {2, 0, 1} hold palette
    // positions, not greys. G32 to 16 bits reads the low bytes as a colour: 244 * 0.299 + 1 *
    // 0.587 = 73.5, so 74. Mono(w) turns (10, 20, 30) into 5 + 5 + 7.5 = 17.5, so 18. Video swaps
    // the first and third byte of each pixel and drops the fourth.
    const std::vector<Cell> cells = {
        // To 8 bits (member): windowed 16-bit, grey-table palettes, 24-bit stays 24-bit grey.
        {G8, "To8", 8, 0, {0, 128, 255}},
        {P8, "To8", 8, 0, {0, 1, 2}},
        {G16, "To8", 8, 0, {0, 127, 255}},
        {S16, "To8", 8, 0, {0, 64, 255}},
        {P16, "To8", 8, 0, {18, 76, 29}},
        {RGB24, "To8", 24, 0, Rep({76, 29, 18}, 3)},
        {C32, "To8", 8, 1, {2, 0, 1}},
        {G32, "To8", 8, 1, {0, 2, 1}},
        {RGB24, "To8(buf)", 8, 1, {2, 0, 1}},
        {P16, "To8(buf)", 8, 0, {18, 76, 29}},
        // To 16 bits.
        {G8, "To16", 16, 2, Words({0, 128, 255})},
        {P8, "To16", 16, 2, Words({0, 76, 29})},
        {G16, "To16", 16, 2, Words({0, 2048, 4095})},
        {S16, "To16", 16, 2, Words({-1024, 0, 3071})},
        {P16, "To16", 16, 3, Words({0, 1, 2})},
        {P16, "To16(buf)", 16, 2, Words({18, 76, 29})},
        {RGB24, "To16", 16, 2, Words({76, 29, 18})},
        {C32, "To16", 16, 2, Words({76, 29, 18})},
        {G32, "To16", 16, 2, Words({0, 74, 71})},
        // To 24 bits: 16-bit grey and 32-bit grey stretched over their range.
        {G8, "To24", 24, 4, Rep({0, 128, 255}, 3)},
        {P8, "To24", 24, 4, {0, 0, 0, 255, 0, 0, 0, 0, 255}},
        {G16, "To24", 24, 4, Rep({0, 128, 255}, 3)},
        {S16, "To24", 24, 4, Rep({0, 64, 255}, 3)},
        {P16, "To24", 24, 4, {10, 20, 30, 255, 0, 0, 0, 0, 255}},
        {RGB24, "To24", 24, 0, {255, 0, 0, 0, 0, 255, 10, 20, 30}},
        {C32, "To24", 24, 4, {255, 0, 0, 0, 0, 255, 10, 20, 30}},
        {G32, "To24", 24, 4, Rep({0, 128, 255}, 3)},
        {G32, "To24(buf)", 24, 4, {0, 0, 0, 244, 1, 0, 232, 3, 0}},
        // To 32 bits: windowed 16-bit grey, fourth byte 0 from conversions.
        {G8, "To32", 32, 5, Rep({0, 128, 255}, 3, 0)},
        {P8, "To32", 32, 5, {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0}},
        {G16, "To32", 32, 5, Rep({0, 127, 255}, 3, 0)},
        {S16, "To32", 32, 5, Rep({0, 64, 255}, 3, 0)},
        {P16, "To32", 32, 5, {10, 20, 30, 0, 255, 0, 0, 0, 0, 0, 255, 0}},
        {RGB24, "To32", 32, 5, {255, 0, 0, 0, 0, 0, 255, 0, 10, 20, 30, 0}},
        {C32, "To32", 32, 0, {255, 0, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}},
        {G32, "To32", 32, 6, {0, 0, 0, 0, 244, 1, 0, 0, 232, 3, 0, 0}},
        // Grey conversions.
        {G8, "Grayscale", 8, 0, {0, 128, 255}},
        {P8, "Grayscale", 8, 0, {0, 1, 2}},
        {G16, "Grayscale", 16, 2, Words({0, 2048, 4095})},
        {RGB24, "Grayscale", 8, 0, {76, 29, 18}},
        {C32, "Grayscale", 8, 0, {76, 29, 18}},
        {G32, "Grayscale", 32, 6, {0, 0, 0, 0, 244, 1, 0, 0, 232, 3, 0, 0}},
        {P8, "Mono", 8, 0, {0, 76, 29}},
        {P16, "Mono", 8, 0, {18, 76, 29}},
        {RGB24, "Mono", 24, 0, Rep({76, 29, 18}, 3)},
        {C32, "Mono", 32, 0, {76, 76, 76, 255, 29, 29, 29, 255, 18, 18, 18, 255}},
        {G16, "Mono", 16, 2, Words({0, 2048, 4095})},
        {RGB24, "Mono(w)", 24, 0, Rep({128, 64, 18}, 3)},
        // Palettes.
        {G8, "To16Pal", 16, 3, Words({0, 128, 255})},
        {G16, "To16Pal", 16, 3, Words({0, 127, 255})},
        {P16, "To16Pal", 16, 3, Words({0, 1, 2})},
        {RGB24, "To16Pal", 16, 3, Words({2, 0, 1})},
        {C32, "To16Pal", 16, 3, Words({2, 0, 1})},
        {G8, "ToPal", 8, 0, {0, 128, 255}},
        {S16, "ToPal", 16, 3, Words({0, 64, 255})},
        {RGB24, "ToPal", 8, 1, {2, 0, 1}},
        {C32, "Video", 24, 4, {0, 0, 255, 255, 0, 0, 30, 20, 10}},
    };
    const auto ops = Ops();
    for (const Cell& c : cells)
    {
        // Adds the source and operation to any failure below, since the checks themselves are the
        // same lines for each row.
        SCOPED_TRACE(std::string(kSourceNames[c.source]) + " " + c.op);
        // Operations change the image in place, so each row needs its own source.
        auto image = MakeSource(c.source);
        // at throws for a name missing from Ops, so a misspelt row fails the test instead of being
        // skipped.
        ops.at(c.op)(*image);
        ASSERT_NE(image->GetImage(), nullptr);
        EXPECT_EQ(image->GetImageBitCount(), c.bits);
        EXPECT_EQ(image->GetFileMode(), c.mode);
        EXPECT_EQ(image->GetWidth(), 3u);
        EXPECT_EQ(Bits(*image, c.pixels.size()), c.pixels);
        // The images are one row high, so the header part plus a single line width must be the
        // whole buffer.
        EXPECT_EQ(image->GetImageSize(), image->GetImageInfoSize() + image->GetLineWidth());
    }
}

// The sources carry other values than the ones expected here, so a header copied over unchanged
// would fail: G8 starts with window centre 128 and maximum 0, S16 is signed with window centre
// 1024.
TEST(MCImageConvert, HeaderDefaultsOfNewResults)
{
    auto g8 = MakeSource(G8);
    ASSERT_TRUE(g8->ConvertTo16Bit());
    EXPECT_EQ(g8->GetWindowCenter(), 127);
    EXPECT_EQ(g8->GetWindowWidth(), 256u);
    EXPECT_EQ(g8->GetMaxValue(), 255);

    auto s16 = MakeSource(S16);
    s16->SetMono1(true);
    ASSERT_TRUE(s16->ConvertTo24Bit());
    EXPECT_FALSE(s16->IsSigned());
    EXPECT_FALSE(s16->IsMono1());
    EXPECT_EQ(s16->GetWindowCenter(), 128);

    // Unchanged conversions return the current size and keep the buffer.
    auto rgb = MakeSource(RGB24);
    // Comparing the address with the one taken before the call shows that no new buffer was made,
    // which equal pixels alone would not prove.
    unsigned char* before = rgb->GetImage();
    EXPECT_EQ(rgb->ConvertTo24Bit(), rgb->GetImageSize());
    EXPECT_EQ(rgb->GetImage(), before);

    // A minimum equal to the maximum stretches to black.
    auto flat = std::unique_ptr<MCImage>(Make16({7, 7}, false, 7, 7, 0, 0));
    // The range 7 to 7 has width zero and cannot serve as a divisor. Two pixels of three bytes
    // make the six zeros.
    ASSERT_TRUE(flat->ConvertTo24Bit());
    EXPECT_EQ(Bits(*flat, 6), std::vector<uint8_t>(6, 0));
}

// Window 40/400 reaches from about -160 to 240, so -200 clamps to 0 and 1000 to 255. One grey step
// covers 400 / 255 = 1.57 values, so -159, one above the bottom, is still 0. Stretching over the
// header range of -1000 to 1000 would put 40 at 132 instead of 127.
TEST(MCImageConvert, WindowedConversionUsesTheObjectsWindow)
{
    std::unique_ptr<MCImage> image(Make16({-200, -159, 40, 240, 1000}, true, -1000, 1000, 40, 400));
    ASSERT_TRUE(image->ConvertTo8Bit());
    EXPECT_EQ(Bits(*image, 5), (std::vector<uint8_t>{0, 0, 127, 255, 255}));

    // A foreign buffer is windowed with the caller's window.
    std::unique_ptr<MCImage> other(Make16({100, 300}, false, 0, 0, 0, 0));
    std::unique_ptr<MCImage> window(Make16({0}, false, 0, 0, 200, 200));
    // Window 200/200 covers 100 to 300, so the two pixels land on its ends. The window 0/0 in the
    // header of other must not be used. The returned buffer belongs to the caller.
    unsigned char* lp = window->Convert16To8Bit(other->GetImage());
    EXPECT_EQ(Bits(lp, 2), (std::vector<uint8_t>{0, 255}));
    std::free(lp);
}

// The inputs lie above 32767, so reading them as signed would turn 40000 into -25536 and upset the
// order. 50000 is halfway through the range and becomes 500. An image without a buffer reports 0
// instead of 1.
TEST(MCImageConvert, RescaleMapsTheRangeOntoTheBounds)
{
    std::unique_ptr<MCImage> image(Make16({40000, 50000, 60000}, false, 40000, 60000, 0, 0));
    EXPECT_EQ(image->ConvertTo16Bit(0, 1000), 1);
    EXPECT_EQ(Bits(*image, 6), Words({0, 500, 1000}));
    EXPECT_EQ(image->GetMinValue(), 0);
    EXPECT_EQ(image->GetMaxValue(), 1000);
    MCImage none;
    EXPECT_EQ(none.ConvertTo16Bit(0, 10), 0);
}

TEST(MCImageConvert, DicomSampleLayouts)
{
    // One conversion of a one-row 24-bit image. dataSize is the size the result header must
    // report, which can be larger than the number of bytes in want that carry samples.
    struct Case
    {
        const char* name;
        unsigned char* (*f)(unsigned char*, char);
        std::vector<uint8_t> rgb;
        unsigned width;
        char planar;
        unsigned dataSize;
        std::vector<uint8_t> want;
    };
    const std::vector<uint8_t> two = {255, 255, 255, 0, 0, 0};
    // For (200, 100, 50) the largest component sets black: K = 255 - 200 = 55, and the rest are
    // the distances to it, C = 0, M = 100, Y = 150. Pure black becomes 0, 0, 0, 255. Four samples
    // for each of two pixels make the 8 bytes of data, and the planar row holds the same numbers
    // grouped by component.
    const std::vector<uint8_t> cmykIn = {200, 100, 50, 0, 0, 0};
    const std::vector<Case> cases = {
        {"YBR white/black", MCImage::ConvertToYBRFull, two, 2, 0, 6, {255, 128, 128, 0, 128, 128}},
        {"YBR planar", MCImage::ConvertToYBRFull, two, 2, 1, 6, {255, 0, 128, 128, 128, 128}},
        {"YBR ICT", MCImage::ConvertToYBRICT, two, 2, 0, 6, {255, 128, 128, 0, 128, 128}},
        {"RGB planar", MCImage::ConvertToRGB, {1, 2, 3, 4, 5, 6}, 2, 1, 6, {1, 4, 2, 5, 3, 6}},
        {"RGB interleaved", MCImage::ConvertToRGB, {1, 2, 3, 4, 5, 6}, 2, 0, 6, {1, 2, 3, 4, 5, 6}},
        {"CMYK", MCImage::ConvertToCMYK, cmykIn, 2, 0, 8, {0, 100, 150, 55, 0, 0, 0, 255}},
        {"CMYK planar", MCImage::ConvertToCMYK, cmykIn, 2, 1, 8, {0, 0, 100, 0, 150, 0, 55, 255}},
        {"422 2x1", MCImage::ConvertToYBRFull422, two, 2, 0, 6, {255, 0, 128, 128, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The constructor takes a pointer to non-const bytes, hence the cast. The height is worked
        // out from the number of bytes: 6 / 3 / 2 = 1.
        std::unique_ptr<MCImage> src(new MCImage(const_cast<uint8_t*>(c.rgb.data()), c.width,
                                                 unsigned(c.rgb.size()) / 3 / c.width, 24, false, 0, 255, 128,
                                                 256));
        unsigned char* lp = c.f(src->GetImage(), c.planar);
        ASSERT_NE(lp, nullptr) << c.name;
        const _MIMAGEHEADER* h = MCImage::GetImageHeader(lp);
        EXPECT_EQ(uint32_t(h->nDataSize), c.dataSize) << c.name;
        EXPECT_EQ(h->bPlanar, c.planar ? 1 : 0) << c.name;
        EXPECT_EQ(uint32_t(h->nFileMode), 0u) << c.name;
        EXPECT_EQ(Bits(lp, c.want.size()), c.want) << c.name;
        std::free(lp);
    }

    // 4:2:2 groups: Y of both columns, then the chroma of the right one.
    std::unique_ptr<MCImage> four(Make24({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, 4, 1));
    // The pixels are black, red, green and blue. The first pair gives Y 0 and 76 with red's chroma
    // 84 and 255. Taking the chroma from the left pixel, or averaging the two, would pull these
    // towards 128.
    ASSERT_TRUE(four->ConvertToYBRFull422(0));
    EXPECT_EQ(uint32_t(four->GetImageHeader()->nDataSize), 8u);
    EXPECT_EQ(Bits(*four, 8), (std::vector<uint8_t>{0, 76, 84, 255, 149, 29, 255, 107}));
    std::unique_ptr<MCImage> six(Make24({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 6, 1));
    ASSERT_TRUE(six->ConvertToYBRPartial422(0));
    // Six pixels at two bytes each need 12 bytes, and the header reports 14. Black has Y 16 here,
    // where the full range form gives 0.
    EXPECT_EQ(uint32_t(six->GetImageHeader()->nDataSize), 14u);
    EXPECT_EQ(Bits(*six, 4), (std::vector<uint8_t>{16, 16, 128, 128}));
}

namespace
{
// The cast to int makes the stream print numbers. A uint8_t would be written as a character.
std::string Join(const std::vector<uint8_t>& v)
{
    std::ostringstream s;
    for (size_t i = 0; i < v.size(); ++i)
        s << (i ? "," : "") << int(v[i]);
    return s.str();
}

// Stops at the first text that is not an integer, so bad output shows up as a short list. The
// caller has to check the size before indexing.
std::vector<int> ParseInts(const std::string& text)
{
    std::vector<int> out;
    std::istringstream s(text);
    int v;
    while (s >> v)
        out.push_back(v);
    return out;
}
} // namespace

// Our colour conversion checked against pydicom's, both ways.
TEST(MCImageConvert, YbrFullAgreesWithPydicom)
{
    // The steps divide 255 evenly, so each channel reaches both 0 and 255. 16 * 6 * 4 = 384
    // colours are laid out as one row, which keeps the list short enough for command line
    // arguments.
    std::vector<uint8_t> rgb;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 85)
                rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    const unsigned n = unsigned(rgb.size() / 3);
    MCImage image(rgb.data(), n, 1, 24, false, 0, 255, 128, 256);
    unsigned char* ybr = MCImage::ConvertToYBRFull(image.GetImage(), 0);
    ASSERT_NE(ybr, nullptr);
    const std::vector<uint8_t> ours = Bits(ybr, rgb.size());
    std::free(ybr);

    // Two modules are tried because pydicom versions keep convert_color_space in different places.
    // The first printed line converts our RGB input forward, the second converts our YBR result
    // back, and the reader below depends on that order.
    const std::string script = R"(
import sys, numpy as np
try:
    from pydicom.pixels import convert_color_space
except ImportError:
    from pydicom.pixel_data_handlers.util import convert_color_space
rgb = np.array([int(x) for x in sys.argv[1].split(',')], dtype=np.uint8).reshape(1, -1, 3)
ybr = np.array([int(x) for x in sys.argv[2].split(',')], dtype=np.uint8).reshape(1, -1, 3)
print(' '.join(str(int(v)) for v in convert_color_space(rgb, 'RGB', 'YBR_FULL').ravel()))
print(' '.join(str(int(v)) for v in convert_color_space(ybr, 'YBR_FULL', 'RGB').ravel()))
)";
    const auto result = testsupport::Run({testsupport::kPython, "-c", script, Join(rgb), Join(ours)});
    // A missing pydicom ends the script with an error, so the test fails with the script's own
    // error text instead of being skipped.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string forward, backward;
    std::getline(lines, forward);
    std::getline(lines, backward);
    const std::vector<int> theirYbr = ParseInts(forward), backToRgb = ParseInts(backward);
    // Both sizes must hold before the loop, which indexes the parsed lists by the length of rgb.
    ASSERT_EQ(theirYbr.size(), rgb.size());
    ASSERT_EQ(backToRgb.size(), rgb.size());
    int worstForward = 0, worstBack = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
    {
        worstForward = std::max(worstForward, std::abs(theirYbr[i] - ours[i]));
        worstBack = std::max(worstBack, std::abs(backToRgb[i] - rgb[i]));
    }
    // We truncate where pydicom rounds: one step apart at most.
    EXPECT_LE(worstForward, 1);
    // pydicom's YBR_FULL -> RGB of our samples gives the colours back; truncating Y and Cr costs
    // up to 1 + 1.402 before pydicom's own rounding.
    EXPECT_LE(worstBack, 3);
}
