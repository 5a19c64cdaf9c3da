/*
 * Exercises the raw buffers and the TIFF output of MCImage: empty buffers of several depths, value
 * replacement and sorting, the byte layout of the directory, and the colours that window,
 * inversion and display maps produce. Render turns an image into a complete TIFF in memory and
 * Tiff::Pixels drops its fixed-length front part, so tests compare plain RGB triples. The layout
 * test pins the offset that Pixels relies on, and the last test has external tools read the same
 * bytes back.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace imagetest;

namespace
{
// The rendered pixels of an image, and the whole TIFF.
struct Tiff
{
    std::string bytes;
    // 146 is the 8-byte header, a 2-byte entry count, 11 entries of 12 bytes and a 4-byte link to
    // the next directory. The string must hold at least that many bytes, or the range would start
    // past its end.
    std::vector<uint8_t> Pixels() const { return std::vector<uint8_t>(bytes.begin() + 146, bytes.end()); }
};

Tiff Render(const MCImage& image)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The call hands over a buffer that the caller must release, so the bytes are copied into the
    // string before std::free. EXPECT is used because ASSERT can only return from a void function.
    EXPECT_TRUE(image.GetTIFFImage(data, size));
    Tiff t{std::string(reinterpret_cast<char*>(data), size)};
    std::free(data);
    return t;
}

std::vector<uint8_t> Grey(std::initializer_list<int> levels)
{
    std::vector<uint8_t> out;
    for (int v : levels)
        out.insert(out.end(), 3, uint8_t(v));
    return out;
}
} // namespace

TEST(MCImageTIFF, EmptyBuffers)
{
    struct Case
    {
        unsigned char* lp;
        // Total bytes, without row padding: 2 by 2 pixels take 8, 12 or 16 bytes on top of 42, and
        // the 8-bit case is 42 + 1024 for the palette + 6 = 1072.
        unsigned size;
        int bits;
        unsigned mode;
        int centre;
        int max;
    } cases[] = {
        {MCImage::Create8BitEmptyImage(3, 2), 1072, 8, 0, 128, 255},
        {MCImage::Create16BitEmptyImage(2, 2, 7), 50, 16, 2, 0, 0},
        {MCImage::Create24BitEmptyImage(2, 2), 54, 24, 4, 128, 255},
        {MCImage::Create32BitEmptyImage(2, 2), 58, 32, 5, 128, 255},
        {MCImage::Create32BitMonoEmptyImage(2, 2), 58, 32, 6, 128, 255},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.lp, nullptr);
        EXPECT_EQ(MCImage::GetImageSize(c.lp), c.size);
        EXPECT_EQ(MCImage::GetImageBitCount(c.lp), c.bits);
        EXPECT_EQ(MCImage::GetFileMode(c.lp), c.mode);
        EXPECT_EQ(MCImage::GetWindowCenter(c.lp), c.centre);
        EXPECT_EQ(MCImage::GetMaxValue(c.lp), c.max);
        EXPECT_EQ(uint32_t(MCImage::GetImageHeader(c.lp)->nDataSize),
                  c.size - MCImage::GetImageInfoSize(c.lp));
    }
    EXPECT_EQ(Bits(cases[1].lp, 8), Words({7, 7, 7, 7}));
    for (const Case& c : cases)
        std::free(c.lp);
    EXPECT_EQ(MCImage::CreateEmptyImage(2, 2, 12, 0), nullptr);

    // The empty copy of a palette image keeps room for the palette its header describes.
    short idx[] = {1, 1};
    uint8_t r[] = {1, 2, 3}, g[] = {4, 5, 6}, b[] = {7, 8, 9};
    MCImage pal(idx, 2, 1, false, 3, r, g, b);
    unsigned char* empty = pal.CreateEmptyImage();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(MCImage::GetImageSize(empty), pal.GetImageSize());
    EXPECT_EQ(MCImage::GetImagePalette(empty)[2].rgbBlue, 9);
    // The palette is carried over but the pixels are not: both indices were 1 and are now 0.
    EXPECT_EQ(Bits(empty, 4), Words({0, 0}));
    std::free(empty);
}

TEST(MCImageTIFF, ReplaceValueAndSort)
{
    std::unique_ptr<MCImage> u(Make16({40000, 5, 40000}, false, 0, 0, 0, 0));
    // Matching has to follow the image's signedness: in 16 bits, 40000 has the same pattern as
    // -25536, and the -2 below the same as 65534.
    u->ReplaceValue(40000, 1);
    EXPECT_EQ(Bits(*u, 6), Words({1, 5, 1}));
    std::unique_ptr<MCImage> s(Make16({-2, 5}, true, 0, 0, 0, 0));
    s->ReplaceValue(-2, 9);
    EXPECT_EQ(Bits(*s, 4), Words({9, 5}));
    short v[] = {5, -3, 2, -3};
    MCImage::Sort(v, 4);
    EXPECT_EQ(std::vector<short>(v, v + 4), (std::vector<short>{-3, -3, 2, 5}));
}

TEST(MCImageTIFF, LayoutOfTheDirectory)
{
    uint8_t px[] = {0, 255};
    MCImage image(px, 2, 1, 8, false, 0, 255, 128, 256);
    const Tiff t = Render(image);
    ASSERT_EQ(t.bytes.size(), 152u);
    EXPECT_EQ(t.bytes.substr(0, 4), std::string("II*\0", 4));
    // The uint8_t casts matter where plain char is signed: the byte 146 would otherwise read as
    // -110.
    auto u16 = [&](size_t at) { return uint8_t(t.bytes[at]) | uint8_t(t.bytes[at + 1]) << 8; };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    EXPECT_EQ(u32(4), 8u);
    EXPECT_EQ(u16(8), 11);
    const int tags[] = {254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 284};
    const uint32_t values[] = {0, 2, 1, 8, 1, 2, 146, 3, 1, 6, 1};
    for (int i = 0; i < 11; ++i)
    {
        // Entry i starts at 10 + 12 * i, with the tag first, the count 4 bytes in and the value 8
        // bytes in. Reading the value as 32 bits also requires shorter values to leave the upper
        // bytes 0. Tag 279, for instance, holds 6, the bytes of two RGB pixels.
        EXPECT_EQ(u16(10 + 12 * i), tags[i]);
        EXPECT_EQ(u32(14 + 12 * i), 1u);
        EXPECT_EQ(u32(18 + 12 * i), values[i]);
    }
    // 142 = 10 + 11 * 12, and a link of 0 there ends the chain of directories.
    EXPECT_EQ(u32(142), 0u);

    MCImage none;
    const Tiff empty = Render(none);
    EXPECT_EQ(empty.bytes.size(), 146u);
    // Width and height are entries 1 and 2, so their values sit at 18 + 12 = 30 and 18 + 24 = 42.
    EXPECT_EQ(empty.bytes.substr(30, 4), std::string(4, '\0')); // width 0
    EXPECT_EQ(empty.bytes.substr(42, 4), std::string(4, '\0')); // height 0
}

TEST(MCImageTIFF, RenderingThroughWindowMono1AndColourMaps)
{
    uint8_t px[] = {0, 128, 255};
    MCImage grey(px, 3, 1, 8, false, 0, 255, 128, 256);
    EXPECT_EQ(Render(grey).Pixels(), Grey({0, 127, 253}));
    grey.SetPalette(8); // Hotiron
    EXPECT_EQ(Render(grey).Pixels(), (std::vector<uint8_t>{0, 0, 0, 253, 0, 0, 255, 250, 247}));
    grey.SetPalette(12); // no custom maps: grey
    EXPECT_EQ(Render(grey).Pixels(), Grey({0, 127, 253}));
    grey.SetPalette(0);
    grey.SetMono1(true);
    // Inversion takes each level from 255: 0, 127 and 253 become 255, 128 and 2.
    EXPECT_EQ(Render(grey).Pixels(), Grey({255, 128, 2}));

    // 16-bit grey: values outside the stored range are clamped to it first.
    std::unique_ptr<MCImage> ct(Make16({0, 2048, 4095, -500, 9000}, true, 0, 4095, 2048, 4096));
    EXPECT_EQ(Render(*ct).Pixels(), Grey({0, 127, 255, 0, 255}));
    ct->SetMono1(true);
    // Clamping comes before inversion: -500 is treated as 0 and ends at 255, 9000 is treated as
    // 4095 and ends at 0.
    EXPECT_EQ(Render(*ct).Pixels(), Grey({255, 128, 0, 255, 0}));

    // Unsigned 16-bit data above 32767.
    std::unique_ptr<MCImage> high(Make16({40000, 50000, 60000}, false, 40000, 60000, 50000, 20000));
    EXPECT_EQ(Render(*high).Pixels(), Grey({0, 127, 255}));

    // A 32-bit range over the whole signed space renders without a table of that size.
    unsigned int v[] = {0x80000000u, 0u, 0x7FFFFFFFu};
    MCImage wide(v, 3, 1, true, INT_MIN, INT_MAX, 0, 0xFFFFFFFEu);
    const std::vector<uint8_t> w = Render(wide).Pixels();
    EXPECT_EQ(w.front(), 0);
    EXPECT_EQ(w.back(), 255);

    // Colour images: the window per channel, no display map; under the full window they open with the
    // samples show as stored.
    std::unique_ptr<MCImage> rgb(Make24({0, 128, 255}, 1, 1));
    rgb->SetPalette(8);
    EXPECT_EQ(Render(*rgb).Pixels(), (std::vector<uint8_t>{0, 128, 255}));
    rgb->SetWindow(100, 150);
    EXPECT_EQ(Render(*rgb).Pixels(), (std::vector<uint8_t>{0, 173, 255}));

    // A 16-bit palette index past the palette shows the last entry.
    short idx[] = {0, 1, 500};
    uint8_t r[] = {255, 10}, g[] = {0, 20}, b[] = {0, 30};
    MCImage pal(idx, 3, 1, false, 2, r, g, b);
    // This constructor takes no window or range, so both are set by hand; under the full window
    // the palette colours come out unchanged.
    pal.SetWindow(128, 256);
    pal.SetMaxValue(255);
    EXPECT_EQ(Render(pal).Pixels(), (std::vector<uint8_t>{255, 0, 0, 10, 20, 30, 10, 20, 30}));
}

// tiffinfo accepts what we write and ImageMagick reads back the same pixels.
TEST(MCImageTIFF, ExternalToolsReadOurTiff)
{
    if (!testsupport::HaveProgram("tiffinfo") || !testsupport::HaveProgram("convert"))
        GTEST_SKIP() << "tiffinfo or convert missing";
    testsupport::TempDir dir;
    std::vector<std::unique_ptr<MCImage>> images;
    uint8_t g8[] = {0, 64, 128, 192, 255, 10};
    images.emplace_back(new MCImage(g8, 3, 2, 8, false, 0, 255, 128, 256));
    short g16[] = {0, 1000, 2000, 3000, 4095, 500};
    images.emplace_back(new MCImage(g16, false, 3, 2, 0, 4095, 2048, 4096));
    images.emplace_back(Make24({255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 100, 150, 200, 7, 7, 7}, 3, 2));
    short idx[] = {0, 1, 2, 2, 1, 0};
    uint8_t r[] = {200, 0, 50}, g[] = {0, 200, 60}, b[] = {0, 0, 70};
    images.emplace_back(new MCImage(idx, 3, 2, false, 3, r, g, b));
    images.back()->SetWindow(128, 256);
    images.back()->SetMaxValue(255);
    for (size_t i = 0; i < images.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Tiff t = Render(*images[i]);
        const std::string path = dir.File("image" + std::to_string(i) + ".tif");
        ASSERT_TRUE(testsupport::WriteWholeFile(path, t.bytes));
        const auto info = testsupport::Run({"tiffinfo", path});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        // Matches both "Error" and "error".
        EXPECT_EQ(info.err.find("rror"), std::string::npos) << info.err;
        EXPECT_NE(info.out.find("Image Width: 3 Image Length: 2"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Samples/Pixel: 3"), std::string::npos) << info.out;
        const auto rgb = testsupport::Run({"convert", path, "-depth", "8", "rgb:-"});
        ASSERT_EQ(rgb.exitCode, 0) << rgb.err;
        // rgb:- writes bare samples to standard output, so they compare directly with the bytes
        // after the directory.
        EXPECT_EQ(std::vector<uint8_t>(rgb.out.begin(), rgb.out.end()), t.Pixels());
    }
    // Spot values the renderer must produce, read back through ImageMagick.
    const auto text = testsupport::Run({"convert", dir.File("image3.tif"), "-depth", "8", "txt:-"});
    // image3 is the palette image, added last: index 0 at the top left gives (200,0,0) and index 2
    // at the end of the first row gives (50,60,70).
    EXPECT_NE(text.out.find("0,0: (200,0,0)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2,0: (50,60,70)"), std::string::npos) << text.out;
}
