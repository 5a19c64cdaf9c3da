/*
 * Checks how MCImage lays out its buffer and how it handles value ranges, palettes, copies and
 * requests it must refuse. An image is one block of header, palette if it has one, and pixels, so
 * the pixels start GetImageInfoSize bytes in. Static functions take such a block and return a new
 * one or null; member conversions work on the image's own block and report failure with 0 or
 * false, leaving it as it was.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace imagetest;

TEST(MCImageBuffer, LayoutOfEachKindFollowsTheSizeRule)
{
    uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    MCImage grey(px, 3, 2, 8, false, 0, 255, 0, 0);
    // 42 bytes of header plus 256 palette entries of 4 bytes make 1066. Rows are not padded: 3 x 2
    // pixels add 6 bytes, giving 1072.
    EXPECT_EQ(grey.GetImageInfoSize(), 1066u);
    EXPECT_EQ(grey.GetImageBits(), grey.GetImage() + 1066);
    EXPECT_EQ(grey.GetImageSize(), 1072u);
    EXPECT_EQ(grey.GetPaletteSize(), 1024u);
    EXPECT_EQ(grey.GetFileMode(), 0u);
    EXPECT_EQ(grey.GetImagePalette()[200].rgbGreen, 200);
    EXPECT_FALSE(grey.IsColorImage());
    EXPECT_EQ(Bits(grey, 6), std::vector<uint8_t>(px, px + 6));

    std::unique_ptr<MCImage> empty(MCImage::CreateEmptyImage(3, 2, 8, 0));
    // The stored palette size is 256 here and 1024 above although both blocks have 1072 bytes, so
    // this field alone does not tell the palette's length in bytes.
    EXPECT_EQ(empty->GetPaletteSize(), 256u);
    EXPECT_EQ(empty->GetImageSize(), 1072u);

    std::vector<uint8_t> r(4096, 1), g(4096, 2), b(4096, 3);
    std::vector<short> idx = {0, 4095};
    MCImage pal(idx.data(), 2, 1, false, 4096, r.data(), g.data(), b.data());
    // 42 + 4096 * 4 is 16426: the palette has an entry for each of the 4096 colours, not just 256.
    EXPECT_EQ(pal.GetImageInfoSize(), 16426u);
    EXPECT_EQ(pal.GetImageBits(), pal.GetImage() + 16426);
    EXPECT_EQ(pal.GetFileMode(), 3u);
    EXPECT_TRUE(pal.IsPaletteColor());
    EXPECT_TRUE(pal.IsPalettedImage());

    // Decoders pass 12-bit data as one 16-bit word a pixel.
    std::vector<uint8_t> w12 = Words({100, 4000});
    MCImage twelve(w12.data(), 2, 1, 12, false, 0, 0, 0, 0);
    EXPECT_EQ(twelve.GetImageBitCount(), 16);
    // 42 bytes of header and two 16-bit words, with no palette between them.
    EXPECT_EQ(twelve.GetImageSize(), 46u);
    EXPECT_EQ(twelve.GetMinValue(), 100);
    EXPECT_EQ(twelve.GetMaxValue(), 4000);

    // A default image has no buffer, so each query has to answer without reading a header. The
    // widest window is 1, not 0.
    MCImage none;
    EXPECT_EQ(none.GetImageSize(), 0u);
    EXPECT_EQ(none.GetImageBits(), nullptr);
    EXPECT_EQ(none.GetWidth(), 0u);
    EXPECT_FALSE(none.IsColorImage());
    EXPECT_FALSE(none.IsMonoImage());
    EXPECT_FALSE(none.IsMono1());
    EXPECT_EQ(none.GetMaxWindowWidth(), 1);
}

// Unsigned data that stays within 255 gets the full range 0 to 255, so {10, 200} does not give 10
// to 200. One value of 300 ends that and the true range 10 to 300 is kept. Signed data is never
// widened in these cases.
TEST(MCImageBuffer, ValueRangeSeedsFromTheDataAndHonoursTheSignedFlag)
{
    struct Case
    {
        const char* name;
        std::vector<int> values;
        bool bSigned;
        int min, max;
    } cases[] = {
        {"unsigned below 255", {10, 200}, false, 0, 255},
        {"unsigned max 255", {10, 255}, false, 0, 255},
        {"unsigned 10..300", {10, 300}, false, 10, 300},
        {"unsigned above 32767", {40000, 65535, 50000}, false, 40000, 65535},
        {"signed", {-1024, 3071, 7}, true, -1024, 3071},
        {"signed all negative", {-5, -3}, true, -5, -3},
    };
    for (const Case& c : cases)
    {
        // 40000 wraps to a negative short here; with the signed flag off the same bits must be
        // read back as 40000.
        std::vector<short> v(c.values.begin(), c.values.end());
        MCImage image(v.data(), c.bSigned, unsigned(v.size()), 1, 0, 0, 0, 0);
        image.CalculateMinMaxValues();
        EXPECT_EQ(image.GetMinValue(), c.min) << c.name;
        EXPECT_EQ(image.GetMaxValue(), c.max) << c.name;
    }

    short none[1] = {0};
    // With a width of 0 no pixel is visited, so the start values remain and the minimum lies above
    // the maximum.
    MCImage emptySigned(none, true, 0, 5, 0, 0, 0, 0);
    emptySigned.CalculateMinMaxValues();
    EXPECT_EQ(emptySigned.GetMinValue(), 65535);
    EXPECT_EQ(emptySigned.GetMaxValue(), -65535);

    // 32-bit grey: values beyond the old start values, the full signed range, unsigned above INT_MAX.
    unsigned int big[] = {300000000u, 400000000u};
    MCImage high(big, 2, 1, true, 0, 0, 0, 0);
    high.CalculateMinMaxValues();
    EXPECT_EQ(high.GetMinValue(), 300000000);
    EXPECT_EQ(high.GetMaxValue(), 400000000);
    unsigned int extremes[] = {0x80000000u, 0x7FFFFFFFu};
    MCImage full(extremes, 2, 1, true, 0, 0, 0, 0);
    full.CalculateMinMaxValues();
    EXPECT_EQ(full.GetMinValue(), INT_MIN);
    EXPECT_EQ(full.GetMaxValue(), INT_MAX);
    // 0xF0000000 is 4026531840, more than the int result can hold, so the maximum stops at
    // INT_MAX.
    unsigned int huge[] = {1000u, 0xF0000000u};
    MCImage unsignedHuge(huge, 2, 1, false, 0, 0, 0, 0);
    unsignedHuge.CalculateMinMaxValues();
    EXPECT_EQ(unsignedHuge.GetMinValue(), 1000);
    EXPECT_EQ(unsignedHuge.GetMaxValue(), INT_MAX);

    // The raw-pixel constructor computes the range only when both are 0.
    uint8_t w[] = {0, 1, 0, 2}; // 256 and 512
    MCImage computed(w, 2, 1, 16, false, 0, 0, 0, 0);
    EXPECT_EQ(computed.GetMaxValue(), 512);
    // The maximum of 100 is not 0, so the given range stands although the data reaches 512.
    MCImage kept(w, 2, 1, 16, false, 0, 100, 0, 0);
    EXPECT_EQ(kept.GetMaxValue(), 100);
}

TEST(MCImageBuffer, KindQueriesAndPaletteAccess)
{
    std::unique_ptr<MCImage> image(MCImage::CreateEmptyImage(2, 2, 8, 0));
    EXPECT_FALSE(image->IsColorImage());
    // Colour is judged from the palette's contents: one entry whose blue differs from its red and
    // green is enough.
    image->GetImagePalette()[200].rgbBlue = 201;
    EXPECT_TRUE(image->IsColorImage());
    EXPECT_TRUE(image->IsPaletteColor());

    tagINVRGBQUAD copy[256];
    EXPECT_TRUE(image->GetPalette(copy));
    EXPECT_EQ(copy[200].rgbBlue, 201);
    std::unique_ptr<MCImage> sixteen(MCImage::CreateEmptyImage(2, 2, 16, 0));
    copy[0].rgbRed = 99;
    // A 16-bit image has no palette; the call fails and leaves the caller's array alone, as the 99
    // shows.
    EXPECT_FALSE(sixteen->GetPalette(copy));
    EXPECT_EQ(copy[0].rgbRed, 99);

    // The raw constructor stores 1024 in the count; the copy stays within the 256 entries.
    uint8_t px[4] = {};
    MCImage raw(px, 2, 2, 8, false, 0, 255, 0, 0);
    tagINVRGBQUAD* entries = nullptr;
    int count = -1;
    // This overload allocates the entries, and the caller releases them with free.
    EXPECT_TRUE(raw.GetPalette(&entries, &count));
    EXPECT_EQ(count, 256);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[255].rgbRed, 255);
    std::free(entries);
    EXPECT_FALSE(sixteen->GetPalette(&entries, &count));
    EXPECT_EQ(count, 0);

    // Asking to write more than 256 entries writes 256.
    std::vector<tagINVRGBQUAD> hot(256, tagINVRGBQUAD{9, 8, 7, 0});
    // The source has just 256 entries, so trusting the count of 5000 would read far past its end.
    EXPECT_TRUE(raw.SetPalette(hot.data(), 5000));
    EXPECT_EQ(raw.GetImagePalette()[255].rgbRed, 9);
    // Given a buffer, the call returns a separate new one that the caller frees; the image still
    // owns its own.
    unsigned char* other = raw.SetPalette(raw.GetImage(), hot.data(), 5000);
    ASSERT_NE(other, nullptr);
    std::free(other);
}

TEST(MCImageBuffer, BackgroundColourFillsOnlyOpaquePixels)
{
    std::unique_ptr<MCImage> image(MCImage::CreateEmptyImage(3, 2, 32, 0));
    unsigned char* p = image->GetImageBits();
    for (int k = 0; k < 6; ++k)
    {
        const uint8_t px[4] = {5, 6, 7, uint8_t(k % 2 ? 0 : 255)};
        std::memcpy(p + 4 * k, px, 4);
    }
    // The lowest byte goes first: 0x11, 0x22 and 0x33 become 17, 34 and 51. Alpha is kept, and
    // pixels with alpha 0 keep their colour.
    image->SetBackgroundColor(0x332211);
    for (int k = 0; k < 6; ++k)
    {
        const std::vector<uint8_t> want =
            k % 2 ? std::vector<uint8_t>{5, 6, 7, 0} : std::vector<uint8_t>{17, 34, 51, 255};
        EXPECT_EQ(std::vector<uint8_t>(p + 4 * k, p + 4 * k + 4), want) << k;
    }
}

TEST(MCImageBuffer, CopiesAreDeepAndKeepThePaletteNumber)
{
    uint8_t px[4] = {1, 2, 3, 4};
    MCImage source(px, 2, 2, 8, false, 0, 255, 0, 0);
    source.SetPalette(8);
    MCImage copy(&source);
    EXPECT_NE(copy.GetImage(), source.GetImage());
    EXPECT_EQ(copy.GetImageSize(), source.GetImageSize());
    EXPECT_EQ(copy.GetPalette(), 8);
    // Written after the copy was made, so a shared buffer would show 77 in the copy as well.
    source.GetImageBits()[0] = 77;
    EXPECT_EQ(copy.GetImageBits()[0], 1);

    // Replacing an image by its own buffer is harmless.
    EXPECT_EQ(source.CreateImage(source.GetImage()), source.GetImageSize());
    // The pixel survives only if the old buffer is not released before it has been read.
    EXPECT_EQ(source.GetImageBits()[0], 77);

    unsigned int size = 1;
    EXPECT_EQ(MCImage::CopyImage(nullptr, size), nullptr);
    EXPECT_EQ(size, 0u);
}

// A buffer whose header asks for more than 4 GiB: every result must be refused before allocation,
// and the member operations leave the image as it was.
TEST(MCImageBuffer, OversizedResultsFailAndLeaveTheImageUnchanged)
{
    EXPECT_EQ(MCImage::CreateEmptyImage(70000, 70000, 24, 0), nullptr);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so the size has to be computed wider
    // before it is checked.
    EXPECT_EQ(MCImage::Create16BitEmptyImage(65536, 65536, 3), nullptr);
    EXPECT_EQ(MCImage::Create8BitEmptyImage(0x10000, 0x10000), nullptr);

    // Only a header is allocated, with no pixels behind it, so refusal must come from the header
    // alone. Even at two bytes a pixel, 50000 x 50000 needs 5,000,000,000 bytes.
    auto* header = static_cast<_MIMAGEHEADER*>(std::calloc(1, sizeof(_MIMAGEHEADER)));
    header->nWidth = 50000;
    header->nHeight = 50000;
    header->nBitCount = 24;
    header->nFileMode = 4;
    MCImage image(header);
    unsigned char* before = image.GetImage();
    EXPECT_EQ(image.ConvertTo32Bit(), 0u);
    EXPECT_EQ(image.ConvertToRGB(0), 0u);
    EXPECT_EQ(image.ConvertTo16Bit(), 0u);
    EXPECT_FALSE(image.ConvertTo16Bit(0, 100));
    EXPECT_EQ(image.GetImage(), before);
    EXPECT_EQ(image.GetWidth(), 50000u);
    unsigned char* tiff = nullptr;
    // Starts at 1 so that the reset to 0 on failure can be seen.
    unsigned long tiffSize = 1;
    EXPECT_FALSE(image.GetTIFFImage(tiff, tiffSize));
    EXPECT_EQ(tiff, nullptr);
    EXPECT_EQ(tiffSize, 0u);
}

TEST(MCImageBuffer, BrokenPreconditionsFailWithoutTouchingAnything)
{
    EXPECT_EQ(MCImage::Convert8To24Bit(nullptr), nullptr);
    // A 16-bit image without a palette is the wrong input for each of the conversions below.
    std::unique_ptr<MCImage> grey(MCImage::CreateEmptyImage(2, 2, 16, 0));
    EXPECT_EQ(MCImage::Convert8To24Bit(grey->GetImage()), nullptr);
    EXPECT_EQ(MCImage::Convert16BitPaletteTo16Bit(grey->GetImage()), nullptr);
    EXPECT_EQ(MCImage::ColorToPalette(grey->GetImage()), nullptr);
    EXPECT_EQ(MCImage::ConvertToCMYK(grey->GetImage(), 0), nullptr); // not converted to 24 bits first
    EXPECT_FALSE(MCImage::GetPalette(grey->GetImage(), static_cast<tagINVRGBQUAD**>(nullptr), nullptr));
    // The cast picks the constructor that takes a header, as a bare nullptr could match several.
    EXPECT_EQ(MCImage(static_cast<_MIMAGEHEADER*>(nullptr)).GetImage(), nullptr);
    uint8_t r = 1;
    EXPECT_EQ(MCImage(&r, &r, nullptr, 1, 1, 0, 0).GetImage(), nullptr);
    std::vector<short> v = {0, 1};
    // The tables should have two entries but r is a single byte, so the missing plane must be
    // noticed before any table is read.
    EXPECT_EQ(MCImage(v.data(), 2, 1, false, 2, &r, nullptr, &r).GetImage(), nullptr);
}
