// Value copies, the type inspector, the selection text and the number lists.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderTestFiles.h"
#include "HexInspector.h"
#include "NumberList.h"
#include "TagValueCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
std::string U8(const CString& s)
{
    return s.ToUtf8();
}

// Two lower-case digits per byte, the form in which the expected value is given. The buffer of 3
// holds the two digits and the terminator.
std::string Hex(const unsigned char* p, uint64_t n)
{
    std::string out;
    char b[3];
    for (uint64_t i = 0; i < n; ++i)
    {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

// The sum of the item lengths in encapsulated pixel data, as pydicom's bytes give them.
uint64_t EncapsulatedBytes(const std::string& path)
{
    // The script walks the items by their 8-byte headers, little-endian group, element and length,
    // adding up the lengths. It stops at the first other tag, such as the sequence delimiter, or
    // when no full header is left. Headers are not counted: items of 0 and 100 bytes give 100.
    const testsupport::CommandResult r = testsupport::Run({testsupport::kPython, "-c",
                                                           "import pydicom,struct,sys\n"
                                                           "b=pydicom.dcmread(sys.argv[1]).PixelData\n"
                                                           "i=t=0\n"
                                                           "while i+8<=len(b):\n"
                                                           "  g,e,n=struct.unpack('<HHI',b[i:i+8]); i+=8\n"
                                                           "  if (g,e)!=(0xfffe,0xe000): break\n"
                                                           "  t+=n; i+=n\n"
                                                           "print(t)",
                                                           path});
    // If the script prints no number, stoull throws and the test fails instead of comparing with a
    // made-up size.
    return std::stoull(r.out);
}
} // namespace

TEST(TagValueCopy, CopiesTheHeldBytes)
{
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(HeaderTestFiles().File("nested.dcm").c_str()), true));
    uint64_t size = 1;
    // The buffer belongs to the caller and is released with std::free, not delete.
    unsigned char* copy = TagValueCopy::Copy(*h.GetTag(0x0029, 0x1011), size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Hex(copy, size), PydicomValue("ob_hex"));
    // size still holds the length of this copy, so the 0 expected below has to be written by the
    // next call even though it returns no buffer.
    std::free(copy);
    // An element without value gives no buffer.
    EXPECT_EQ(TagValueCopy::Copy(*h.GetTag(0x0029, 0x1010), size), nullptr);
    EXPECT_EQ(size, 0u);
}

// Encapsulated pixel data has the undefined length: only the fragments' bytes are copied.
TEST(TagValueCopy, UndefinedLengthCopiesOnlyWhatIsHeld)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no pydicom corpus";
    const std::string path = corpus + "/JPEG2000.dcm";
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(path.c_str()), true));
    CDicomTag* pixels = h.GetTag(0x7FE0, 0x0010);
    ASSERT_NE(pixels, nullptr);
    // Makes sure the element really has the undefined length; with an ordinary length the test
    // would not cover its case.
    ASSERT_TRUE(pixels->IsUndefinedLength());
    uint64_t size = 0;
    unsigned char* copy = TagValueCopy::Copy(*pixels, size);
    EXPECT_EQ(size, EncapsulatedBytes(path));
    // FFFFFFFF is the marker in the length field. Taken as a byte count it would ask for almost 4
    // GB that the tag does not hold.
    EXPECT_LT(size, 0xFFFFFFFFull);
    std::free(copy);
}

TEST(HexInspector, ReadsEachType)
{
    // Three stretches: 0x12345678 with its low byte first, four bytes of FF, and "Hello" with a
    // terminator. The tests move the position to choose which one is read.
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF,
                                   0xFF, 'H',  'e',  'l',  'l',  'o',  0};
    auto v = HexInspector::Values(bytes, sizeof bytes, 0);
    EXPECT_EQ(U8(v[0]), "x");
    // The two bytes 78 56 read as 0x5678, which is 22136; all four give 0x12345678, or 305419896,
    // signed and unsigned alike because the top bit is clear.
    EXPECT_EQ(U8(v[3]), "22136");
    EXPECT_EQ(U8(v[5]), "305419896");
    EXPECT_EQ(U8(v[6]), "305419896");
    // The string row runs over printable bytes and stops at 0x12, the fourth one.
    EXPECT_EQ(U8(v[9]), "xV4");
    EXPECT_EQ(U8(v[12]), "0");
    // With every bit set, the signed and unsigned rows of the same width differ: -1 against 255
    // for one byte, -1 against 4294967295 for four.
    v = HexInspector::Values(bytes, sizeof bytes, 4);
    EXPECT_EQ(U8(v[1]), "-1");
    EXPECT_EQ(U8(v[2]), "255");
    EXPECT_EQ(U8(v[4]), "65535");
    EXPECT_EQ(U8(v[5]), "-1");
    EXPECT_EQ(U8(v[6]), "4294967295");
    // As a float these bits are a NaN with its sign bit set, hence the minus sign.
    EXPECT_EQ(U8(v[7]), "-nan");
    EXPECT_EQ(U8(v[0]), ".");
    EXPECT_EQ(U8(HexInspector::Values(bytes, sizeof bytes, 8)[9]), "Hello");

    const double d = 1.5;
    unsigned char eight[8];
    // Copies the double's bytes as they lie in memory, without reading it through a pointer of
    // another type.
    std::memcpy(eight, &d, 8);
    EXPECT_EQ(U8(HexInspector::Values(eight, 8, 0)[8]), "1.500000e+00");

    // On the last byte only the one-byte rows, String and Position show.
    v = HexInspector::Values(bytes, 13, 12);
    for (int row : {0, 1, 2, 9, 12})
        EXPECT_FALSE(v[row].IsEmpty()) << row;
    for (int row : {3, 4, 5, 6, 7, 8, 10, 11})
        EXPECT_TRUE(v[row].IsEmpty()) << row;
    EXPECT_EQ(U8(v[12]), "12");
    // No data or no position: every cell empty.
    for (const auto& cells :
         {HexInspector::Values(nullptr, 0, 0), HexInspector::Values(bytes, 14, HexInspector::kNone)})
        for (const CString& c : cells)
            EXPECT_TRUE(c.IsEmpty());
}

TEST(HexInspector, StringRunLimit)
{
    // One buffer serves all three lengths. A run of 254 is shown in full, while 255 or more leaves
    // the cell empty instead of cutting the text.
    std::vector<unsigned char> run(256, 'a');
    EXPECT_EQ(HexInspector::Values(run.data(), 254, 0)[9].GetLength(), 254);
    EXPECT_TRUE(HexInspector::Values(run.data(), 255, 0)[9].IsEmpty());
    EXPECT_TRUE(HexInspector::Values(run.data(), 256, 0)[9].IsEmpty());
}

TEST(HexInspector, SelectionText)
{
    // The values sit at the edges of what is shown as itself: 0x20 and "z" (0x7A) are kept, while
    // 0x1F, 0x7B and 0x80 become dots.
    const unsigned char bytes[] = {0x1F, 0x20, 'z', 0x7B, 0x80};
    // Both ends are inclusive, so 0 to 4 covers all five bytes and 2 to 2 exactly one. An end of 5
    // lies past the last index and gives an empty text, not a shortened one.
    EXPECT_EQ(U8(HexInspector::SelectionText(bytes, 5, 0, 4)), ". z..");
    EXPECT_EQ(U8(HexInspector::SelectionText(bytes, 5, 2, 2)), "z");
    EXPECT_TRUE(HexInspector::SelectionText(bytes, 5, HexInspector::kNone, 3).IsEmpty());
    EXPECT_TRUE(HexInspector::SelectionText(bytes, 5, 0, 5).IsEmpty());
}

TEST(NumberList, ItemsPerVR)
{
    auto binary = [](const char* vr, std::vector<unsigned char> bytes)
    {
        CDicomTag t(0x0011, 0x1010);
        t.SetVR(vr);
        t.SetData(bytes.data(), unsigned(bytes.size()));
        return t;
    };
    auto text = [](const char* vr, const char* value)
    {
        CDicomTag t(0x0011, 0x1010);
        t.SetVR(vr);
        // strlen leaves the terminator out, so the tag's length is that of the text alone.
        t.SetData(reinterpret_cast<const unsigned char*>(value), unsigned(std::strlen(value)));
        return t;
    };
    struct Case
    {
        CDicomTag tag;
        const char* title;
        std::vector<std::string> items;
    };
    // The FL row has six bytes: the first four are 0x3FC00000, or 1.5, and the two left over give
    // no item. In the text rows a backslash separates values; one at the end adds no item, while
    // two in a row give an empty item between them. A text of 130 digits is replaced by the
    // placeholder.
    Case cases[] = {
        {binary("US", {1, 0, 2, 0, 0xFF, 0xFF}), "Unsigned Short", {"1", "2", "65535"}},
        {binary("SS", {0xFF, 0xFF}), "Signed Short", {"-1"}},
        {binary("UL", {0xFF, 0xFF, 0xFF, 0xFF}), "Unsigned Long", {"4294967295"}},
        {binary("SL", {0xFE, 0xFF, 0xFF, 0xFF}), "Signed Long", {"-2"}},
        {binary("FL", {0, 0, 0xC0, 0x3F, 1, 2}), "Floating Point Single", {"1.500000"}},
        {binary("FD", {0, 0, 0, 0, 0, 0, 0x04, 0x40}), "Floating Point Double", {"2.500000"}},
        {text("IS", " 1\\2\\3 "), "Integer String", {"1", "2", "3"}},
        {text("DS", "1.5\\"), "Decimal String", {"1.5"}},
        {text("DS", "1\\\\2"), "Decimal String", {"1", "", "2"}},
        {text("IS", std::string(130, '7').c_str()), "Integer String", {"(Long Size Data)"}},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that nothing from the previous case can pass for a result of
        // this one.
        CString title;
        std::vector<CString> items;
        ASSERT_TRUE(NumberList::Items(c.tag, title, items)) << c.title;
        EXPECT_EQ(U8(title), c.title);
        std::vector<std::string> got;
        for (const CString& s : items)
            got.push_back(U8(s));
        EXPECT_EQ(got, c.items) << c.title;
    }
    CString title;
    std::vector<CString> items;
    // LO is text without a number meaning, so the call must report that it has no list to offer.
    EXPECT_FALSE(NumberList::Items(text("LO", "1"), title, items));
}
