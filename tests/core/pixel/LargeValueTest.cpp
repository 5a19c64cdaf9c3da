// A value of tens of megabytes in a private element is left in its file by every read from a path: the
// read never allocates it, the element still gives its bytes when asked for, and every write copies it
// through from the file unchanged, or fails saying why when that file is no longer the one read.
#include "AllocationWatch.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DeferredValue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

using namespace testsupport;

namespace
{
// Well over the limit, and a size that makes no buffer of the read by chance.
constexpr uint64_t kValueSize = (uint64_t(48) << 20) + 4096 * 3;

std::string MakeFile(const TempDir& dir, const std::string& name, const std::string& kind)
{
    const std::string path = dir.File(name);
    const CommandResult made = Run({kPython, std::string(QM_SOURCE_DIR) + "/tests/core/dicom/large_value.py", path,
                                    std::to_string(kValueSize), kind});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

// pydicom's word on two files: every element of the data set (and the meta group but for the writer's
// own name and the syntax, which a deflated source changes) the same value, (0009,1010) included.
std::string CompareWithPydicom(const std::string& source, const std::string& written)
{
    static const char* const script = R"(
import sys
import pydicom
a = pydicom.dcmread(sys.argv[1])
b = pydicom.dcmread(sys.argv[2])
def walk(x, y, where):
    for e in x:
        if e.tag not in y:
            print("missing", where, e.tag); continue
        f = y[e.tag]
        if e.VR == "SQ":
            if len(e.value) != len(f.value):
                print("items differ", where, e.tag); continue
            for i, (p, q) in enumerate(zip(e.value, f.value)):
                walk(p, q, where + str(e.tag) + "[" + str(i) + "]")
        elif e.value != f.value:
            print("value differs", where, e.tag)
    for e in y:
        if e.tag not in x:
            print("added", where, e.tag)
walk(a, b, "")
value = lambda d: d[0x00091010].value if 0x00091010 in d else d[0x00091020].value[0][0x00091010].value
print("length", len(value(b)), "equal", value(a) == value(b))
)";
    const CommandResult r = Run({kPython, "-c", script, source, written});
    return r.out + r.err;
}

CDicomTag* LargeElement(CDicomHeader& header)
{
    if (CDicomTag* e = header.GetTag(0x0009, 0x1010)) return e;
    CDicomTag* sequence = header.GetTag(0x0009, 0x1020);
    CDicomTag* item = sequence ? sequence->GetSQTag(0ul) : nullptr;
    return item ? item->GetSQTag(0x0009, 0x1010) : nullptr;
}

const std::string kEqual = "length " + std::to_string(kValueSize) + " equal True\n";
} // namespace

// Each encoding a value can come in: top level, in a sequence's item, implicit VR and deflated.
TEST(LargeValues, AreLeftInTheFileAndWrittenThroughUnchanged)
{
    TempDir dir;
    for (const std::string kind : {"plain", "nested", "implicit", "deflated"})
    {
        SCOPED_TRACE(kind);
        const std::string source = MakeFile(dir, kind + ".dcm", kind);
        allocationwatch::Start();
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
        CDicomTag* large = LargeElement(file);
        ASSERT_NE(large, nullptr);
        EXPECT_TRUE(large->IsValueDeferred());
        EXPECT_EQ(large->GetDataSize(), kValueSize);
        EXPECT_EQ(file.CountDeferredValues(), 1u);
        // What follows the value was read as ever: the patient and the image.
        EXPECT_EQ(file.GetPatientName(), "Large^Value");
        EXPECT_NE(file.GetImage(0), nullptr);
        const std::string copy = dir.File(kind + "-copy.dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str()))) << (const char*)file.GetWriteProblem();
        if (allocationwatch::Available())
        {
            EXPECT_LT(allocationwatch::Largest(), size_t(8) << 20);
        }
        EXPECT_EQ(CompareWithPydicom(source, copy), kEqual);
        // A header read leaves it too.
        CDicomHeader header;
        ASSERT_TRUE(header.ReadHeader(CStringA(source.c_str()), true, CDicomHeader::HeaderFrames::Declared,
                                      CDicomHeader::HeaderEnd::PixelData));
        ASSERT_NE(LargeElement(header), nullptr);
        EXPECT_TRUE(LargeElement(header)->IsValueDeferred());
        if (allocationwatch::Available())
        {
            EXPECT_LT(allocationwatch::Largest(), size_t(8) << 20);
        }
        // Asked for, the bytes are the file's, and held from then on.
        const unsigned char* bytes = large->GetData();
        ASSERT_NE(bytes, nullptr) << (const char*)DeferredValue::LastProblem();
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[1], 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + kValueSize / 2, 19), "middle of the value");
        EXPECT_EQ(bytes[kValueSize - 1], 1);
        EXPECT_FALSE(large->IsValueDeferred());
    }
}

// The anonymiser's copy, and a copy of the header object, take the value along unread.
TEST(LargeValues, AnonymisedAndCopiedObjectsKeepTheValue)
{
    TempDir dir;
    const std::string source = MakeFile(dir, "plain.dcm", "plain");
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
    CDicomFile copy(&file, true);
    ASSERT_NE(LargeElement(copy), nullptr);
    EXPECT_TRUE(LargeElement(copy)->IsValueDeferred());
    ASSERT_TRUE(copy.Anonymize(0, nullptr, nullptr, false));
    EXPECT_NE(copy.GetPatientName(), "Large^Value");
    const std::string out = dir.File("anonymised.dcm");
    ASSERT_TRUE(copy.WriteFile(CStringA(out.c_str()))) << (const char*)copy.GetWriteProblem();
    const std::string verdict = CompareWithPydicom(source, out);
    EXPECT_NE(verdict.find(kEqual), std::string::npos) << verdict;
    // An edit makes the value an ordinary one.
    CDicomTag* large = LargeElement(file);
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(large->ModifyValue("\1\2\3\4", 4));
    EXPECT_FALSE(large->IsValueDeferred());
    EXPECT_EQ(file.CountDeferredValues(), 0u);
}

// Saving over the file the value is in keeps it reachable: the next save finds it in the new file.
TEST(LargeValues, SavingOverTheirFileKeepsThemReachable)
{
    TempDir dir;
    const std::string source = MakeFile(dir, "plain.dcm", "plain");
    const std::string original = dir.File("original.dcm");
    ASSERT_EQ(testsupport::Run({"cp", source, original}).exitCode, 0);
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
    ASSERT_TRUE(file.WriteFile(CStringA(source.c_str()))) << (const char*)file.GetWriteProblem();
    EXPECT_TRUE(LargeElement(file)->IsValueDeferred());
    const std::string again = dir.File("again.dcm");
    ASSERT_TRUE(file.WriteFile(CStringA(again.c_str()))) << (const char*)file.GetWriteProblem();
    EXPECT_EQ(CompareWithPydicom(original, source), kEqual);
    EXPECT_EQ(CompareWithPydicom(original, again), kEqual);
}

// A file changed or gone under an open data set fails the write with a message naming the element, and
// the file the write was to replace keeps its bytes; serialising fails the same way.
TEST(LargeValues, AChangedOrMissingSourceFailsTheWriteAndKeepsTheTarget)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        void (*change)(const std::string& path);
        const char* says;
    };
    const Case cases[] = {
        {"appended", [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << "x"; },
         "changed on disc"},
        {"rewritten in place",
         [](const std::string& p)
         {
             // Same size, other bytes, and a later time.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(2000);
             f << "changed";
             f.close();
             const timespec times[2] = {{0, UTIME_NOW}, {time(nullptr) + 5, 0}};
             utimensat(AT_FDCWD, p.c_str(), times, 0);
         },
         "changed on disc"},
        {"removed", [](const std::string& p) { unlink(p.c_str()); }, "no longer there"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string source = MakeFile(dir, "source.dcm", "plain");
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
        c.change(source);
        const std::string target = dir.File("target.dcm");
        std::ofstream(target, std::ios::binary) << "the file before";
        EXPECT_FALSE(file.WriteFile(CStringA(target.c_str())));
        EXPECT_NE(std::string(file.GetWriteProblem()).find("(0009,1010)"), std::string::npos)
            << (const char*)file.GetWriteProblem();
        EXPECT_NE(std::string(file.GetWriteProblem()).find(c.says), std::string::npos)
            << (const char*)file.GetWriteProblem();
        EXPECT_EQ(ReadWholeFile(target), "the file before");
        unsigned char* buffer = nullptr;
        unsigned long capacity = 0;
        EXPECT_FALSE(file.SerializeFile(buffer, capacity));
        std::free(buffer);
        EXPECT_FALSE(file.GetWriteProblem().IsEmpty());
        // Nor does asking for the bytes give anything but the message.
        EXPECT_EQ(LargeElement(file)->GetData(), nullptr);
        EXPECT_NE(std::string(DeferredValue::LastProblem()).find("(0009,1010)"), std::string::npos);
        unlink(source.c_str());
    }
}

// Two threads asking for the same deferred value first, at once (a plain and a deflated file): the value
// is read once, both get the same bytes, the file's, and it is held from then on.
TEST(LargeValues, TwoThreadsReadingOneValueFirstGetTheSameBytes)
{
    TempDir dir;
    for (const std::string kind : {"plain", "deflated"})
    {
        SCOPED_TRACE(kind);
        const std::string source = MakeFile(dir, kind + ".dcm", kind);
        for (int round = 0; round < 3; ++round)
        {
            CDicomFile file;
            ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
            CDicomTag* large = LargeElement(file);
            ASSERT_NE(large, nullptr);
            ASSERT_TRUE(large->IsValueDeferred());
            std::atomic<int> ready{0};
            const unsigned char* got[2] = {nullptr, nullptr};
            auto first = [&](int n)
            {
                // Both start together, so that their first reads overlap.
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                got[n] = large->GetData();
            };
            std::thread a(first, 0), b(first, 1);
            a.join();
            b.join();
            ASSERT_NE(got[0], nullptr) << (const char*)DeferredValue::LastProblem();
            EXPECT_EQ(got[0], got[1]);
            EXPECT_EQ(large->GetData(), got[0]);
            EXPECT_FALSE(large->IsValueDeferred());
            EXPECT_EQ(large->GetDataSize(), kValueSize);
            EXPECT_EQ(got[0][0], 1);
            EXPECT_EQ(got[0][1], 8);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0]) + kValueSize / 2, 19),
                      "middle of the value");
        }
    }
}
