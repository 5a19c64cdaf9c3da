/*
 * Checks reading fixed-width fields from a bounded byte buffer, and the writer that builds such
 * buffers. Each reader case moves one cursor along a fixed array, so its expectations depend on
 * the reads before them. The writer case passes its bytes back through a reader of the same byte
 * order.
 */
#include "ByteReader.h"
#include "ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST(ByteReader, ReadsBothByteOrdersAndStopsAtTheEnd)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    ByteReader le(bytes, sizeof bytes);
    uint16_t a = 0;
    uint32_t b = 0;
    uint8_t c = 0;
    ASSERT_TRUE(le.ReadU16(a));
    ASSERT_TRUE(le.ReadU32(b));
    EXPECT_EQ(a, 0x0201);
    EXPECT_EQ(b, 0x06050403u);
    // Two bytes short of a 32-bit field: refused, position kept, error says where.
    EXPECT_FALSE(le.ReadU32(b, "element length"));
    EXPECT_EQ(le.Position(), 6u);
    EXPECT_TRUE(le.Error().failed);
    EXPECT_EQ(le.Error().offset, 6u);
    EXPECT_EQ(le.Error().wanted, 4u);
    // The 2-byte and 4-byte reads used six of the nine bytes, so three remain where four are
    // wanted.
    EXPECT_EQ(le.Error().available, 3u);
    EXPECT_STREQ(le.Error().what, "element length");
    // A refused read does not block later ones: the byte at offset 6 is still there to take.
    ASSERT_TRUE(le.ReadU8(c));
    EXPECT_EQ(c, 7);

    ByteReader be(bytes, sizeof bytes, ByteOrder::Big);
    uint64_t d = 0;
    ASSERT_TRUE(be.ReadU64(d));
    EXPECT_EQ(d, 0x0102030405060708ull);
    ASSERT_TRUE(be.Seek(0));
    // The order passed here overrides the constructor's: bytes 01 02 give 0x0201, not 0x0102.
    ASSERT_TRUE(be.ReadU16(a, ByteOrder::Little));
    EXPECT_EQ(a, 0x0201);
}

TEST(ByteReader, HugeLengthsDoNotWrapAround)
{
    const uint8_t bytes[16] = {};
    ByteReader r(bytes, sizeof bytes);
    ASSERT_TRUE(r.Skip(8));
    std::span<const uint8_t> view;
    // Added to position 8 this wraps round to 3, so a check of the form position + count <= size
    // would wrongly accept it.
    const size_t huge = std::numeric_limits<size_t>::max() - 4;
    EXPECT_FALSE(r.Has(huge));
    EXPECT_FALSE(r.ReadSpan(huge, view));
    EXPECT_FALSE(r.Skip(huge));
    EXPECT_FALSE(r.Seek(17));
    // The size itself is a valid position, meaning the end.
    EXPECT_TRUE(r.Seek(16));
    EXPECT_TRUE(r.AtEnd());
    uint32_t v = 0;
    EXPECT_FALSE(r.PeekU32(v, huge));
    EXPECT_FALSE(r.ReadBytes(&v, 1));
    // A null pointer gives size 0 whatever length comes with it.
    ByteReader empty(nullptr, 100);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(ByteWriter, RoundTripsThroughTheReaderAndPatchesInBounds)
{
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
    {
        ByteWriter w(order);
        w.WriteU16(0xABCD);
        const size_t lengthAt = w.Size();
        w.WriteU32(0);
        w.WriteU64(0x1122334455667788ull);
        w.WriteBytes("xy", 2);
        EXPECT_TRUE(w.PatchU32(lengthAt, 0xDEADBEEF));
        // A patch must fit inside the bytes already written: three bytes cannot hold a 32-bit
        // value.
        EXPECT_FALSE(w.PatchU32(w.Size() - 3, 1));
        EXPECT_FALSE(w.PatchU16(w.Size() + 10, 1));

        ByteReader r(w.Bytes(), order);
        uint16_t a;
        uint32_t b;
        uint64_t c;
        char xy[2];
        ASSERT_TRUE(r.ReadU16(a) && r.ReadU32(b) && r.ReadU64(c) && r.ReadBytes(xy, 2));
        EXPECT_EQ(a, 0xABCD);
        EXPECT_EQ(b, 0xDEADBEEFu);
        EXPECT_EQ(c, 0x1122334455667788ull);
        EXPECT_EQ(std::memcmp(xy, "xy", 2), 0);
        EXPECT_TRUE(r.AtEnd());
    }
    ByteWriter w(ByteOrder::Big);
    w.WriteU16(0x0102);
    // The round trip would also pass if both classes ignored the order, so the stored byte is
    // checked directly.
    EXPECT_EQ(w.Bytes()[0], 0x01);
}
