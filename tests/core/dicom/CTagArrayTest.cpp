/*
 * Tests a CTagArray through its public calls: group lengths, insertion order and ownership,
 * transfer syntax predicates and values computed from several elements. The group-length test
 * describes a data set once as nested ElementDef records and sends it down two paths. Build and
 * Fill turn the records into heap tags inside an array, while PyElements turns them into a pydicom
 * script whose output DCMTK rewrites with group lengths. Both paths end in a list of group and
 * length pairs in file order, which are compared directly. The encoding has to be set before
 * lengths are computed, because element header sizes depend on it.
 */
#include "CDicomTag7FE0.h"
#include "CTagArray.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using testsupport::Run;
using testsupport::TempDir;

namespace
{
// A data set described once, built both in memory and as a pydicom script.
struct ElementDef
{
    unsigned short group, element;
    std::string vr;
    std::string value;                          // text, or a number for US/UL/FD
    std::vector<std::vector<ElementDef>> items; // for SQ
};

// Returns a heap tag that the caller must hand on: children go to their item, items to their
// sequence, and Fill gives the outermost tag to the array. Sequences recurse, so the nesting
// follows the definition.
CDicomTag* Build(const ElementDef& s)
{
    if (s.vr == "SQ")
    {
        auto* sq = new CDicomTag(s.group, s.element);
        sq->SetVR(CStringA("SQ"));
        for (const auto& item : s.items)
        {
            auto* it = new CDicomTag();
            // (FFFE,E000) is the DICOM item tag and 0xFFFFFFFF an undefined length, where a
            // delimiter ends the item instead of a byte count. The form matters to the enclosing
            // group length: an undefined-length item brings an 8-byte delimitation element that a
            // counted one lacks.
            it->Create(0xFFFE, 0xE000, CStringA(""), 0, 0, 0xFFFFFFFF, nullptr);
            for (const ElementDef& child : item)
                it->InsertTag(Build(child));
            sq->InsertTag(it);
        }
        // The sequence has undefined length too, so its own 8-byte delimiter counts towards the
        // group that contains it.
        sq->SetLongSize(0xFFFFFFFF);
        return sq;
    }
    return new CDicomTag(s.group, s.element, CStringA(s.vr.c_str()), CStringA(s.value.c_str()), CStringA(""));
}

// Emits an add_new call for each element on the Python expression named by target. US, UL and FD
// values go out bare and become Python numbers, such as 1.5. Other text is put in single quotes as
// it stands, so a definition must not hold a quote or a backslash.
std::string PyElements(const std::vector<ElementDef>& list, const std::string& target)
{
    std::ostringstream out;
    for (const ElementDef& s : list)
    {
        // "0x", eight hex digits and the terminator take 11 of the 16 bytes: (0008,1115) gives
        // 0x00081115.
        char tag[16];
        snprintf(tag, sizeof tag, "0x%04X%04X", s.group, s.element);
        if (s.vr == "SQ")
        {
            // Naming the list after its tag keeps items_00081115 intact while the nested
            // items_0040A730 is filled. This holds as long as no sequence is nested inside one
            // with the same tag.
            std::string itemsVar = "items_" + std::string(tag + 2);
            out << itemsVar << " = []\n";
            for (const auto& item : s.items)
            {
                // Items of nested sequences rebind the variable "it", so the item being filled is
                // addressed as the top of the stack. While the item of (0040,A730) is filled, the
                // outer item lies below it, and the pop brings the outer one back to the top.
                out << "it = Dataset()\n";
                out << "stack.append(it)\n";
                out << PyElements(item, "stack[-1]");
                out << itemsVar << ".append(stack.pop())\n";
            }
            out << target << ".add_new(" << tag << ", 'SQ', " << itemsVar << ")\n";
        }
        else if (s.vr == "US" || s.vr == "UL" || s.vr == "FD")
            out << target << ".add_new(" << tag << ", '" << s.vr << "', " << s.value << ")\n";
        else
            out << target << ".add_new(" << tag << ", '" << s.vr << "', '" << s.value << "')\n";
    }
    return out.str();
}

using Lengths = std::vector<std::pair<unsigned short, unsigned long>>;

// Writes the data set with pydicom, lets DCMTK add group lengths, and returns every (gggg,0000) value
// DCMTK wrote, items included, in file order.
Lengths DcmtkGroupLengths(const std::vector<ElementDef>& list, bool explicitVR, const TempDir& dir)
{
    // With -c, the argument after the script becomes sys.argv[1], the path of in.dcm. The UID
    // names the encoding in the file header and is_implicit_VR governs how the elements are
    // written, so both are derived from explicitVR and must agree.
    std::string script = "import sys\nfrom pydicom.dataset import Dataset, FileMetaDataset\n"
                         "from pydicom.sequence import Sequence\nstack = []\nds = Dataset()\n" +
                         PyElements(list, "ds") +
                         "ds.file_meta = FileMetaDataset()\n"
                         "ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
                         "ds.file_meta.MediaStorageSOPInstanceUID = '1.2.3.4'\n"
                         "ds.file_meta.TransferSyntaxUID = '" +
                         std::string(explicitVR ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2") +
                         "'\n"
                         "ds.is_little_endian = True\nds.is_implicit_VR = " +
                         (explicitVR ? "False" : "True") +
                         "\nds.save_as(sys.argv[1], write_like_original=False)\n";
    std::string in = dir.File("in.dcm"), out = dir.File("out.dcm");
    auto py = Run({testsupport::kPython, "-c", script, in});
    // A fatal ASSERT would need a void function, so a failed tool is recorded here and the
    // function goes on with whatever output there is.
    EXPECT_EQ(py.exitCode, 0) << py.err << script;
    // -e: sequences and items with undefined length, as built in memory.
    auto conv = Run({"dcmconv", "+g", "-e", in, out});
    EXPECT_EQ(conv.exitCode, 0) << conv.err;
    auto dump = Run({"dcmdump", "-q", "+L", out});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    Lengths lengths;
    // dcmdump indents the elements of items, so leading blanks are accepted and nested group
    // lengths match as well. A line starting with "    (0008,0000) UL 62" yields group 0008 and
    // length 62.
    std::regex line(R"(^ *\(([0-9a-f]{4}),0000\) UL (\d+))");
    std::istringstream lines(dump.out);
    for (std::string l; std::getline(lines, l);)
    {
        std::smatch m;
        if (std::regex_search(l, m, line))
        {
            unsigned short group = (unsigned short)std::stoul(m[1], nullptr, 16);
            // The meta header set up by the script brings its own (0002,0000). The array under
            // comparison has no such group, and CollectLengths skips it as well.
            if (group != 0x0002) lengths.emplace_back(group, std::stoul(m[2]));
        }
    }
    return lengths;
}

// Walks depth first and records a tag before its children, the order in which dcmdump prints them.
// The vectors are compared position by position, so this order must be kept.
void CollectLengths(const std::vector<CDicomTag*>& list, Lengths& lengths)
{
    for (CDicomTag* e : list)
    {
        if (e->GetElement() == 0x0000 && e->GetGroup() != 0x0002)
        {
            // v stays 0 when a tag has no data, which then shows as a wrong length. The bytes are
            // taken in the host's byte order, and memcpy puts no demand on their alignment.
            uint32_t v = 0;
            EXPECT_EQ(e->GetDataSize(), 4u);
            if (e->GetData()) memcpy(&v, e->GetData(), 4);
            lengths.emplace_back(e->GetGroup(), v);
        }
        CollectLengths(e->GetSQSubTag(), lengths);
    }
}

Lengths OurGroupLengths(const CTagArray& list)
{
    Lengths lengths;
    CollectLengths(list, lengths);
    return lengths;
}

// Elements are in ascending tag order. Top-level groups are 0008, 0009, 0010, 0018, 0020, 0028 and
// 0040; the items add 0008 and 0020, then 0008 and 0040, then 0040 in the innermost one. Odd
// values, such as the 21-character UT text, count with their padding byte. In explicit VR, UT and
// SQ have 12-byte headers where CS or UI have 8. A group added or dropped here changes the counts
// expected in GroupLengthsMatchDcmtk.
std::vector<ElementDef> SampleDataSet()
{
    return {
        {0x0008, 0x0005, "CS", "ISO_IR 100", {}},
        {0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", {}},
        {0x0008, 0x0018, "UI", "1.2.3.4", {}},
        {0x0008, 0x0020, "DA", "20240131", {}},
        {0x0008, 0x0060, "CS", "OT", {}},
        {0x0008,
         0x1115,
         "SQ",
         "",
         {{{0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.4", {}},
           {0x0008, 0x1155, "UI", "1.2.3.4.5.6", {}},
           {0x0020, 0x0011, "IS", "7", {}}},
          {{0x0008, 0x0100, "SH", "T-AB", {}},
           {0x0040, 0xA730, "SQ", "", {{{0x0040, 0xA160, "UT", "free text of odd size", {}}}}}}}},
        {0x0009, 0x0010, "LO", "QUILLMERE", {}},
        {0x0009, 0x1001, "LO", "private", {}},
        {0x0010, 0x0010, "PN", "DOE^JOHN", {}},
        {0x0010, 0x0020, "LO", "ID123", {}},
        {0x0018, 0x1063, "DS", "33.3", {}},
        {0x0020, 0x000D, "UI", "1.2.3.4.5", {}},
        {0x0028, 0x0010, "US", "2", {}},
        {0x0028, 0x0011, "US", "2", {}},
        {0x0028, 0x1052, "DS", "-1024", {}},
        {0x0028, 0x1053, "FD", "1.5", {}},
        {0x0040, 0x0244, "DA", "20240131", {}},
    };
}

// Ownership of the tags passes to the list. InsertTag may redirect the pointer it is given, so the
// result of Build goes through a variable.
void Fill(CTagArray& list, const std::vector<ElementDef>& defs)
{
    for (const ElementDef& s : defs)
    {
        CDicomTag* e = Build(s);
        list.InsertTag(e, true);
    }
}

// Looks for the DCMTK programs only. A Python without pydicom does not skip the test but fails it
// at the exit code check in DcmtkGroupLengths.
bool HaveTools()
{
    return testsupport::HaveProgram("dcmconv") && testsupport::HaveProgram("dcmdump");
}
} // namespace

TEST(CTagArray, GroupLengthsMatchDcmtk)
{
    if (!HaveTools()) GTEST_SKIP() << "dcmtk missing";
    for (bool explicitVR : {true, false})
    {
        SCOPED_TRACE(explicitVR ? "explicit VR" : "implicit VR");
        TempDir dir;
        std::vector<ElementDef> defs = SampleDataSet();
        CTagArray list;
        // Group lengths stay off while the list is filled, so switching them on later has to
        // create them all at once, those inside items included.
        list.SetHasGroupLength(false);
        // A transfer syntax in the list would bring group 0002 into the comparison; set the encoding
        // directly.
        CDicomTag ts(0x0002, 0x0010, explicitVR ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2");
        list.AddTag(&ts);
        // Takes the encoding from (0002,0010), so it has to run before that tag is removed. The
        // assertion below confirms that the encoding outlasts the tag.
        list.UpdateTransferSyntax();
        list.RemoveTag(0x0002, 0x0010);
        ASSERT_EQ(list.IsImplicitVR(), !explicitVR);
        Fill(list, defs);
        list.SetHasGroupLength(true);
        ASSERT_EQ(OurGroupLengths(list).size(), 7u + 5); // seven groups, five more inside items
        EXPECT_EQ(OurGroupLengths(list), DcmtkGroupLengths(defs, explicitVR, dir));

        // Switching on again changes nothing.
        auto before = OurGroupLengths(list);
        unsigned long count = list.GetTagCount();
        list.SetHasGroupLength(true);
        EXPECT_EQ(OurGroupLengths(list), before);
        EXPECT_EQ(list.GetTagCount(), count);

        // Removing elements: (0008,0020) shrinks group 0008; the last element of group 0040 takes its
        // group length with it.
        list.RemoveTag(0x0008, 0x0020);
        list.RemoveTag(0x0040, 0x0244);
        EXPECT_EQ(list.GetTag(0x0040, 0x0000), nullptr);
        std::vector<ElementDef> smaller;
        // The filter looks at top-level definitions only: (0040,A730) inside (0008,1115) stays,
        // and so do the group lengths around it.
        for (const ElementDef& s : defs)
            if (!(s.group == 0x0008 && s.element == 0x0020) && s.group != 0x0040) smaller.push_back(s);
        // The directory is shared by the comparisons of one pass, so in.dcm and out.dcm are
        // overwritten here.
        EXPECT_EQ(OurGroupLengths(list), DcmtkGroupLengths(smaller, explicitVR, dir));

        // Inserting an element and updating its group.
        CDicomTag desc(0x0008, 0x103E, "SERIES DESCRIPTION");
        list.AddTag(&desc);
        // The update has to follow the insertion. The 18-character value adds 8 + 18 = 26 bytes to
        // group 0008 in either encoding.
        list.UpdateGroupLengthField(0x0008);
        // The place in the vector does not matter, since pydicom writes a data set sorted by tag.
        smaller.push_back({0x0008, 0x103E, "LO", "SERIES DESCRIPTION", {}});
        EXPECT_EQ(OurGroupLengths(list), DcmtkGroupLengths(smaller, explicitVR, dir));
    }
}

// UL has a 16-bit length field in explicit VR and a 32-bit one in implicit VR, so the four bytes
// of a group length are expected in the short size for one and in the long size for the other.
TEST(CTagArray, GroupLengthFormAndFlag)
{
    struct Case
    {
        bool explicitVR;
        bool shortForm;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases)
    {
        CTagArray list;
        CDicomTag ts(0x0002, 0x0010, c.explicitVR ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2");
        list.AddTag(&ts);
        list.UpdateTransferSyntax();
        CDicomTag modality(0x0008, 0x0060, "CT");
        list.AddTag(&modality);
        list.UpdateGroupLengthField(0x0008);
        CDicomTag* length = list.GetTag(0x0008, 0x0000);
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->GetShortSize(), c.shortForm ? 4u : 0u);
        EXPECT_EQ(length->GetLongSize(), c.shortForm ? 0u : 4u);
        // Index 0 holds (0002,0010), so the new group length comes next. The UL suffix selects the
        // lookup by index.
        EXPECT_EQ(list.GetTag(1UL), length); // ahead of the group's other elements
    }

    CTagArray list;
    list.SetHasGroupLength(false);
    CDicomTag modality(0x0008, 0x0060, "CT"), uid(0x0002, 0x0010, "1.2.840.10008.1.2.1");
    list.AddTag(&modality);
    list.AddTag(&uid);
    CDicomTag g8(0x0008, 0x0000);
    list.AddTag(&g8);
    // With the flag off, updating group 0008 removes the group length added by hand. Group 0002
    // follows another rule: an existing (0002,0000) is kept and brought up to date.
    list.UpdateGroupLengthField(0x0008);
    EXPECT_EQ(list.GetTag(0x0008, 0x0000), nullptr);
    list.UpdateGroupLengthField(0x0002); // no (0002,0000): none is made
    EXPECT_EQ(list.GetTag(0x0002, 0x0000), nullptr);
    CDicomTag g2(0x0002, 0x0000);
    list.AddTag(&g2);
    list.UpdateGroupLengthField(0x0002);
    ASSERT_NE(list.GetTag(0x0002, 0x0000), nullptr);
    // The meta header is explicit VR: 8 header bytes plus the 19-character UID padded to 20. The
    // group length does not count its own element.
    EXPECT_EQ(list.GetTag(0x0002, 0x0000)->GetIntegerValue(), 8 + 20);
}

TEST(CTagArray, InsertionOwnershipAndOrder)
{
    CTagArray list;
    CDicomTag* modality = new CDicomTag(0x0008, 0x0060, "CT");
    list.InsertTag(modality, true);
    CDicomTag* name = new CDicomTag(0x0010, 0x0010, "A^B");
    CDicomTag* given = name;
    list.InsertTag(name, true);
    EXPECT_EQ(name, given); // appended as it is
    EXPECT_EQ(list.GetTag(1UL), given);

    CDicomTag* date = new CDicomTag(0x0008, 0x0020, "20240101");
    list.InsertTag(date, true); // out of order: copied into place, the pointer follows the copy
    ASSERT_EQ(list.GetTagCount(), 3u);
    EXPECT_EQ(list.GetTag(0UL), date);
    EXPECT_EQ(date->GetElement(), 0x0020);

    // A second element with the same tag replaces the first: the count stays 3 and the modality
    // turns from CT to MR.
    CDicomTag again(0x0008, 0x0060, "MR");
    list.AddTag(&again);
    EXPECT_EQ(list.GetTagCount(), 3u);
    EXPECT_EQ(list.GetModality(), CStringA("MR"));

    CDicomTag pixels(0x7FE0, 0x0010);
    list.AddTag(&pixels);
    // A plain CDicomTag went in, yet the stored element must be of the derived type, so the list
    // holds an object of its own rather than the address of pixels.
    EXPECT_NE(dynamic_cast<CDicomTag7FE0*>(list.GetTag(0x7FE0, 0x0010)), nullptr);

    // GetTagCopy hands out a heap object that the caller must delete, hence the unique_ptr. An
    // absent tag gives null.
    std::unique_ptr<CDicomTag> copy(list.GetTagCopy(0x0010, 0x0010));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), list.GetTag(0x0010, 0x0010));
    EXPECT_EQ(list.GetTagCopy(0x0010, 0x0030), nullptr);
    CDicomTag out;
    EXPECT_TRUE(list.GetTag(0x0008, 0x0020, &out));
    EXPECT_EQ(out.GetAsciiString(), CStringA("20240101"));
    // An index past the end is reported by the return value.
    EXPECT_FALSE(list.GetTag(99UL, &out));
}

TEST(CTagArray, TransferSyntaxSettingsAndPredicates)
{
    struct Case
    {
        const char* uid;
        bool explicitVR, bigEndian, uncompressed, jpeg;
    } cases[] = {
        {"1.2.840.10008.1.2.1", true, false, true, false},
        {"1.2.840.10008.1.2.2", true, true, true, false},
        {"1.2.840.10008.1.2", false, false, true, false},
        {"1.2.840.10008.1.2.4.50 ", true, false, false, true},
        {"1.2.840.10008.1.2.4.70", true, false, false, false},
        {"1.2.840.10008.1.2.4.100", true, false, true, false},
    };
    for (const Case& c : cases)
    {
        CTagArray list;
        CDicomTag ts(0x0002, 0x0010, CStringA("UI"), CStringA(""), CStringA(""));
        // The bytes are stored as given, so the blank after the 4.50 UID reaches the element and
        // the predicates have to ignore it.
        ts.SetData(reinterpret_cast<const unsigned char*>(c.uid), (unsigned)strlen(c.uid));
        list.AddTag(&ts);
        list.UpdateTransferSyntax();
        EXPECT_EQ(!list.IsImplicitVR(), c.explicitVR) << c.uid;
        EXPECT_EQ(list.IsBigEndian(), c.bigEndian) << c.uid;
        EXPECT_EQ(list.IsUncompressed(), c.uncompressed) << c.uid;
        EXPECT_EQ(list.IsJPEG(), c.jpeg) << c.uid;
    }
    // Without (0002,0010) the array falls back to implicit VR little endian, DICOM's default.
    CTagArray empty;
    EXPECT_TRUE(empty.IsUncompressed());
    EXPECT_EQ(empty.GetTransferSyntax(), CStringA("1.2.840.10008.1.2"));
}

// The syntax predicates read the value where it lies: it ends at its first NUL and loses the
// blanks around it; a UID that only starts like a known one is none of them.
TEST(CTagArray, TransferSyntaxPredicatesOnValueForms)
{
    struct Case
    {
        // Values with a NUL inside are built with an explicit length, or they would end there: 19
        // characters and the NUL make 20. In the last row the literal is split after "\0", because
        // "\01" would be read as a single octal escape.
        std::string value;
        const char* is; // the one predicate that holds, or null for none
    } cases[] = {
        {std::string("1.2.840.10008.1.2.5\0", 20), "RLE"},
        {std::string(" 1.2.840.10008.1.2.4.90\t"), "J2KLossless"},
        {std::string("1.2.840.10008.1.2.4.91\0x", 24), "J2K"},
        {std::string("\n1.2.840.10008.1.2.4.57 "), "JPEGLossless"},
        {std::string("1.2.840.10008.1.2.4.64"), "JPEG"},
        {std::string("1.2.840.10008.1.2.4.80"), "JPEGLSLossless"},
        {std::string("1.2.840.10008.1.2.4.81"), "JPEGLS"},
        {std::string("1.2.840.10008.1.2.4.102"), "MPEG"},
        {std::string("1.2.840.10008.1.2.4.5"), nullptr},
        {std::string("1.2.840.10008.1.2.4.500"), nullptr},
        {std::string("1.2.840.10008.1.2.4.5 0"), nullptr},
        {std::string("   "), nullptr},
        {std::string("\0"
                     "1.2.840.10008.1.2.5",
                     20),
         nullptr},
    };
    for (const Case& c : cases)
    {
        CTagArray list;
        CDicomTag ts(0x0002, 0x0010, CStringA("UI"), CStringA(""), CStringA(""));
        ts.SetData(reinterpret_cast<const unsigned char*>(c.value.data()), (unsigned)c.value.size());
        // UpdateTransferSyntax is not called here, so the predicates must work from the element
        // itself.
        list.AddTag(&ts);
        const std::string is = c.is ? c.is : "";
        EXPECT_EQ(list.IsRLE(), is == "RLE") << c.value;
        EXPECT_EQ(list.IsJPEG(), is == "JPEG") << c.value;
        EXPECT_EQ(list.IsJPEGLossless(), is == "JPEGLossless") << c.value;
        EXPECT_EQ(list.IsJPEG_LS(), is == "JPEGLS") << c.value;
        EXPECT_EQ(list.IsJPEG_LS_Lossless(), is == "JPEGLSLossless") << c.value;
        EXPECT_EQ(list.IsJPEG2000(), is == "J2K") << c.value;
        EXPECT_EQ(list.IsJPEG2000_Lossless(), is == "J2KLossless") << c.value;
        EXPECT_EQ(list.IsMPEG(), is == "MPEG") << c.value;
        // MPEG is left to its own predicate: callers ask IsMPEG beside IsUncompressed.
        EXPECT_EQ(list.IsUncompressed(), is.empty() || is == "MPEG") << c.value;
    }
}

TEST(CTagArray, ComputedAttributes)
{
    // DICOM spacing pairs give the row distance first, so "0.5\0.25" means vertical 0.5 and
    // horizontal 0.25. A magnification of 2 halves both. In the DX row the imager spacing wins
    // over the pixel spacing, and zero spacing is refused.
    struct Spacing
    {
        const char* modality;
        const char* pixelSpacing;
        const char* imagerSpacing;
        const char* magnification;
        bool ok;
        double horizontal, vertical;
    } spacings[] = {
        {"CT", "0.5\\0.25", nullptr, nullptr, true, 0.25, 0.5},
        {"CT", "0.5\\0.25", nullptr, "2", true, 0.125, 0.25},
        {"DX", "0.5\\0.5", "0.2\\0.1", nullptr, true, 0.1, 0.2},
        {"CT", "0\\0", nullptr, nullptr, false, 0, 0},
    };
    for (const Spacing& s : spacings)
    {
        CTagArray list;
        CDicomTag modality(0x0008, 0x0060, s.modality), spacing(0x0028, 0x0030, s.pixelSpacing);
        list.AddTag(&modality);
        list.AddTag(&spacing);
        if (s.imagerSpacing)
        {
            CDicomTag imager(0x0018, 0x1164, s.imagerSpacing);
            list.AddTag(&imager);
        }
        if (s.magnification)
        {
            CDicomTag factor(0x0018, 0x1114, s.magnification);
            list.AddTag(&factor);
        }
        // No row expects -1, so an output left unwritten is noticed. The refused row must still
        // set both to 0.
        double h = -1, v = -1;
        EXPECT_EQ(list.GetPixelSpacing(0UL, h, v), s.ok) << s.pixelSpacing;
        EXPECT_DOUBLE_EQ(h, s.horizontal);
        EXPECT_DOUBLE_EQ(v, s.vertical);
    }

    // Slice position of frame 3 of an enhanced CT comes from its own functional-groups item.
    CTagArray ct;
    // The top-level position 9\9\9 differs from the per-frame ones, so the result tells which
    // source was read.
    CDicomTag modality(0x0008, 0x0060, "CT"), frames(0x0028, 0x0008, "4"), top(0x0020, 0x0032, "9\\9\\9");
    ct.AddTag(&modality);
    ct.AddTag(&frames);
    ct.AddTag(&top);
    // Builds (5200,9230), one item per frame, (0020,9113), its item, then (0020,0032). Frames
    // count from 0 and z is ten times the index, so frame 3 lies at 30.
    auto* perFrame = new CDicomTag(0x5200, 0x9230);
    for (int i = 0; i < 4; ++i)
    {
        auto* item = new CDicomTag();
        item->Create(0xFFFE, 0xE000);
        auto* plane = new CDicomTag(0x0020, 0x9113);
        auto* planeItem = new CDicomTag();
        planeItem->Create(0xFFFE, 0xE000);
        // The blank before -2 has to be tolerated when the number is parsed.
        std::string position = "1.5\\ -2\\" + std::to_string(i * 10);
        planeItem->InsertTag(new CDicomTag(0x0020, 0x0032, position.c_str()));
        plane->InsertTag(planeItem);
        item->InsertTag(plane);
        perFrame->InsertTag(item);
    }
    ct.InsertTag(perFrame, true);
    ct.SetPixelModule(ct);
    double x, y, z;
    ct.GetSliceLocation(3, x, y, z);
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(y, -2);
    EXPECT_DOUBLE_EQ(z, 30);
    // The tag and m_nFrames are both changed to make this a single-frame image. The same request
    // for frame 3 then falls back to the top-level position.
    ct.RemoveTag(0x0028, 0x0008);
    ct.m_nFrames = 1;
    ct.GetSliceLocation(3, x, y, z);
    EXPECT_DOUBLE_EQ(z, 9);

    // A value changed inside an item: the item and sequence lengths follow, the value keeps its own.
    CDicomTag* item = perFrame->GetSQTag(0UL);
    // Zero is a defined length and wrong for an item with content, so a correct size afterwards
    // must come from UpdateSQSize.
    perFrame->SetLongSize(0);
    item->SetLongSize(0);
    // Steps from the frame's item to (0020,9113), to its item, to the position value.
    CDicomTag* position = item->GetSQTag(0UL)->GetSQTag(0UL)->GetSQTag(0UL);
    position->SetData(reinterpret_cast<const unsigned char*>("1\\2\\3"), 5);
    ct.UpdateSQSize(position);
    // The five bytes of "1\2\3" are padded to an even six.
    EXPECT_EQ(position->GetDataSize(), 6u);
    // The calculated size includes the item's own header, 4 bytes of tag and 4 of length, which
    // the length field leaves out.
    EXPECT_EQ(item->GetLongSize(), ct.CalculateSequenceItemSize(item) - 8);

    CTagArray sex;
    CDicomTag other(0x0010, 0x0040, "OTHER");
    sex.AddTag(&other);
    EXPECT_EQ(sex.GetPatientSex(), CStringA("O"));
}
