/*
 * Checks the in-memory behaviour of CDicomTag and of CDicomTag7FE0, which holds pixel frames: how
 * elements are built, padded, copied, nested, turned into text and measured. The helpers feed raw
 * bytes, numbers or strings into Create, so a test can set up values exactly, while other tests
 * use the constructors that look up the VR or convert text. Trees are built from the inside out
 * with InsertTag, which takes over the heap objects it is given, so only the outermost element
 * belongs to the test. Each test builds its own elements and shares no state with the others.
 */
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts the length in one of two fields: the 16-bit one when n is below 65536, else the 32-bit one,
// with the other left 0. Four bytes give (4, 0), 70000 bytes give (0, 70000). A caller that hands
// the result to InsertTag must release() it first, or it would be deleted twice.
std::unique_ptr<CDicomTag> Tag(unsigned short g, unsigned short e, const char* vr, const void* bytes,
                               unsigned int n)
{
    auto t = std::make_unique<CDicomTag>();
    t->Create(g, e, CStringA(vr), 0, n < 65536 ? (unsigned short)n : 0, n < 65536 ? 0 : n,
              static_cast<const unsigned char*>(bytes));
    return t;
}

// The values go in as the host lays them out in memory, without a byte swap, so T must have the
// width the VR calls for: uint16_t for US, double for FD. The vector dies on return, so the tests
// rely on Create copying the bytes.
template <typename T>
std::unique_ptr<CDicomTag> Numbers(unsigned short g, unsigned short e, const char* vr, std::vector<T> v)
{
    return Tag(g, e, vr, v.data(), (unsigned int)(v.size() * sizeof(T)));
}

// Takes the length from the string object and adds no pad byte here. Embedded zeros count if the
// caller builds the string with an explicit length, as for "\x01\x00" with 2.
std::unique_ptr<CDicomTag> Text(unsigned short g, unsigned short e, const char* vr, const std::string& s)
{
    return Tag(g, e, vr, s.data(), (unsigned int)s.size());
}

// An item (FFFE,E000) with no value and the undefined length 0xFFFFFFFF. It is returned as a raw
// pointer because it is meant for InsertTag, whose parent then owns it.
CDicomTag* NewItem()
{
    auto* item = new CDicomTag();
    item->Create(0xFFFE, 0xE000, CStringA(""), 0, 0, 0xFFFFFFFF, nullptr);
    return item;
}
} // namespace

// Covers the lookups that need more than an exact match: element 0000 of a group is its length,
// and 6002 and 5410 belong to repeating groups. A private element such as (0009,1001) is not found
// and leaves VR and description empty, not null.
TEST(CDicomTag, DictionaryLookupAtConstruction)
{
    struct Case
    {
        unsigned short g, e;
        const char* vr;
        const char* description;
    } cases[] = {
        {0x0028, 0x0000, "UL", "Group Length"},
        {0x0010, 0x0010, "PN", "Patient's Name"},
        {0x6002, 0x3000, "OW", "Overlay Data"},
        {0x5410, 0x0100, "SQ", "Waveform Sequence"},
        {0x0009, 0x1001, "", ""},
    };
    for (const Case& c : cases)
    {
        CDicomTag t(c.g, c.e);
        EXPECT_STREQ(t.GetVR(), c.vr) << std::hex << c.g << "," << c.e;
        EXPECT_STREQ(t.GetDescription(), c.description) << std::hex << c.g << "," << c.e;
    }
}

TEST(CDicomTag, LengthFieldRuleAndPadding)
{
    // 70000 is more than 65535, the most a 16-bit length can hold, so even an LO has to move to
    // the 32-bit field.
    std::string big(70000, 'A');
    CDicomTag lo(0x0008, 0x0080); // LO
    ASSERT_TRUE(lo.SetData(reinterpret_cast<const unsigned char*>(big.data()), (unsigned)big.size()));
    EXPECT_EQ(lo.GetLongSize(), 70000u);
    EXPECT_EQ(lo.GetShortSize(), 0u);

    CDicomTag ut(0x0008, 0x0119); // UT: long form even when short
    ut.SetData(reinterpret_cast<const unsigned char*>("0123456789"), 10);
    EXPECT_EQ(ut.GetLongSize(), 10u);
    EXPECT_EQ(ut.GetShortSize(), 0u);

    // DICOM values have even length: text is filled up with a space, so "ABC" becomes four bytes.
    // The UID below gets a zero byte instead, 5 characters becoming 6.
    CDicomTag pn(0x0010, 0x0010, "DOE^JO");
    pn.SetData(reinterpret_cast<const unsigned char*>("ABC"), 3);
    ASSERT_EQ(pn.GetShortSize(), 4u);
    EXPECT_EQ(std::string((char*)pn.GetData(), 4), "ABC ");

    CDicomTag ui(0x0008, 0x0016, "1.2.3");
    ASSERT_EQ(ui.GetDataSize(), 6u);
    EXPECT_EQ(ui.GetData()[5], 0);

    // Text construction trims before padding.
    CDicomTag cs(0x0008, 0x0060, CStringA("  CT  "), CStringA("ISO_IR 100"));
    EXPECT_EQ(std::string((char*)cs.GetData(), cs.GetDataSize()), "CT");

    // A UI element made by the full Create names its UID.
    CDicomTag sop;
    const char uid[] = "1.2.840.10008.5.1.4.1.1.2";
    // The VR is passed in lower case on purpose; Create must store it as "UI". strlen leaves the
    // terminator out of the value.
    sop.Create(0x0008, 0x0016, CStringA("ui"), 0, (unsigned short)strlen(uid), 0, (const unsigned char*)uid);
    EXPECT_STREQ(sop.GetVR(), "UI");
    EXPECT_FALSE(sop.GetUIDDescription().IsEmpty());
}

// Text given with a numeric VR is stored in binary, so the size follows the VR and not the text:
// "70000" as UL takes 4 bytes. Text that is no number still gives a full-width value, 0.
TEST(CDicomTag, NumbersFromText)
{
    struct Case
    {
        const char* vr;
        const char* text;
        unsigned int size;
        double expected;
    } cases[] = {{"US", "512", 2, 512},       {"SS", "-7", 2, -7},   {"UL", "70000", 4, 70000},
                 {"SL", "-70000", 4, -70000}, {"FL", "1.5", 4, 1.5}, {"FD", "-2.25", 8, -2.25},
                 {"US", "junk", 2, 0}};
    for (const Case& c : cases)
    {
        CDicomTag t(0x0009, 0x1010, CStringA(c.vr), CStringA(c.text), CStringA(""));
        ASSERT_EQ(t.GetDataSize(), c.size) << c.vr << " " << c.text;
        double v = t.IsDecimalNumber() ? t.GetDecimalValue() : (double)t.GetIntegerValue();
        // UL is read again through the unsigned getter, which replaces the signed result.
        if (std::string(c.vr) == "UL") v = t.GetUIntegerValue();
        EXPECT_EQ(v, c.expected) << c.vr << " " << c.text;
    }
    // OB cannot be built from text: the constructor leaves the tag blank, with group 0 and no
    // data, which is how a caller can tell.
    CDicomTag ob(0x0009, 0x1010, CStringA("OB"), CStringA("1"), CStringA(""));
    EXPECT_EQ(ob.GetGroup(), 0);
    EXPECT_EQ(ob.GetDataSize(), 0u);
}

TEST(CDicomTag, DeepAndCleanCopies)
{
    // sequence > item > { group length, (0008,0100), (0040,A730) > item > {(0040,0000), (0040,A040)} }
    CDicomTag sq(0x0040, 0xA043);
    sq.SetDescription(CStringA("outer"));
    CDicomTag* item = NewItem();
    item->InsertTag(Tag(0x0008, 0x0000, "UL", "\x08\0\0\0", 4).release());
    item->InsertTag(new CDicomTag(0x0008, 0x0100, "T-1234"));
    auto* content = new CDicomTag(0x0040, 0xA730);
    CDicomTag* inner = NewItem();
    inner->InsertTag(Tag(0x0040, 0x0000, "UL", "\x08\0\0\0", 4).release());
    inner->InsertTag(new CDicomTag(0x0040, 0xA040, "TEXT"));
    content->InsertTag(inner);
    item->InsertTag(content);
    sq.InsertTag(item);
    EXPECT_STREQ(item->GetVR(), "SQ"); // an item with children is sequence-like in memory

    // With false, everything is copied, group lengths included. The copy must equal the source yet
    // share no child with it, and each parent pointer must lead into the copy, or it would dangle
    // once the source is gone.
    CDicomTag copy(sq, false);
    EXPECT_TRUE(copy == sq);
    EXPECT_NE(copy.GetSQTag(0UL), sq.GetSQTag(0UL));
    EXPECT_EQ(copy.GetSQTag(0UL)->GetParentTag(), &copy);
    EXPECT_EQ(copy.GetSQTag(0UL)->GetSQTag(1UL)->GetParentTag(), copy.GetSQTag(0UL));

    CDicomTag clean(&sq, true);
    ASSERT_EQ(clean.GetSQTagCount(), 1u);
    CDicomTag* cleanItem = clean.GetSQTag(0UL);
    // Of the item's three children only (0008,0100) is left: the clean copy drops the group length
    // and the nested content sequence (0040,A730).
    ASSERT_EQ(cleanItem->GetSQTagCount(), 1u);
    EXPECT_EQ(cleanItem->GetSQTag(0UL)->GetElement(), 0x0100);
    // Items carry VR SQ in memory, so they get defined lengths too: (0008,0100) is 8 + 6, the item 8 + 14.
    EXPECT_EQ(cleanItem->GetLongSize(), 14u);
    EXPECT_EQ(clean.GetLongSize(), 22u);

    // Copying an element's own child into it must not read freed memory.
    CDicomTag self(sq, false);
    // Child 2 of the item is (0040,A730), which lives inside the tree that Modify replaces, so its
    // content has to be taken before the old children are freed. The element then becomes
    // (0040,A730) itself, and its item still has the group length at index 0 and (0040,A040) at 1.
    self.Modify(self.GetSQTag(0UL)->GetSQTag(2UL), false);
    EXPECT_EQ(self.GetElement(), 0xA730);
    EXPECT_EQ(self.GetSQTag(0UL)->GetSQTag(1UL)->GetElement(), 0xA040);
}

// InsertTag keeps the very object it is given, while AddTag stores a copy, so stack objects may be
// passed to it.
TEST(CDicomTag, AddTagKeepsOrderAndOwnership)
{
    CDicomTag item;
    item.Create(0xFFFE, 0xE000);
    for (auto [g, e] : {std::pair{0x0008, 0x0005}, {0x0010, 0x0010}, {0x0020, 0x000D}})
        item.InsertTag(new CDicomTag((unsigned short)g, (unsigned short)e));
    CDicomTag id(0x0010, 0x0020, "ID1");
    // (0010,0020) sorts after (0010,0010) and before (0020,000D), so the copy lands at index 2 and
    // not at the end.
    item.AddTag(&id);
    ASSERT_EQ(item.GetSQTagCount(), 4u);
    EXPECT_EQ(item.GetSQTag(2UL)->GetElement(), 0x0020);
    EXPECT_NE(item.GetSQTag(2UL), &id);
    EXPECT_EQ(item.GetSQTag(2UL)->GetParentTag(), &item);

    // The item already has a (0010,0010), so AddTag replaces it in place: the count stays 4 and
    // the new one must again point to its parent.
    CDicomTag name(0x0010, 0x0010, "NEW^NAME");
    item.AddTag(&name);
    EXPECT_EQ(item.GetSQTagCount(), 4u);
    EXPECT_EQ(item.GetSQTag(1UL)->GetAsciiString(), CStringA("NEW^NAME"));
    EXPECT_EQ(item.GetSQTag(1UL)->GetParentTag(), &item);

    // An index past the end is ignored, so only the second call removes something and 4 becomes 3.
    item.RemoveSequence(10);
    item.RemoveSequence(0);
    EXPECT_EQ(item.GetSQTagCount(), 3u);
    EXPECT_EQ(item.GetSQTag(7UL), nullptr);
}

TEST(CDicomTag, DisplayTexts)
{
    struct Case
    {
        std::unique_ptr<CDicomTag> tag;
        const char* text;
    };
    // Case holds a unique_ptr and cannot be copied, so the entries are moved in one by one instead
    // of through an initializer list.
    std::vector<Case> cases;
    // (0028,0010) joins its values with a slash, where the other numbers here use the DICOM
    // backslash. A space follows each number, also the last.
    cases.push_back({Numbers<uint16_t>(0x0028, 0x0010, "US", {512, 256}), "512 /256 "});
    cases.push_back({Numbers<int16_t>(0x0028, 0x0106, "SS", {-1, 2}), "-1 \\2 "});
    cases.push_back({Numbers<uint32_t>(0x0009, 0x1000, "UL", {4000000000u}), "4000000000 "});
    cases.push_back({Numbers<int32_t>(0x0009, 0x1000, "SL", {-5, 6}), "-5 \\6 "});
    cases.push_back({Numbers<float>(0x0009, 0x1000, "FL", {1.5f}), "1.500000 "});
    // NaN is displayed as 0.0; the full-size text at the end of this test does show it as nan.
    cases.push_back({Numbers<double>(0x0009, 0x1000, "FD", {NAN, 2}), "0.0 \\2.000000 "});
    cases.push_back({Numbers<uint16_t>(0x0009, 0x1000, "AT", {0x0010, 0x0020}), "0010, 0020"});
    // Without a VR the bytes decide: 01 00 is shown as the number 1, while the printable "AB"
    // stays text.
    cases.push_back({Text(0x0009, 0x1000, "", std::string("\x01\x00", 2)), "1"});
    cases.push_back({Text(0x0009, 0x1000, "", "AB"), "AB"});
    cases.push_back({Text(0x0010, 0x4000, "LT", std::string(200, 'x')), "(Long Size Data)"});
    cases.push_back({Text(0x0010, 0x0010, "PN", "DOE^JOHN"), "DOE^JOHN"});
    cases.push_back({Text(0x0010, 0x0010, "PN", ""), ""});
    cases.push_back({Text(0x7FE0, 0x0010, "OB", "\x01\x02\x03\x04"), "0"});
    auto frame = Text(0x7FE0, 0x0010, "", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a");
    frame->SetVR(CStringA(""));
    // Text put the length 10 in the 16-bit field, so it is moved to the 32-bit one, on which the
    // guess depends. The guess is checked before the tag is moved into the list, since frame is
    // empty afterwards.
    frame->SetLongSize(10); // read with a 32-bit length: guessed OB
    frame->SetShortSize(0);
    ASSERT_STREQ(frame->GetPossibleVR(), "OB");
    cases.push_back({std::move(frame), "(Frame Data)"});
    for (Case& c : cases)
        EXPECT_STREQ(c.tag->DataToCString(CStringA("ISO_IR 100")), c.text) << c.tag->GetVR();

    // The same 200 characters that gave only a placeholder above come out whole here.
    auto lt = Text(0x0010, 0x4000, "LT", std::string(200, 'x'));
    EXPECT_EQ(lt->DataToCStringFullSize(CStringA("")).GetLength(), 200);
    auto nan = Numbers<double>(0x0009, 0x1000, "FD", {NAN});
    EXPECT_NE(nan->DataToCStringFullSize(CStringA("")).Find("nan"), -1);
}

TEST(CDicomTag, NumberTextsAndParsers)
{
    struct Case
    {
        const char* text;
        int integer;
        double real;
    } parsers[] = {{"  12", 12, 12},    {"-3", -3, -3},
                   {"2.9E0", 2, 2.9},   {"", 0, 0},
                   {"   ", 0, 0},       {"7 mm", 7, 7},
                   {"40\\400", 40, 40}, {"-40.7", -40, -40.7},
                   {"+5", 5, 5},        {"99999999999", 2147483647, 99999999999.0}};
    for (const Case& c : parsers)
    {
        // The parsers get a writable pointer, so each works on its own copy of the text.
        std::string a = c.text, b = c.text;
        EXPECT_EQ(CDicomTag::AsciiToInteger(a.data()), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(CDicomTag::AsciiToDouble(b.data()), c.real) << c.text;
    }
    // The member form goes by the VR: IS and DS are parsed, but a CS that holds "12" gives 0.
    EXPECT_EQ(Text(0x0020, 0x0013, "IS", "12\\13")->AsciiToInteger(), 12);
    EXPECT_EQ(Text(0x0028, 0x1050, "DS", "-40.7")->AsciiToInteger(), -40);
    EXPECT_EQ(Text(0x0008, 0x0060, "CS", "12")->AsciiToInteger(), 0);
    EXPECT_EQ(Text(0x0008, 0x0060, "CS", "12")->GetIntegerValue(), 0);
    // The signed getter reads the 16 bits as a short: 40000 - 65536 = -25536. Values above 32767
    // need GetUIntegerValue.
    EXPECT_EQ(Numbers<uint16_t>(0x0028, 0x0010, "US", {40000})->GetIntegerValue(), -25536);
    EXPECT_EQ(Numbers<uint16_t>(0x0028, 0x0010, "US", {40000})->GetUIntegerValue(), 40000u);
    // DS is a text VR, so the eight raw bytes of the double 1.0 are not taken as a number.
    EXPECT_EQ(Numbers<double>(0x0018, 0x1063, "DS", {1.0})->GetDecimalValue(), 0);

    struct NumberText
    {
        std::unique_ptr<CDicomTag> tag;
        const char* text;
    };
    std::vector<NumberText> numbers;
    numbers.push_back({Numbers<uint16_t>(0x0028, 0x0010, "US", {512, 65535}), "512\\65535"});
    numbers.push_back({Numbers<int16_t>(0x0028, 0x0106, "SS", {-1}), "-1"});
    numbers.push_back({Numbers<uint32_t>(0x0009, 0x1000, "UL", {4000000000u}), "4000000000"});
    // FL always gets two decimals here; 1.005f lies just below 1.005 and so rounds to 1.00. In the
    // DS rows a whole number loses its decimals instead: "2.0 " becomes "2".
    numbers.push_back({Numbers<float>(0x0009, 0x1000, "FL", {1.005f, 2}), "1.00\\2.00"});
    numbers.push_back({Text(0x0028, 0x0030, "DS", "0.5\\2.0 "), "0.50\\2"});
    numbers.push_back({Text(0x0028, 0x0030, "DS", "1.234\\-1.5"), "1.23\\-1.50"});
    numbers.push_back({Text(0x0020, 0x0013, "IS", " 7\\8 "), "7\\8"});
    numbers.push_back({Text(0x0010, 0x0010, "PN", "A"), ""});
    for (NumberText& n : numbers)
        EXPECT_STREQ(n.tag->NumberStringToCSting(), n.text) << n.tag->GetVR();
}

TEST(CDicomTag, ShortTextIntoBuffer)
{
    struct Case
    {
        std::unique_ptr<CDicomTag> tag;
        bool ok;
        const char* text;
    };
    std::vector<Case> cases;
    cases.push_back({Text(0x7FE0, 0x0010, "OW", "\1\2"), true, "Image Dat"});
    cases.push_back({Text(0x0009, 0x1000, "OB", "\1\2"), true, "Binary Da"}); // cut to size - 2
    cases.push_back({Text(0x0010, 0x0010, "PN", "DOE^JOHN^LONGER"), true, "DOE^JOHN^"});
    cases.push_back({Numbers<uint16_t>(0x0028, 0x0010, "US", {40000}), true, "-25536"});
    cases.push_back({Numbers<double>(0x0009, 0x1000, "FD", {0.5}), true, "0.500000"});
    cases.push_back({Text(0x0010, 0x0010, "PN", ""), false, ""});
    for (Case& c : cases)
    {
        // With 11 bytes at most 9 characters are kept, so "DOE^JOHN^LONGER" ends after its second
        // caret. An empty value returns false, and the buffer is then not looked at.
        char buffer[11] = {};
        EXPECT_EQ(c.tag->GetTagData(buffer, sizeof buffer), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_STREQ(buffer, c.text);
        }
    }
    // One byte leaves no room for a character and its terminator, so the call must refuse.
    char tiny[1];
    EXPECT_FALSE(Text(0x0010, 0x0010, "PN", "A")->GetTagData(tiny, 1));
}

TEST(CDicomTag, PixelDataFrames)
{
    CDicomTag7FE0 pixels(0x7FE0, 0x0010);
    // The tag takes over the buffers and the test never frees them.
    for (int i = 0; i < 3; ++i)
        pixels.AddFrame(static_cast<unsigned char*>(calloc(4, 1)), 4);
    // Index 5 is past the three frames, so the frame is appended and becomes number 3.
    pixels.InsertFrame(5, static_cast<unsigned char*>(calloc(8, 1)), 8);
    ASSERT_EQ(pixels.GetFrameCount(), 4u);
    EXPECT_EQ(pixels.GetFrameSize(3), 8u);
    // At an index in use, InsertFrame replaces the frame and does not shift the rest: the sizes
    // are then 4, 2, 4, 8, which add up to the 18 checked below.
    pixels.InsertFrame(1, static_cast<unsigned char*>(calloc(2, 1)), 2);
    EXPECT_EQ(pixels.GetFrameSize(1), 2u);
    EXPECT_EQ(pixels.GetFrame(9), nullptr);
    EXPECT_EQ(pixels.GetFrameSize(9), 0u);
    EXPECT_EQ(pixels.GetFramesSize(), 18u);

    pixels.AddFrame(nullptr, 0); // skipped by the copy
    CDicomTag7FE0 copy(&pixels);
    EXPECT_EQ(copy.GetFrameCount(), 4u);
    EXPECT_NE(copy.GetFrame(0), pixels.GetFrame(0));

    CDicomTag7FE0 other;
    // Unlike the copy constructor, Modify keeps the empty frame, hence 5 frames and not 4.
    other.Modify(&pixels);
    EXPECT_EQ(other.GetFrameCount(), 5u);
    // A copy through the base class is a plain element with the value but no frames.
    std::unique_ptr<CDicomTag> plain(new CDicomTag(pixels, false));
    EXPECT_EQ(dynamic_cast<CDicomTag7FE0*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetGroup(), 0x7FE0);
}

TEST(CDicomTag, ClassificationTables)
{
    // Elements that may not be changed include the transfer syntax, the pixel data, the rows and
    // private elements.
    EXPECT_FALSE(CDicomTag::CanChange(0x0002, 0x0010));
    EXPECT_TRUE(CDicomTag::CanChange(0x0010, 0x0010));
    EXPECT_FALSE(CDicomTag::CanChange(0x7FE0, 0x0010));
    EXPECT_FALSE(CDicomTag::CanChange(0x0028, 0x0010));
    EXPECT_FALSE(CDicomTag::CanChange(0x0009, 0x1001));
    EXPECT_TRUE(CDicomTag::IsTagWithLongSizeData(CStringA("UR")));
    // An unknown, empty VR counts as one with a 32-bit length.
    EXPECT_TRUE(CDicomTag::IsTagWithLongSizeData(CStringA("")));
    EXPECT_FALSE(CDicomTag::IsTagWithLongSizeData(CStringA("LO")));
    EXPECT_TRUE(CDicomTag::IsRetired(0x0020, 0x3150));
    EXPECT_TRUE(CDicomTag::IsRetired(0x0028, 0x0105));
    EXPECT_FALSE(CDicomTag::IsRetired(0x0028, 0x0106));
    EXPECT_TRUE(CDicomTag(0x0010, 0x0020).IsPatientTag());
    // A group length does not count as patient data, although its group is 0010.
    EXPECT_FALSE(CDicomTag(0x0010, 0x0000).IsPatientTag());
    EXPECT_TRUE(CDicomTag(0x0032, 0x1032).IsPhysicianTag());
    EXPECT_TRUE(CDicomTag(0x0020, 0x000D).IsStudyTag());
    EXPECT_TRUE(CDicomTag(0x0028, 0x0010).IsImageTag());

    struct Charset
    {
        const char* value;
        unsigned int codePage;
    } charsets[] = {{"", 0},
                    {"ISO_IR 100", 28591},
                    {"ISO_IR 192", 65001},
                    {"ISO_IR 148", 28599},
                    {"\\ISO 2022 IR 87", 50222},
                    {"ISO_IR 6", 20127},
                    {"SOMETHING", 0}};
    for (const Charset& c : charsets)
        EXPECT_EQ(CDicomTag::CStringCodePageToUINTCodePage(CStringA(c.value)), c.codePage) << c.value;
}

TEST(CDicomTag, AnonymisingPersonNamesStaysInsideTheFile)
{
    CDicomTag sq(0x0040, 0xA730);
    CDicomTag* item = NewItem();
    auto* name = new CDicomTag(0x0009, 0x1010, CStringA("PN"), CStringA("SMITH"), CStringA(""));
    // The offset is where the value starts in the file buffer. SMITH is padded to 6 bytes, so
    // bytes 4 to 9 turn into spaces and the 6 after them stay.
    name->SetOffset(4);
    item->InsertTag(name);
    auto* far = new CDicomTag(0x0009, 0x1011, CStringA("PN"), CStringA("JONES"), CStringA(""));
    far->SetOffset(100); // beyond the buffer: left alone
    item->InsertTag(far);
    sq.InsertTag(item);
    unsigned char file[16];
    memset(file, 'x', sizeof file);
    CDicomTag::AnonymizePrivatePNTags(file, sizeof file, &sq);
    EXPECT_EQ(std::string((char*)file, 16), "xxxx      xxxxxx");
    // The form without a buffer blanks the values held in memory and keeps their length. The name
    // pointer is still valid because the tree owns the tag.
    CDicomTag::AnonymizePrivatePNTags(&sq);
    EXPECT_EQ(std::string((char*)name->GetData(), 6), "      ");
}

TEST(CDicomTag, EncodedSizes)
{
    // (0008,1140) SQ of one undefined-length item holding a UI of 6 bytes and an undefined-length UN
    // sequence whose item holds an implicit (0009,1000) of 4 bytes.
    CDicomTag sq(0x0008, 0x1140);
    // An undefined length is what adds the 8-byte sequence end to the size; each undefined-length
    // item adds an item end likewise.
    sq.SetLongSize(0xFFFFFFFF);
    CDicomTag* item = NewItem();
    item->InsertTag(new CDicomTag(0x0008, 0x1150, "1.2.3"));
    auto* un = new CDicomTag();
    un->Create(0x0009, 0x1020, CStringA("UN"), 0, 0, 0xFFFFFFFF, nullptr);
    CDicomTag* unItem = NewItem();
    unItem->InsertTag(Text(0x0009, 0x1000, "LO", "ABCD").release());
    un->InsertTag(unItem);
    item->InsertTag(un);
    sq.InsertTag(item);
    // explicit: SQ 12 + item 8 + UI (8 + 6) + UN (12 + item 8 + (8 + 4) + 8 + 8) + item end 8 + SQ end 8
    EXPECT_EQ(CDicomTag::CalculateTagSize(&sq, true), 12u + 8 + 14 + 48 + 8 + 8);
    // implicit: headers of 8 everywhere
    EXPECT_EQ(CDicomTag::CalculateTagSize(&sq, false), 8u + 8 + 14 + 44 + 8 + 8);
    EXPECT_EQ(CDicomTag::CalculateTagSize(nullptr, true), 0u);
}
