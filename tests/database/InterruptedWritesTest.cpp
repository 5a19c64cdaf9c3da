// What a filing cut short by a kill leaves in the stored files' folders is mended at start: temporary
// files and the links that held an older copy go once the process that made them is gone, the files
// of a live writer and every other file stay, and an object renamed into place without its row gets it.
#include "DatabaseTestSupport.h"
#include "FolderCopy.h"
#include "NSSQLServer.h"
#include "TestSupport.h"
#include "Utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// A kill between the rename of a received file into its series folder and the commit of its row
// leaves a whole file without a row. At start that object is listed again as its filing would have
// listed it; what is not an object of that series stays as it is, unlisted.
TEST(InterruptedWrites, AnObjectFiledButNotListedGetsItsRowBack)
{
    dbtest::Archive archive;
    testsupport::TempDir sent;
    const std::string db = archive.Database();
    std::vector<std::vector<std::string>> specs;
    for (int i = 1; i <= 3; ++i)
        specs.push_back({sent.Path() + "/" + std::to_string(i) + ".dcm", "name=GAP^ONE", "id=G1",
                         "study=1.9.84.1", "series=1.9.84.2", "sop=1.9.84.3." + std::to_string(i),
                         "number=" + std::to_string(i)});
    // The same patient and study, another series: not an object of the first series' folder.
    specs.push_back({sent.Path() + "/other.dcm", "name=GAP^ONE", "id=G1", "study=1.9.84.1", "series=1.9.84.9",
                     "sop=1.9.84.3.9"});
    dbtest::MakeDatasets(specs);
    for (int i = 1; i <= 3; ++i)
    {
        CStringA report;
        ASSERT_TRUE(dbtest::FileReceived(sent.Path() + "/" + std::to_string(i) + ".dcm", report)) << report;
    }
    const std::string columns =
        "SOP_INSTANCE_UID, SOP_CLASS_UID, IMAGE_TYPE, IMAGE_NUMBER, IMAGE_DATE, IMAGE_TIME, "
        "ACQUISITION_DATE, ACQUISITION_TIME, ACQUISITION_NUMBER, NUMBER_OF_FRAMES, "
        "SAMPLES_PER_PIXEL, PHOTOMETRIC_INTERPRETATION, BITS_ALLOCATED, ROWS, COLUMNS, "
        "IMAGE_PATH_NAME, PATIENT_ID, SERIES_PRKEY";
    const std::string select = "SELECT " + columns + " FROM IMAGE ORDER BY SOP_INSTANCE_UID";
    const auto filed = dbtest::Query(db, select);
    ASSERT_EQ(filed.size(), 3u);
    const std::string gap =
        dbtest::QueryOne(db, "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '1.9.84.3.2'");
    const std::string folder = fs::path(gap).parent_path().string();
    const std::string gapBytes = testsupport::ReadWholeFile(gap);
    // The kill's leftovers: the second object's row never committed; beside it lie a file of another
    // series and one that is no object at all.
    dbtest::Query(db, "DELETE FROM IMAGE WHERE SOP_INSTANCE_UID = '1.9.84.3.2'");
    fs::copy_file(sent.Path() + "/other.dcm", folder + "/1.9.84.3.9");
    ASSERT_TRUE(testsupport::WriteWholeFile(folder + "/notes.txt", "not an object"));

    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());

    EXPECT_EQ(dbtest::Query(db, select), filed);
    EXPECT_EQ(
        dbtest::QueryOne(db, "SELECT FILES_IN_SERIES FROM SERIES WHERE SERIES_INSTANCE_UID = '1.9.84.2'"),
        "3");
    EXPECT_EQ(testsupport::ReadWholeFile(gap), gapBytes);
    EXPECT_TRUE(fs::exists(folder + "/1.9.84.3.9"));
    EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
    EXPECT_EQ(dbtest::Counts(db), "1|1|1|3");
}

// Once a start has looked through every series folder, later starts look only through the series of
// filings a kill ended: an object without its row in a series no gone filing noted stays unlisted,
// as does one in the series of a filing still running; one in a gone filing's series gets its row,
// and that filing's note goes. A database with no record of a look through every folder (one made
// by older code) gets one again.
TEST(InterruptedWrites, AStartLooksOnlyThroughTheSeriesOfFilingsAKillEnded)
{
    dbtest::Archive archive;
    testsupport::TempDir sent;
    const std::string db = archive.Database();
    std::vector<std::vector<std::string>> specs;
    for (const char* series : {"1", "2", "3"})
        for (int i = 1; i <= 2; ++i)
            specs.push_back({sent.Path() + "/" + series + "-" + std::to_string(i) + ".dcm", "name=NOTE^ONE",
                             "id=N1", "study=1.9.85.1", std::string("series=1.9.85.2.") + series,
                             std::string("sop=1.9.85.3.") + series + "." + std::to_string(i)});
    dbtest::MakeDatasets(specs);
    for (const auto& spec : specs)
    {
        CStringA report;
        ASSERT_TRUE(dbtest::FileReceived(spec[0], report)) << report;
    }
    const std::string notes = "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER <> ''";
    // Filings that ended took their notes back.
    EXPECT_EQ(dbtest::QueryOne(db, notes), "0");
    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER = ''"), "1");

    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    auto seriesKey = [&](const char* series)
    {
        return dbtest::QueryOne(db, std::string("SELECT SERIES_PRKEY FROM SERIES WHERE SERIES_INSTANCE_UID = "
                                                "'1.9.85.2.") +
                                        series + "'");
    };
    // Series 1 was written by a filing a kill ended, series 2 by one that still runs (this process),
    // series 3 by none: each lost the row of its second object.
    dbtest::Query(db, "INSERT INTO SERIES_IN_FILING VALUES (" + seriesKey("1") + ", 'killed', " +
                          std::to_string(gone) + ", 0)");
    dbtest::Query(db, "INSERT INTO SERIES_IN_FILING VALUES (" + seriesKey("2") + ", 'running', " +
                          std::to_string(getpid()) + ", " + std::to_string(ProcessStart(getpid())) + ")");
    dbtest::Query(db, "DELETE FROM IMAGE WHERE SOP_INSTANCE_UID LIKE '1.9.85.3._.2'");
    const std::string listed = "SELECT group_concat(SOP_INSTANCE_UID, ' ') FROM (SELECT SOP_INSTANCE_UID "
                               "FROM IMAGE ORDER BY SOP_INSTANCE_UID)";

    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    EXPECT_EQ(dbtest::QueryOne(db, listed), "1.9.85.3.1.1 1.9.85.3.1.2 1.9.85.3.2.1 1.9.85.3.3.1");
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT group_concat(OWNER) FROM SERIES_IN_FILING WHERE OWNER <> ''"),
              "running");

    // Without the record of a look through every folder, every folder is looked through again; the
    // running filing's series is an object's series like any other then.
    dbtest::Query(db, "DELETE FROM SERIES_IN_FILING WHERE OWNER = ''");
    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    EXPECT_EQ(dbtest::QueryOne(db, listed),
              "1.9.85.3.1.1 1.9.85.3.1.2 1.9.85.3.2.1 1.9.85.3.2.2 1.9.85.3.3.1 1.9.85.3.3.2");
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER = ''"), "1");
    EXPECT_EQ(dbtest::Counts(db), "1|1|3|6");
}

// A filing a kill ended never brought the counts of its series and study up to date: the next start
// recounts them from the rows even when no object of theirs is left without its row, and leaves the
// counts of a series no gone filing noted as they are.
TEST(InterruptedWrites, AStartRecountsTheSeriesAndStudiesOfFilingsAKillEnded)
{
    dbtest::Archive archive;
    testsupport::TempDir sent;
    const std::string db = archive.Database();
    std::vector<std::vector<std::string>> specs;
    for (const char* series : {"1", "2"})
        for (int i = 1; i <= 3; ++i)
            specs.push_back({sent.Path() + "/" + series + "-" + std::to_string(i) + ".dcm", "name=COUNT^ONE",
                             "id=C1", std::string("study=1.9.86.1.") + series,
                             std::string("series=1.9.86.2.") + series,
                             std::string("sop=1.9.86.3.") + series + "." + std::to_string(i)});
    dbtest::MakeDatasets(specs);
    for (const auto& spec : specs)
    {
        CStringA report;
        ASSERT_TRUE(dbtest::FileReceived(spec[0], report)) << report;
    }
    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    // Both series as a killed association leaves them: rows filed, counts of its first object only.
    dbtest::Query(db, "UPDATE SERIES SET FILES_IN_SERIES = 1, FRAMES_IN_SERIES = 1");
    dbtest::Query(db, "UPDATE STUDY SET FILES_IN_STUDY = 0, SERIES_IN_STUDY = 0");
    dbtest::Query(db, "INSERT INTO SERIES_IN_FILING SELECT SERIES_PRKEY, 'killed', " + std::to_string(gone) +
                          ", 0 FROM SERIES WHERE SERIES_INSTANCE_UID = '1.9.86.2.1'");

    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    EXPECT_EQ(
        dbtest::Query(db, "SELECT SERIES_INSTANCE_UID || ' ' || FILES_IN_SERIES FROM SERIES ORDER BY 1"),
        (std::vector<std::string>{"1.9.86.2.1 3", "1.9.86.2.2 1"}));
    EXPECT_EQ(dbtest::Query(db,
                            "SELECT STUDY_INSTANCE_UID || ' ' || FILES_IN_STUDY || ' ' || SERIES_IN_STUDY "
                            "FROM STUDY ORDER BY 1"),
              (std::vector<std::string>{"1.9.86.1.1 3 1", "1.9.86.1.2 0 0"}));
}

// Every write into the image folder keeps its temporary file in the image folder's one temporaries
// folder: writers killed in the middle of writing a new file and of replacing a stored one leave
// nothing in the series folder, and the stored file as it was. A start sweeps that folder and the
// noted series only; a tree older code wrote into (its database records no sweep of the whole tree) is
// swept whole once, which the database then records.
TEST(InterruptedWrites, WritersKeepTheirTemporariesInOneFolderThatAStartSweeps)
{
    dbtest::Archive archive;
    testsupport::TempDir sent;
    const std::string db = archive.Database();
    dbtest::MakeDatasets({{sent.Path() + "/1.dcm", "name=TEMP^ONE", "id=T1", "study=1.9.86.1",
                           "series=1.9.86.2", "sop=1.9.86.3.1"}});
    CStringA report;
    ASSERT_TRUE(dbtest::FileReceived(sent.Path() + "/1.dcm", report)) << report;
    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    const std::string stored = dbtest::QueryOne(db, "SELECT IMAGE_PATH_NAME FROM IMAGE");
    const std::string series = fs::path(stored).parent_path().string();
    const std::string bytes = testsupport::ReadWholeFile(stored);

    // Killed while writing: a new index beside the object, and the object replaced.
    for (const std::string& target : {series + "/DICOMDIR", stored})
    {
        const pid_t writer = fork();
        if (writer == 0)
        {
            WriteFileReplacing(target.c_str(),
                               [](FILE* file)
                               {
                                   std::fputs("partial", file);
                                   std::fflush(file);
                                   _exit(0);
                                   return true;
                               });
            _exit(1);
        }
        ASSERT_GT(writer, 0);
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    const std::string temporaries = archive.Images() + ".temporary";
    auto names = [](const std::string& folder)
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(series), std::vector<std::string>{"1.9.86.3.1"});
    EXPECT_EQ(names(temporaries).size(), 2u);
    EXPECT_EQ(testsupport::ReadWholeFile(stored), bytes);

    // A temporary file older code left beside its target, in a series no filing noted.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string older = series + "/.1.9.86.3.2." + std::to_string(gone) + ".1.99.tmp";
    ASSERT_TRUE(testsupport::WriteWholeFile(older, "x"));
    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    EXPECT_TRUE(names(temporaries).empty());
    EXPECT_TRUE(fs::exists(older));
    EXPECT_EQ(testsupport::ReadWholeFile(stored), bytes);

    dbtest::Query(db, "DELETE FROM TREE_SWEPT");
    NSSQLServer::RemoveInterruptedWrites(archive.Images().c_str());
    EXPECT_FALSE(fs::exists(older));
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT COUNT(*) FROM TREE_SWEPT"), "1");
    EXPECT_EQ(names(series), std::vector<std::string>{"1.9.86.3.1"});
    EXPECT_EQ(dbtest::DumpAll({stored}), dbtest::DumpAll({sent.Path() + "/1.dcm"}));
    EXPECT_EQ(dbtest::Counts(db), "1|1|1|1");
}
