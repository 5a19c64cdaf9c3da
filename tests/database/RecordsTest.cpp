// The record writers and the recounts, on data sets made in memory.
#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "NSSQLServer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace dbtest;

namespace
{
struct Element
{
    unsigned short group, element;
    const char* text;
};

std::unique_ptr<CDicomFile> MakeFile(std::initializer_list<Element> elements, const char* fileName = "1.2.3")
{
    auto file = std::make_unique<CDicomFile>();
    for (const Element& e : elements)
    {
        if (e.group == 0x0028 && e.element >= 0x0002 && e.element <= 0x0011 && e.element != 0x0004 &&
            e.element != 0x0008)
        {
            const unsigned short value = (unsigned short)std::atoi(e.text);
            CDicomTag tag(e.group, e.element, 2u, (unsigned char*)&value);
            file->AddTag(&tag);
            continue;
        }
        CDicomTag tag(e.group, e.element, e.text);
        file->ValidateTag(&tag);
        file->AddTag(&tag);
    }
    file->SetFileName(fileName);
    return file;
}

class Records : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(server.Open(archive.Database().c_str(), "")); }
    std::string Db() const { return archive.Database(); }
    Archive archive;
    NSSQLServer server;
};
} // namespace

TEST_F(Records, KeysCountFromOneAndRowsAreUpdatedInPlace)
{
    auto doe = MakeFile({{0x0010, 0x0010, "DOE^JOHN"},
                         {0x0010, 0x0020, "123"},
                         {0x0020, 0x000D, "1.2.1"},
                         {0x0020, 0x000E, "1.2.1.1"},
                         {0x0008, 0x0018, "1.2.1.1.1"},
                         {0x0008, 0x0060, "CT"}});
    auto anonymous = MakeFile({{0x0020, 0x000D, "1.2.2"}});
    long long first = 0, second = 0, study = 0, series = 0, image = 0;
    ASSERT_TRUE(server.CreatePatientDBRecord(doe.get(), "/p1", first));
    ASSERT_TRUE(server.CreatePatientDBRecord(anonymous.get(), "/p2", second));
    ASSERT_TRUE(server.CreateStudyDBRecord(doe.get(), "/p1/s", first, study));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(study, 1);
    EXPECT_EQ(QueryOne(Db(), "SELECT PATIENT_NAME, PATIENT_ID FROM PATIENT WHERE PATIENT_PRKEY = 2"),
              "Anonymous|SN000001");
    EXPECT_EQ(
        QueryOne(Db(), "SELECT STUDY_STATUS, SERIES_IN_STUDY, FILES_IN_STUDY, FRAMES_IN_STUDY FROM STUDY"),
        "0|0|0|0");

    // Filing the same data set again finds the same rows and updates them.
    ASSERT_TRUE(server.CreateSeriesDBRecord(doe.get(), "/p1/s/r", study, 1, 1, 0, series));
    ASSERT_TRUE(server.CreateImageDBRecord(doe.get(), "/p1/s/r", series, image));
    long long again = 0;
    ASSERT_TRUE(server.CreatePatientDBRecord(doe.get(), "/p1b", again));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(server.CreateStudyDBRecord(doe.get(), "/p1/s", first, again));
    EXPECT_EQ(again, study);
    ASSERT_TRUE(server.CreateSeriesDBRecord(doe.get(), "/p1/s/r/", study, 1, 1, 0, again));
    EXPECT_EQ(again, series);
    ASSERT_TRUE(server.CreateImageDBRecord(doe.get(), "/p1/s/r/", series, again));
    EXPECT_EQ(again, image);
    EXPECT_EQ(Counts(Db()), "2|1|1|1");
    EXPECT_EQ(QueryOne(Db(), "SELECT PATIENT_PATH FROM PATIENT WHERE PATIENT_PRKEY = 1"), "/p1b");
    // One "/" between folder and file name, however the folder ends.
    EXPECT_EQ(QueryOne(Db(), "SELECT IMAGE_PATH_NAME FROM IMAGE"), "/p1/s/r/1.2.3");

    // Identity is exact: an ID differing in case is another patient; a UID under another patient key
    // is another study.
    auto lower = MakeFile({{0x0010, 0x0010, "DOE^JOHN"}, {0x0010, 0x0020, "abc"}});
    auto upper = MakeFile({{0x0010, 0x0010, "DOE^JOHN"}, {0x0010, 0x0020, "ABC"}});
    long long a = 0, b = 0;
    ASSERT_TRUE(server.CreatePatientDBRecord(lower.get(), "/x", a));
    ASSERT_TRUE(server.CreatePatientDBRecord(upper.get(), "/y", b));
    EXPECT_NE(a, b);
    ASSERT_TRUE(server.CreateStudyDBRecord(doe.get(), "/z", 9, again));
    EXPECT_NE(again, study);
}

TEST_F(Records, ValuesTakeTheirStoredForms)
{
    const std::string type200(200, 'A'), type127(127, 'B');
    auto file = MakeFile({{0x0008, 0x0005, "ISO_IR 100"},
                          {0x0008, 0x0008, type200.c_str()},
                          {0x0008, 0x0061, "CT\\PT"},
                          {0x0008, 0x0080, "M\xfcnchen"},
                          {0x0020, 0x000D, "1.2.9"},
                          {0x0028, 0x0010, "512"}});
    long long study = 0, image = 0;
    ASSERT_TRUE(server.CreateStudyDBRecord(file.get(), "/s", 1, study));
    ASSERT_TRUE(server.CreateImageDBRecord(file.get(), "/s/r", 1, image));
    // Inserted values are cleaned bytes: Latin-1 stays Latin-1; the next filing stores decoded text.
    EXPECT_EQ(QueryOne(Db(), "SELECT hex(INSTITUTION_NAME), MODALITIES_IN_STUDY FROM STUDY"),
              "4DFC6E6368656E|CT PT");
    ASSERT_TRUE(server.CreateStudyDBRecord(file.get(), "/s", 1, study));
    EXPECT_EQ(QueryOne(Db(), "SELECT hex(INSTITUTION_NAME) FROM STUDY"), "4DC3BC6E6368656E");
    EXPECT_EQ(
        QueryOne(Db(), "SELECT length(IMAGE_TYPE), SAMPLES_PER_PIXEL, NUMBER_OF_FRAMES, ROWS FROM IMAGE"),
        "126|1|1|512");

    auto edge = MakeFile({{0x0008, 0x0008, type127.c_str()}, {0x0008, 0x0018, "1.2.9.9"}}, "other");
    ASSERT_TRUE(server.CreateImageDBRecord(edge.get(), "/s/r", 1, image));
    EXPECT_EQ(QueryOne(Db(), "SELECT length(IMAGE_TYPE), NUMBER_OF_FRAMES FROM IMAGE WHERE IMAGE_PRKEY = " +
                                 std::to_string(image)),
              "126|0");
}

TEST_F(Records, ImagesWithoutSopInstanceUidKeepOneRowEach)
{
    auto first = MakeFile({{0x0020, 0x000E, "1.5"}}, "A");
    auto second = MakeFile({{0x0020, 0x000E, "1.5"}}, "B");
    long long a = 0, b = 0, again = 0;
    ASSERT_TRUE(server.CreateImageDBRecord(first.get(), "/r", 1, a));
    ASSERT_TRUE(server.CreateImageDBRecord(second.get(), "/r", 1, b));
    ASSERT_TRUE(server.CreateImageDBRecord(first.get(), "/r", 1, again));
    EXPECT_NE(a, b);
    EXPECT_EQ(again, a);
}

TEST_F(Records, RecountsSeriesAndStudies)
{
    // Three series of modality CT, CT and MR; the first with images of 1, 1 and 30 frames.
    long long study = 0, keys[3] = {};
    auto base = MakeFile({{0x0020, 0x000D, "1.7"}});
    ASSERT_TRUE(server.CreateStudyDBRecord(base.get(), "/s", 1, study));
    const char* modalities[] = {"CT", "CT", "MR"};
    const char* uids[] = {"1.7.1", "1.7.2", "1.7.3"};
    for (int i = 0; i < 3; ++i)
    {
        auto series =
            MakeFile({{0x0020, 0x000D, "1.7"}, {0x0020, 0x000E, uids[i]}, {0x0008, 0x0060, modalities[i]}});
        ASSERT_TRUE(server.CreateSeriesDBRecord(series.get(), "/s/r", study, 0, 0, 0, keys[i]));
    }
    const char* frames[] = {"1", "1", "30"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string sop = "1.7.1." + std::to_string(i);
        auto image = MakeFile(
            {{0x0008, 0x0018, sop.c_str()}, {0x0028, 0x0008, frames[i]}, {0x0028, 0x0010, "8"}}, sop.c_str());
        long long key = 0;
        ASSERT_TRUE(server.CreateImageDBRecord(image.get(), "/s/r", keys[0], key));
    }
    ASSERT_TRUE(server.UpdateImagesInSeries(keys[0]));
    EXPECT_EQ(QueryOne(Db(), "SELECT FILES_IN_SERIES, FRAMES_IN_SERIES FROM SERIES WHERE SERIES_PRKEY = " +
                                 std::to_string(keys[0])),
              "3|32");
    int seriesCount = -1, files = -1, frameCount = -1;
    CStringA joined;
    server.FindSeriesCountAndModalities(study, seriesCount, files, frameCount, joined);
    EXPECT_EQ(seriesCount, 3);
    EXPECT_EQ(files, 3);
    EXPECT_EQ(frameCount, 32);
    EXPECT_STREQ(joined, "CT/MR");
    ASSERT_TRUE(server.UpdateSeriesInStudy(study));
    EXPECT_EQ(
        QueryOne(Db(),
                 "SELECT MODALITIES_IN_STUDY, SERIES_IN_STUDY, FILES_IN_STUDY, FRAMES_IN_STUDY FROM STUDY"),
        "CT/MR|3|3|32");

    // A study without series counts zero; a missing row is a failure.
    long long empty = 0;
    auto other = MakeFile({{0x0020, 0x000D, "1.8"}, {0x0008, 0x0061, "US"}});
    ASSERT_TRUE(server.CreateStudyDBRecord(other.get(), "/t", 1, empty));
    ASSERT_TRUE(server.UpdateSeriesInStudy(empty));
    EXPECT_EQ(QueryOne(Db(), "SELECT MODALITIES_IN_STUDY, SERIES_IN_STUDY FROM STUDY WHERE STUDY_PRKEY = " +
                                 std::to_string(empty)),
              "|0");
    EXPECT_FALSE(server.UpdateSeriesInStudy(999));
    EXPECT_FALSE(server.UpdateImagesInSeries(999));
    EXPECT_FALSE(server.UpdateImagesInSeries(0));
}

TEST_F(Records, AnUpdateThatDoesNotRunIsAFailure)
{
    auto file = MakeFile({{0x0010, 0x0010, "ROE^JANE"}});
    long long key = 0;
    ASSERT_TRUE(server.CreatePatientDBRecord(file.get(), "/a", key));
    Query(Db(), "CREATE TRIGGER refuse BEFORE UPDATE ON PATIENT BEGIN SELECT RAISE(ABORT, 'refused'); END");
    server.Close();
    ASSERT_TRUE(server.Open(Db().c_str(), ""));
    EXPECT_FALSE(server.CreatePatientDBRecord(file.get(), "/b", key));
    EXPECT_EQ(QueryOne(Db(), "SELECT PATIENT_PATH FROM PATIENT"), "/a");
}

// A database made by older code keeps working: an index of file paths no search uses goes when it is
// opened, and one made before the identity index of images files an image again into its own row.
// Either way, and in a new database, an image filed again keeps its key and takes the new values.
TEST(RecordsOfOlderDatabases, AnImageFiledAgainKeepsItsRowWhateverIndexesTheDatabaseHas)
{
    const struct
    {
        const char* made;
        const char* change;
        const char* indexesAfter;
    } cases[] = {
        {"new", "", "IMAGE_BY_SERIES IMAGE_IDENTITY"},
        {"with a path index", "CREATE INDEX IMAGE_BY_PATH ON IMAGE (IMAGE_PATH_NAME);",
         "IMAGE_BY_SERIES IMAGE_IDENTITY"},
        {"without an identity index", "DROP INDEX IMAGE_IDENTITY;", "IMAGE_BY_SERIES"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.made);
        Archive archive;
        const std::string db = archive.Database();
        if (*c.change)
        {
            ASSERT_EQ(Query(db, c.change), std::vector<std::string>());
        }
        NSSQLServer server;
        ASSERT_TRUE(server.Open(db.c_str(), ""));
        auto image = MakeFile({{0x0010, 0x0010, "OLD^DB"},
                               {0x0020, 0x000D, "1.2.7"},
                               {0x0020, 0x000E, "1.2.7.1"},
                               {0x0008, 0x0018, "1.2.7.1.1"},
                               {0x0020, 0x0013, "4"}});
        long long patient = 0, study = 0, series = 0, first = 0, again = 0;
        ASSERT_TRUE(server.CreatePatientDBRecord(image.get(), "/p", patient));
        ASSERT_TRUE(server.CreateStudyDBRecord(image.get(), "/p/s", patient, study));
        ASSERT_TRUE(server.CreateSeriesDBRecord(image.get(), "/p/s/r", study, 1, 1, 0, series));
        ASSERT_TRUE(server.CreateImageDBRecord(image.get(), "/p/s/r", series, first));
        auto changed = MakeFile({{0x0010, 0x0010, "OLD^DB"},
                                 {0x0020, 0x000D, "1.2.7"},
                                 {0x0020, 0x000E, "1.2.7.1"},
                                 {0x0008, 0x0018, "1.2.7.1.1"},
                                 {0x0020, 0x0013, "9"}},
                                "1.2.7.1.1");
        ASSERT_TRUE(server.CreateImageDBRecord(changed.get(), "/p/s/r", series, again));
        EXPECT_EQ(again, first);
        EXPECT_EQ(QueryOne(db, "SELECT IMAGE_PRKEY, IMAGE_NUMBER, IMAGE_PATH_NAME FROM IMAGE"),
                  std::to_string(first) + "|9|/p/s/r/1.2.7.1.1");
        EXPECT_EQ(QueryOne(db, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE "
                               "type = 'index' AND tbl_name = 'IMAGE' AND sql IS NOT NULL ORDER BY name)"),
                  c.indexesAfter);
        // Another image of the series gets a row of its own.
        auto other = MakeFile({{0x0010, 0x0010, "OLD^DB"},
                               {0x0020, 0x000D, "1.2.7"},
                               {0x0020, 0x000E, "1.2.7.1"},
                               {0x0008, 0x0018, "1.2.7.1.2"}},
                              "1.2.7.1.2");
        long long second = 0;
        ASSERT_TRUE(server.CreateImageDBRecord(other.get(), "/p/s/r", series, second));
        EXPECT_NE(second, first);
        EXPECT_EQ(Counts(db), "1|1|1|2");
    }
}
