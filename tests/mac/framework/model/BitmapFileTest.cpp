#include "BitmapFile.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testsupport;

namespace
{
using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(v >> (8 * k));
}

// A bitmap of the picture (rows top first, R G B), stored bottom-up unless topDown.
Bytes MakeBmp(int width, int height, int bits, const Bytes& rgb, bool topDown)
{
    const size_t stride = size_t(width * bits + 31) / 32 * 4;
    const size_t table = bits == 8 ? 256 * 4 : 0;
    const size_t offset = 54 + table;
    Bytes b(offset + stride * size_t(height), 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, uint32_t(offset));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, uint16_t(bits));
    // An 8-bit picture indexes a table whose entry k is (k, 255 - k, k / 2).
    for (size_t k = 0; k < table / 4; ++k)
        b[54 + 4 * k] = uint8_t(k / 2), b[55 + 4 * k] = uint8_t(255 - k), b[56 + 4 * k] = uint8_t(k);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = b.data() + offset + stride * size_t(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = rgb.data() + 3 * size_t(y * width + x);
            if (bits == 8)
                row[x] = p[0];
            else
                row[x * bits / 8] = p[2], row[x * bits / 8 + 1] = p[1], row[x * bits / 8 + 2] = p[0];
        }
    }
    return b;
}

Bytes Pixels(const MCImage& image)
{
    const uint8_t* p = image.GetImageBits();
    return Bytes(p, p + size_t(image.GetWidth()) * image.GetHeight() * 3);
}
} // namespace

TEST(BitmapFile, ReadsEveryDepthUpright)
{
    // 3 pixels wide, so 24-bit rows carry 3 bytes of padding.
    const Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int bits : {24, 32})
        for (bool topDown : {false, true})
        {
            std::unique_ptr<MCImage> image(BitmapFile::ReadImage(MakeBmp(3, 2, bits, rgb, topDown)));
            ASSERT_TRUE(image) << bits << topDown;
            EXPECT_EQ(image->GetImageBitCount(), 24);
            EXPECT_EQ(image->GetWidth(), 3u);
            EXPECT_EQ(image->GetHeight(), 2u);
            EXPECT_EQ(Pixels(*image), rgb) << bits << " top-down " << topDown;
        }
    // 8 bits through the colour table: index k shows (k, 255 - k, k / 2).
    const Bytes indices = {0, 0, 0, 200, 0, 0, 7, 0, 0, 255, 0, 0, 1, 0, 0, 2, 0, 0};
    std::unique_ptr<MCImage> paletted(BitmapFile::ReadImage(MakeBmp(3, 2, 8, indices, false)));
    ASSERT_TRUE(paletted);
    EXPECT_EQ(Pixels(*paletted),
              (Bytes{0, 255, 0, 200, 55, 100, 7, 248, 3, 255, 0, 127, 1, 254, 0, 2, 253, 1}));
}

TEST(BitmapFile, RefusesWhatTheBufferDoesNotHold)
{
    const Bytes rgb(4 * 4 * 3, 9);
    const Bytes good = MakeBmp(4, 4, 24, rgb, false);
    ASSERT_TRUE(std::unique_ptr<MCImage>(BitmapFile::ReadImage(good)));
    // Cut anywhere: header, pixels, last byte.
    for (size_t n : {size_t(0), size_t(10), size_t(53), size_t(60), good.size() - 1})
        EXPECT_FALSE(std::unique_ptr<MCImage>(BitmapFile::ReadImage(std::span(good).first(n)))) << n;
    Bytes odd = good;
    Put16(odd, 28, 16);
    EXPECT_FALSE(std::unique_ptr<MCImage>(BitmapFile::ReadImage(odd)));
    odd = good;
    Put32(odd, 18, 0x10000); // a width the data cannot hold
    EXPECT_FALSE(std::unique_ptr<MCImage>(BitmapFile::ReadImage(odd)));
    odd = good;
    Put32(odd, 22, 0x80000000u);
    EXPECT_FALSE(std::unique_ptr<MCImage>(BitmapFile::ReadImage(odd)));
    odd = good;
    Put32(odd, 30, 1); // run-length coded
    EXPECT_FALSE(std::unique_ptr<MCImage>(BitmapFile::ReadImage(odd)));
}

TEST(BitmapFile, ReadsImageMagicksBitmapsAsItsOwnPixels)
{
    if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    // A 7 x 5 picture of distinct colours, as raw RGB.
    Bytes rgb;
    for (int k = 0; k < 35; ++k)
        rgb.insert(rgb.end(), {uint8_t(k * 7), uint8_t(255 - k * 5), uint8_t(k * k)});
    WriteWholeFile(dir.File("p.rgb"), std::string(rgb.begin(), rgb.end()));
    for (const char* kind : {"BMP3:", "BMP:"})
    {
        const std::string out = dir.File("p.bmp");
        const CommandResult r = testsupport::Run(
            {"convert", "-size", "7x5", "-depth", "8", "rgb:" + dir.File("p.rgb"), std::string(kind) + out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string file = ReadWholeFile(out);
        std::unique_ptr<MCImage> image(
            BitmapFile::ReadImage(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size())));
        ASSERT_TRUE(image) << kind;
        EXPECT_EQ(Pixels(*image), rgb) << kind;
    }
}
