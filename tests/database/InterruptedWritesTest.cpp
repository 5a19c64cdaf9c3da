// What a filing cut short by a kill leaves in the stored files' folders goes at start: temporary
// files and the links that held an older copy, once the process that made them is gone; the files
// of a live writer and every other file stay.
#include "NSSQLServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(InterruptedWrites, StaleTemporariesGoLiveOnesAndStoredFilesStay)
{
    testsupport::TempDir images;
    // A pid no process has any more.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
    const std::string series = images.Path() + "/Doe (0001)/1.2.3/1.2.3.4";
    fs::create_directories(series);
    const std::string stored = series + "/1.2.3.4.5";
    const std::string staleTemp = series + "/.1.2.3.4.6." + dead + ".3.123456.tmp";
    const std::string staleBackup = series + "/1.2.3.4.5." + dead + "-7-6a1b2c.tmp.old";
    const std::string liveTemp = series + "/.1.2.3.4.7." + alive + ".1.99.tmp";
    const std::string liveBackup = series + "/1.2.3.4.5." + alive + "-2-6a1b2c.tmp.old";
    const std::string lookalike = series + "/notes.tmp.old";
    for (const std::string& f : {stored, staleTemp, staleBackup, liveTemp, liveBackup, lookalike})
        ASSERT_TRUE(testsupport::WriteWholeFile(f, "x"));
    NSSQLServer::RemoveInterruptedWrites((images.Path() + "/").c_str());
    EXPECT_FALSE(fs::exists(staleTemp));
    EXPECT_FALSE(fs::exists(staleBackup));
    for (const std::string& f : {stored, liveTemp, liveBackup, lookalike})
        EXPECT_TRUE(fs::exists(f)) << f;
}
