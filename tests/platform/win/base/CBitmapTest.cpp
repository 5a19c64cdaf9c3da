/*
 * Takes one 3 by 2 bitmap from empty to deleted and checks what each step returns and which bytes
 * it leaves; the steps share its pixels, so their order matters.
 */
#include "CBitmap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CBitmap, MadeFilledReadAndDeleted)
{
    CBitmap bitmap;
    std::vector<uint8_t> bits(3 * 12, 0);
    EXPECT_EQ(bitmap.SetBitmapBits(DWORD(bits.size()), bits.data()), 0u) << "nothing to fill yet";
    EXPECT_FALSE(bitmap.CreateBitmap(3, 2, 1, 16, nullptr)) << "only 24 and 32 bits";
    ASSERT_TRUE(bitmap.CreateBitmap(3, 2, 1, 24, nullptr));
    EXPECT_FALSE(bitmap.CreateBitmap(3, 2, 1, 24, nullptr)) << "a handle is made once";
    BITMAP info;
    ASSERT_GT(bitmap.GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmWidthBytes, 12) << "24-bit rows are padded to 4 bytes";
    EXPECT_EQ(info.bmBitsPixel, 24);

    // A longer source fills what there is; a shorter one only its own bytes.
    for (size_t k = 0; k < bits.size(); ++k)
        bits[k] = uint8_t(k + 1);
    // Two rows of 12 bytes hold 24, so the claimed 100 is cut to that and the 36-byte source is
    // not overrun; row 1 then starts with bits[12], which is 13.
    EXPECT_EQ(bitmap.SetBitmapBits(100, bits.data()), 24u);
    EXPECT_EQ(bitmap.GetSafeHandle()->Row(1)[0], 13);
    EXPECT_EQ(bitmap.SetBitmapBits(2, std::vector<uint8_t>(2, 0).data()), 2u);
    std::vector<uint8_t> back(30, 0xEE);
    EXPECT_EQ(bitmap.GetBitmapBits(DWORD(back.size()), back.data()), 24u);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[24], 0xEE);

    auto wide = bitmap.GetSafeHandle()->ConvertTo(GfxBitmap::Format::Bgrx32);
    ASSERT_TRUE(wide);
    // Pixel 1 starts at byte 3 of a 24-bit row but at byte 4 here: its first byte is bits[12 + 3],
    // 16, and the added fourth byte is 0xFF.
    EXPECT_EQ(wide->Row(1)[4], 16);
    EXPECT_EQ(wide->Row(1)[7], 0xFF);

    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_FALSE(bitmap.GetSafeHandle());
    EXPECT_FALSE(bitmap.DeleteObject());
    EXPECT_FALSE(GfxBitmap::Create(0, 5, GfxBitmap::Format::Bgr24));
    EXPECT_FALSE(GfxBitmap::Create(1 << 20, 1 << 20, GfxBitmap::Format::Bgrx32)) << "refused, not thrown";
}
