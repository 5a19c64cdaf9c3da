/*
 * Checks how DICOM elements are looked up, built, ordered, encoded and decoded, largely by
 * comparing exact bytes. A MCNetField holds one element or a sequence with nested items; a
 * MCNetFieldArray keeps such fields, turns them into bytes with Encode and reads them back with
 * FillFromBuffer. Both calls must get the same encoding code: 0 is implicit VR little endian, 1
 * explicit little endian and 2 explicit big endian. Encode also writes the group length value and
 * the closing delimiters, so the expected sizes count them.
 */
#include "MCNetField.h"
#include "MCNetFieldArray.h"
#include "NetDictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::string VR(unsigned short g, unsigned short e)
{
    return MCNetField(g, e).GetVR();
}
} // namespace

TEST(NetDictionary, TablesAndLookups)
{
    EXPECT_EQ(GetNetDictElemCount(), 46u);
    EXPECT_GT(GetDictElemCount(), 3600u);
    const MCNetDictElem& last = GetDictElems()[GetDictElemCount() - 1];
    EXPECT_EQ(last.m_nGroup, 0xFFFF);
    EXPECT_STREQ(last.m_szVR1, "OB");

    // Each row is a tag and the VR that a bare MCNetField takes from the tables; an empty string
    // means that no VR was found. Group 6002 resolves as an overlay group while the odd 6001 does
    // not, and element 0000 gives UL even in the private group 0009.
    struct Case
    {
        unsigned short g, e;
        const char* vr;
    } cases[] = {
        {0x6002, 0x3000, "OB"}, {0x5400, 0x1010, "OB"}, {0x5402, 0x1010, "OB"}, {0x5002, 0x3000, ""},
        {0x0009, 0x0000, "UL"}, {0x0009, 0x0010, ""},   {0x0028, 0x0400, "LO"}, {0x0028, 0x0106, "US"},
        {0x0000, 0x0100, "US"}, {0x0000, 0x0600, "AE"}, {0x6001, 0x0010, ""},   {0x7FE0, 0x0010, "OW"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VR(c.g, c.e), c.vr) << std::hex << c.g << "," << c.e;
    EXPECT_STREQ(MCNetField(0x0028, 0x0400).GetDescription(), "Transform Label");
    EXPECT_STREQ(MCNetField(0x6002, 0x3000).GetDescription(), "Overlay Data");
    EXPECT_STREQ(MCNetField(0x0000, 0x0000).GetDescription(), "Group Length");
}

TEST(MCNetField, AddFieldPadsAndSizes)
{
    // The 27 characters are padded to an even 28. The added byte is 0 although the caller passes a
    // space, because the tag holds a UID and DICOM pads those with NUL.
    MCNetField uid;
    const char* u = "1.2.840.10008.5.1.4.1.1.2.1"; // 27 characters
    uid.AddField(0x0008, 0x0016, 27, reinterpret_cast<const unsigned char*>(u), ' ');
    EXPECT_EQ(uid.GetDataSize(), 28u);
    EXPECT_EQ(uid.GetData()[27], 0);

    MCNetField cs;
    cs.AddField(0x0008, 0x0060, 5, reinterpret_cast<const unsigned char*>("ABCDE"), ' ');
    EXPECT_EQ(cs.GetShortSize(), 6);
    EXPECT_EQ(cs.GetData()[5], ' ');

    MCNetField ob;
    ob.AddField(0x0009, 0x1000, 3, reinterpret_cast<const unsigned char*>("abc"), ' ');
    ob.SetVR("OB");
    MCNetField ob2;
    ob2.AddField(0x7FE0, 0x0010, 3, reinterpret_cast<const unsigned char*>("abc"), ' ');
    // The tag is OW in the dictionary, a VR with a 32-bit length in explicit encoding, so the
    // padded size of 4 shows in the long size while the short one reads 0.
    EXPECT_EQ(ob2.GetLongSize(), 4u);
    EXPECT_EQ(ob2.GetShortSize(), 0);

    MCNetField sq;
    sq.AddField(0x0008, 0x1110, MCNetField::kUndefinedLength, nullptr);
    EXPECT_TRUE(sq.IsUndefinedLength());
    EXPECT_EQ(sq.GetData(), nullptr);
    // With no items the size is the header plus the 8-byte sequence delimiter: 8 + 8 = 16 in
    // implicit VR and 12 + 8 = 20 in explicit VR.
    EXPECT_EQ(sq.GetSize(0), 16u);
    EXPECT_EQ(sq.GetSize(1), 20u);

    MCNetField us;
    us.AddUS(0x0000, 0x0800, 0x0101);
    EXPECT_EQ(us.ToULong(), 257u);
    MCNetField six;
    six.AddField(0x0010, 0x0020, 6, reinterpret_cast<const unsigned char*>("123456"));
    // Six bytes are not the width of a binary integer, so the result is 0; the digits are not
    // parsed as text.
    EXPECT_EQ(six.ToULong(), 0u);

    // Copies are deep.
    MCNetField copy = uid;
    EXPECT_NE(copy.GetData(), uid.GetData());
    EXPECT_EQ(copy.ToString(), uid.ToString());
}

namespace
{
// Builds the command set of a C-ECHO request with the message ID id. The group length goes in last
// with the value 0: Insert puts it in front by its tag, and Encode writes the real byte count. One
// field object serves every insert, which works because the array holds its own copy.
MCNetFieldArray EchoCommand(unsigned short id)
{
    MCNetFieldArray a;
    MCNetField f;
    f.AddText(0x0000, 0x0002, "1.2.840.10008.1.1");
    a.Insert(f);
    f.AddUS(0x0000, 0x0100, 0x0030);
    a.Insert(f);
    f.AddUS(0x0000, 0x0110, id);
    a.Insert(f);
    f.AddUS(0x0000, 0x0800, 0x0101);
    a.Insert(f);
    f.AddUL(0x0000, 0x0000, 0);
    a.Insert(f);
    return a;
}
} // namespace

TEST(MCNetFieldArray, EchoCommandEncodesTo68Bytes)
{
    MCNetFieldArray a = EchoCommand(7);
    std::vector<uint8_t> out;
    ASSERT_TRUE(a.Encode(0, out));
    // 12 bytes of group length, 8 + 18 for the UID padded from 17 characters, and three US fields
    // of 10 bytes: 12 + 26 + 30 = 68. The length value counts what comes after it, 68 - 12 = 56.
    ASSERT_EQ(out.size(), 68u);
    const uint8_t head[] = {0, 0, 0, 0, 4, 0, 0, 0, 56, 0, 0, 0};
    EXPECT_EQ(0, memcmp(out.data(), head, sizeof head));
    EXPECT_EQ(out[12 + 2], 0x02); // (0000,0002) follows the group length

    MCNetFieldArray back;
    ASSERT_TRUE(back.FillFromBuffer(0, out.data(), (unsigned long)out.size()));
    unsigned short id = 0;
    ASSERT_TRUE(back.GetUS(0x0000, 0x0110, id));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(back.GetText(0x0000, 0x0002), "1.2.840.10008.1.1");
}

TEST(MCNetFieldArray, OrderingInsertAddRemove)
{
    MCNetFieldArray a;
    MCNetField f;
    f.AddUS(0x0000, 0x0002, 1);
    a.Insert(f);
    f.AddUS(0x0000, 0x0800, 2);
    a.Insert(f);
    f.AddUS(0x0000, 0x0110, 3);
    a.Insert(f);
    ASSERT_EQ(a.GetFieldCount(), 3u);
    // Inserted last, 0110 still sits at index 1, because Insert orders by tag and puts it between
    // 0002 and 0800.
    EXPECT_EQ(a.GetField(1ul)->GetElement(), 0x0110);
    // A second Insert of the same tag replaces the value and leaves the count at 3, while the Add
    // below keeps the duplicate and makes it 4.
    f.AddUS(0x0000, 0x0110, 4);
    a.Insert(f);
    EXPECT_EQ(a.GetFieldCount(), 3u);
    EXPECT_EQ(a.GetField(1ul)->ToULong(), 4u);
    a.Add(f);
    EXPECT_EQ(a.GetFieldCount(), 4u);
    f.AddUL(0x0008, 0x0000, 0);
    a.Insert(f);
    f.AddUL(0x0000, 0x0000, 0);
    a.Insert(f);
    // The group lengths just inserted for groups 0008 and 0000 bring the count to 6; both are
    // removed, not just the one of the command group.
    a.RemoveGroupLength();
    EXPECT_EQ(a.GetFieldCount(), 4u);
    EXPECT_EQ(a.GetField(0x0000, 0x0000), nullptr);
}

TEST(MCNetFieldArray, DictionaryVRWinsAndBigEndianSwaps)
{
    // (0028,0106) arriving as SS in explicit VR is held as US.
    const uint8_t le[] = {0x28, 0x00, 0x06, 0x01, 'S', 'S', 2, 0, 0x05, 0x00};
    MCNetFieldArray a;
    ASSERT_TRUE(a.FillFromBuffer(1, le, sizeof le));
    EXPECT_STREQ(a.GetField(0x0028, 0x0106)->GetVR(), "US");

    MCNetFieldArray b;
    MCNetField f;
    f.AddUS(0x0028, 0x0010, 0x0200);
    b.Insert(f);
    // An AT value is a pair of 16-bit numbers, held here in little endian as (0008,0018). Big
    // endian output swaps each half by itself to 00 08 00 18; swapping the four bytes as one
    // number would give 00 18 00 08.
    const uint8_t at[] = {0x08, 0x00, 0x18, 0x00};
    f.AddField(0x0020, 0x5000, 4, at);
    f.SetVR("AT");
    b.Insert(f);
    f.AddText(0x0008, 0x0018, "1.2.3");
    b.Insert(f);
    std::vector<uint8_t> out;
    ASSERT_TRUE(b.Encode(2, out));
    // (0008,0018) UI, (0020,5000) AT, (0028,0010) US, each big endian.
    const uint8_t expected[] = {0x00, 0x08, 0x00, 0x18, 'U', 'I', 0, 6, '1', '.', '2', '.', '3', 0,
                                0x00, 0x20, 0x50, 0x00, 'A', 'T', 0, 4, 0x00, 0x08, 0x00, 0x18,
                                0x00, 0x28, 0x00, 0x10, 'U', 'S', 0, 2, 0x02, 0x00};
    ASSERT_EQ(out.size(), sizeof expected);
    EXPECT_EQ(0, memcmp(out.data(), expected, sizeof expected));
    MCNetFieldArray back;
    ASSERT_TRUE(back.FillFromBuffer(2, out.data(), (unsigned long)out.size()));
    EXPECT_EQ(back.GetField(0x0028, 0x0010)->ToULong(), 0x0200u);
    EXPECT_EQ(0, memcmp(back.GetField(0x0020, 0x5000)->GetData(), at, 4));
    EXPECT_EQ(back.GetText(0x0008, 0x0018), "1.2.3");
}

TEST(MCNetFieldArray, UndefinedLengthSequenceRoundTrip)
{
    MCNetField item;
    item.AddField(0xFFFE, 0xE000, MCNetField::kUndefinedLength, nullptr);
    MCNetField code;
    code.AddText(0x0008, 0x0100, "T-1234");
    item.InsertSQField(0, &code);
    MCNetField seq;
    seq.AddField(0x0008, 0x1110, MCNetField::kUndefinedLength, nullptr);
    seq.InsertSQField(0, &item);
    MCNetFieldArray a;
    a.Insert(seq);
    std::vector<uint8_t> out;
    ASSERT_TRUE(a.Encode(0, out));
    // Sequence header 8, item header 8, the code value 8 + 6, item delimiter 8 and sequence
    // delimiter 8 make 46 bytes. Encode adds the two delimiters, the inner one first.
    ASSERT_EQ(out.size(), 8u + 8u + 14u + 8u + 8u);
    const uint8_t tail[] = {0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0, 0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(out.data() + out.size() - 16, tail, 16));
    for (unsigned char code2 : {0, 1, 2})
    {
        ASSERT_TRUE(a.Encode(code2, out));
        MCNetFieldArray back;
        ASSERT_TRUE(back.FillFromBuffer(code2, out.data(), (unsigned long)out.size())) << int(code2);
        const MCNetField* s = back.GetField(0x0008, 0x1110);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetItems().size(), 1u);
        ASSERT_EQ(s->GetItems()[0].GetItems().size(), 1u);
        EXPECT_EQ(s->GetItems()[0].GetItems()[0].ToString(), "T-1234");
        // Equal bytes after a second encode show that the undefined lengths survive decoding and
        // are not turned into counted ones.
        std::vector<uint8_t> again;
        ASSERT_TRUE(back.Encode(code2, again));
        EXPECT_EQ(again, out);
    }
}

TEST(MCNetFieldArray, DecodingEdges)
{
    // A defined-length sequence of length 8 holding only a sequence delimiter is empty.
    const uint8_t emptySeq[] = {0x08, 0x00, 0x10, 0x11, 8, 0, 0, 0, 0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0};
    MCNetFieldArray a;
    ASSERT_TRUE(a.FillFromBuffer(0, emptySeq, sizeof emptySeq));
    EXPECT_TRUE(a.GetField(0x0008, 0x1110)->GetItems().empty());

    // Truncated header keeps what came before.
    const uint8_t cut[] = {0x10, 0x00, 0x20, 0x00, 2, 0, 0, 0, 'A', ' ', 0x10, 0x00, 0x30};
    // One whole field of 10 bytes is followed by 3 bytes of a header that needs 8. Decoding fails
    // but keeps the first field; the count of 1 also shows that the sequence from the previous
    // call was dropped.
    EXPECT_FALSE(a.FillFromBuffer(0, cut, sizeof cut));
    EXPECT_EQ(a.GetFieldCount(), 1u);

    // Nothing to read counts as success and empties the list, whereas encoding an empty list is a
    // failure.
    EXPECT_TRUE(a.FillFromBuffer(0, nullptr, 0));
    EXPECT_EQ(a.GetFieldCount(), 0u);
    std::vector<uint8_t> out;
    EXPECT_FALSE(a.Encode(0, out));

    // A length that runs past the end, a delimiter with a length, nesting without end.
    const uint8_t tooLong[] = {0x10, 0x00, 0x20, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 'A', ' '};
    EXPECT_FALSE(a.FillFromBuffer(0, tooLong, sizeof tooLong));
    const uint8_t badDelim[] = {0x08, 0x00, 0x10, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xDD, 0xE0, 4, 0, 0, 0};
    EXPECT_FALSE(a.FillFromBuffer(0, badDelim, sizeof badDelim));
    std::vector<uint8_t> deep;
    // Each pass opens an undefined-length sequence and an item inside it, 16 bytes, so the 640
    // bytes go 40 levels deep and close none of them.
    for (int i = 0; i < 40; ++i)
    {
        const uint8_t level[] = {0x08, 0x00, 0x10, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF};
        deep.insert(deep.end(), level, level + sizeof level);
    }
    EXPECT_FALSE(a.FillFromBuffer(0, deep.data(), (unsigned long)deep.size()));
}

// Inputs the DIMSE fuzz target found: each decodes, writes no more than it read, and writes back
// byte for byte (the same bytes are kept under fuzz/regressions/fuzz_dimse).
TEST(MCNetFieldArray, UndefinedLengthValuesWriteBackAsRead)
{
    using Bytes = std::vector<uint8_t>;
    const Bytes itemDelim = {0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0},
                seqDelim = {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0};
    const Bytes emptyItem = {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF};
    auto cat = [](std::initializer_list<Bytes> parts)
    {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // An implicit VR item: (0010,0020) "12".
    const Bytes implicitID = {0x10, 0x00, 0x20, 0x00, 2, 0, 0, 0, '1', '2'};
    // The code is used for both reading and writing. In the last row the item has a defined length
    // of 10, an 8-byte header and 2 characters, so that row carries no item delimiter.
    struct Case
    {
        const char* what;
        unsigned char code;
        Bytes bytes;
    } cases[] = {
        // An empty item of undefined length: its length once became a count of zero bytes to write.
        {"empty undefined item in a sequence", 0,
         cat({{0x08, 0x00, 0x15, 0x11, 0xFF, 0xFF, 0xFF, 0xFF}, emptyItem, itemDelim, seqDelim})},
        {"empty undefined item in an unlisted command element", 0,
         cat({{0x00, 0x00, 0x00, 0x13, 0xFF, 0xFF, 0xFF, 0xFF}, emptyItem, itemDelim, seqDelim})},
        {"empty undefined item, explicit VR", 1,
         cat({{0x08, 0x00, 0x15, 0x11, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
              emptyItem,
              itemDelim,
              seqDelim})},
        // A listed non-sequence element sent as UN of undefined length: its items are implicit VR
        // little endian whatever the code, and it must stay UN to be written that way again.
        {"UN of undefined length, explicit little endian", 1,
         cat({{0x10, 0x00, 0x10, 0x00, 'U', 'N', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
              {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF},
              implicitID,
              itemDelim,
              seqDelim})},
        {"UN of undefined length, explicit big endian", 2,
         cat({{0x00, 0x10, 0x00, 0x10, 'U', 'N', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
              {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF},
              implicitID,
              itemDelim,
              seqDelim})},
        {"UN of undefined length, unlisted element", 1,
         cat({{0x09, 0x00, 0x10, 0x10, 'U', 'N', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
              {0xFE, 0xFF, 0x00, 0xE0, 10, 0, 0, 0},
              implicitID,
              seqDelim})},
    };
    for (const Case& c : cases)
    {
        MCNetFieldArray list;
        ASSERT_TRUE(list.FillFromBuffer(c.code, c.bytes.data(), (unsigned long)c.bytes.size())) << c.what;
        // The text is thrown away; the call is here to run the formatter over these nested,
        // undefined-length values.
        list.ToString();
        std::vector<uint8_t> once;
        ASSERT_TRUE(list.Encode(c.code, once)) << c.what;
        EXPECT_EQ(once, c.bytes) << c.what;
        MCNetFieldArray again;
        ASSERT_TRUE(again.FillFromBuffer(c.code, once.data(), (unsigned long)once.size())) << c.what;
        std::vector<uint8_t> twice;
        ASSERT_TRUE(again.Encode(c.code, twice)) << c.what;
        EXPECT_EQ(twice, once) << c.what;
    }
}

TEST(MCNetFieldArray, EncoderWritesOnlyTheBytesItHolds)
{
    // A length without its bytes is refused rather than filled with invented zeros.
    MCNetField hollow;
    hollow.AddText(0x0010, 0x0020, "12");
    // The field still holds the 2 bytes of "12" while its length now claims about 2 GB, so Encode
    // has to return false and leave out empty.
    hollow.SetLongSize(0x7FFFFFF0);
    MCNetFieldArray list;
    list.Insert(hollow);
    std::vector<uint8_t> out;
    EXPECT_FALSE(list.Encode(0, out));
    EXPECT_TRUE(out.empty());

    // An undefined length on a plain value is never a byte count.
    MCNetField undefined;
    undefined.AddText(0x0010, 0x0020, "12");
    MCNetField item;
    item.AddField(0xFFFE, 0xE000, MCNetField::kUndefinedLength, nullptr);
    MCNetField seq;
    seq.AddField(0x0008, 0x1115, MCNetField::kUndefinedLength, nullptr);
    seq.InsertSQField(0, &item);
    // The hollow field has to go first, or Encode would fail again because of it.
    list.Clear();
    list.Insert(seq);
    ASSERT_TRUE(list.Encode(0, out));
    EXPECT_EQ(out.size(), 8u + 8u + 8u + 8u);
}

TEST(MCNetFieldArray, MessageContentsText)
{
    MCNetFieldArray a = EchoCommand(3);
    std::vector<uint8_t> out;
    a.Encode(0, out);
    const CStringA text = a.ToString();
    EXPECT_EQ(0, strncmp(text, "        - Message Contents:\r\n          Group\t Elem\t VR\t Size\t Data\r\n", 67));
    EXPECT_NE(strstr(text, "          0000\t 0100\t US\t 2\t 30H\r\n"), nullptr);
    // The size column gives the padded 18 bytes, while the text shows the 17 characters without
    // the padding.
    EXPECT_NE(strstr(text, "          0000\t 0002\t UI\t 18\t 1.2.840.10008.1.1\r\n"), nullptr);
}
