/*
 * Checks the Windows-style calls for string comparison, directory creation, tick counts and
 * mutexes, including their results for null arguments.
 */
#include "PlatformShims.h"
#include "TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

TEST(PlatformShims, Stricmp)
{
    EXPECT_EQ(stricmp("abc", "ABC"), 0);
    EXPECT_EQ(stricmp("aBc", "AbC"), 0);
    // Null sorts below a string and equals another null.
    EXPECT_EQ(stricmp(nullptr, "a"), -1);
    EXPECT_EQ(stricmp("a", nullptr), -1);
    EXPECT_EQ(stricmp(nullptr, nullptr), 0);
    EXPECT_LT(stricmp("abc", "abd"), 0);
    EXPECT_GT(stricmp("b", "A"), 0);
}

TEST(PlatformShims, MkdirRefusesExisting)
{
    testsupport::TempDir dir;
    std::string sub = dir.File("sub");
    EXPECT_EQ(_tmkdir(sub.c_str()), 0);
    struct stat st
    {
    };
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(_tmkdir(sub.c_str()), -1);
}

TEST(PlatformShims, TickCountIsMonotonicMilliseconds)
{
    uint64_t a = GetTickCount();
    Sleep(30);
    uint64_t b = GetTickCount64();
    // The lower bound leaves 5 ms for coarse ticks; the upper one exposes a wrong unit, since
    // microseconds would give about 30000.
    EXPECT_GE(b - a, 25u);
    EXPECT_LT(b - a, 5000u);
}

TEST(PlatformShims, MutexesAndNullHandles)
{
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), 0);
    EXPECT_EQ(ReleaseMutex(nullptr), 0);
    CloseHandle(nullptr);

    // The threads lock this without a release here, so it must not start out held, or join would
    // hang.
    HANDLE m = CreateMutex(nullptr, true, nullptr);
    ASSERT_NE(m, nullptr);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    CMutexLock lock(m);
                    ++counter;
                }
            });
    for (auto& t : threads)
        t.join();
    // Lost updates would make the sum smaller.
    EXPECT_EQ(counter, 40000);
    CloseHandle(m);
}
