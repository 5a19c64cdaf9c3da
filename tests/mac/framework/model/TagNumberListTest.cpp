// The number list's texts, list edits and parsing, the AT fields and the modality and sex choices.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "TagNumberList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

TEST(TagNumbersTest, TextsOfEachVR)
{
    struct Case
    {
        const char* vr;
        Bytes data;
        Strings texts;
    } cases[] = {
        {"SS", {0xFF, 0xFF, 0x00, 0x80, 0x07}, {"-1", "-32768"}}, // a partial item is not listed
        {"US", {0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF}, {"512", "0", "65535"}},
        {"SL", {0xFE, 0xFF, 0xFF, 0xFF}, {"-2"}},
        {"UL", {0xFF, 0xFF, 0xFF, 0xFF}, {"4294967295"}},
        {"FL", {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0x3F}, {"0.500000", "1.500000"}},
        {"FD", {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, {"0.500000"}},
        {"OB", {1, 2}, {}},
    };
    // Items are little-endian: 00 80 is 0x8000, which is -32768 as SS, and 00 02 is 512 as US. The
    // lone 07 is half an item and yields no text. A VR that is not a number list, such as OB,
    // gives an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(TagNumbers::Texts(c.vr, c.data.data(), c.data.size()), c.texts) << c.vr;
}

TEST(TagNumbersTest, FloatTextsReadBackToTheSameBits)
{
    // Six decimals are used where they read back to the same value. 1e-7 would become "0.000000"
    // and return as 0, so it gets nine significant digits as a float and seventeen as a double.
    EXPECT_EQ(TagNumbers::FloatText(0.5f), "0.500000");
    EXPECT_EQ(TagNumbers::FloatText(1e-7f), "1.00000001e-07");
    EXPECT_EQ(TagNumbers::DoubleText(0.1), "0.100000");
    EXPECT_EQ(TagNumbers::DoubleText(1e-7), "9.9999999999999995e-08");
    EXPECT_EQ(TagNumbers::DoubleText(-0.0), "-0.000000");
    // The largest and smallest magnitudes and an infinity are included because a fixed number of
    // decimals or a plain range check would lose them.
    for (const float f : {1e-7f, FLT_MAX, FLT_TRUE_MIN, 0.1f, -3.25f, -HUGE_VALF}) {
        const auto bytes = TagNumbers::ItemBytes("FL", TagNumbers::FloatText(f));
        ASSERT_TRUE(bytes);
        float back;
        std::memcpy(&back, bytes->data(), 4);
        // Comparing memory checks the bit pattern, sign included, where == would only compare the
        // numeric value.
        EXPECT_EQ(std::memcmp(&back, &f, 4), 0) << TagNumbers::FloatText(f);
    }
}

TEST(TagNumbersTest, TextsOutsideTheVRsRangeAreRefused)
{
    struct Case
    {
        const char* vr;
        const char* text;
        bool ok;
    } cases[] = {
        {"US", "70000", false}, {"US", "65535", true}, {"US", "-1", false}, {"SS", "40000", false},
        {"SS", "-32768", true}, {"SS", "x", false},    {"SS", "", false},   {"SS", " 12 ", true},
        {"UL", "-1", false},    {"UL", "4294967295", true}, {"SL", "2147483648", false},
        {"FL", "1e39", false},  {"FL", "abc", false}, {"FD", "1e-320", true}, {"FD", "2.5x", false},
        {"FL", "-inf", true},   {"FD", "nan", true},  {"SS", "inf", false},
    };
    // Blanks around a number are accepted, but an empty text or trailing characters are not.
    // 2147483648 is one above the SL maximum. 1e39 exceeds the largest float and is refused, while
    // 1e-320 is a subnormal double and must pass, even though some parsers report it as a range
    // error. Infinity and NaN exist only for the float VRs.
    for (const auto& c : cases)
        EXPECT_EQ(TagNumbers::ItemBytes(c.vr, c.text).has_value(), c.ok) << c.vr << " " << c.text;
    // Items are joined in list order, two bytes each, low byte first: -1 is FF FF and 2 is 02 00.
    EXPECT_EQ(*TagNumbers::ListBytes("SS", {"-1", "2"}), (Bytes{0xFF, 0xFF, 0x02, 0x00}));
    // One bad entry refuses the whole list, so no shortened value can come out of it.
    EXPECT_FALSE(TagNumbers::ListBytes("US", {"1", "70000"}));
}

// FL and FD values written by pydicom give list texts that parse back to the bytes in the file.
TEST(TagNumbersTest, PydicomFloatsRoundTrip)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("floats.dcm");
    // The values are the extremes of each type: 1e-45 is stored as the smallest subnormal float
    // and 5e-324 is the smallest double. Explicit VR matters because these elements are private:
    // an implicit file would not carry FL or FD. The (0009,0010) entry reserves the block they
    // belong to.
    const auto r = testsupport::Run(
        {testsupport::kPython, "-c",
         "import sys, struct\n"
         "from pydicom.dataset import Dataset, FileMetaDataset\n"
         "from pydicom.uid import ExplicitVRLittleEndian\n"
         "ds = Dataset(); ds.file_meta = FileMetaDataset()\n"
         "ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
         "ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
         "ds.file_meta.MediaStorageSOPInstanceUID = '1.2.3'\n"
         "ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'; ds.SOPInstanceUID = '1.2.3'\n"
         "ds.add_new(0x00090010, 'LO', 'TEST')\n"
         "ds.add_new(0x00091010, 'FL', [1e-7, 3.4028234663852886e38, 1e-45, 0.1])\n"
         "ds.add_new(0x00091011, 'FD', [1e-7, 1.7976931348623157e308, 5e-324, 0.1])\n"
         "ds.is_little_endian = True; ds.is_implicit_VR = False\n"
         "ds.save_as(sys.argv[1], write_like_original=False)\n",
         path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(path.c_str()), false));
    for (const unsigned short element : {0x1010, 0x1011}) {
        const CDicomTag* tag = header.GetTag(0x0009, element);
        ASSERT_NE(tag, nullptr);
        const TagNumberList list(tag);
        ASSERT_EQ(list.values.size(), 4u);
        const auto bytes = TagNumbers::ListBytes(list.vr, list.values);
        ASSERT_TRUE(bytes);
        // The comparison covers the whole stored value, 16 bytes for the four floats and 32 for
        // the four doubles, so a missing or extra item fails as well as a changed bit.
        EXPECT_EQ(*bytes, Bytes(tag->GetData(), tag->GetData() + tag->GetDataSize())) << list.values[0];
    }
}

TEST(TagNumberListTest, MovesInsertAndDelete)
{
    // Letters serve as values because the list edits only rearrange texts and do not parse them.
    TagNumberList list("US", {"a", "b", "c", "d"});
    list.selected = 2;
    // Moving to the front shifts the rows above down by one instead of swapping, so a and b keep
    // their order. The selection follows the moved value, which lets the next calls go on moving
    // c.
    EXPECT_TRUE(list.moveFirst());
    EXPECT_EQ(list.values, (Strings{"c", "a", "b", "d"}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_FALSE(list.moveFirst()); // row 0 stays where it is
    EXPECT_FALSE(list.movePrevious());
    EXPECT_TRUE(list.moveNext());
    EXPECT_EQ(list.values, (Strings{"a", "c", "b", "d"}));
    EXPECT_TRUE(list.moveLast());
    EXPECT_EQ(list.values, (Strings{"a", "b", "d", "c"}));
    EXPECT_EQ(list.selected, 3);
    EXPECT_FALSE(list.moveLast());
    EXPECT_FALSE(list.moveNext());
    EXPECT_TRUE(list.movePrevious());
    EXPECT_EQ(list.values, (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(list.selected, 2);

    // The new row holds "0" and becomes the selected one.
    list.insert(); // after the selected row
    EXPECT_EQ(list.values, (Strings{"a", "b", "c", "0", "d"}));
    EXPECT_EQ(list.selected, 3);
    list.selected = -1;
    list.insert(); // at the top without a selection
    EXPECT_EQ(list.values.front(), "0");
    EXPECT_EQ(list.selected, 0);

    // Row 4 is the inserted "0" in 0, a, b, c, 0, d. After its removal the index stays 4 and now
    // points at d, the row that followed.
    list.selected = 4;
    EXPECT_TRUE(list.remove());
    EXPECT_EQ(list.values, (Strings{"0", "a", "b", "c", "d"}));
    EXPECT_EQ(list.selected, 4);
    EXPECT_TRUE(list.remove()); // the last row: nothing follows
    EXPECT_EQ(list.selected, -1);
    // With no row selected there is nothing to remove, and the list is left as it is.
    EXPECT_FALSE(list.remove());
    // Four rows remain, so row 7 does not exist and the replacement is refused.
    EXPECT_FALSE(list.replace(7, "x"));
}

TEST(TagNumberListTest, ButtonStates)
{
    TagNumberList list("SS", {});
    EXPECT_FALSE(list.canEdit());
    EXPECT_FALSE(list.canMoveDown());
    // The rows are assigned without selecting one: editing depends on there being rows, while both
    // moves also need a selection.
    list.values = {"1", "2", "3"};
    EXPECT_TRUE(list.canEdit());
    EXPECT_FALSE(list.canMoveUp());
    EXPECT_FALSE(list.canMoveDown());
    list.selected = 0;
    EXPECT_FALSE(list.canMoveUp());
    EXPECT_TRUE(list.canMoveDown());
    list.selected = 2;
    EXPECT_TRUE(list.canMoveUp());
    EXPECT_FALSE(list.canMoveDown());
}

TEST(TagATTest, HexFields)
{
    struct Case
    {
        const char* text;
        int value; // -1: refused
    } cases[] = {{"12345", 0x2345}, {"0x0018", 0x18}, {" 1030", 0x1030}, {"fFfF", 0xFFFF},
                 {"0X1g", 0x1},      {"x12", -1},      {"", -1},         {"0x", 0}};
    // More than four digits keep the low 16 bits, so 12345 becomes 0x2345. Parsing stops at the
    // first character that is not a hex digit, as in "0X1g". A text with no leading digit is
    // refused, but the prefix "0x" alone counts as 0. The -1 used for a refusal cannot collide
    // with a 16-bit result.
    for (const auto& c : cases) {
        const auto v = TagAT::ParseHex(c.text);
        EXPECT_EQ(v ? int(*v) : -1, c.value) << c.text;
    }
    // The text has upper-case digits with neither prefix nor leading zeros.
    EXPECT_EQ(TagAT::HexText(0x0008), "8");
    EXPECT_EQ(TagAT::HexText(0xABCD), "ABCD");
}

TEST(TagChoicesTest, ModalityAndSex)
{
    // The lookup ignores case and surrounding blanks. Row 0 is the empty choice and also the
    // answer for an unknown code, so a real match must be above 0.
    const long mr = TagChoices::ModalityRow(" mr ");
    ASSERT_GT(mr, 0);
    EXPECT_EQ(TagChoices::ModalityCodes()[std::size_t(mr)], "MR");
    EXPECT_EQ(TagChoices::ModalityDescription(mr), "Magnetic Resonance");
    EXPECT_EQ(TagChoices::ModalityRow("ZZ"), 0);
    EXPECT_EQ(TagChoices::ModalityDescription(0), "");
    EXPECT_EQ(TagChoices::ModalityCodes().front(), "");

    // The padding blank is ignored, but unlike the modality the letter must be upper case;
    // anything unknown falls back to index 0.
    EXPECT_EQ(TagChoices::SexIndex("F "), 2);
    EXPECT_EQ(TagChoices::SexIndex("f"), 0);
    EXPECT_EQ(TagChoices::SexIndex(""), 0);
    EXPECT_EQ(TagChoices::SexText(2), "Female");
    // The stored value carries a trailing blank to reach the even length DICOM requires, and index
    // 0 stores an empty value.
    EXPECT_EQ(TagChoices::SexValue(1), "M ");
    EXPECT_EQ(TagChoices::SexValue(0), "");
    EXPECT_EQ(TagChoices::SexText(4), "");
}
