// Deleting series and studies with their rows below them, the folder flags, and the read status.
#include "DatabaseTestSupport.h"
#include "NSSQLServer.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace dbtest;

namespace
{
// Files eight small data sets before each test: five patients, six studies and seven series. They
// cover a study with two series, a patient with two studies, two patients of one name and a
// patient with a single object. The tests can therefore change rows freely without depending on
// each other.
class Deletion : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string dir = archive.Dir().Path();
        struct File
        {
            const char *name, *id, *study, *series, *modality;
        };
        const File files[] = {
            {"DOE^ANN", "A1", "1.9.1", "1.9.1.1", "CT"},   {"DOE^ANN", "A1", "1.9.1", "1.9.1.1", "CT"},
            {"DOE^ANN", "A1", "1.9.1", "1.9.1.2", "MR"},   {"ROE^BOB", "B1", "1.9.2", "1.9.2.1", "CT"},
            {"ROE^BOB", "B1", "1.9.3", "1.9.3.1", "CT"},   {"SAME^NAME", "C1", "1.9.4", "1.9.4.1", "CT"},
            {"SAME^NAME", "D1", "1.9.5", "1.9.5.1", "CT"}, {"LONE", "E1", "1.9.6", "1.9.6.1", "US"},
        };
        std::vector<std::vector<std::string>> specs;
        // The index goes into the SOP Instance UID, so no file replaces another and eight IMAGE
        // rows result.
        for (size_t i = 0; i < std::size(files); ++i)
            specs.push_back({dir + "/f" + std::to_string(i) + ".dcm", std::string("name=") + files[i].name,
                             std::string("id=") + files[i].id, std::string("study=") + files[i].study,
                             std::string("series=") + files[i].series,
                             std::string("modality=") + files[i].modality, "sop=1.9.9." + std::to_string(i)});
        MakeDatasets(specs);
        for (size_t i = 0; i < std::size(files); ++i)
        {
            CStringA report;
            ASSERT_TRUE(FileReceived(dir + "/f" + std::to_string(i) + ".dcm", report)) << report.GetString();
        }
        ASSERT_TRUE(server.Open(archive.Database().c_str(), ""));
        // The recount a finished association would make.
        for (int key = 1; key <= 7; ++key)
            ASSERT_TRUE(server.UpdateImagesInSeries(key));
        // Keys start at 1 in a fresh database, so 1 to 7 reaches each series and 1 to 6 each
        // study. A change to the file list has to change both limits.
        for (int key = 1; key <= 6; ++key)
            ASSERT_TRUE(server.UpdateSeriesInStudy(key));
    }

    // Hands back a copy of the row's values. When nothing is found the expectation fails and an
    // empty record is returned, since front() on an empty vector is undefined.
    NSDBSeries Series(const char* uid)
    {
        std::vector<NSDBSeries> found;
        server.FindSeries(uid, found);
        EXPECT_EQ(found.size(), 1u) << uid;
        return found.empty() ? NSDBSeries() : found.front();
    }

    // The copy keeps its key and paths after the row is deleted, which lets a test delete the same
    // study twice.
    NSDBStudy Study(const char* uid)
    {
        std::vector<NSDBStudy> found;
        server.FindStudy("", uid, found);
        EXPECT_EQ(found.size(), 1u) << uid;
        return found.empty() ? NSDBStudy() : found.front();
    }

    // A one-line snapshot of the four tables. The last two numbers count images without a series
    // and series without a study, so a clean deletion ends in "|0|0".
    std::string Rows(const char* where)
    {
        return QueryOne(
            archive.Database(),
            std::string(
                "SELECT (SELECT group_concat(PATIENT_ID) FROM PATIENT), "
                "(SELECT group_concat(STUDY_INSTANCE_UID) FROM STUDY), "
                "(SELECT group_concat(SERIES_INSTANCE_UID) FROM SERIES), "
                "(SELECT count(*) FROM IMAGE), "
                "(SELECT count(*) FROM IMAGE WHERE SERIES_PRKEY NOT IN (SELECT SERIES_PRKEY FROM SERIES)), "
                "(SELECT count(*) FROM SERIES WHERE STUDY_PRKEY NOT IN (SELECT STUDY_PRKEY FROM STUDY)) ") +
                where);
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its database.
    Archive archive;
    NSSQLServer server;
};

using Flags = std::tuple<bool, bool, bool>;
} // namespace

// The deletions build on each other: the final snapshot is right only after all four, in a
// database where nothing else was removed.
TEST_F(Deletion, RowsBelowGoWithTheirParentAndFlagsNameFoldersNoRowNames)
{
    const std::string all = Rows("");
    ASSERT_EQ(all,
              "A1,B1,C1,D1,E1|1.9.1,1.9.2,1.9.3,1.9.4,1.9.5,1.9.6|1.9.1.1,1.9.1.2,1.9.2.1,1.9.3.1,1.9.4.1,"
              "1.9.5.1,1.9.6.1|8|0|0");

    // One of two series: only the series goes, and the study no longer counts its modality.
    bool s = true, t = true, p = true;
    NSDBSeries mr = Series("1.9.1.2");
    ASSERT_TRUE(server.DeleteSeries(mr, s, t, p));
    EXPECT_EQ(Flags(s, t, p), Flags(true, false, false));
    // The study had two series with three files; the MR series took one file with it, which leaves
    // CT, one series and two files.
    EXPECT_EQ(QueryOne(archive.Database(),
                       "SELECT MODALITIES_IN_STUDY, SERIES_IN_STUDY, FILES_IN_STUDY FROM STUDY "
                       "WHERE STUDY_INSTANCE_UID = '1.9.1'"),
              "CT|1|2");

    // The last series of a patient's only study takes the study and the patient.
    NSDBSeries lone = Series("1.9.6.1");
    ASSERT_TRUE(server.DeleteSeries(lone, s, t, p));
    EXPECT_EQ(Flags(s, t, p), Flags(true, true, true));

    // One study of a two-study patient keeps the patient.
    NSDBStudy first = Study("1.9.2");
    ASSERT_TRUE(server.DeleteStudy(first, t, p));
    // DeleteStudy reports no series flag, so a constant true fills the first place.
    EXPECT_EQ(Flags(true, t, p), Flags(true, true, false));

    // One of two patients with the same name: their folders differ, the other keeps its own.
    NSDBStudy c = Study("1.9.4");
    NSDBStudy d = Study("1.9.5");
    // If both patients shared a folder, removing the one flagged for C1 would take D1's files too.
    ASSERT_NE(c.record.patient.strPatientPath, d.record.patient.strPatientPath);
    ASSERT_TRUE(server.DeleteStudy(c, t, p));
    EXPECT_EQ(Flags(true, t, p), Flags(true, true, true));

    EXPECT_EQ(Rows(""), "A1,B1,D1|1.9.1,1.9.3,1.9.5|1.9.1.1,1.9.3.1,1.9.5.1|4|0|0");

    // Rows that are already gone count as deleted.
    ASSERT_TRUE(server.DeleteStudy(c, t, p));
}

TEST_F(Deletion, AFolderStillNamedByARowIsNotFlagged)
{
    // Two series rows naming one folder, as two imports that link the same folder make.
    NSDBSeries first = Series("1.9.2.1");
    Query(archive.Database(), "UPDATE SERIES SET SERIES_PATH = (SELECT SERIES_PATH FROM SERIES WHERE "
                              "SERIES_INSTANCE_UID = '1.9.2.1') WHERE SERIES_INSTANCE_UID = '1.9.3.1'");
    bool s = true, t = true, p = true;
    ASSERT_TRUE(server.DeleteSeries(first, s, t, p));
    // The series folder is still in use and the patient keeps study 1.9.3; only the folder of
    // study 1.9.2 has lost its last row.
    EXPECT_EQ(Flags(s, t, p), Flags(false, true, false));
}

// The trigger refuses the deletion of a PATIENT row. E1 has one study with one series, so deleting
// either of them has to reach that row, and the rows below must come back with it.
TEST_F(Deletion, AFailedStatementRollsEverythingBack)
{
    const std::string before = Rows("");
    ASSERT_EQ(Query(archive.Database(),
                    "CREATE TRIGGER keep BEFORE DELETE ON PATIENT BEGIN SELECT RAISE(ABORT, 'kept'); END;"),
              std::vector<std::string>());
    bool s = true, t = true, p = true;
    NSDBSeries lone = Series("1.9.6.1");
    EXPECT_FALSE(server.DeleteSeries(lone, s, t, p));
    // All flags are cleared on failure, so a caller acting on them removes no folder whose rows
    // are still there.
    EXPECT_EQ(Flags(s, t, p), Flags(false, false, false));
    NSDBStudy study = Study("1.9.6");
    EXPECT_FALSE(server.DeleteStudy(study, t, p));
    EXPECT_EQ(Rows(""), before);

    server.Close();
    EXPECT_FALSE(server.DeleteSeries(lone, s, t, p));
    // Without a connection the update reports failure, unlike an update that finds no row.
    EXPECT_FALSE(server.UpdateStudyStatus(study));
}

TEST_F(Deletion, StatusTogglesAStudyOutOfTheUnreadSearchAndBack)
{
    // Runs the study search with 1 as its first argument, which leaves out a study once its status
    // is 1. Each UID is followed by a blank, hence the blank at the end of the expected texts.
    auto unread = [&]()
    {
        std::vector<NSDBStudy> found;
        server.FindStudy(NSSQLServer::GetStudyQueryString(1, "", "", "", "", "", ""), found);
        std::string uids;
        for (const auto& study : found)
            uids += std::string(study.record.strStudyInstanceUID) + " ";
        return uids;
    };
    EXPECT_EQ(unread(), "1.9.1 1.9.2 1.9.3 1.9.4 1.9.5 1.9.6 ");
    NSDBStudy study = Study("1.9.3");
    // Changing the record alone does nothing to the database; UpdateStudyStatus writes it.
    study.record.nStudyStatus = 1;
    ASSERT_TRUE(server.UpdateStudyStatus(study));
    EXPECT_EQ(unread(), "1.9.1 1.9.2 1.9.4 1.9.5 1.9.6 ");
    study.record.nStudyStatus = 0;
    ASSERT_TRUE(server.UpdateStudyStatus(study));
    EXPECT_EQ(unread(), "1.9.1 1.9.2 1.9.3 1.9.4 1.9.5 1.9.6 ");
    NSDBStudy missing;
    // No study has key 999. An update that matches no row still counts as done.
    missing.record.nStudyPrKey = 999;
    EXPECT_TRUE(server.UpdateStudyStatus(missing));
}
