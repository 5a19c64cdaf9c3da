// Data sets no corpus file of ours covers, made by pydicom: newer and unknown value representations,
// implicit-VR choices, and every mix of defined and undefined lengths. Each is read, written, and the
// copy checked by DCMTK, dicom3tools and our own reader.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DcmtkDump.h"
#include "DicomFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using testsupport::ReadWholeFile;
using testsupport::Run;
using testsupport::TempDir;

namespace
{
std::vector<std::string> MakeCases(const TempDir& dir, const std::string& script)
{
    const auto r =
        Run({testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/dicom/" + script, dir.Path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream manifest(ReadWholeFile(dir.File("manifest.txt")));
    for (std::string name; manifest >> name;)
        names.push_back(name);
    return names;
}

// dcmdump's records of the data set, with lengths of containers left out.
std::vector<std::string> Records(const std::string& path)
{
    return dcmtkdump::DataSetLines(path);
}

std::string AsString(const fixtures::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

void ExpectSameRecords(const std::string& original, const std::string& copy)
{
    const auto before = Records(original), after = Records(copy);
    ASSERT_FALSE(before.empty()) << original;
    size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    if (i < before.size() || i < after.size())
        ADD_FAILURE() << "first difference at record " << i
                      << ":\n  original: " << (i < before.size() ? before[i] : "<end>")
                      << "\n  copy:     " << (i < after.size() ? after[i] : "<end>");
}
} // namespace

TEST(CDicomHeaderRoundTrip, NewerAndUnknownValueRepresentationsSurviveInEveryEncoding)
{
    if (!testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "DCMTK is not installed";
    TempDir dir;
    const auto names = MakeCases(dir, "vr_cases.py");
    ASSERT_EQ(names.size(), 4u);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string source = dir.File(name), copy = dir.File("copy_" + name);
        CDicomHeader header;
        ASSERT_TRUE(header.ReadFile(CStringA(source.c_str()), true));
        CDicomTag* sets = header.GetTag(0x0072, 0x0020);
        ASSERT_NE(sets, nullptr);
        ASSERT_EQ(sets->GetSQTagCount(), 1u);
        if (name != "implicit.dcm")
        {
            CDicomTag* unknown = header.GetTag(0x0019, 0x1001);
            ASSERT_NE(unknown, nullptr);
            EXPECT_EQ(unknown->GetVR(), "ZZ");
            ASSERT_EQ(unknown->GetDataSize(), 8u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(unknown->GetData()), 8), "ZZVALUE!");
        }
        ASSERT_TRUE(header.WriteFile(CStringA(copy.c_str())));
        ExpectSameRecords(source, copy);
        CDicomHeader again;
        EXPECT_TRUE(again.ReadFile(CStringA(copy.c_str()), true));
    }
}

TEST(CDicomHeaderRoundTrip, ASequenceThatDoesNotParseIsKeptRawByTheTolerantReadAndFailsAStrictOne)
{
    using namespace fixtures;
    // The item states 4 bytes more than the sequence holds.
    DataSet item(true);
    item.Element(0x0008, 0x0100, "SH", Text("CODE"));
    const Bytes itemBytes = item.Get();
    DataSet broken(true);
    broken.Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0008, 0x0070, "LO", Text("MAKER"))
        .Header(0x0008, 0x1032, "SQ", uint32_t(8 + itemBytes.size()))
        .Item(uint32_t(itemBytes.size() + 4))
        .Raw(itemBytes)
        .Element(0x0010, 0x0010, "PN", Text("After^Sequence"))
        .Element(0x0010, 0x0020, "LO", Text("ID1"))
        .Element(0x0020, 0x000D, "UI", Uid("1.2.3"))
        .Element(0x0020, 0x000E, "UI", Uid("1.2.3.4"));
    TempDir dir;
    const std::string path = dir.File("broken.dcm"), copy = dir.File("copy.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, AsString(Part10("1.2.840.10008.1.2.1", broken.Get()))));

    CDicomHeader strict;
    EXPECT_FALSE(strict.ReadFile(CStringA(path.c_str()), true));

    CDicomHeader tolerant;
    EXPECT_FALSE(tolerant.ReadFileChecker(CStringA(path.c_str())));
    ASSERT_EQ(tolerant.GetUnparsedValues().size(), 1u);
    EXPECT_EQ(tolerant.GetUnparsedValues()[0].group, 0x0008);
    EXPECT_EQ(tolerant.GetUnparsedValues()[0].element, 0x1032);
    CDicomTag* raw = tolerant.GetTag(0x0008, 0x1032);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetVR(), "UN");
    EXPECT_EQ(raw->GetDataSize(), 8 + itemBytes.size());
    ASSERT_NE(tolerant.GetTag(0x0010, 0x0010), nullptr); // reading went on after it
    EXPECT_EQ(tolerant.GetTag(0x0010, 0x0010)->GetAsciiString().Trim(), "After^Sequence");

    // Written back, the bytes are the same as in the source.
    ASSERT_TRUE(tolerant.WriteFile(CStringA(copy.c_str())));
    const std::string source = ReadWholeFile(path), written = ReadWholeFile(copy);
    const std::string value(reinterpret_cast<const char*>(raw->GetData()), raw->GetDataSize());
    EXPECT_NE(source.find(value), std::string::npos);
    EXPECT_NE(written.find(value), std::string::npos);
}

// The last item of a sequence that ends the file claims 24 bytes more than there are (elements
// removed without fixing its length, as in pydicom's DICOMDIR-nooffset): its elements are read as
// DCMTK reads them, and a written copy states the true length.
TEST(CDicomHeaderRoundTrip, ALastItemThatClaimsBytesBeyondTheFileEndsWithItsSequence)
{
    using namespace fixtures;
    DataSet first(true), last(true);
    first.Element(0x0008, 0x0100, "SH", Text("ONE"));
    last.Element(0x0008, 0x0100, "SH", Text("TWO")).Element(0x0008, 0x0104, "LO", Text("Second"));
    const Bytes a = first.Get(), b = last.Get();
    DataSet d(true);
    d.Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0010, 0x0010, "PN", Text("Before^Sequence"))
        .Element(0x0010, 0x0020, "LO", Text("ID1"))
        .Element(0x0020, 0x000D, "UI", Uid("1.2.3"))
        .Header(0x0040, 0xA730, "SQ", uint32_t(16 + a.size() + b.size()))
        .Item(uint32_t(a.size()))
        .Raw(a)
        .Item(uint32_t(b.size() + 24))
        .Raw(b);
    TempDir dir;
    const std::string path = dir.File("short.dcm"), copy = dir.File("copy.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, AsString(Part10("1.2.840.10008.1.2.1", d.Get()))));
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(path.c_str()), true));
    CDicomTag* sequence = h.GetTag(0x0040, 0xA730);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->GetSQTagCount(), 2u);
    CDicomTag* item = sequence->GetSQTag(1);
    ASSERT_NE(item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0104), nullptr);
    EXPECT_EQ(item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0104)->GetAsciiString().Trim(),
              "Second");
    ASSERT_TRUE(h.WriteFile(CStringA(copy.c_str())));
    if (testsupport::HaveProgram("dcmdump"))
    {
        const auto dump = testsupport::Run({"dcmdump", "-q", copy});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_EQ(dump.err, "");
        EXPECT_EQ(dcmtkdump::DataSetLines(copy), dcmtkdump::DataSetLines(path));
    }
    CDicomHeader back;
    ASSERT_TRUE(back.ReadFile(CStringA(copy.c_str()), true));
    ASSERT_NE(back.GetTag(0x0040, 0xA730), nullptr);
    EXPECT_EQ(back.GetTag(0x0040, 0xA730)->GetSQTag(1)->GetLongSize(), b.size());
}

TEST(CDicomHeaderRoundTrip, ImplicitSignedValuesAndPrivateCreatorsTakeTheVRTheDataSetImplies)
{
    if (!testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "DCMTK is not installed";
    TempDir dir;
    MakeCases(dir, "vr_cases.py");
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(dir.File("signed_ct_implicit.dcm").c_str()), true));
    for (unsigned short element : {0x0106, 0x0107, 0x0120})
    {
        ASSERT_NE(header.GetTag(0x0028, element), nullptr);
        EXPECT_EQ(header.GetTag(0x0028, element)->GetVR(), "SS") << std::hex << element;
    }
    EXPECT_EQ(header.GetTag(0x0028, 0x0120)->GetIntegerValue(), -2000);
    ASSERT_NE(header.GetTag(0x0029, 0x0010), nullptr);
    EXPECT_EQ(header.GetTag(0x0029, 0x0010)->GetVR(), "LO");

    // Written in explicit VR, DCMTK finds what it finds in the explicit source.
    const std::string copy = dir.File("copy.dcm");
    header.SetTransferSyntax("1.2.840.10008.1.2.1");
    ASSERT_TRUE(header.WriteFile(CStringA(copy.c_str())));
    auto selected = [](const std::string& path)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Records(path))
            for (const char* tag : {"(0028,0103)", "(0028,0106)", "(0028,0107)", "(0028,0120)", "(0028,3002)",
                                    "(0028,3006)", "(0029,0010)"})
                if (line.find(tag) != std::string::npos) lines.push_back(line);
        return lines;
    };
    const auto expected = selected(dir.File("signed_ct_explicit.dcm"));
    EXPECT_EQ(expected.size(), 7u);
    EXPECT_EQ(selected(copy), expected);

    // A data set without pixels: its Private Creator too.
    CDicomHeader plain;
    ASSERT_TRUE(plain.ReadFile(CStringA(dir.File("implicit.dcm").c_str()), true));
    ASSERT_NE(plain.GetTag(0x0019, 0x0010), nullptr);
    EXPECT_EQ(plain.GetTag(0x0019, 0x0010)->GetVR(), "LO");
}

TEST(CDicomHeaderRoundTrip, EveryMixOfDefinedAndUndefinedLengthsIsWrittenWithTrueLengths)
{
    if (!testsupport::HaveProgram("dcmdump") || !testsupport::HaveProgram("dciodvfy"))
        GTEST_SKIP() << "DCMTK or dicom3tools is not installed";
    TempDir dir;
    const auto names = MakeCases(dir, "sr_cases.py");
    ASSERT_EQ(names.size(), 22u);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string source = dir.File(name), copy = dir.File("copy_" + name);
        CDicomHeader header;
        ASSERT_TRUE(header.ReadFile(CStringA(source.c_str()), true));
        const unsigned long expected = header.CalculateFileSize();
        ASSERT_TRUE(header.WriteFile(CStringA(copy.c_str())));
        EXPECT_EQ(ReadWholeFile(copy).size(), expected);
        CDicomHeader again;
        EXPECT_TRUE(again.ReadFile(CStringA(copy.c_str()), true));
        ExpectSameRecords(source, copy);
        const auto check = testsupport::Run({"dciodvfy", copy});
        // Missing meta elements are the source's own; no complaint may concern a length.
        std::istringstream lines(check.out + check.err);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find("Missing attribute") == std::string::npos)
            {
                EXPECT_EQ(line.find("ength"), std::string::npos) << line;
            }
        }
    }
}

// What the reader takes, the writer writes so that the reader takes it again, element for element: a
// damaged DICOMDIR that the round-trip fuzz target found, whose items hold item tags among their
// elements (read as plain elements, and once written as empty items, which the reader then refused).
TEST(CDicomHeaderRoundTrip, AWrittenFileIsReadBackWithEveryElement)
{
    std::string bytes = testsupport::ReadWholeFile(QM_SOURCE_DIR "/tests/core/fixtures/roundtrip_reread.dcm");
    ASSERT_FALSE(bytes.empty());
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(reinterpret_cast<unsigned char*>(bytes.data()), (unsigned long)bytes.size()));
    const auto serialise = [](CDicomHeader& h)
    {
        unsigned long capacity = h.CalculateFileSize();
        std::vector<unsigned char> out(capacity);
        unsigned char* buffer = out.data();
        EXPECT_TRUE(h.SerializeFile(buffer, capacity));
        EXPECT_EQ(capacity, out.size());
        return out;
    };
    std::vector<unsigned char> written = serialise(header);
    CDicomHeader again;
    ASSERT_TRUE(again.ReadFile(written.data(), (unsigned long)written.size()));
    // The same tree of elements, and a second write gives the same bytes.
    const auto tree = [](const CDicomHeader& h)
    {
        std::ostringstream out;
        const auto walk = [&out](auto& self, const std::vector<CDicomTag*>& list, int depth) -> void
        {
            for (const CDicomTag* e : list)
            {
                out << std::string(size_t(depth) * 2, ' ') << std::hex << e->GetGroup() << ',' << e->GetElement()
                    << std::dec << ' ' << e->GetDataSize() << '\n';
                self(self, const_cast<CDicomTag*>(e)->GetSQSubTag(), depth + 1);
            }
        };
        walk(walk, h, 0);
        return out.str();
    };
    EXPECT_EQ(tree(again), tree(header));
    EXPECT_EQ(serialise(again), written);
}

// The same in both VR modes, made by hand: an item tag among an item's elements (with the length of
// an item of 124 bytes, which explicit VR reads as a VR code and a zero length, implicit VR as a value)
// is written as the plain element the reader took, and read back as it.
TEST(CDicomHeaderRoundTrip, AnItemTagAmongAnItemsElementsIsWrittenAsTheElementItWasReadAs)
{
    using namespace fixtures;
    for (const bool explicitVR : {true, false})
    {
        SCOPED_TRACE(explicitVR ? "explicit" : "implicit");
        DataSet inner(explicitVR);
        inner.Element(0x0008, 0x1150, "UI", Uid("1.2.3")).Tag(0xFFFE, 0xE000, 124);
        if (!explicitVR) inner.Raw(Bytes(124, 0x41));
        inner.Element(0x0008, 0x1155, "UI", Uid("1.2.3.4"));
        DataSet d(explicitVR);
        d.Identity().Header(0x0008, 0x1115, "SQ", 0xFFFFFFFF).Item(uint32_t(inner.Size())).Raw(inner.Get());
        d.SequenceEnd().Element(0x0010, 0x0010, "PN", Text("Doe^John")).Element(0x0010, 0x0020, "LO", Text("ID1"));
        const Bytes file = Part10(explicitVR ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2", d.Get());
        CDicomHeader header;
        ASSERT_TRUE(ReadBytes(header, file));
        unsigned long capacity = header.CalculateFileSize();
        Bytes written(capacity);
        unsigned char* buffer = written.data();
        ASSERT_TRUE(header.SerializeFile(buffer, capacity));
        CDicomHeader again;
        ASSERT_TRUE(ReadBytes(again, written));
        CDicomTag* item = again.GetTag(0x0008, 0x1115) ? again.GetTag(0x0008, 0x1115)->GetSQTag(0) : nullptr;
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetSQTagCount(), 3u);
        EXPECT_EQ(item->GetSQTag(1)->GetGroup(), 0xFFFE);
        EXPECT_EQ(item->GetSQTag(1)->GetDataSize(), explicitVR ? 0u : 124u);
        EXPECT_EQ(Ascii(again, 0x0010, 0x0020), "ID1");
    }
}
