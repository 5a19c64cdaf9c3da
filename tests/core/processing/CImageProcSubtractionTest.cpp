// Subtraction, difference and the annotation merge.
#include "ProcTestUtil.h"

#include <gtest/gtest.h>

using namespace proctest;

namespace
{
// A 32-bit grey image of the given values and header range.
std::unique_ptr<MCImage> Grey32(const std::vector<int64_t>& v, unsigned w, unsigned h, bool bSigned, int lo,
                                int hi)
{
    std::vector<uint8_t> b;
    // Stores each value as four bytes, lowest first, so -2048 becomes 00 F8 FF FF. Taking int64_t
    // lets one helper accept both negative values and unsigned ones above INT32_MAX.
    for (int64_t x : v)
        for (int k = 0; k < 4; ++k)
            b.push_back(uint8_t(uint64_t(x) >> (8 * k)));
    auto image = FromBytes(bSigned ? Kind::Signed32 : Kind::Unsigned32, b, w, h);
    image->SetMinValue(lo);
    image->SetMaxValue(hi);
    return image;
}
} // namespace

// The differences 40, 50, 0 and 0 are scaled so that the largest, 50, moves 101.4 away from 127.
// So 40 gives 127 + 40 * 2.028 = 208.12, stored as 208, and inverted 127 - 81.12 = 45.88, stored
// as 45.
TEST(CImageProcSubtraction, EightBitDifferencesAreRescaledAroundTheMiddle)
{
    auto source = Grey({100, 50, 0, 7}, 4, 1);
    auto mask = Grey({60, 0, 0, 7}, 4, 1);
    auto plain = Apply(source.get(), [&](CImageProc& p) { return p.Subtraction(mask.get(), 0, 0, false); });
    auto inverted = Apply(source.get(), [&](CImageProc& p) { return p.Subtraction(mask.get(), 0, 0, true); });
    EXPECT_EQ(Pixels(*plain), (std::vector<uint8_t>{208, 228, 127, 127}));
    EXPECT_EQ(Pixels(*inverted), (std::vector<uint8_t>{45, 25, 127, 127}));
    // An image minus itself has a largest difference of 0, so the scale cannot be found by
    // dividing by it; the result must still be 127 throughout.
    EXPECT_EQ(
        Pixels(*Apply(source.get(), [&](CImageProc& p) { return p.Subtraction(source.get(), 0, 0, false); })),
        std::vector<uint8_t>(4, 127));

    // Offset (2, 0): the two leftmost columns have no partner; (x, y) pairs with (x - 2, y).
    auto wide = Random(Kind::Grey8, 6, 3, 4);
    auto shifted = Apply(wide.get(), [&](CImageProc& p) { return p.Subtraction(wide.get(), 2, 0, false); });
    const std::vector<uint8_t> s = Pixels(*wide), r = Pixels(*shifted);
    // The largest difference is taken only over columns 2 to 5, which have a partner. Including
    // the two unpaired columns would change the scale of every other pixel.
    double D = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x < 6; ++x)
            D = std::max(D, std::fabs(double(s[y * 6 + x]) - s[y * 6 + x - 2]));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const int d = x < 2 ? 0 : int(s[y * 6 + x]) - int(s[y * 6 + x - 2]);
            // The cast drops the fraction, as in the values above. Scaled results stay between
            // 25.6 and 228.4, so the clamp is never reached.
            EXPECT_EQ(r[y * 6 + x], x < 2 ? 127 : std::clamp(int(d * (101.4 / D) + 127.0), 0, 255));
        }

    // The selection does not limit the subtraction.
    auto region = Disc(6, 3, 1);
    auto selected = Apply(
        wide.get(), [&](CImageProc& p) { return p.Subtraction(wide.get(), 2, 0, false); }, region.get());
    EXPECT_EQ(Pixels(*selected), r);
}

// The largest difference, 4095, is scaled to 0.4 * 4095 = 1638 on either side of the middle.
// Around 2047.5 that gives 3685.5 and 409.5, and the expected values lie within half a step of
// these.
TEST(CImageProcSubtraction, WideDifferencesLandAtFourTenthsOfTheRange)
{
    auto source = Grey16({4095, 0, 2000}, 3, 1, false, 0, 4095);
    auto mask = Grey16({0, 4095, 2000}, 3, 1, false, 0, 4095);
    auto out = Apply(source.get(), [&](CImageProc& p) { return p.Subtraction(mask.get(), 0, 0, false); });
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 0, 0), 3686);
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 1, 0), 409);
    EXPECT_EQ(Value(*out, Kind::Unsigned16, 2, 0), 2048);

    // Signed -2048..2047: the middle is 0, not the unsigned formula's offset.
    auto s16 = Grey16({2047, -2048, 5}, 3, 1, true, -2048, 2047);
    auto m16 = Grey16({-2048, 2047, 5}, 3, 1, true, -2048, 2047);
    out = Apply(s16.get(), [&](CImageProc& p) { return p.Subtraction(m16.get(), 0, 0, false); });
    EXPECT_EQ(Value(*out, Kind::Signed16, 0, 0), 1638);
    EXPECT_EQ(Value(*out, Kind::Signed16, 1, 0), -1638);
    EXPECT_EQ(Value(*out, Kind::Signed16, 2, 0), 0);
    auto s32 = Grey32({2047, -2048, 5}, 3, 1, true, -2048, 2047);
    auto m32 = Grey32({-2048, 2047, 5}, 3, 1, true, -2048, 2047);
    // Here the last argument is true, so the signs are the reverse of the 16-bit case with the
    // same numbers.
    out = Apply(s32.get(), [&](CImageProc& p) { return p.Subtraction(m32.get(), 0, 0, true); });
    EXPECT_EQ(Value(*out, Kind::Signed32, 0, 0), -1638);
    EXPECT_EQ(Value(*out, Kind::Signed32, 1, 0), 1638);

    // Unsigned 32-bit values above 2^31 subtract as the numbers they are.
    auto u32 = Grey32({4000000000, 1000000000}, 2, 1, false, 0, INT32_MAX);
    auto v32 = Grey32({1000000000, 4000000000}, 2, 1, false, 0, INT32_MAX);
    out = Apply(u32.get(), [&](CImageProc& p) { return p.Subtraction(v32.get(), 0, 0, false); });
    // Only the order is checked. Read as signed, 4000000000 would be -294967296, the first
    // difference would turn negative and the order would flip.
    EXPECT_GT(Value(*out, Kind::Unsigned32, 0, 0), Value(*out, Kind::Unsigned32, 1, 0));
}

// Unlike Subtraction, this keeps the plain difference without rescaling and stops at the lower
// end: 60 - 100 gives 0, and -1000 - 3000 gives the header minimum of -1024.
TEST(CImageProcSubtraction, Difference)
{
    auto a = Grey({100, 60}, 2, 1), b = Grey({60, 100}, 2, 1);
    EXPECT_EQ(Pixels(*Apply(a.get(), [&](CImageProc& p) { return p.Difference(b.get()); })),
              (std::vector<uint8_t>{40, 0}));
    auto s = Grey16({-1000, 500}, 2, 1, true, -1024, 3071), o = Grey16({3000, 100}, 2, 1, true, -1024, 3071);
    auto out = Apply(s.get(), [&](CImageProc& p) { return p.Difference(o.get()); });
    EXPECT_EQ(Value(*out, Kind::Signed16, 0, 0), -1024);
    EXPECT_EQ(Value(*out, Kind::Signed16, 1, 0), 400);
    // Unsigned 32-bit values are read as unsigned.
    auto u = Grey32({3000000000, 5}, 2, 1, false, 0, INT32_MAX),
         v = Grey32({1000000000, 9}, 2, 1, false, 0, INT32_MAX);
    out = Apply(u.get(), [&](CImageProc& p) { return p.Difference(v.get()); });
    // As a signed number 3000000000 would be -1294967296, and the difference would fall below zero
    // instead of reaching 2000000000.
    EXPECT_EQ(Value(*out, Kind::Unsigned32, 0, 0), 2000000000);
    EXPECT_EQ(Value(*out, Kind::Unsigned32, 1, 0), 0);
}

TEST(CImageProcSubtraction, ColourIsCopiedAndMismatchesAreRefused)
{
    auto colour = Random(Kind::Rgb24, 5, 4, 1), other = Random(Kind::Rgb24, 5, 4, 2);
    // The second image has other random pixels, so a result equal to the first shows that nothing
    // was subtracted.
    EXPECT_EQ(
        Pixels(*Apply(colour.get(), [&](CImageProc& p) { return p.Subtraction(other.get(), 0, 0, false); })),
        Pixels(*colour));
    EXPECT_EQ(Pixels(*Apply(colour.get(), [&](CImageProc& p) { return p.Difference(other.get()); })),
              Pixels(*colour));

    auto grey = Random(Kind::Unsigned16, 5, 4, 3);
    auto smaller = Random(Kind::Unsigned16, 5, 3, 3);
    auto signedOne = Random(Kind::Signed16, 5, 4, 3);
    auto bytes = Random(Kind::Grey8, 5, 4, 3);
    // Each second image breaks one condition: a height of 3 instead of 4, signed instead of
    // unsigned at the same depth, 8 bits instead of 16, and no image at all.
    for (MCImage* second : {smaller.get(), signedOne.get(), bytes.get(), static_cast<MCImage*>(nullptr)})
    {
        CImageProc proc(grey.get());
        EXPECT_EQ(proc.Subtraction(second, 0, 0, false), nullptr);
        EXPECT_EQ(proc.Difference(second), nullptr);
    }
}

TEST(CImageProcSubtraction, MergeAnnotated)
{
    auto image = Random(Kind::Grey8, 4, 3, 5);
    std::vector<uint8_t> layerBytes(4 * 3 * 3, 0);
    // Sets all three channels of pixel 5, which is (1, 1) in a row of four, to 200. Equal channels
    // make their order irrelevant, and the black pixels around it must leave the image as it was.
    layerBytes[3 * 5] = layerBytes[3 * 5 + 1] = layerBytes[3 * 5 + 2] = 200;
    auto layer = FromBytes(Kind::Rgb24, layerBytes, 4, 3);
    auto out = Apply(image.get(), [&](CImageProc& p) { return p.MergeAnnotated(layer.get()); });
    ASSERT_NE(out, nullptr);
    std::vector<uint8_t> expected = Pixels(*image);
    expected[5] = 200;
    EXPECT_EQ(Pixels(*out), expected);

    // One column wider than the image and entirely white, so it is refused for its size and not
    // for lack of anything to draw.
    auto other = FromBytes(Kind::Rgb24, std::vector<uint8_t>(5 * 3 * 3, 255), 5, 3);
    CImageProc proc(image.get());
    EXPECT_EQ(proc.MergeAnnotated(other.get()), nullptr);
    EXPECT_EQ(proc.MergeAnnotated(nullptr), nullptr);
    CImageProc none(nullptr);
    EXPECT_EQ(none.MergeAnnotated(layer.get()), nullptr);
}
