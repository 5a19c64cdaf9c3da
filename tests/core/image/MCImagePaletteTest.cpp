/*
 * Reduces colour images to palette images, converts between 8-bit and 16-bit palette forms, and
 * checks the results entry by entry. Inputs are tiny images built in memory, so expected palettes
 * and indices can be worked out by hand. Conversions hand back a raw image buffer, which the tests
 * read through MCImage's static accessors and release with std::free. Palette and pixel pointers
 * point into that buffer and end with it, so they are fetched again after each conversion.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace imagetest;

namespace
{
// Takes colours packed as 0xRRGGBB and lays them out in one row, so pixel k of a converted image
// belongs to colours[k].
std::unique_ptr<MCImage> FromColours(const std::vector<uint32_t>& colours)
{
    std::vector<uint8_t> rgb;
    for (uint32_t c : colours)
        rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    return std::make_unique<MCImage>(rgb.data(), unsigned(colours.size()), 1, 24, false, 0, 255, 128, 256);
}

// Leaves out rgbReserved, so palette comparisons depend on the three colour components alone.
std::array<int, 3> Rgb(const tagINVRGBQUAD& e)
{
    return {e.rgbRed, e.rgbGreen, e.rgbBlue};
}
} // namespace

TEST(MCImagePalette, ExactReductionSortsColoursAndKeepsTheRampBehind)
{
    auto image = FromColours({0x0A141E, 0x0000FF, 0x0A141F});
    unsigned char* lp = MCImage::ColorToPalette(image->GetImage());
    ASSERT_NE(lp, nullptr);
    const tagINVRGBQUAD* pal = MCImage::GetImagePalette(lp);
    // Entries are ordered by packed value: 0x0000FF, 0x0A141E, 0x0A141F. Entry 3 is the first
    // unused one and still holds its grey, (3, 3, 3).
    EXPECT_EQ(Rgb(pal[0]), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Rgb(pal[1]), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(Rgb(pal[2]), (std::array<int, 3>{10, 20, 31}));
    EXPECT_EQ(Rgb(pal[3]), (std::array<int, 3>{3, 3, 3}));
    // The indices follow the colours to their sorted places: the first pixel, 0x0A141E, now points
    // to entry 1 and the second to entry 0.
    EXPECT_EQ(Bits(lp, 3), (std::vector<uint8_t>{1, 0, 2}));
    EXPECT_EQ(MCImage::GetFileMode(lp), 1u);
    EXPECT_EQ(MCImage::GetPaletteSize(lp), 256u);
    EXPECT_EQ(MCImage::GetMaxValue(lp), 255);
    std::free(lp);
}

TEST(MCImagePalette, ExactPathUpTo256ColoursHistogramBeyond)
{
    // 256 distinct colours, one of them filling 512 pixels: exact.
    std::vector<uint32_t> colours;
    // Red equals i, so these 255 colours differ from each other. None is 0x7F7F7F: red 127 comes
    // with green 128 here.
    for (uint32_t i = 0; i < 255; ++i)
        colours.push_back(i << 16 | (255 - i) << 8 | i / 2);
    colours.insert(colours.end(), 512, 0x7F7F7F);
    auto exact = FromColours(colours);
    unsigned char* lp = MCImage::ColorToPalette(exact->GetImage());
    ASSERT_NE(lp, nullptr);
    const tagINVRGBQUAD* pal = MCImage::GetImagePalette(lp);
    const unsigned char* px = MCImage::GetImageBits(lp);
    for (size_t k = 0; k < colours.size(); ++k)
    {
        const uint32_t c = colours[k];
        ASSERT_EQ(Rgb(pal[px[k]]), (std::array<int, 3>{int(c >> 16), int((c >> 8) & 255), int(c & 255)}))
            << k;
    }
    std::free(lp);

    // 300 colours in three bins other than bin 0: histogram path, 253 entries of bin 0 first.
    colours.clear();
    // The offsets reach at most 15 in green and 6 in blue, so they change only the low four bits.
    // The bin number is made of the high four bits of each channel and stays the same within a
    // loop.
    for (uint32_t i = 0; i < 100; ++i)
        colours.push_back(0x300000u + (i % 16) * 0x000100u + (i / 16)); // bin 0x300
    for (uint32_t i = 0; i < 100; ++i)
        colours.push_back(0x30A070u + (i % 16) * 0x000100u + (i / 16)); // bin 0x3A7
    for (uint32_t i = 0; i < 100; ++i)
        colours.push_back(0xF0F0F0u + (i % 16) * 0x000100u + (i / 16)); // bin 0xFFF
    auto reduced = FromColours(colours);
    lp = MCImage::ColorTo16BitPalette(reduced->GetImage());
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(MCImage::GetImageInfoSize(lp), 1066u);
    EXPECT_EQ(MCImage::GetFileMode(lp), 3u);
    pal = MCImage::GetImagePalette(lp);
    for (int j = 0; j < 253; ++j)
        ASSERT_EQ(Rgb(pal[j]), (std::array<int, 3>{0, 0, 0})) << j;
    // A bin is represented by its lowest corner: 0x3A7 becomes (0x30, 0xA0, 0x70), which is (48,
    // 160, 112).
    EXPECT_EQ(Rgb(pal[253]), (std::array<int, 3>{48, 0, 0}));
    EXPECT_EQ(Rgb(pal[254]), (std::array<int, 3>{48, 160, 112}));
    EXPECT_EQ(Rgb(pal[255]), (std::array<int, 3>{240, 240, 240}));
    // Indices take two bytes, low byte first, so offsets 0, 200 and 400 are pixels 0, 100 and 200,
    // the first of each bin.
    const std::vector<uint8_t> px16 = Bits(lp, 600);
    EXPECT_EQ(px16[0], 253);
    EXPECT_EQ(px16[200], 254);
    EXPECT_EQ(px16[400], 255);
    std::free(lp);

    // 257 colours take the histogram path: the palette holds bin corners only.
    colours.clear();
    for (uint32_t i = 0; i < 257; ++i)
        colours.push_back(i < 256 ? i * 0x010101u : 0x000001u);
    auto many = FromColours(colours);
    lp = MCImage::ColorToPalette(many->GetImage());
    ASSERT_NE(lp, nullptr);
    pal = MCImage::GetImagePalette(lp);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(pal[j].rgbRed % 16 + pal[j].rgbGreen % 16 + pal[j].rgbBlue % 16, 0) << j;
    std::free(lp);
}

TEST(MCImagePalette, SixteenBitPaletteConversions)
{
    short idx[] = {0, 1, 7};
    uint8_t r[] = {0, 255}, g[] = {0, 0}, b[] = {0, 0};
    MCImage pal(idx, 3, 1, false, 2, r, g, b);
    // Index 7 lies past the two entries and takes the last one.
    unsigned char* grey = MCImage::Convert16BitPaletteTo16Bit(pal.GetImage());
    ASSERT_NE(grey, nullptr);
    // Full red turns into grey 76, about 0.299 of 255.
    EXPECT_EQ(Bits(grey, 6), Words({0, 76, 76}));
    EXPECT_EQ(MCImage::GetFileMode(grey), 2u);
    EXPECT_EQ(MCImage::GetPaletteSize(grey), 0u);
    EXPECT_EQ(MCImage::GetWindowCenter(grey), 128);
    EXPECT_EQ(MCImage::GetWindowWidth(grey), 256u);
    std::free(grey);

    std::unique_ptr<MCImage> eight(MCImage::CreateEmptyImage(2, 1, 8, 0));
    // With a palette size of 0 in the header, the conversion must still deliver 256 entries, and
    // index 9 must still mean grey 9.
    MCImage::GetImageHeader(eight->GetImage())->nPaletteSize = 0;
    eight->GetImageBits()[1] = 9;
    unsigned char* p16 = MCImage::Convert8To16BitPalette(eight->GetImage());
    ASSERT_NE(p16, nullptr);
    EXPECT_EQ(MCImage::GetPaletteSize(p16), 256u);
    EXPECT_EQ(MCImage::GetImagePalette(p16)[9].rgbGreen, 9);
    EXPECT_EQ(Bits(p16, 4), Words({0, 9}));
    EXPECT_EQ(MCImage::GetWindowCenter(p16), 128);
    std::free(p16);

    // ConvertToPalette of an 8-bit image is an unchanged copy.
    unsigned char* same = eight->ConvertToPalette(eight->GetImage());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(std::memcmp(same, eight->GetImage(), eight->GetImageSize()), 0);
    std::free(same);
}
