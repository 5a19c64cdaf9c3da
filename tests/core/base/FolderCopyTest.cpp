#include "FolderCopy.h"

#include "TestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
namespace fs = std::filesystem;

namespace
{
// A source folder with files in subfolders and an empty destination.
struct Folders
{
    TempDir src, dst;
    std::vector<std::string> names = {"A/B/IM1", "A/B/IM2", "A/C/IM3", "TOP"};
    Folders()
    {
        for (const auto& n : names)
        {
            fs::create_directories(fs::path(src.File(n)).parent_path());
            WriteWholeFile(src.File(n), "bytes of " + n);
        }
    }
    CopyToFolderJob Job()
    {
        CopyToFolderJob job;
        job.source = src.Path() + "/";
        job.destination = dst.Path() + "/";
        job.names = names;
        return job;
    }
};

// Files of the folder, relative and sorted, with nothing else beside them (no temporary files left).
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_symlink() || !e.is_directory()) out.push_back(e.path().lexically_relative(folder).string());
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST(FolderCopy, CopiesIntoCreatedSubfoldersThenWritesTheIndex)
{
    Folders f;
    std::string indexed;
    auto job = f.Job();
    int steps = 0;
    job.step = [&] { ++steps; };
    job.writeIndex = [&](const std::string& d)
    {
        indexed = d;
        return true;
    };
    const auto report = CopyToFolder(job);
    EXPECT_EQ(report.result, CopyToFolderResult::Copied);
    EXPECT_EQ(report.copied, 4u);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(fs::path(indexed), fs::canonical(f.dst.Path()));
    EXPECT_EQ(Listing(f.dst.Path()), f.names);
    for (const auto& n : f.names)
        EXPECT_EQ(ReadWholeFile(f.dst.File(n)), "bytes of " + n);
    // The umask decides the copies' permissions.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(f.dst.File("TOP")).permissions(), fs::perms(0666 & ~mask));
}

TEST(FolderCopy, AnswersToReplaceKeepOrCancel)
{
    struct Case
    {
        CopyReplace answer;
        CopyToFolderResult result;
        const char* im2; // what A/B/IM2 holds afterwards
        bool topCopied, indexed;
    } cases[] = {
        {CopyReplace::Replace, CopyToFolderResult::Copied, "bytes of A/B/IM2", true, true},
        {CopyReplace::Keep, CopyToFolderResult::Copied, "old", true, true},
        {CopyReplace::Cancel, CopyToFolderResult::Canceled, "old", false, false},
    };
    for (const auto& c : cases)
    {
        Folders f;
        fs::create_directories(f.dst.File("A/B"));
        WriteWholeFile(f.dst.File("A/B/IM2"), "old");
        std::vector<std::string> asked;
        bool indexed = false;
        auto job = f.Job();
        job.askReplace = [&](const std::string& n)
        {
            asked.push_back(n);
            return c.answer;
        };
        job.writeIndex = [&](const std::string&) { return indexed = true; };
        const auto report = CopyToFolder(job);
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(asked, std::vector<std::string>{"A/B/IM2"});
        EXPECT_EQ(ReadWholeFile(f.dst.File("A/B/IM2")), c.im2);
        EXPECT_EQ(fs::exists(f.dst.File("TOP")), c.topCopied);
        EXPECT_TRUE(fs::exists(f.dst.File("A/B/IM1"))); // copied before the question
        EXPECT_EQ(indexed, c.indexed);
    }
}

TEST(FolderCopy, AFailedWriteLeavesTheOldTargetAndEndsTheCopying)
{
    Folders f;
    WriteWholeFile(f.src.File("A/B/IM2"), std::string(1 << 20, 'x'));
    fs::create_directories(f.dst.File("A/B"));
    WriteWholeFile(f.dst.File("A/B/IM2"), "old");
    bool indexed = false;
    auto job = f.Job();
    job.writeIndex = [&](const std::string&) { return indexed = true; };
    // The file size limit makes the write of the large file fail half way.
    struct rlimit before
    {
    };
    getrlimit(RLIMIT_FSIZE, &before);
    auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto report = CopyToFolder(job);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(report.result, CopyToFolderResult::Failed);
    EXPECT_EQ(report.failed, std::vector<std::string>{"A/B/IM2"});
    EXPECT_EQ(ReadWholeFile(f.dst.File("A/B/IM2")), "old");
    EXPECT_FALSE(fs::exists(f.dst.File("A/C/IM3")));
    EXPECT_FALSE(indexed);
    EXPECT_EQ(Listing(f.dst.Path()), (std::vector<std::string>{"A/B/IM1", "A/B/IM2"}));
}

TEST(FolderCopy, TheSourceFolderReachedThroughALinkIsRefused)
{
    Folders f;
    const std::string link = f.dst.File("link");
    fs::create_directory_symlink(f.src.Path(), link);
    auto job = f.Job();
    job.destination = link;
    EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::SameFolder);
    job.destination = f.src.Path() + "/A/..";
    EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::SameFolder);
    job.destination = f.dst.File("missing");
    EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::NoDestination);
    EXPECT_EQ(Listing(f.src.Path()), f.names);
}

TEST(FolderCopy, NamesThatLeaveTheDestinationChangeNothingOutsideIt)
{
    TempDir outside;
    for (const std::string name : {"../x", "A/../../x", "/x", "A//x", "./x"})
    {
        Folders f;
        // The source side holds a file at every spelling, so only the destination check can refuse it;
        // the destination sits in a folder of its own so that "../x" is watched.
        WriteWholeFile(f.src.File("x"), "x");
        const std::string dst = f.dst.File("dst");
        fs::create_directory(dst);
        fs::create_directory_symlink(outside.Path(), dst + "/out");
        auto job = f.Job();
        job.destination = dst;
        job.names = {name, "out/y"};
        bool indexed = false;
        job.writeIndex = [&](const std::string&) { return indexed = true; };
        const auto report = CopyToFolder(job);
        EXPECT_EQ(report.result, CopyToFolderResult::Failed) << name;
        EXPECT_FALSE(indexed);
        EXPECT_EQ(Listing(f.dst.Path()), std::vector<std::string>{"dst/out"}) << name;
        // A subfolder that links elsewhere is refused too.
        job.names = {"out/x"};
        EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::Failed);
    }
    EXPECT_TRUE(Listing(outside.Path()).empty());
}

TEST(FolderCopy, CopiesTakeTheirTargetNamesWhichMustStayInsideTheDestination)
{
    Folders f;
    const std::string dst = f.dst.File("dst");
    fs::create_directory(dst);
    auto job = f.Job();
    job.destination = dst;
    job.names = {"A/B/IM1", "A/C/IM3", "TOP"};
    job.targets = {"SE0001/IM1", "SE0001/IM3", "SE0002/TOP"};
    std::vector<std::string> asked;
    job.askReplace = [&](const std::string& name)
    {
        asked.push_back(name);
        return CopyReplace::Replace;
    };
    EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::Copied);
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{"SE0001/IM1", "SE0001/IM3", "SE0002/TOP"}));
    EXPECT_EQ(ReadWholeFile(dst + "/SE0002/TOP"), "bytes of TOP");
    EXPECT_TRUE(asked.empty());
    // The question names the target.
    EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::Copied);
    EXPECT_EQ(asked, job.targets);
    // A target leaving the destination, or a list of another length, copies nothing.
    for (const auto& targets : std::vector<std::vector<std::string>>{{"SE0003/IM1", "../x", "SE0003/TOP"},
                                                                      {"SE0003/IM1"}})
    {
        job.targets = targets;
        EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::Failed);
        EXPECT_FALSE(fs::exists(dst + "/SE0003/TOP"));
        EXPECT_FALSE(fs::exists(f.dst.File("x")));
    }
}

TEST(FolderCopy, ALinkAtTheTargetIsReplacedNotFollowed)
{
    Folders f;
    TempDir outside;
    WriteWholeFile(outside.File("victim"), "keep");
    fs::create_symlink(outside.File("victim"), f.dst.File("TOP"));
    auto job = f.Job();
    job.names = {"TOP"};
    EXPECT_EQ(CopyToFolder(job).result, CopyToFolderResult::Copied);
    EXPECT_FALSE(fs::is_symlink(f.dst.File("TOP")));
    EXPECT_EQ(ReadWholeFile(f.dst.File("TOP")), "bytes of TOP");
    EXPECT_EQ(ReadWholeFile(outside.File("victim")), "keep");
}

TEST(FolderCopy, EmptyNamesAndAFailedIndexAreNoSuccess)
{
    Folders f;
    auto job = f.Job();
    job.names = {"TOP", "", "A/B/IM1"};
    int empty = 0;
    bool indexed = false;
    job.emptyName = [&] { ++empty; };
    job.writeIndex = [&](const std::string&) { return indexed = true; };
    auto report = CopyToFolder(job);
    EXPECT_EQ(report.result, CopyToFolderResult::Failed);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(report.copied, 2u); // the copying goes on after an empty name
    EXPECT_FALSE(indexed);

    job.names = {"TOP"};
    job.askReplace = [](const std::string&) { return CopyReplace::Replace; };
    job.writeIndex = [](const std::string&) { return false; };
    report = CopyToFolder(job);
    EXPECT_EQ(report.result, CopyToFolderResult::Failed);
    EXPECT_TRUE(report.failed.empty());
}
