#include "FolderCopy.h"

#include "TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    for (const auto& targets :
         std::vector<std::vector<std::string>>{{"SE0003/IM1", "../x", "SE0003/TOP"}, {"SE0003/IM1"}})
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

// A replaced file keeps its permission bits (a 0600 file of patient data must not come back
// readable by everyone); a new file, and one that replaces a link, take what the umask leaves.
TEST(FolderCopy, ReplacedFilesKeepTheirModeNewOnesHonourTheUmask)
{
    TempDir dir;
    WriteWholeFile(dir.File("source"), "new bytes");
    const mode_t old = umask(022);
    struct Case
    {
        const char* name;
        mode_t before; // 0: no file there
        mode_t after;
    } cases[] = {{"private", 0600, 0600},
                 {"group", 0640, 0640},
                 {"open", 0664, 0664},
                 {"readonly", 0400, 0400},
                 {"fresh", 0, 0644}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string target = dir.File(c.name);
        if (c.before)
        {
            WriteWholeFile(target, "old bytes");
            ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        }
        EXPECT_TRUE(CopyFileReplacing(dir.File("source"), target));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.after);
        EXPECT_EQ(ReadWholeFile(target), "new bytes");
    }
    TempDir outside;
    WriteWholeFile(outside.File("victim"), "keep");
    ASSERT_EQ(::chmod(outside.File("victim").c_str(), 0600), 0);
    fs::create_symlink(outside.File("victim"), dir.File("link"));
    EXPECT_TRUE(CopyFileReplacing(dir.File("source"), dir.File("link")));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(dir.File("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    umask(old);
}

// A replaced file keeps its owner and group where the process may give them (root here), and its
// group's bits only with its group.
TEST(FolderCopy, ReplacedFilesKeepTheirOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    WriteWholeFile(dir.File("source"), "new bytes");
    struct Case
    {
        uid_t uid;
        gid_t gid;
    } cases[] = {{4321, 4322}, {0, 4322}, {4321, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.uid) + ":" + std::to_string(c.gid));
        const std::string target = dir.File("owned");
        WriteWholeFile(target, "old bytes");
        ASSERT_EQ(::chown(target.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        EXPECT_TRUE(CopyFileReplacing(dir.File("source"), target));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(ReadWholeFile(target), "new bytes");
    }
}

// Temporary files of an interrupted write are removed the next time the folder is written; a
// live writer's file, and names that only look alike, stay.
TEST(FolderCopy, TemporaryFilesOfGoneWritersAreRemovedOnTheNextWrite)
{
    TempDir dir;
    WriteWholeFile(dir.File("source"), "bytes");
    // A pid that no process has: a child that has ended and was reaped.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string me = std::to_string(getpid()), dead = std::to_string(gone);
    auto temp = [&](const std::string& name)
    {
        WriteWholeFile(dir.File(name), "partial");
        return name;
    };
    auto age = [&](const std::string& name)
    {
        // Written long before this process started: no writer of this process made it.
        const timespec times[2] = {{946684800, 0}, {946684800, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0);
        return name;
    };
    const std::vector<std::string> removed = {
        temp(".IM1." + dead + ".0.123456.tmp"), age(temp(".IM2." + me + ".7.99.tmp")),
        temp("..hidden." + dead + ".1.5.tmp"),
        temp(".IM7." + dead + ".1.tmp"), // as earlier versions named them
    };
    const std::vector<std::string> kept = {
        temp(".IM3." + me + ".8.100.tmp"),                      // a write of this process going on
        temp(".IM4." + std::to_string(getppid()) + ".0.1.tmp"), // the live parent's
        temp("IM5." + dead + ".0.1.tmp"),                       // not hidden
        temp(".IM6." + dead + ".x.1.tmp"),                      // not numbers
        temp("." + dead + ".0.1.tmp"),                          // no name
        temp(".notes.tmp"),
    };
    fs::create_directory(dir.File(".IM8." + dead + ".0.1.tmp")); // a folder is no temporary file
    EXPECT_TRUE(CopyFileReplacing(dir.File("source"), dir.File("IM1")));
    for (const auto& name : removed)
        EXPECT_FALSE(fs::exists(dir.File(name))) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(dir.File(name))) << name;
    EXPECT_TRUE(fs::is_directory(dir.File(".IM8." + dead + ".0.1.tmp")));
    EXPECT_EQ(ReadWholeFile(dir.File("IM1")), "bytes");
}

// Writes below a root that keeps its temporaries in one folder make their temporary files there,
// through the root's own name or a link to it, and end with the target in place and nothing left
// there; a write outside the root, into a folder on another file system, or with a link planted where
// the folder belongs keeps its temporary file beside the target, so that its rename stays atomic.
TEST(FolderCopy, WritesBelowARootKeepTheirTemporariesInItsOneFolder)
{
    TempDir dir, other;
    const std::string root = dir.File("tree"), place = root + "/.temporary/";
    fs::create_directories(root + "/a/b");
    fs::create_symlink(root, dir.File("link"));
    WriteWholeFile(dir.File("source"), "bytes");
    KeepTemporariesIn(root, place);
    struct Case
    {
        std::string target, folder;
    };
    const std::vector<Case> cases = {
        {root + "/a/b/f1", place},
        {dir.File("link") + "/a/f2", place},
        {other.File("f3"), other.Path() + "/"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TemporaryFolderFor(c.target), c.folder) << c.target;
        std::string temp;
        const int fd = CreateSiblingTemp(c.target, temp);
        ASSERT_GE(fd, 0) << c.target;
        ::close(fd);
        EXPECT_EQ(fs::path(temp).parent_path(), fs::path(c.folder).parent_path()) << temp;
        ::unlink(temp.c_str());
        EXPECT_TRUE(CopyFileReplacing(dir.File("source"), c.target)) << c.target;
        EXPECT_EQ(ReadWholeFile(c.target), "bytes");
    }
    EXPECT_TRUE(fs::is_empty(place));

    // The folder on another file system than the target's.
    const std::string shm = "/dev/shm/n84-" + std::to_string(getpid());
    struct stat a
    {
    };
    struct stat b
    {
    };
    if (::stat("/dev/shm", &a) == 0 && ::stat(root.c_str(), &b) == 0 && a.st_dev != b.st_dev)
    {
        KeepTemporariesIn(root, shm + "/");
        EXPECT_EQ(TemporaryFolderFor(root + "/a/f4"), root + "/a/");
        EXPECT_TRUE(CopyFileReplacing(dir.File("source"), root + "/a/f4"));
        fs::remove_all(shm);
    }
    // A link where the folder belongs is not followed.
    fs::remove_all(place);
    fs::create_symlink(other.Path(), dir.File("tree/.temporary"));
    KeepTemporariesIn(root, place);
    EXPECT_EQ(TemporaryFolderFor(root + "/a/f5"), root + "/a/");
    KeepTemporariesIn("", "");
    EXPECT_EQ(TemporaryFolderFor(root + "/a/b/f1"), root + "/a/b/");
}
