/*
 * Checks UID generation through GenerateDICOMUniqueIdentifier, the text helpers it goes with, and
 * the CRC32 class. A UID is read here as root, host, process and counter, joined by dots. The
 * tests load the shared counter CDicom::m_nCurrentUID just before generating and expect that value
 * after the last dot, so nothing else may generate a UID between the two steps. Uniqueness is then
 * tried across threads, where the counter has to do the work, and across a fork, where it can't.
 */
#include "CDicom.h"
#include "CRC32.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <algorithm>
#include <cstring>

namespace
{
// A UID as PS3.5 wants it: digits and dots, no empty component, no leading zero.
bool IsWellFormedUID(const std::string& u)
{
    if (u.empty() || u.size() > 64) return false;
    size_t start = 0;
    while (true)
    {
        size_t dot = u.find('.', start);
        // The last component has no dot after it and runs to the end. For "1.2." start reaches 4,
        // the size of the text, so this gives an empty component and the UID is refused.
        std::string c = u.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (c.empty() || c.find_first_not_of("0123456789") != std::string::npos ||
            (c.size() > 1 && c[0] == '0'))
            return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

std::string Generate(const char* root = "")
{
    // Room for 63 characters and the terminator; the tests hold generated UIDs to 56.
    char buf[64];
    GenerateDICOMUniqueIdentifier(buf, root);
    return buf;
}
} // namespace

TEST(CDicomUid, ShapeAndCounter)
{
    uint64_t before = CDicom::m_nCurrentUID.load();
    std::string a = Generate();
    std::string b = Generate(CDicom::m_strStudyUIDRoot);
    // rfind with position 0 can match at the very start alone, so this is a starts-with test.
    EXPECT_EQ(a.rfind(CDicom::m_strSOPInstanceUIDRoot.GetString(), 0), 0u) << a;
    EXPECT_EQ(b.rfind(CDicom::m_strStudyUIDRoot.GetString(), 0), 0u) << b;
    EXPECT_EQ(a.substr(a.rfind('.') + 1), std::to_string(before));
    EXPECT_EQ(b.substr(b.rfind('.') + 1), std::to_string(before + 1));
    for (const auto& u : {a, b})
    {
        EXPECT_TRUE(IsWellFormedUID(u)) << u;
        EXPECT_LE(u.size(), 56u) << u;
        // root + host + process + counter
        EXPECT_EQ(std::count(u.begin(), u.end(), '.'),
                  std::count(CDicom::m_strSOPInstanceUIDRoot.GetString(),
                             CDicom::m_strSOPInstanceUIDRoot.GetString() +
                                 CDicom::m_strSOPInstanceUIDRoot.GetLength(),
                             '.') +
                      3)
            << u;
    }
}

TEST(CDicomUid, LongAndBadRootsKeepTheCounter)
{
    std::string longRoot = "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17";
    // In turn: 41 characters, a leading zero, an empty component, a trailing dot, letters, and one
    // component of 70 digits. A refused root is replaced by the SOP instance root, not cut short,
    // and the counter still follows on.
    std::string badRoots[] = {longRoot, "1.02.3", "1..2", "1.2.", "abc", std::string(70, '1')};
    for (const auto& root : badRoots)
    {
        uint64_t expect = CDicom::m_nCurrentUID.load();
        std::string u = Generate(root.c_str());
        EXPECT_EQ(u.rfind(CDicom::m_strSOPInstanceUIDRoot.GetString(), 0), 0u) << root << " -> " << u;
        EXPECT_EQ(u.substr(u.rfind('.') + 1), std::to_string(expect)) << u;
        EXPECT_TRUE(IsWellFormedUID(u)) << u;
        EXPECT_LE(u.size(), 56u);
    }
    // The longest accepted root still leaves the counter whole.
    std::string maxRoot = "1.2.3.4.5.6.7.8.9.1.2.3.4.5.6";
    // 15 digits and 14 dots make 29 characters, so the limit is 30 and the digit added next lands
    // exactly on it.
    ASSERT_EQ(maxRoot.size(), static_cast<size_t>(CDicom::kMaxUIDRootLength) - 1);
    maxRoot += "7";
    uint64_t expect = CDicom::m_nCurrentUID.load();
    std::string u = Generate(maxRoot.c_str());
    EXPECT_EQ(u.rfind(maxRoot, 0), 0u) << u;
    EXPECT_EQ(u.substr(u.rfind('.') + 1), std::to_string(expect));
    EXPECT_TRUE(IsWellFormedUID(u)) << u;

    CStringA target("1.2.3");
    EXPECT_FALSE(CDicom::SetUIDRoot(target, longRoot.c_str()));
    EXPECT_STREQ(target, "1.2.3");
    EXPECT_TRUE(CDicom::SetUIDRoot(target, "1.2.40"));
    EXPECT_STREQ(target, "1.2.40");
}

TEST(CDicomUid, UniqueAcrossThreads)
{
    constexpr int kThreads = 8, kEach = 5000;
    // Sized before the threads start, so the outer vector never moves and each thread appends to
    // its own list without a lock.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&made, t]
            {
                for (int i = 0; i < kEach; ++i)
                    made[t].push_back(Generate());
            });
    for (auto& t : threads)
        t.join();
    // The set drops repeats, so 8 * 5000 UIDs must leave 40000 entries.
    std::set<std::string> all;
    for (const auto& v : made)
        for (const auto& u : v)
        {
            ASSERT_TRUE(IsWellFormedUID(u)) << u;
            all.insert(u);
        }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(CDicomUid, UniqueAcrossProcessesOnOneHost)
{
    // A child forked after its parent made UIDs must not repeat the parent's next ones.
    Generate();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // The child has its own copy of the counter, at the same value the parent uses for its
        // next UID below. The process component has to tell the two apart.
        std::string u = Generate();
        (void)!write(fds[1], u.c_str(), u.size() + 1);
        // _exit keeps the child from running the remaining tests and the parent's exit handlers.
        _exit(0);
    }
    // With this write end left open, the read below would never see the end of the pipe if the
    // child died before writing.
    close(fds[1]);
    char buf[80] = {};
    (void)!read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string child = buf, mine = Generate();
    ASSERT_TRUE(IsWellFormedUID(child)) << child;
    EXPECT_NE(child, mine);
}

TEST(CDicomUid, HelperFunctions)
{
    char t1[] = "1.2...";
    CDicom::StripTrailing(t1, '.');
    EXPECT_STREQ(t1, "1.2");
    char t2[] = "...";
    CDicom::StripTrailing(t2, '.');
    EXPECT_STREQ(t2, "");
    CDicom::StripTrailing(nullptr, '.');
    EXPECT_EQ(CDicom::ForcePositive(-5), 5u);
    // The magnitude of INT32_MIN is 2147483648, one more than int32_t holds, so the result has to
    // be unsigned.
    EXPECT_EQ(CDicom::ForcePositive(INT32_MIN), 0x80000000u);
    char uid[64] = "1.2";
    CDicom::AddUIDComponent(uid, ".");
    EXPECT_STREQ(uid, "1.2");
    std::string sixty(60, '1');
    strcpy(uid, sixty.c_str());
    // 60 + 6 characters don't fit: the component is cut after 3 of them, which fills the 63 places
    // before the terminator.
    CDicom::AddUIDComponent(uid, ".12345");
    EXPECT_EQ(std::string(uid), sixty + ".12");
    EXPECT_EQ(CDicom::GetHostID(), CDicom::GetHostID());
}

TEST(CRC32, Vectors)
{
    EXPECT_EQ(CRC32::compute("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(CRC32::compute("123456789", 9), 0x2DFD2D88u);
    EXPECT_EQ(CRC32::compute("", 0), 0u);
    // Without the inversions zlib applies: crc32 of zlib with pre/post inversion folded out.
    const char* text = "The quick brown fox jumps over the lazy dog";
    unsigned n = static_cast<unsigned>(strlen(text));
    CRC32 c;
    // Feeding 10 bytes, none, and then the rest must give the same value as one call; the empty
    // block leaves the state as it was.
    c.addBlock(text, 10);
    c.addBlock(text, 0);
    c.addBlock(text + 10, n - 10);
    EXPECT_EQ(c.getValue(), CRC32::compute(text, n));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(CRC32::crctab[i], static_cast<uint32_t>(get_crc_table()[i]));
}
