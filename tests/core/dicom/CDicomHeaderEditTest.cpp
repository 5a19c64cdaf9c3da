// Editing: elements in and out of the list and of nested items, with text re-encoded when the
// character set changes; checked by writing the data set and reading it with DCMTK and pydicom.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace fixtures;

namespace
{
// Latin-1 text at the top level, in an item, and in an item of a nested defined-length sequence.
Bytes Latin1DataSet()
{
    // The top level declares ISO_IR 100 and neither item carries its own (0008,0005), so both
    // items inherit Latin-1 until a test changes that. Bytes such as \xfc are therefore
    // single-byte characters.
    DataSet d(true);
    d.Element(0x0008, 0x0005, "CS", Text("ISO_IR 100"))
        .Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Element(0x0008, 0x0018, "UI", Uid("1.2.3.4"))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0010, 0x0010, "PN", Text("M\xfcller^J\xf6rg"))
        .Element(0x0010, 0x0020, "LO", Text("ID-7"));
    // Built before the outer sequence because the defined lengths written there need its size.
    DataSet nested(true);
    // The literals are split where the text goes on with a hex digit: in "C\xd6" "DE" the D and E
    // would otherwise be read as part of the escape.
    nested
        .Element(0x0008, 0x0100, "SH",
                 Text("C\xd6"
                      "DE"))
        .Element(0x0008, 0x0104, "LO",
                 Text("Gr\xf6\xdf"
                      "e"))
        .Element(0x0008, 0x0119, "UC", Text("\xdc"));
    // The outer sequence and its item have undefined length, so each needs its closing delimiter.
    // The nested sequence states its length instead: the item content plus 8 bytes for the item's
    // tag and length field. Both ways of storing a sequence thus pass through the same edits.
    d.Header(0x0040, 0x0275, "SQ", 0xFFFFFFFF)
        .Item()
        .Element(0x0040, 0x0007, "LO",
                 Text("Pr\xfc"
                      "fung"))
        .Header(0x0040, 0x0008, "SQ", uint32_t(nested.Size() + 8))
        .Item(uint32_t(nested.Size()))
        .Raw(nested.Get())
        .Element(0x0040, 0x0009, "SH", Text("S1"))
        .ItemEnd()
        .SequenceEnd();
    return Part10("1.2.840.10008.1.2.1", d.Get());
}

// Gives the first item of (0040,0275). The sequence must be present, since the result of GetTag is
// used unchecked.
CDicomTag* Item(CDicomHeader& h)
{
    return h.GetTag(0x0040, 0x0275)->GetSQTag(0UL);
}

// Returns the sequence element (0040,0008) itself, not its item; a caller goes one step further
// with GetSQTag(0UL). The casts to unsigned short select lookup by group and element rather than
// by item position.
CDicomTag* Nested(CDicomHeader& h)
{
    return Item(h)->GetSQTag((unsigned short)0x0040, (unsigned short)0x0008);
}

std::string ValueOf(CDicomTag* e)
{
    return e ? std::string(reinterpret_cast<char*>(e->GetData()), e->GetDataSize()) : std::string("<none>");
}
// Record index by offset, and each record's (next, lower) as indexes, from dcmdump's view.
struct Shape
{
    // File offsets while the dump is parsed, record indexes on return. "No record" is -1 converted
    // to unsigned long, which still compares equal between two shapes.
    unsigned long first = 0, last = 0;
    std::vector<std::pair<long, long>> links;
    std::vector<std::string> types;
};
// Turns dcmdump's text into a form that doesn't depend on byte positions: each offset becomes the
// index of the record found there. Two files whose records lie at different offsets but form the
// same tree then compare equal.
Shape DirectoryShape(const std::string& path)
{
    const auto dump = testsupport::Run({"dcmdump", "-q", path});
    Shape s;
    std::map<unsigned long, long> index;
    std::vector<std::pair<unsigned long, unsigned long>> raw;
    std::istringstream in(dump.out);
    std::string line;
    std::smatch m;
    // The first pattern matches the comment line that dcmdump prints for a record's position. The
    // second captures the element in group 2 and the offset in group 3.
    static const std::regex offset(R"(#  offset=\$(\d+))"),
        up(R"(\((0004),(1200|1202|1400|1420)\) up (\d+))"), type(R"(\(0004,1430\) CS \[(\w+))");
    while (std::getline(in, line))
    {
        if (std::regex_search(line, m, offset))
        {
            // The index is taken before the push, so it is that of the record about to be added.
            // Links on the following lines belong to raw.back(), which is why the position line
            // has to come ahead of them.
            index[std::stoul(m[1])] = long(raw.size());
            raw.push_back({0, 0});
        }
        else if (std::regex_search(line, m, up))
        {
            const unsigned long v = std::stoul(m[3]);
            // (0004,1200) and (0004,1202) point to the first and last root record and belong to
            // the directory as a whole; (0004,1400) and (0004,1420) are the next and lower links
            // of the current record.
            if (m[2] == "1200") s.first = v;
            if (m[2] == "1202") s.last = v;
            if (m[2] == "1400") raw.back().first = v;
            if (m[2] == "1420") raw.back().second = v;
        }
        else if (std::regex_search(line, m, type))
            s.types.push_back(m[1]);
    }
    // Resolved only after the whole dump is read, because a link may point forward to a record not
    // yet seen. Offset 0 means no link and gives -1; an offset where no record starts gives -2, so
    // a dangling link differs from an absent one.
    auto at = [&](unsigned long v) { return v == 0 ? -1 : (index.count(v) ? index[v] : -2); };
    for (auto& r : raw)
        s.links.push_back({at(r.first), at(r.second)});
    s.first = at(s.first);
    s.last = at(s.last);
    return s;
}

} // namespace

// Each step edits the data set and states what pydicom then reads: text through each data set's
// or item's own character set, UC bytes untouched, and the structure DCMTK accepts.
TEST(CDicomHeaderEdit, EditsInNestedItemsWithCharacterSetsReadBackInDcmtkAndPydicom)
{
    // One header goes through all steps, so each expected line includes the effects of the steps
    // before it.
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Latin1DataSet()));
    struct Step
    {
        const char* name;
        std::function<void(CDicomHeader&)> edit;
        // Fields joined by '|': (0010,0010), (0010,0020), (0040,0007), then (0008,0100),
        // (0008,0104), the bytes of (0008,0119) in hex and (0008,0103) from the nested item, then
        // the character sets of the data set and of the outer item. A dash stands for a missing
        // element.
        const char* expected; // pydicom's view, see the script below
    };
    const Step steps[] = {
        {"as read", [](CDicomHeader&) {}, "Müller^Jörg|ID-7|Prüfung|CÖDE|Größe|dc20|-|ISO_IR 100|-"},
        {"data set to UTF-8",
         [](CDicomHeader& d)
         {
             // Only the stored bytes of the text change here; the decoded text in the expected
             // line stays as it was. (0008,0119) keeps its byte dc, followed by the padding blank
             // 20.
             CDicomTag utf8(0x0008, 0x0005, "ISO_IR 192");
             ASSERT_TRUE(d.AddTag(&utf8));
         },
         "Müller^Jörg|ID-7|Prüfung|CÖDE|Größe|dc20|-|ISO_IR 192|-"},
        {"add and replace in the nested item",
         [](CDicomHeader& d)
         {
             // The value is UTF-8, matching the character set the data set has by now. AddSQTag is
             // given a local element that ends with this lambda, while InsertSQTag is given one
             // from new that nobody here deletes. The existing (0008,0100) is replaced, not
             // doubled.
             CDicomTag added(0x0008, 0x0103, "L\xc3\xa4nge");
             d.AddSQTag(Nested(d), 0UL, &added, "ISO_IR 192");
             d.InsertSQTag(Nested(d), 0UL, new CDicomTag(0x0008, 0x0100, "NEU"), "ISO_IR 192");
         },
         "Müller^Jörg|ID-7|Prüfung|NEU|Größe|dc20|Länge|ISO_IR 192|-"},
        {"remove from the nested item",
         [](CDicomHeader& d) { d.RemoveSQTag(Nested(d), 0UL, 0x0008, 0x0104, "ISO_IR 192"); },
         "Müller^Jörg|ID-7|Prüfung|NEU|-|dc20|Länge|ISO_IR 192|-"},
        {"item gets its own Latin-1 character set",
         [](CDicomHeader& d) {
             // The new character set applies to the item and to what is nested in it, while the
             // top level stays UTF-8.
             d.InsertSQTag(d.GetTag(0x0040, 0x0275), 0UL, new CDicomTag(0x0008, 0x0005, "ISO_IR 100"),
                           "ISO_IR 192");
         },
         "Müller^Jörg|ID-7|Prüfung|NEU|-|dc20|Länge|ISO_IR 192|ISO_IR 100"},
        {"remove a top-level element", [](CDicomHeader& d) { ASSERT_TRUE(d.RemoveTag(0x0010, 0x0020)); },
         "Müller^Jörg|-|Prüfung|NEU|-|dc20|Länge|ISO_IR 192|ISO_IR 100"},
    };
    testsupport::TempDir dir;
    std::string files;
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(steps[i].name);
        steps[i].edit(h);
        const std::string path = dir.File(std::to_string(i) + ".dcm");
        ASSERT_TRUE(h.WriteFile(CStringA(path.c_str())));
        // The calculated size must match the bytes written exactly; the batch test below relies on
        // it as the length of a serialized buffer.
        EXPECT_EQ(testsupport::ReadWholeFile(path).size(), h.CalculateFileSize());
        if (testsupport::HaveProgram("dcmdump"))
        {
            // The error output is checked as well as the exit code, since dcmdump can warn about a
            // file and still exit with 0.
            const auto dump = testsupport::Run({"dcmdump", "-q", path});
            EXPECT_EQ(dump.exitCode, 0);
            EXPECT_EQ(dump.err, "");
        }
        // The script splits its input at white space, so the paths must not contain blanks.
        files += path + "\n";
    }
    // The text bytes themselves: UTF-8 at the top level after the change, Latin-1 again in the
    // item that declares Latin-1, and the nested item follows its parent item.
    EXPECT_EQ(ValueOf(h.GetTag(0x0010, 0x0010)), "M\xc3\xbcller^J\xc3\xb6rg ");
    EXPECT_EQ(ValueOf(Item(h)->GetSQTag((unsigned short)0x0040, (unsigned short)0x0007)), "Pr\xfc"
                                                                                          "fung ");
    // In UTF-8 this value took 6 bytes; in Latin-1 it takes 5, so a blank is added to keep the
    // length even.
    EXPECT_EQ(ValueOf(Nested(h)->GetSQTag(0UL)->GetSQTag((unsigned short)0x0008, (unsigned short)0x0103)),
              "L\xe4nge ");

    // get_item hands over the element without converting it, so the hex field shows the bytes as
    // stored in the file.
    const char* script = R"(
import sys, pydicom
def text(ds, tag):
    return str(ds[tag].value) if tag in ds else '-'
for path in sys.stdin.read().split():
    ds = pydicom.dcmread(path)
    item = ds[0x00400275][0]
    inner = item[0x00400008][0]
    print('|'.join([text(ds, 0x00100010), text(ds, 0x00100020), text(item, 0x00400007), text(inner, 0x00080100),
                    text(inner, 0x00080104), bytes(inner.get_item(0x00080119).value).hex(),
                    text(inner, 0x00080103), str(ds.SpecificCharacterSet), text(item, 0x00080005)]))
)";
    const auto result = testsupport::Run({testsupport::kPython, "-c", script}, files);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    for (const Step& step : steps)
    {
        // Declared inside the loop so that a missing output line compares as empty and fails under
        // its step's name.
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, step.expected) << step.name;
    }
}

TEST(CDicomHeaderEdit, AddCopiesReplaceTakesAndCharsetFixesReencodeNothing)
{
    CDicomHeader h;
    ASSERT_TRUE(ReadBytes(h, Latin1DataSet()));
    const unsigned long count = h.GetTagCount();
    // (0010,0010) is already in the data set, so the count must stay the same. The different
    // address and the unchanged local element show that the header stored a copy.
    CDicomTag name(0x0010, 0x0010, "Doe^Jane");
    ASSERT_TRUE(h.AddTag(&name));
    EXPECT_EQ(h.GetTagCount(), count);
    EXPECT_NE(h.GetTag(0x0010, 0x0010), &name);
    EXPECT_EQ(ValueOf(&name), "Doe^Jane");

    // (0010,0030) is not in the data set, so ReplaceTag inserts it and the count grows by one. The
    // header keeps this very object, so the test must not delete it.
    auto* owned = new CDicomTag(0x0010, 0x0030, "20000101");
    ASSERT_TRUE(h.ReplaceTag(owned));
    EXPECT_EQ(h.GetTag(0x0010, 0x0030), owned);
    EXPECT_EQ(h.GetTagCount(), count + 1);

    // Corrects a wrongly declared character set: the declaration changes but the text bytes stay,
    // so \xfc is still one byte. With AddTag the same element would have re-encoded the text. Any
    // element other than (0008,0005) is refused.
    CDicomTag wrong(0x0008, 0x0005, "ISO_IR 192");
    EXPECT_TRUE(h.ModifyWrongCodePageTag(&wrong));
    EXPECT_EQ(ValueOf(Item(h)->GetSQTag((unsigned short)0x0040, (unsigned short)0x0007)), "Pr\xfc"
                                                                                          "fung ");
    CDicomTag notCharset(0x0010, 0x0010, "X");
    EXPECT_FALSE(h.ModifyWrongCodePageTag(&notCharset));
    EXPECT_FALSE(h.AddTag(nullptr));
    EXPECT_FALSE(h.ReplaceTag(nullptr));

    EXPECT_FALSE(CDicomHeader::TagCanDeleted(0x7FE0, 0x0010));
    EXPECT_FALSE(CDicomHeader::TagCanDeleted(0x0002, 0x0010));
    EXPECT_TRUE(CDicomHeader::TagCanDeleted(0x0002, 0x0002));
    EXPECT_FALSE(CDicomHeader::IsEditableTag(0x0028, 0x0008));
    EXPECT_TRUE(CDicomHeader::IsEditableTag(0x0040, 0x0275));
    EXPECT_FALSE(CDicomHeader::IsAlphaNumeric(0x0040, 0x0275));
    EXPECT_TRUE(CDicomHeader::IsAlphaNumeric(0x0010, 0x0010));
    // The data set has no (0028,0002), and the call reports false.
    EXPECT_FALSE(h.ModifyValue(0x0028, 0x0002, 3u));
}

// Record offsets after an edit point at the items where dcmdump finds them, and the links keep
// the tree's shape.
TEST(CDicomHeaderEdit, DicomdirOffsetsFollowTheItemsAfterAnEdit)
{
    const std::string folder = testsupport::PydicomTestFiles();
    if (folder.empty() || !testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "corpus or DCMTK missing";
    const std::string original = folder + "/dicomdirtests/DICOMDIR";

    const Shape before = DirectoryShape(original);
    // Guards against a dump that yields no records, where two empty shapes would compare equal.
    ASSERT_GT(before.links.size(), 10u);

    CDicomHeader h;
    ASSERT_TRUE(h.ReadDICOMDIR(CStringA(original.c_str()), CStringA()));
    CDicomTag* records = h.GetTag(0x0004, 0x1220);
    ASSERT_NE(records, nullptr);
    // A longer patient name in the first record moves every record after it.
    CDicomTag longer(0x0010, 0x0010, "Doe^Archibald^Montgomery^Junior");
    h.AddSQTag(records, 0UL, &longer, "ISO_IR 100");
    h.RemoveSQTag(records, 1UL, 0x0008, 0x0050, "ISO_IR 100");
    h.ValidateDICOMDIROffsets();
    testsupport::TempDir dir;
    const std::string copy = dir.File("DICOMDIR");
    ASSERT_TRUE(h.WriteFile(CStringA(copy.c_str())));
    const Shape after = DirectoryShape(copy);
    EXPECT_EQ(after.types, before.types);
    // Checked against 0 as well as against the source, because two unresolved offsets would also
    // be equal.
    EXPECT_EQ(after.first, 0u);
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.last, before.last);
    // Must hold before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(after.links.size(), before.links.size());
    for (size_t i = 0; i < after.links.size(); ++i)
        EXPECT_EQ(after.links[i], before.links[i]) << "record " << i << " " << before.types[i];
}

// A DICOMDIR written in another VR mode or byte order (every record moves) keeps the tree its
// offsets describe, stored out of order or without its zero offsets too: DCMTK finds the same links
// and pydicom the same records under each patient.
TEST(CDicomHeaderEdit, DicomdirOffsetsAreMeasuredAgainOnEveryWrite)
{
    const std::string folder = testsupport::PydicomTestFiles();
    if (folder.empty() || !testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "corpus or DCMTK missing";
    // Prints the number of lines with IMAGE, then depth, type and file ID for each record reached
    // through the children. A file ID with several components is joined with slashes so that it
    // compares as one string.
    const char* walker = R"(
import sys, warnings
warnings.simplefilter('ignore')
import pydicom
def walk(records, depth, out):
    for r in records:
        f = r.get('ReferencedFileID', '')
        out.append('%d %s %s' % (depth, r.DirectoryRecordType, '/'.join(f) if isinstance(f, pydicom.multival.MultiValue) else f))
        walk(r.children, depth + 1, out)
out = []
walk(pydicom.dcmread(sys.argv[1]).patient_records, 0, out)
print(len([l for l in out if 'IMAGE' in l]))
print('\n'.join(out))
)";
    testsupport::TempDir dir;
    for (const char* name : {"DICOMDIR", "DICOMDIR-implicit", "DICOMDIR-bigEnd", "DICOMDIR-reordered",
                             "DICOMDIR-nooffset", "DICOMDIR-nopatient"})
        for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2", "1.2.840.10008.1.2.2"})
        {
            SCOPED_TRACE(std::string(name) + " to " + syntax);
            const std::string original = folder + "/dicomdirtests/" + name;
            CDicomHeader h;
            ASSERT_TRUE(h.ReadFile(CStringA(original.c_str()), true));
            // An explicit VR sequence header takes 12 bytes and an implicit one 8, so changing the
            // VR mode alone shifts the records, and offsets carried over from the source would
            // miss them.
            h.SetTransferSyntax(syntax);
            const std::string copy = dir.File(std::string(name) + "-" + syntax);
            ASSERT_TRUE(h.WriteFile(CStringA(copy.c_str())));
            const Shape before = DirectoryShape(original), after = DirectoryShape(copy);
            ASSERT_GT(before.links.size(), 10u);
            EXPECT_EQ(after.types, before.types);
            EXPECT_EQ(after.first, before.first);
            EXPECT_EQ(after.last, before.last);
            EXPECT_EQ(after.links, before.links);
            // The records pydicom can follow in the source it follows in the copy.
            const auto theirs = testsupport::Run({testsupport::kPython, "-c", walker, original});
            // Where pydicom can't walk the source there is nothing to compare with, and DCMTK's
            // view above is the only check.
            if (theirs.exitCode != 0) continue;
            const auto ours = testsupport::Run({testsupport::kPython, "-c", walker, copy});
            EXPECT_EQ(ours.exitCode, 0) << ours.err;
            EXPECT_EQ(ours.out, theirs.out);
            if (std::string(name) != "DICOMDIR-nopatient")
            {
                // The first output line is the image count; requiring 31 keeps two equally empty
                // walks from passing.
                EXPECT_EQ(theirs.out.substr(0, 3), "31\n");
            }
        }
}

TEST(CDicomHeaderEdit, BatchModificationReachesEveryItemByMode)
{
    struct Case
    {
        int mode;
        const char* match;
        // The data set has two (0040,0009): "S1" in the first item and an empty one in the second.
        // Mode 1 ignores the match value and replaces both, mode 2 replaces only an equal value
        // (S1 gives 1, S9 gives 0), and mode 0 replaces only the empty one.
        long replaced;
    } cases[] = {{1, "ANY", 2}, {2, "S1", 1}, {2, "S9", 0}, {0, "", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CDicomHeader h;
        ASSERT_TRUE(ReadBytes(h, Latin1DataSet()));
        // A second (0040,0009) without a value, in a new item of its own.
        CDicomTag* sequence = h.GetTag(0x0040, 0x0275);
        // The sequence takes over this item, which becomes its second and is addressed as index 1
        // below.
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        item->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
        sequence->InsertTag(item);
        CDicomTag empty(0x0040, 0x0009);
        h.AddSQTag(sequence, 1UL, &empty, "ISO_IR 100");
        ASSERT_NE(h.GetSQTag(sequence, 1UL, 0x0040, 0x0009), nullptr);

        CDicomTag match(0x0040, 0x0009, c.match);
        CDicomTag replacement(0x0040, 0x0009, "DONE");
        EXPECT_EQ(h.ModifyTagValue(&match, &replacement, c.mode), c.replaced);
        // Counted from the items themselves, so the returned number has to agree with what was
        // really changed. "DONE" has an even length and needs no padding blank.
        long done = 0;
        for (unsigned long i = 0; i < 2; ++i)
            done += ValueOf(h.GetSQTag(sequence, i, 0x0040, 0x0009)) == "DONE";
        EXPECT_EQ(done, c.replaced);
        // Starting from null and zero capacity, SerializeFile allocates the buffer, which the
        // caller releases with free. The length for reading back comes from CalculateFileSize, not
        // from the capacity.
        unsigned char* buffer = nullptr;
        unsigned long capacity = 0;
        ASSERT_TRUE(h.SerializeFile(buffer, capacity));
        CDicomHeader back;
        EXPECT_TRUE(back.ReadFile(buffer, h.CalculateFileSize()));
        std::free(buffer);
    }
    CDicomHeader h;
    EXPECT_EQ(h.ModifyTagValue(nullptr, nullptr, 1), 0);
}

TEST(CDicomHeaderEdit, PaddingValueFollowsVrAndPixelRepresentation)
{
    // The bytes 00 80 are 0x8000 in little endian: 32768 unsigned, or 32768 - 65536 = -32768
    // signed. A US value is taken as signed for CT with pixel representation 1, but not for MR. SS
    // is signed even with representation 0: 18 FC is 0xFC18, or 64536 - 65536 = -1000. An element
    // without a value counts as not found.
    struct Case
    {
        const char* modality;
        const char* vr;
        uint16_t representation;
        Bytes value;
        bool found;
        int expected;
    } cases[] = {
        {"CT", "US", 1, {0x00, 0x80}, true, -32768},
        {"MR", "US", 1, {0x00, 0x80}, true, 32768},
        {"CT", "US", 0, {0x00, 0x80}, true, 32768},
        {"CT", "SS", 0, {0x18, 0xFC}, true, -1000},
        {"CT", "US", 1, {}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.modality) + " " + c.vr);
        DataSet d(true);
        d.Element(0x0008, 0x0005, "CS", Text("ISO_IR 100"))
            .Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.2"))
            .Element(0x0008, 0x0018, "UI", Uid("1.2.3"))
            .Element(0x0008, 0x0060, "CS", Text(c.modality))
            .Element(0x0028, 0x0103, "US", d.Raw16(c.representation))
            .Element(0x0028, 0x0120, c.vr, c.value);
        CDicomHeader h;
        ASSERT_TRUE(ReadBytes(h, Part10("1.2.840.10008.1.2.1", d.Get())));
        int value = 0;
        EXPECT_EQ(h.GetPaddingValue(value), c.found);
        // When nothing is found, only the return value is checked, not what the output argument
        // holds.
        if (c.found)
        {
            EXPECT_EQ(value, c.expected);
        }
    }
}
