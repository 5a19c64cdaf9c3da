/*
 * Checks CreateThumbnailBitmap on generated grey images and on one MONOCHROME1 file. Bright makes
 * pictures without a black pixel, so black in their thumbnails can only be the band that fills up
 * the square. BlackLines finds those bands, and Bands gives the pattern they are compared with.
 * Further tests set a thumbnail against the bitmap FillUIImage draws, set one made with its file
 * against one made without, and look at what the bitmap holds after a refusal.
 */
#include "CBitmap.h"
#include "CDicomFile.h"
#include "CreateThumbnailBitmap.h"
#include "FillUIImage.h"
#include "MCImage.h"
#include "RenderTestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A grey image whose values (100 and up) all show bright, while 0 shows black.
std::unique_ptr<MCImage> Bright(unsigned width, unsigned height)
{
    std::vector<int16_t> values(size_t(width) * height);
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = int16_t(100 + k % 50);
    // The pixels run from 100 to 149 and start again, which agrees with the maximum of 149 given
    // here. Centre 50 with width 100 ends the window near 100, so the whole picture lies at its
    // bright end.
    return std::make_unique<MCImage>(reinterpret_cast<unsigned char*>(values.data()), width, height, 16,
                                     false, 0, 149, 50, 100);
}

// Steps four bytes a pixel, so it suits 32-bit bitmaps only; the fourth byte carries no colour and
// is not looked at.
bool IsBlack(const GfxBitmap& b, int x, int y)
{
    const uint8_t* p = b.Row(y) + 4 * x;
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Rows (or columns) that are black all through.
std::vector<bool> BlackLines(const GfxBitmap& b, bool rows)
{
    std::vector<bool> out;
    const int lines = rows ? b.GetHeight() : b.GetWidth(), across = rows ? b.GetWidth() : b.GetHeight();
    for (int i = 0; i < lines; ++i)
    {
        bool black = true;
        for (int j = 0; j < across && black; ++j)
            black = rows ? IsBlack(b, j, i) : IsBlack(b, i, j);
        out.push_back(black);
    }
    return out;
}

// Builds what BlackLines should return: size 64 with band 16 marks 0 to 15 and 48 to 63. The band
// must not exceed the size, or the indices leave the vector.
std::vector<bool> Bands(int size, int band)
{
    std::vector<bool> out(size_t(size), false);
    for (int i = 0; i < band; ++i)
        out[size_t(i)] = out[size_t(size - 1 - i)] = true;
    return out;
}
} // namespace

TEST(CreateThumbnailBitmap, FitsTheImageIntoTheSquare)
{
    for (bool landscape : {true, false})
    {
        // Both shapes shrink by 8, for example 512 x 256 to 64 x 32; the 32 lines left over make
        // two bands of 16.
        auto image = Bright(landscape ? 512 : 256, landscape ? 256 : 512);
        CBitmap bitmap;
        ASSERT_TRUE(CreateThumbnailBitmap(&bitmap, nullptr, image.get(), 64));
        const GfxBitmap* b = bitmap.GetSafeHandle();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetFormat(), GfxBitmap::Format::Bgrx32);
        EXPECT_EQ(b->GetWidth(), 64);
        EXPECT_EQ(b->GetHeight(), 64);
        // Bands of 16 lines of value 0 above and below (left and right), nothing black between.
        EXPECT_EQ(BlackLines(*b, landscape), Bands(64, 16)) << landscape;
        EXPECT_EQ(BlackLines(*b, !landscape), std::vector<bool>(64, false)) << landscape;
    }
    // Already the size: the display bitmap as it is.
    auto square = Bright(64, 64);
    CBitmap same;
    ASSERT_TRUE(CreateThumbnailBitmap(&same, nullptr, square.get(), 64));
    // Converted to four bytes a pixel so that both rows can be compared byte by byte; the loop
    // leaves out every fourth byte, which is not part of the picture.
    auto direct = FillUIImage(nullptr, square.get(), false, true, 0)->ConvertTo(GfxBitmap::Format::Bgrx32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 4; ++x)
            if (x % 4 != 3) { ASSERT_EQ(same.GetSafeHandle()->Row(y)[x], direct->Row(y)[x]); }
    auto big = Bright(300, 300);
    CBitmap resampled;
    ASSERT_TRUE(CreateThumbnailBitmap(&resampled, nullptr, big.get(), 128));
    EXPECT_EQ(resampled.GetSafeHandle()->GetWidth(), 128);
    // A 2 x 600 image still shows one column of picture.
    auto thin = Bright(2, 600);
    CBitmap column;
    ASSERT_TRUE(CreateThumbnailBitmap(&column, nullptr, thin.get(), 64));
    // To scale, the width would be 2 * 64 / 600, about 0.2 of a pixel, so the picture survives
    // only if its width is kept at one or more.
    const std::vector<bool> columns = BlackLines(*column.GetSafeHandle(), false);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), false), 1);
}

TEST(CreateThumbnailBitmap, Monochrome1IsInvertedOnlyWithItsDataSet)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(RenderTestFiles().File("mono1.dcm").c_str()), true));
    ASSERT_TRUE(file.IsMonochrome1());
    MCImage* image = file.GetImage(0);
    ASSERT_NE(image, nullptr);
    CBitmap with, without;
    ASSERT_TRUE(CreateThumbnailBitmap(&with, &file, image, 32));
    // The same image and size as above, so a difference can come only from the file passed along.
    ASSERT_TRUE(CreateThumbnailBitmap(&without, nullptr, image, 32));
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const uint8_t a = with.GetSafeHandle()->Row(y)[4 * x], b = without.GetSafeHandle()->Row(y)[4 * x];
            // The bands of value 0 are inverted with the picture.
            EXPECT_EQ(int(a), 255 - int(b)) << x << "," << y;
            differing += a != b;
        }
    EXPECT_GT(differing, 500);
}

TEST(CreateThumbnailBitmap, NoImageLeavesABlackSquare)
{
    CBitmap bitmap;
    // Starts from a grey bitmap, so the zeros found later must have been written by the refused
    // call.
    const std::vector<uint8_t> grey(64 * 64 * 4, 0x80);
    ASSERT_TRUE(bitmap.CreateBitmap(64, 64, 1, 32, grey.data()));
    EXPECT_FALSE(CreateThumbnailBitmap(&bitmap, nullptr, nullptr, 64));
    ASSERT_TRUE(bitmap.GetSafeHandle());
    // Filled with ones, so that bytes GetBitmapBits did not write would not count as black.
    std::vector<uint8_t> bits(64 * 64 * 4, 1);
    EXPECT_EQ(bitmap.GetBitmapBits(DWORD(bits.size()), bits.data()), bits.size());
    EXPECT_EQ(std::count(bits.begin(), bits.end(), 0), long(bits.size()));
    MCImage empty;
    EXPECT_FALSE(CreateThumbnailBitmap(&bitmap, nullptr, &empty, 64));
}
