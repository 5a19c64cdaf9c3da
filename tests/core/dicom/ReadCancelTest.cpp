// A read the reading thread is asked to stop ends at its next look, refused with the cancelled problem,
// and holds nothing of the file: a quit never waits for the whole parse of a huge file.
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "ReadCancel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
constexpr int kElements = 1000000;

std::string MakeManyElements(const testsupport::TempDir& dir)
{
    const std::string path = dir.File("many.dcm");
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"outoforder", path, std::to_string(kElements)});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

// A small deflated image (its data set is inflated as the read goes).
std::string MakeDeflated(const testsupport::TempDir& dir)
{
    const std::string path = dir.File("deflated.dcm");
    const testsupport::CommandResult made =
        testsupport::Run({testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/dicom/large_value.py",
                          path, "16384", "deflated"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}
} // namespace

// The read runs on a thread of its own; the other thread stops it once it has begun. It ends at the
// look after that (the first), refused, naming the cancel, with no element left; and the same read
// without a stop reads the whole file.
TEST(ReadCancel, AReadStoppedFromAnotherThreadEndsAtOnceWithoutAHalfFile)
{
    testsupport::TempDir dir;
    const std::string path = MakeManyElements(dir);
    std::mutex lock;
    std::condition_variable changed;
    bool begun = false;
    std::atomic<bool> keepGoing{true};
    int looks = 0;
    bool read = true;
    unsigned long tags = 1;
    CStringA problem;
    std::thread reader(
        [&]
        {
            // The first look tells the test the parse is under way and waits for its stop, so that a
            // loaded machine cannot finish the parse before the stop comes.
            const ReadCancelScope cancel(
                [&]
                {
                    std::unique_lock<std::mutex> held(lock);
                    if (++looks == 1)
                    {
                        begun = true;
                        changed.notify_all();
                        changed.wait_for(held, std::chrono::seconds(120), [&] { return !keepGoing.load(); });
                    }
                    return !keepGoing.load();
                });
            CDicomHeader header;
            read = header.ReadFile(CStringA(path.c_str()), true);
            tags = header.GetTagCount();
            problem = header.GetReadProblem();
        });
    {
        std::unique_lock<std::mutex> held(lock);
        ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(120), [&] { return begun; }));
        keepGoing = false;
        changed.notify_all();
    }
    reader.join();
    EXPECT_FALSE(read);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(tags, 0u);
    EXPECT_EQ(problem, ReadCancelScope::kProblem);

    CDicomHeader whole;
    ASSERT_TRUE(whole.ReadFile(CStringA(path.c_str()), true));
    EXPECT_GE(whole.GetTagCount(), static_cast<unsigned long>(kElements));
    EXPECT_TRUE(whole.GetReadProblem().IsEmpty());
}

// Every kind of read on a thread whose flag is already off: the element loop of a large file, the
// inflation of a deflated data set (read from a path and from memory), the header read, the tolerant
// read and a series' own read. Each is refused naming the cancel and holds no element; the same reads
// outside the scope succeed.
TEST(ReadCancel, EveryReadOfAStoppedThreadIsRefusedAsCancelled)
{
    testsupport::TempDir dir;
    const std::string many = MakeManyElements(dir);
    const std::string deflated = MakeDeflated(dir);
    std::string deflatedBytes = testsupport::ReadWholeFile(deflated);
    ASSERT_FALSE(deflatedBytes.empty());
    const struct
    {
        const char* name;
        std::string path;
        std::function<bool(CDicomHeader&, const std::string&)> read;
    } cases[] = {
        {"whole", many, [](CDicomHeader& h, const std::string& p) { return h.ReadFile(CStringA(p.c_str()), true); }},
        {"header", many,
         [](CDicomHeader& h, const std::string& p)
         {
             return h.ReadHeader(CStringA(p.c_str()), true, CDicomHeader::HeaderFrames::Declared,
                                 CDicomHeader::HeaderEnd::PixelData);
         }},
        {"tolerant", many, [](CDicomHeader& h, const std::string& p) { return h.ReadFileChecker(CStringA(p.c_str())); }},
        {"deflated", deflated,
         [](CDicomHeader& h, const std::string& p) { return h.ReadFile(CStringA(p.c_str()), true); }},
        {"deflated header", deflated,
         [](CDicomHeader& h, const std::string& p) { return h.ReadHeader(CStringA(p.c_str()), true); }},
        {"deflated in memory", deflated,
         [&](CDicomHeader& h, const std::string&)
         {
             return h.ReadFile(reinterpret_cast<unsigned char*>(deflatedBytes.data()),
                               static_cast<unsigned long>(deflatedBytes.size()));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<bool> keepGoing{false};
        {
            const ReadCancelScope cancel(keepGoing);
            CDicomFile file;
            EXPECT_FALSE(c.read(file, c.path));
            EXPECT_EQ(file.GetTagCount(), 0u);
            EXPECT_EQ(file.GetReadProblem(), ReadCancelScope::kProblem);
        }
        CDicomFile file;
        EXPECT_TRUE(c.read(file, c.path));
        EXPECT_GT(file.GetTagCount(), 6u);
        EXPECT_TRUE(file.GetReadProblem().IsEmpty());
    }

    // The read a viewer opens a file with says why it gave no file.
    {
        std::atomic<bool> keepGoing{false};
        const ReadCancelScope cancel(keepGoing);
        CStringA problem;
        EXPECT_EQ(CDicomSeries::ReadFileToOpen(CStringA(many.c_str()), problem), nullptr);
        EXPECT_EQ(problem, ReadCancelScope::kProblem);
    }
}

// A folder's tree built on a stopped thread takes no file; outside the scope it takes them.
TEST(ReadCancel, AStoppedThreadBuildsNoDirectoryTree)
{
    testsupport::TempDir dir;
    MakeDeflated(dir);
    std::atomic<bool> keepGoing{false};
    {
        const ReadCancelScope cancel(keepGoing);
        CDicomDir tree;
        tree.CreateFromPath(CStringA((dir.Path() + "/").c_str()), true, CStringA(), false);
        EXPECT_EQ(tree.GetPatientCount(), 0u);
    }
    CDicomDir tree;
    tree.CreateFromPath(CStringA((dir.Path() + "/").c_str()), true, CStringA(), false);
    EXPECT_EQ(tree.GetPatientCount(), 1u);
}
