// Data sets whose elements come out of tag order: the reader lists them in tag order with the first of
// a repeated tag, as pydicom reads the same file, and a million of them load in bounded memory.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using fixtures::Ascii;
using fixtures::Bytes;
using fixtures::DataSet;
using fixtures::Part10;
using fixtures::Text;
using fixtures::Uid;

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::vector<std::string> TagsOf(CDicomHeader& h)
{
    std::vector<std::string> tags;
    char text[16];
    for (unsigned long i = 0; i < h.GetTagCount(); ++i)
    {
        std::snprintf(text, sizeof text, "%04X%04X", h.GetTag(i)->GetGroup(), h.GetTag(i)->GetElement());
        tags.push_back(text);
    }
    return tags;
}

// pydicom's tags of the file, meta group first, in its (tag) order.
std::vector<std::string> PydicomTags(const std::string& path)
{
    const testsupport::CommandResult r =
        testsupport::Run({testsupport::kPython, "-c",
                          "import sys, pydicom\n"
                          "ds = pydicom.dcmread(sys.argv[1])\n"
                          "for e in list(ds.file_meta) + list(ds): print('%08X' % e.tag)\n",
                          path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> tags;
    size_t start = 0;
    for (size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1)
        tags.push_back(r.out.substr(start, nl - start));
    return tags;
}
} // namespace

// Scrambled elements, a repeat out of order, and elements after the pixel data that sort before it:
// the list comes out in pydicom's order, the first value of the repeat holds, and a cut element at the
// end still leaves a file whose pixel data was read.
TEST(OutOfOrderElements, AreListedInTagOrderWithTheFirstOfARepeat)
{
    DataSet d(true);
    d.Element(0x0010, 0x0020, "LO", Text("ID1"))
        .Element(0x0008, 0x0060, "CS", Text("OT"))
        .Element(0x0020, 0x000D, "UI", Uid("1.2.3"))
        .Element(0x0010, 0x0010, "PN", Text("First^Name"))
        .Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
        .GreyImage(2, 2, 8, 0, false)
        .Element(0x0010, 0x0010, "PN", Text("Second^Name"))
        .Element(0x7FE0, 0x0010, "OB", Bytes{1, 2, 3, 4})
        .Element(0x0009, 0x1010, "LO", Text("after the pixels"))
        .Element(0x0008, 0x0060, "CS", Text("MR"));
    const Bytes whole = Part10("1.2.840.10008.1.2.1", d.Get());
    testsupport::TempDir dir;
    const std::string path = dir.File("scrambled.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, std::string(whole.begin(), whole.end())));

    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(path.c_str()), true));
    EXPECT_EQ(TagsOf(h), PydicomTags(path));
    EXPECT_EQ(Ascii(h, 0x0010, 0x0010), "First^Name");
    EXPECT_EQ(Ascii(h, 0x0008, 0x0060), "OT");
    EXPECT_EQ(Ascii(h, 0x0009, 0x1010), "after the pixels");
    EXPECT_EQ(h.m_nRows, 2);

    // The same with an element cut short at the end: what came before it, pixel data included, holds.
    Bytes cut = whole;
    const Bytes tail = {0x09, 0x00, 0x20, 0x10, 'L', 'O', 0x40, 0x00, 'x'};
    cut.insert(cut.end(), tail.begin(), tail.end());
    CDicomHeader c;
    ASSERT_TRUE(c.ReadFile(cut.data(), (unsigned long)cut.size()));
    EXPECT_EQ(TagsOf(c), TagsOf(h));
}

namespace
{
// Peak RSS in KiB of a child that reads the file with `check` (its exit code: 0 when the read was right).
long PeakOfRead(const std::string& path, int (*check)(CDicomHeader&), int& exitCode)
{
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0)
    {
        CDicomHeader h;
        if (!h.ReadFile(CStringA(path.c_str()), true)) _exit(2);
        _exit(check(h));
    }
    int status = 0;
    struct rusage usage
    {
    };
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
    exitCode = WEXITSTATUS(status);
    return usage.ru_maxrss;
}
} // namespace

// A million private elements in falling tag order after an image (a 12 MB file): the read lists them
// all in order, in a child process whose peak memory stays under 500 MB. How long it takes is the
// benchmark's business (bench_out_of_order_load).
TEST(OutOfOrderElements, AMillionLoadInBoundedMemory)
{
    constexpr int kCount = 1000000;
    testsupport::TempDir dir;
    const std::string path = dir.File("falling.dcm");
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"outoforder", path, std::to_string(kCount)});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    int exitCode = -1;
    const long peak = PeakOfRead(
        path,
        [](CDicomHeader& h)
        {
            if (h.GetTagCount() < static_cast<unsigned long>(kCount)) return 3;
            for (unsigned long i = 1; i < h.GetTagCount(); ++i)
            {
                const CDicomTag* a = h.GetTag(i - 1);
                const CDicomTag* b = h.GetTag(i);
                if ((uint32_t(a->GetGroup()) << 16 | a->GetElement()) >=
                    (uint32_t(b->GetGroup()) << 16 | b->GetElement()))
                    return 4;
            }
            return h.GetTag(0x7FE0, 0x0010) && h.m_nRows == 4 ? 0 : 5;
        },
        exitCode);
    EXPECT_EQ(exitCode, 0);
    if (!kSanitized)
    {
        EXPECT_LT(peak, 500L * 1024) << "peak RSS in KiB";
    }
}

// A million items of one element each in one sequence (a 20 MB file) read in bounded memory too.
TEST(OutOfOrderElements, AMillionItemsInOneSequenceLoadInBoundedMemory)
{
    constexpr int kCount = 1000000;
    testsupport::TempDir dir;
    const std::string path = dir.File("items.dcm");
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"manyitems", path, std::to_string(kCount)});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    int exitCode = -1;
    const long peak = PeakOfRead(
        path,
        [](CDicomHeader& h)
        {
            const CDicomTag* sequence = h.GetTag(0x7FE1, 0x1001);
            if (!sequence || sequence->GetSQTagCount() != static_cast<unsigned long>(kCount)) return 3;
            const CDicomTag* last = sequence->GetSQTag(sequence->GetSQTagCount() - 1);
            return last && last->GetSQTagCount() == 1 && h.m_nRows == 4 ? 0 : 4;
        },
        exitCode);
    EXPECT_EQ(exitCode, 0);
    if (!kSanitized)
    {
        EXPECT_LT(peak, 500L * 1024) << "peak RSS in KiB";
    }
}

// Items past what one read may hold (four million elements in a 40 MB file, under an address limit that
// leaves the read some 300 MB) are refused with the bound named, by the whole read, the lazy read and the
// checker alike, never kept in part; without the bound the read ran out of memory without a word.
TEST(OutOfOrderElements, ElementsPastTheReadsBudgetAreRefusedWithTheBoundNamed)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory leaves no room for an address limit";
    testsupport::TempDir dir;
    const std::string path = dir.File("nested.dcm");
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"manyitems", path, "1000000", "nested"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const rlimit limit{rlim_t(768) << 20, rlim_t(768) << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(9);
        const auto refused = [](CDicomHeader& h, bool read)
        {
            return !read && h.GetTagCount() == 0 &&
                   std::string(h.GetReadProblem().GetString())
                           .rfind("The file holds more elements than a read may hold here", 0) == 0;
        };
        CDicomHeader whole, lazy, checked;
        if (!refused(whole, whole.ReadFile(CStringA(path.c_str()), true))) _exit(2);
        if (!refused(lazy, lazy.ReadFile(CStringA(path.c_str()), false))) _exit(3);
        if (!refused(checked, checked.ReadFileChecker(CStringA(path.c_str())))) _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the whole read, 3: the lazy read, 4: the checker";
}

// Long runs of one repeated top-level tag: a file of zeros in implicit VR (millions of empty (0000,0000)
// elements) and millions of repeats of a patient's name with a value each. Every repeat is dropped and
// its memory goes back to the read: each file reads in a child, under an address limit of 512 MiB, to
// the tags pydicom lists for a short file of the same kind, with the first value, and at a peak of
// little more than the file (each repeat once kept some 150 bytes: 6 to 10 times the file).
TEST(OutOfOrderElements, MillionsOfRepeatsOfOneTagReadInLittleMoreThanTheFile)
{
    const struct
    {
        const char* name;
        size_t small, large;
        Bytes (*make)(size_t);
    } cases[] = {{"zeros", 64, size_t(48) << 20,
                  [](size_t bytes)
                  {
                      Bytes b = Part10("1.2.840.10008.1.2", {});
                      b.resize(b.size() + bytes, 0);
                      return b;
                  }},
                 {"names", 3, size_t(4) << 20,
                  [](size_t repeats)
                  {
                      DataSet first(true), repeat(true);
                      first.Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"))
                          .Element(0x0010, 0x0010, "PN", Text("First^Name"));
                      repeat.Element(0x0010, 0x0010, "PN", Text("Doe^Jo"));
                      Bytes d = first.Get();
                      const Bytes one = repeat.Get();
                      d.reserve(d.size() + one.size() * repeats);
                      for (size_t i = 0; i < repeats; ++i)
                          d.insert(d.end(), one.begin(), one.end());
                      return Part10("1.2.840.10008.1.2.1", d);
                  }}};
    testsupport::TempDir dir;
    for (const auto& c : cases)
    {
        const std::string small = dir.File(std::string(c.name) + "-small.dcm");
        const std::string large = dir.File(std::string(c.name) + ".dcm");
        size_t largeBytes = 0;
        {
            // Made and freed before the child starts, which would count them as its own.
            const Bytes a = c.make(c.small), b = c.make(c.large);
            largeBytes = b.size();
            ASSERT_TRUE(testsupport::WriteWholeFile(small, std::string(a.begin(), a.end())));
            ASSERT_TRUE(testsupport::WriteWholeFile(large, std::string(b.begin(), b.end())));
        }
        CDicomHeader s;
        ASSERT_TRUE(s.ReadFile(CStringA(small.c_str()), true)) << c.name;
        // pydicom lists the meta group apart, ahead of a (0000,0000) of the data set; ours is one list in
        // tag order.
        std::vector<std::string> tags = PydicomTags(small);
        ASSERT_FALSE(tags.empty()) << c.name;
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(TagsOf(s), tags) << c.name;

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The sanitizers reserve terabytes of shadow: there the read runs without the limit.
            const rlimit limit{rlim_t(512) << 20, rlim_t(512) << 20};
            if (!kSanitized && setrlimit(RLIMIT_AS, &limit) != 0) _exit(9);
            CDicomHeader h;
            if (!h.ReadFile(CStringA(large.c_str()), true)) _exit(2);
            if (TagsOf(h) != tags) _exit(3);
            const CDicomTag* name = h.GetTag(0x0010, 0x0010);
            _exit(!name || Ascii(h, 0x0010, 0x0010) == "First^Name" ? 0 : 4);
        }
        int status = 0;
        struct rusage usage
        {
        };
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.name << " (2: the read failed, 3: other tags, 4: not the first value)";
        // The file's bytes, read whole, and this program's own.
        if (!kSanitized)
        {
            EXPECT_LT(size_t(usage.ru_maxrss) * 1024, largeBytes * 2 + (size_t(48) << 20)) << c.name;
        }
    }
}
