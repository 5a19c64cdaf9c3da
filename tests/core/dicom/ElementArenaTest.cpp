// Elements of a read live in their header's arena: these cases hand them on, free them on other threads
// and edit their values, and under the sanitizers any element or value freed too early or twice fails.
#include "ElementArena.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace fixtures;

namespace
{
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";

std::string Value(const CDicomTag* e)
{
    return e && e->GetData() ? std::string(reinterpret_cast<const char*>(e->GetData()), e->GetDataSize())
                             : std::string();
}

// A small file: a few texts, a private OB value and a sequence of two items with a nested sequence.
Bytes SmallFile()
{
    DataSet inner(true);
    inner.Element(0x0008, 0x0100, "SH", Text("CODE1")).Element(0x0008, 0x0104, "LO", Text("Meaning one"));
    DataSet ds(true);
    ds.Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .Element(0x0008, 0x0018, "UI", Uid("1.2.3.4.5.6"))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0009, 0x0010, "LO", Text("QM ARENA TEST"))
        .Element(0x0009, 0x1001, "OB", Bytes{1, 2})
        .Element(0x0010, 0x0010, "PN", Text("Doe^Jo"))
        .Element(0x0010, 0x0020, "LO", Text("ID1"))
        .Header(0x0040, 0x0260, "SQ", 0xFFFFFFFF)
        .Item()
        .Element(0x0040, 0x0007, "LO", Text("Step one"))
        .Header(0x0040, 0x0008, "SQ", 0xFFFFFFFF)
        .Item()
        .Raw(inner.Get())
        .ItemEnd()
        .SequenceEnd()
        .ItemEnd()
        .Item()
        .Element(0x0040, 0x0007, "LO", Text("Step two"))
        .ItemEnd()
        .SequenceEnd();
    return Part10(kExplicitLittle, ds.Get());
}

std::unique_ptr<CDicomHeader> Read(Bytes& bytes)
{
    auto header = std::make_unique<CDicomHeader>();
    EXPECT_TRUE(header->ReadFile(bytes.data(), (unsigned long)bytes.size()));
    return header;
}

// Takes the element out of the header's list without deleting it.
CDicomTag* Detach(CDicomHeader& header, unsigned short group, unsigned short element)
{
    for (auto it = header.begin(); it != header.end(); ++it)
        if ((*it)->GetGroup() == group && (*it)->GetElement() == element)
        {
            CDicomTag* e = *it;
            header.erase(it);
            return e;
        }
    return nullptr;
}
} // namespace

TEST(ElementArena, ElementsHandedOnOutliveTheHeaderTheyWereReadInto)
{
    Bytes bytes = SmallFile();
    auto header = Read(bytes);
    CDicomTag* name = Detach(*header, 0x0010, 0x0010);
    CDicomTag* steps = Detach(*header, 0x0040, 0x0260);
    ASSERT_TRUE(name && steps);
    ASSERT_EQ(steps->GetSQTagCount(), 2u);

    // The header goes, cleared first as a reader reusing it would, then destroyed.
    header->Clear();
    header.reset();
    EXPECT_EQ(Value(name), "Doe^Jo");
    const CDicomTag* nested = steps->GetSQTag(0ul)->GetSQTag(0x0040, 0x0008);
    ASSERT_TRUE(nested);
    EXPECT_EQ(Value(nested->GetSQTag(0ul)->GetSQTag(0x0008, 0x0104)), "Meaning one ");
    EXPECT_EQ(Value(steps->GetSQTag(1ul)->GetSQTag(0x0040, 0x0007)), "Step two");

    // Another header takes them over and deletes them with itself.
    CDicomHeader other;
    ASSERT_TRUE(other.InsertTag(name, true));
    ASSERT_TRUE(other.InsertTag(steps, true));
    EXPECT_EQ(Value(other.GetTag(0x0010, 0x0010)), "Doe^Jo");
    EXPECT_EQ(other.GetTag(0x0040, 0x0260), steps);
}

TEST(ElementArena, ElementsReadOnOneThreadAreFreedOnOthers)
{
    Bytes bytes = SmallFile();
    std::vector<std::unique_ptr<CDicomHeader>> headers(8);
    std::thread reader(
        [&]
        {
            for (auto& h : headers)
                h = Read(bytes);
        });
    reader.join();
    // Each header's elements are split among four threads that delete them at once; the headers, now
    // empty, are destroyed here, and the arena goes with whichever release comes last.
    std::vector<std::vector<CDicomTag*>> shares(4);
    size_t n = 0;
    for (auto& h : headers)
    {
        for (CDicomTag* e : *h)
            shares[n++ % shares.size()].push_back(e);
        h->clear();
    }
    std::vector<std::thread> deleters;
    for (auto& share : shares)
        deleters.emplace_back(
            [&share]
            {
                for (CDicomTag* e : share)
                    delete e;
            });
    headers.clear();
    for (std::thread& t : deleters)
        t.join();
}

TEST(ElementArena, AnElementMadeWhileAnotherIsBeingMadeComesFromTheHeap)
{
    ElementArena* arena = ElementArena::Create();
    ASSERT_TRUE(arena);
    {
        ElementArena::Scope scope(arena);
        // The inner element is made between the outer one's allocation and its constructor.
        std::unique_ptr<CDicomTag> outer(new CDicomTag(
            std::unique_ptr<CDicomTag>(new CDicomTag(0x0010, 0x0010, "Inner^Name")).get(), false));
        std::unique_ptr<CDicomTag> next(new CDicomTag(0x0010, 0x0020, "ID2"));
        EXPECT_EQ(Value(outer.get()), "Inner^Name");
        EXPECT_EQ(Value(next.get()), "ID2 ");
        EXPECT_GT(arena->BytesReserved(), 0u);
        outer.reset();
        next.reset();
        // A stack element never takes the arena.
        CDicomTag local(0x0008, 0x0060, "OT");
        EXPECT_EQ(Value(&local), "OT");
    }
    arena->Release();
}

TEST(ElementArena, EditedReadValuesAreWrittenAndNothingElseChanges)
{
    // Edits that grow, replace and pad values read into the arena, written and compared by pydicom with
    // the file read.
    if (testsupport::PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom is not installed";
    testsupport::TempDir dir;
    Bytes bytes = SmallFile();
    const std::string in = dir.File("in.dcm"), out = dir.File("out.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(in, std::string(bytes.begin(), bytes.end())));
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(in.c_str()), true));
    CDicomTag* ob = header.GetTag(0x0009, 0x1001);
    CDicomTag* id = header.GetTag(0x0010, 0x0020);
    CDicomTag* modality = header.GetTag(0x0008, 0x0060);
    ASSERT_TRUE(ob && id && modality);
    unsigned char more[] = {3, 4, 5, 6};
    ASSERT_TRUE(ob->InsertAdditionalData(more, sizeof more));
    ASSERT_TRUE(id->ModifyValue("ID12345", 7));
    id->ValidateTag(nullptr);
    modality->UpdateData(const_cast<char*>("MR"), 2);
    ASSERT_TRUE(header.WriteFile(CStringA(out.c_str())));

    const std::string script = R"(
import sys, pydicom
a, b = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])
edited = {0x00091001: b"\x01\x02\x03\x04\x05\x06", 0x00100020: "ID12345", 0x00080060: "MR"}
def flat(ds, prefix=""):
    for e in ds:
        if e.VR == "SQ":
            for i, item in enumerate(e.value):
                yield from flat(item, prefix + "%08x[%d]." % (e.tag, i))
        else:
            yield prefix + "%08x" % e.tag, e
fa, fb = dict(flat(a)), dict(flat(b))
bad = [k for k in fa if k not in fb] + [k for k in fb if k not in fa]
for k, e in fa.items():
    if k not in fb: continue
    want = edited.get(int(k[-8:], 16), e.value) if "." not in k else e.value
    if fb[k].value != want: bad.append("%s %r != %r" % (k, fb[k].value, want))
print("\n".join(bad) if bad else "same")
)";
    const auto result = testsupport::Run({testsupport::kPython, "-c", script, in, out});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "same\n");
}
