// The rows of the element lists against dcmdump and pydicom reading the same files.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderRowEngine.h"
#include "HeaderTestFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// dcmdump and pydicom text reaches these tests as std::string, so cells are compared as UTF-8 and
// a failure prints readable text.
std::string U8(const CString& s)
{
    return s.ToUtf8();
}

// pydicom drops the padding space that the list shows.
std::string Unpadded(const CString& s)
{
    std::string t = s.ToUtf8();
    // Trailing spaces go however many there are, while leading ones stay. The empty check must
    // come first, because back() on an empty string is undefined, and a value of spaces alone ends
    // up empty.
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

struct Loaded
{
    CDicomHeader header;
    explicit Loaded(const std::string& name)
    {
        // An EXPECT is used because the ASSERT macros return from the function and cannot stand in
        // a constructor. A failed read is therefore reported while the test body still runs.
        EXPECT_TRUE(header.ReadFile(CStringA(HeaderTestFiles().File(name).c_str()), true));
    }
};

// Reduces rows to (group, element) pairs, so neither row order nor repeats matter to the caller.
// It dereferences each tag, so it must not be given the blank row of an empty item, whose tag is
// null.
std::set<std::pair<unsigned, unsigned>> Tags(const std::vector<HeaderRow>& rows)
{
    std::set<std::pair<unsigned, unsigned>> out;
    for (const HeaderRow& r : rows)
        out.emplace(r.tag->GetGroup(), r.tag->GetElement());
    return out;
}
} // namespace

// Every top-level element is a row whose group, element, VR and size are dcmdump's.
TEST(HeaderRowEngine, AllTabMatchesDcmdump)
{
    Loaded f("nested.dcm");
    const auto rows =
        HeaderRowEngine::ListRows(f.header, f.header.GetCodePageString(), {}, HeaderRowColours::GroupLengths);
    const auto dump = DcmdumpTopLevel(HeaderTestFiles().File("nested.dcm"));
    // Must be an ASSERT: the loop indexes both lists with the same i, and a shorter dump would be
    // read past its end.
    ASSERT_EQ(rows.size(), dump.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        char tag[16];
        // Four upper-case digits with leading zeros, so group 8 is expected as "0008". The cells
        // compared are 0 for the group, 1 for the element, 3 for the VR and 4 for the length.
        std::snprintf(tag, sizeof tag, "%04X", dump[i].group);
        EXPECT_EQ(U8(rows[i].cells[0]), tag);
        std::snprintf(tag, sizeof tag, "%04X", dump[i].element);
        EXPECT_EQ(U8(rows[i].cells[1]), tag) << i;
        EXPECT_EQ(U8(rows[i].cells[3]), dump[i].vr) << U8(rows[i].cells[0]) << "," << U8(rows[i].cells[1]);
        EXPECT_EQ(U8(rows[i].cells[4]), dump[i].length)
            << U8(rows[i].cells[0]) << "," << U8(rows[i].cells[1]);
    }
}

TEST(HeaderRowEngine, TabsAndFilters)
{
    Loaded f("nested.dcm");
    // The character set is fixed here because these checks look at which tags are listed, not at
    // how their values decode. The first filter member picks the tab, the second drops elements
    // without value and the third drops odd groups.
    auto rows = [&](HeaderRowFilter filter)
    { return HeaderRowEngine::ListRows(f.header, "ISO_IR 100", filter, HeaderRowColours::GroupLengths); };

    const auto patient = Tags(rows({1, false, false}));
    EXPECT_TRUE(patient.count({0x0008, 0x0050}));
    EXPECT_TRUE(patient.count({0x0010, 0x0010}));
    EXPECT_FALSE(patient.count({0x0010, 0x0000}));
    const auto image = Tags(rows({4, false, false}));
    EXPECT_FALSE(image.count({0x0028, 0x0000}));
    EXPECT_FALSE(image.count({0x0028, 0x0001}));
    // The first entry names the pair type with unsigned members; the braced entries after it
    // convert to that type, so it has to stay first.
    for (auto t : {std::pair{0x0028u, 0x0002u},
                   {0x0028u, 0x0008u},
                   {0x0028u, 0x1201u},
                   {0x0008u, 0x0008u},
                   {0x0008u, 0x0018u}})
        EXPECT_TRUE(image.count(t)) << std::hex << t.first << "," << t.second;
    const auto study = Tags(rows({2, false, false}));
    // The whole set is compared, so this tab must also leave out the other elements of group 0008,
    // its group length included.
    EXPECT_EQ(study, (std::set<std::pair<unsigned, unsigned>>{{0x0008, 0x0020}, {0x0008, 0x0030}}));
    EXPECT_EQ(Tags(rows({3, false, false})), (std::set<std::pair<unsigned, unsigned>>{{0x0008, 0x0090}}));

    // Odd groups are the private ones in DICOM, so a remainder of 0 means that no private element
    // got through the filter.
    for (const HeaderRow& r : rows({0, false, true}))
        EXPECT_EQ(r.tag->GetGroup() % 2, 0);
    const auto noEmpty = Tags(rows({0, true, false}));
    EXPECT_FALSE(noEmpty.count({0x0008, 0x0090}));
    EXPECT_FALSE(noEmpty.count({0x0029, 0x1010}));
    // A sequence with items counts as having a value, so hiding empty elements must not hide it.
    EXPECT_TRUE(noEmpty.count({0x0040, 0x0275}));
}

TEST(HeaderRowEngine, ValueCells)
{
    Loaded f("nested.dcm");
    const CStringA cs = f.header.GetCodePageString();
    // Builds the row of a single element and takes cell 5, the value column. The tag is
    // dereferenced unchecked, so each element asked for has to exist in nested.dcm.
    auto value = [&](unsigned short g, unsigned short e)
    { return HeaderRowEngine::MakeRow(*f.header.GetTag(g, e), cs, HeaderRowColours::GroupLengths).cells[5]; };

    EXPECT_EQ(Unpadded(value(0x0010, 0x0010)), PydicomValue("patient_name"));
    // A long number list: its first 8188 characters and "...".
    const CString longList = value(0x0029, 0x1013);
    // 8188 characters of the list plus the three dots make 8191.
    EXPECT_EQ(longList.GetLength(), 8191);
    EXPECT_EQ(U8(longList.Right(3)), "...");
    // Numbers are separated by a space and a slash: five digits, the space, the slash and five
    // more digits fill the 12 characters compared.
    EXPECT_EQ(U8(longList.Left(12)), "65535 /65535");
    EXPECT_EQ(U8(value(0x0020, 0x4000)), "(Long Size Data)");
    // Dates and times go through the display formatting.
    EXPECT_NE(U8(value(0x0008, 0x0020)), "20240131");
    EXPECT_EQ(U8(value(0x0008, 0x0030)), "10:15:30");
}

TEST(HeaderRowEngine, Colours)
{
    Loaded f("nested.dcm");
    // Asks for the style of one element under a given colour scheme, so the same element can be
    // compared under both. Under Editability (0028,0008) turns from Plain to ReadOnly and
    // (0028,0010) from Plain to Protected, while a group length is ReadOnly under either.
    auto style = [&](unsigned short g, unsigned short e, HeaderRowColours c)
    { return HeaderRowEngine::StyleOf(*f.header.GetTag(g, e), c); };
    using S = HeaderRowStyle;
    EXPECT_EQ(style(0x0008, 0x0000, HeaderRowColours::GroupLengths), S::ReadOnly);
    EXPECT_EQ(style(0x0028, 0x0008, HeaderRowColours::GroupLengths), S::Plain);
    EXPECT_EQ(style(0x0028, 0x0010, HeaderRowColours::GroupLengths), S::Plain);
    EXPECT_EQ(style(0x0008, 0x0000, HeaderRowColours::Editability), S::ReadOnly);
    EXPECT_EQ(style(0x0028, 0x0008, HeaderRowColours::Editability), S::ReadOnly);
    EXPECT_EQ(style(0x0028, 0x0010, HeaderRowColours::Editability), S::Protected);
    EXPECT_EQ(HeaderRowEngine::TextColour(S::ReadOnly, 2), RGB(196, 0, 0));
    EXPECT_EQ(HeaderRowEngine::BackColour(S::ReadOnly, 2), RGB(208, 208, 208));
    // The second argument is the column. A missing VR turns the text red in column 3, where the VR
    // stands, and leaves column 2 black.
    EXPECT_EQ(HeaderRowEngine::TextColour(S::MissingVR, 3), RGB(196, 0, 0));
    EXPECT_EQ(HeaderRowEngine::TextColour(S::MissingVR, 2), RGB(0, 0, 0));
    EXPECT_EQ(HeaderRowEngine::TextColour(S::Protected, 0), RGB(0, 0, 196));

    // Built by hand and never given a VR, which is what makes it MissingVR.
    CDicomTag unknown(0x0011, 0x1001);
    EXPECT_EQ(HeaderRowEngine::StyleOf(unknown, HeaderRowColours::GroupLengths), S::MissingVR);
}

// Each item decodes with its own character set, else the one the viewer was opened with, in any order.
TEST(HeaderRowEngine, ItemsDecodeWithTheirOwnCharacterSet)
{
    Loaded f("nested.dcm");
    CDicomTag* sequence = f.header.GetTag(0x0040, 0x0275);
    ASSERT_NE(sequence, nullptr);
    // The checks below need three items: 0 and 1 each have a description, and 2 is empty.
    ASSERT_EQ(sequence->GetSQTagCount(), 3u);
    const CStringA given = f.header.GetCodePageString();
    // Opens one item and returns its (0032,1060) text. The null check on the tag is needed because
    // an empty item yields a row without one, and the "?" makes a missing description fail the
    // comparison.
    auto description = [&](int item)
    {
        CStringA used;
        for (const HeaderRow& r :
             HeaderRowEngine::ItemRows(sequence, item, given, {}, HeaderRowColours::Editability, &used))
            if (r.tag && r.tag->GetGroup() == 0x0032 && r.tag->GetElement() == 0x1060)
                return Unpadded(r.cells[5]);
        return std::string("?");
    };
    for (int order : {0, 1})
    {
        // The orders are 0, 1, 0 and 1, 0, 1. Both come back to an item after the other one was
        // decoded, so a character set left over from the previous item would garble the text.
        const std::vector<int> items = order ? std::vector<int>{1, 0, 1} : std::vector<int>{0, 1, 0};
        for (int item : items)
            EXPECT_EQ(description(item),
                      PydicomValue(item == 0 ? "first_description" : "second_description"));
    }

    // The nested sequence of the first item opens with that item's set.
    CStringA used;
    // Called only for its last argument, which receives the character set the item was decoded
    // with; the rows are dropped.
    HeaderRowEngine::ItemRows(sequence, 0, given, {}, HeaderRowColours::Editability, &used);
    EXPECT_EQ(std::string(used.GetString()), "ISO_IR 192");
    CDicomTag* nested = HeaderRowEngine::FindTag(sequence->GetSQTag(0ul)->GetSQSubTag(), 0x0040, 0x0008);
    ASSERT_NE(nested, nullptr);
    // Passes on the set reported for the outer item instead of the viewer's own, which is how a
    // nested sequence inherits the encoding of the item around it.
    const auto rows = HeaderRowEngine::ItemRows(nested, 0, used, {}, HeaderRowColours::GroupLengths);
    // Points into rows, so it is valid only as long as that vector lives unchanged.
    const HeaderRow* meaning = nullptr;
    for (const HeaderRow& r : rows)
        if (r.tag->GetElement() == 0x0104) meaning = &r;
    ASSERT_NE(meaning, nullptr);
    EXPECT_EQ(Unpadded(meaning->cells[5]), PydicomValue("code_meaning"));

    // The empty third item: one blank row, red on the darker grey; past the end: nothing.
    const auto blank = HeaderRowEngine::ItemRows(sequence, 2, given, {}, HeaderRowColours::GroupLengths);
    // Stops the test before blank[0] is read from an empty list.
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].tag, nullptr);
    EXPECT_TRUE(blank[0].cells[0].IsEmpty() && blank[0].cells[5].IsEmpty());
    EXPECT_EQ(blank[0].style, HeaderRowStyle::ReadOnly);
    EXPECT_TRUE(HeaderRowEngine::ItemRows(sequence, 3, given, {}, HeaderRowColours::GroupLengths).empty());
}

TEST(HeaderRowEngine, ViewerChoice)
{
    using V = HeaderRowEngine::Viewer;
    // Builds a tag with the given VR and no data. For the undefined case it sets the special
    // length together with a null pointer, so the tag claims an open-ended value but holds no
    // items.
    auto make = [](unsigned short g, unsigned short e, const char* vr, bool undefined)
    {
        CDicomTag t(g, e);
        t.SetVR(vr);
        if (undefined) t.SetData(0, CDicomTag::UNDEFINED_LENGTH, nullptr);
        return t;
    };
    // The three flags in each row are, in order, undefined length, implicit VR file and numbers
    // stored as text. UT of undefined length opens as an empty sequence only with the implicit
    // flag, while UN does so without it. IS and DS need the text flag to reach the number viewer;
    // FD and UL do not, and PN gets no viewer even with it.
    struct Case
    {
        const char* vr;
        bool undefined, implicitVR, textNumbers;
        V expected;
    } cases[] = {
        {"SQ", false, false, false, V::EmptySequence}, {"UN", true, false, false, V::EmptySequence},
        {"UN", false, false, false, V::Hex},           {"UT", true, true, false, V::EmptySequence},
        {"UT", true, false, false, V::Nothing},        {"OB", false, false, false, V::Hex},
        {"OW", false, false, false, V::Hex},           {"IS", false, false, true, V::Numbers},
        {"IS", false, false, false, V::Nothing},       {"DS", false, false, true, V::Numbers},
        {"FD", false, false, false, V::Numbers},       {"UL", false, false, false, V::Numbers},
        {"PN", false, false, true, V::Nothing},
    };
    for (const Case& c : cases)
    {
        CDicomTag t = make(0x0011, 0x1010, c.vr, c.undefined);
        EXPECT_EQ(HeaderRowEngine::ViewerFor(t, c.implicitVR, c.textNumbers), c.expected) << c.vr;
    }
    // No VR at all (a private element of an implicit file): the hex viewer.
    CDicomTag bare(0x0011, 0x1010);
    EXPECT_EQ(HeaderRowEngine::ViewerFor(bare, true, false), V::Hex);

    // The private sequence of undefined length in the implicit file opens with its item.
    Loaded f("implicit.dcm");
    ASSERT_TRUE(f.header.IsImplicitVR());
    CDicomTag* priv = f.header.GetTag(0x0009, 0x1010);
    ASSERT_NE(priv, nullptr);
    // The table's tags of undefined length held no items and gave EmptySequence; this one has an
    // item, so the answer must be Sequence.
    EXPECT_EQ(HeaderRowEngine::ViewerFor(*priv, true, false), V::Sequence);
    // The undefined length is shown as its eight hex digits, not as a decimal count.
    EXPECT_EQ(U8(HeaderRowEngine::SizeText(*priv)), "FFFFFFFF");
}

TEST(HeaderRowEngine, ParseRowTag)
{
    // Both start at 1 so that the values checked afterwards can only come from the parser.
    unsigned short g = 1, e = 1;
    EXPECT_TRUE(HeaderRowEngine::ParseRowTag(u"7FE0", u"0010", g, e));
    EXPECT_EQ(g, 0x7FE0);
    EXPECT_EQ(e, 0x0010);
    // A blank row has empty group and element cells, and such a pair must be refused instead of
    // being read as tag (0000,0000).
    EXPECT_FALSE(HeaderRowEngine::ParseRowTag(u"", u"", g, e));
}
