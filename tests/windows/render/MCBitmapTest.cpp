/*
 * Builds MCBitmap objects from a DICOM image and from a GfxBitmap, then compares the bytes they
 * hold with a separate rendering or with values worked out by hand. Null sources must give an
 * object that reports itself invalid and has size 0.
 */
#include "CDicomFile.h"
#include "FillUIImage.h"
#include "MCBitmap.h"
#include "MCImage.h"
#include "RenderTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MCBitmap, RendersTheImageThroughItsOwnWindowAndThePhotometricOfItsHeader)
{
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(RenderTestFiles().File("mono1.dcm").c_str()), true));
    MCImage* image = file.GetImage(0);
    ASSERT_NE(image, nullptr);
    // Set before either bitmap is built: no window is passed to the constructors or to the
    // reference rendering, so all three depend on the one stored in the image.
    image->SetWindow(1000, 800);

    const MCBitmap inverted(image, &file, true);
    const MCBitmap plain(image, &file, false);
    ASSERT_TRUE(inverted.IsValid() && plain.IsValid());
    EXPECT_EQ(inverted.GetWidth(), int(image->GetWidth()));
    EXPECT_EQ(inverted.GetHeight(), int(image->GetHeight()));
    EXPECT_EQ(inverted.GetImageSize(), inverted.GetBitmap()->GetByteCount());

    // The same pixels as the frame renderer with the image's window, inverted for MONOCHROME1.
    const auto reference = FillUIImage(&file, image, true, false, 0);
    ASSERT_TRUE(reference);
    EXPECT_EQ(std::memcmp(reference->Bits(), inverted.GetBitmap()->Bits(), reference->GetByteCount()), 0);
    // Counts the matching pixels of the top row by their first byte: a plain value of 30 must
    // appear as 225.
    int inverse = 0;
    for (int x = 0; x < plain.GetWidth(); ++x)
        inverse += inverted.GetBitmap()->Row(0)[3 * x] == 255 - plain.GetBitmap()->Row(0)[3 * x];
    EXPECT_EQ(inverse, plain.GetWidth());

    EXPECT_FALSE(MCBitmap(nullptr, &file, true).IsValid());
    EXPECT_EQ(MCBitmap(nullptr, nullptr, true).GetImageSize(), 0u);
}

TEST(MCBitmap, CopiesAPictureOfEitherFormatAs24Bit)
{
    GfxBitmap picture(3, 2, GfxBitmap::Format::Bgrx32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            uint8_t* p = picture.Row(y) + 4 * x;
            p[0] = uint8_t(10 * x), p[1] = uint8_t(20 * y), p[2] = 7, p[3] = 0;
        }
    const MCBitmap copy(&picture);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetBitmap()->GetFormat(), GfxBitmap::Format::Bgr24);
    EXPECT_EQ(copy.GetImageSize(), 2u * 12u); // rows of 9 bytes padded to 12
    // The last pixel, x = 2 and y = 1, was stored as 10 * 2, 20 * 1 and 7. It moves from byte 8 of
    // its row to byte 6 because the fourth byte is dropped.
    EXPECT_EQ(copy.GetBitmap()->Row(1)[3 * 2 + 0], 20);
    EXPECT_EQ(copy.GetBitmap()->Row(1)[3 * 2 + 1], 20);
    EXPECT_EQ(copy.GetBitmap()->Row(1)[3 * 2 + 2], 7);

    const MCBitmap again(copy.GetBitmap());
    EXPECT_EQ(std::memcmp(again.GetBitmap()->Bits(), copy.GetBitmap()->Bits(), copy.GetImageSize()), 0);
    // The cast gives the null a definite pointer type, which selects the constructor that takes a
    // picture.
    EXPECT_FALSE(MCBitmap(static_cast<const GfxBitmap*>(nullptr)).IsValid());
    EXPECT_EQ(MCBitmap(static_cast<const GfxBitmap*>(nullptr)).GetImageSize(), 0u);
}
