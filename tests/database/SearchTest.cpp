// Searches of the study tables: typed conditions, LIKE escaping, date ranges, whole modality codes.
#include "DatabaseTestSupport.h"
#include "NSSQLServer.h"
#include "TimeRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace dbtest;

namespace
{
// Three patients; studies with dates, modalities and UIDs chosen to tell the rules apart.
const char* const kRows = R"SQL(
INSERT INTO PATIENT VALUES (1, 'P1', 'DOE JOHN', '19700101', 'M', '', '/p1');
INSERT INTO PATIENT VALUES (2, 'P2', 'Doe Jane', '19800505', 'F', '', '/p2');
INSERT INTO PATIENT VALUES (3, 'P3', 'JOHN DOE', '19700101', 'M', '', '/p3');
INSERT INTO PATIENT VALUES (4, '50%', 'A_B', '', 'O', '', '/p4');
INSERT INTO PATIENT VALUES (5, '500', 'AXB\C', '', 'O', '', '/p5');
INSERT INTO STUDY (STUDY_PRKEY, STUDY_STATUS, STUDY_INSTANCE_UID, STUDY_DATE, MODALITIES_IN_STUDY,
  INSTITUTION_NAME, ACCESSION_NUMBER, STUDY_PATH, PATIENT_PRKEY) VALUES
  (1, 0, '1.1', '20200101', 'CT', 'General', 'A1', '/p1/1.1', 1),
  (2, 1, '1.2', '20200615', 'SR\CT', 'general hospital', 'A2', '/p1/1.2', 1),
  (3, 0, '1.3', '20201231', 'OCT', 'Other', 'A3', '/p1/1.3', 1),
  (4, 0, '1.4', '20210101', 'CT/MR', '', 'A%', '/p2/1.4', 2),
  (5, 0, '1.5', '', '', '', '', '/p3/1.5', 3),
  (6, 0, '1.1', '20190101', 'US', '', '', '/p3/1.1', 3);
INSERT INTO SERIES (SERIES_PRKEY, SERIES_INSTANCE_UID, MODALITY, SERIES_PATH, STUDY_INSTANCE_UID,
  STUDY_PRKEY) VALUES (1, '1.1.1', 'CT', '/p1/1.1/1.1.1', '1.1', 1), (2, '1.1.1', 'US', '/p3/1.1/1.1.1', '1.1', 6);
INSERT INTO IMAGE (IMAGE_PRKEY, SOP_INSTANCE_UID, IMAGE_NUMBER, IMAGE_PATH_NAME, SERIES_PRKEY) VALUES
  (1, '1.1.1.1', '10', '/f10', 1), (2, '1.1.1.2', '9', '/f9', 1), (3, '1.1.1.3', '100', '/f100', 1);
)SQL";

class Search : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(Query(archive.Database(), kRows), std::vector<std::string>());
        ASSERT_TRUE(server.Open(archive.Database().c_str(), ""));
    }

    std::set<int> Patients(const DatabaseSearch& search)
    {
        std::vector<NSDBPatient> found;
        server.FindPatient(search, found);
        std::set<int> keys;
        for (const auto& p : found)
            EXPECT_TRUE(keys.insert(p.record.nPatientPrKey).second) << "patient found twice";
        return keys;
    }

    std::set<int> Studies(const DatabaseSearch& search, signed char filterOn = 0,
                          const signed char* flags = nullptr)
    {
        std::vector<NSDBStudy> found;
        server.FindStudy(search, filterOn, flags, found);
        std::set<int> keys;
        for (const auto& s : found)
            keys.insert(s.record.nStudyPrKey);
        return keys;
    }

    std::set<int> StudiesDated(const char* date)
    {
        return Studies(NSSQLServer::GetStudyQueryString(0, "", date, "", "", "", ""));
    }

    Archive archive;
    NSSQLServer server;
};
} // namespace

TEST_F(Search, PatientsByPrefixIgnoringCaseWithWildcardsTakenLiterally)
{
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("doe", "", "", "")), (std::set<int>{1, 2}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("*", "", "", "")), (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("", "p", "", "M")), (std::set<int>{1, 3}));
    // LIKE's own wildcards and its escape character stand for themselves.
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("", "50%", "", "")), (std::set<int>{4}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("A_", "", "", "")), (std::set<int>{4}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("AXB\\", "", "", "")), (std::set<int>{5}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("x' OR '1'='1", "", "", "")), (std::set<int>{}));
}

TEST_F(Search, BirthDatesAndStudyDatesAreRanges)
{
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("", "", "19700101", "")), (std::set<int>{1, 3}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("", "", "19750101-", "")), (std::set<int>{2}));
    // A patient with three studies in the range is found once; one whose only dated study is
    // outside it is not.
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("", "", "", "", "20200101-20201231")),
              (std::set<int>{1}));
    EXPECT_EQ(Patients(NSSQLServer::GetPatientQueryString("", "", "", "", "")),
              (std::set<int>{1, 2, 3, 4, 5}));

    const struct
    {
        const char* date;
        std::set<int> studies;
    } cases[] = {
        {"20200615", {2}},
        {"20200615-", {2, 3, 4}},
        {"-20200615", {1, 2, 6}},
        {"20200101-20201231", {1, 2, 3}},
        {" 20200101 - 20200101 ", {1}},
        {"", {1, 2, 3, 4, 5, 6}},
        {"*", {1, 2, 3, 4, 5, 6}},
        {"-", {}},
        {"2020", {}},
        {"20201301", {}},
        {"20200101-20200201-20200301", {}},
        {"1' OR '1'='1", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudiesDated(c.date), c.studies) << '"' << c.date << '"';
}

TEST_F(Search, ModalitiesMatchAsWholeCodes)
{
    auto byList = [&](const char* list)
    { return Studies(NSSQLServer::GetStudyQueryString(0, "", "", "", "", "", list)); };
    EXPECT_EQ(byList("CT"), (std::set<int>{1, 2, 4}));
    EXPECT_EQ(byList("ct\\US"), (std::set<int>{1, 2, 4, 6}));
    EXPECT_EQ(byList("CT/"), byList("CT"));
    EXPECT_EQ(byList("/MR"), (std::set<int>{4}));
    EXPECT_EQ(byList("OCT"), (std::set<int>{3}));
    EXPECT_EQ(byList("C%"), (std::set<int>{}));
    EXPECT_EQ(byList("*"), (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(NSSQLServer::GetModalityFilter(" / \\").has_value());

    // The window's boxes: CT counted; an empty list passes; OCT is not CT.
    signed char flags[NSSQLServer::kModalityFlagCount] = {};
    flags[0] = 1;
    const DatabaseSearch all = NSSQLServer::GetStudyQueryString(0, "", "", "", "", "", "");
    EXPECT_EQ(Studies(all, 1, flags), (std::set<int>{1, 2, 4, 5}));
    flags[0] = 0;
    EXPECT_EQ(Studies(all, 1, flags), (std::set<int>{5}));
    EXPECT_EQ(Studies(all, 0, flags), (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Search, StudiesByUidListPrefixesStatusAndPatient)
{
    auto study = [&](signed char unread, const char* uid, const char* institution, const char* accession,
                     long long patient = 0)
    {
        return Studies(
            NSSQLServer::GetStudyQueryString(unread, uid, "", institution, "", accession, "", patient));
    };
    EXPECT_EQ(study(0, "1.1", "", ""), (std::set<int>{1, 6}));
    EXPECT_EQ(study(0, "1.2\\1.4 \\", "", ""), (std::set<int>{2, 4}));
    EXPECT_EQ(study(0, "1.1", "", "", 3), (std::set<int>{6}));
    EXPECT_EQ(study(0, "", "GENERAL", ""), (std::set<int>{1, 2}));
    EXPECT_EQ(study(1, "", "GENERAL", ""), (std::set<int>{1}));
    EXPECT_EQ(study(0, "", "", "A%"), (std::set<int>{4}));

    // Patient's studies appended with the patient's fields.
    std::vector<NSDBPatient> patients;
    server.FindPatient(NSSQLServer::GetPatientQueryString("JOHN", "", "", ""), patients);
    ASSERT_EQ(patients.size(), 1u);
    server.FindStudy(NSSQLServer::GetStudyQueryString(0, "", "", "", "", "", "", 3), 0, nullptr, patients[0]);
    ASSERT_EQ(patients[0].studies.size(), 2u);
    EXPECT_EQ(patients[0].studies[1].record.patient.strPatientPath, CStringA("/p3"));

    std::vector<NSDBStudy> byUid;
    server.FindStudy("", "1.1", byUid);
    ASSERT_EQ(byUid.size(), 2u);
    EXPECT_EQ(byUid[1].record.patient.strPatientName, CStringA("JOHN DOE"));
    server.FindStudy("A2", "1.1", byUid);
    EXPECT_EQ(byUid.size(), 2u);
}

TEST_F(Search, SeriesImagesAndTheStudyOfASeriesByItsKey)
{
    std::vector<NSDBSeries> series;
    server.FindSeries("1.1.1", series);
    ASSERT_EQ(series.size(), 2u);
    // The same Study Instance UID stands under two patients: each series finds its own study.
    EXPECT_EQ(series[0].record.study.nStudyPrKey, 1);
    EXPECT_EQ(series[0].GetPatientPath(), CStringA("/p1"));
    EXPECT_EQ(series[1].record.study.nStudyPrKey, 6);
    EXPECT_EQ(NSSQLServer::GetPatientPath(series[1]), CStringA("/p3"));
    EXPECT_EQ(NSSQLServer::GetStudyPath(series[1]), CStringA("/p3/1.1"));
    EXPECT_TRUE(series[0].images.empty());

    std::vector<NSDBStudy> studies;
    server.FindStudy("", "1.1", studies);
    server.FindSeries(DatabaseSearch::SeriesOfStudy(6, "1.2"), studies[1]);
    EXPECT_TRUE(studies[1].series.empty());
    server.FindSeries(DatabaseSearch::SeriesOfStudy(1, "1.1"), studies[0]);
    ASSERT_EQ(studies[0].series.size(), 1u);
    ASSERT_EQ(studies[0].series[0].images.size(), 3u);
    EXPECT_EQ(studies[0].series[0].images[2].record.series.study.patient.strPatientName,
              CStringA("DOE JOHN"));

    // Files in instance-number order, numerically.
    std::vector<CStringA> names;
    EXPECT_TRUE(server.GetSeriesFileNames(1, names));
    EXPECT_EQ(names, (std::vector<CStringA>{"/f9", "/f10", "/f100"}));
    std::vector<CStringA> none;
    EXPECT_FALSE(server.GetSeriesFileNames(2, none));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(server.GetSeriesFileNames(2, names));

    // A search that names a column of another table matches nothing.
    EXPECT_EQ(
        Studies(DatabaseSearch(DatabaseSearch::Table::Study).Equals(DatabaseSearch::Column::Modality, "CT")),
        (std::set<int>{}));
    server.Close();
    EXPECT_EQ(Studies(NSSQLServer::GetStudyQueryString(0, "", "", "", "", "", "")), (std::set<int>{}));
}

// Time keys read as values: partial and colon-separated times are moments, a fraction needs whole
// seconds, and what is no time or range matches nothing rather than everything.
TEST(TimeRangeKeys, ReadAsValuesAndRejectWhatIsNoTime)
{
    struct Case
    {
        const char* key;
        const char* from;
        const char* to;
    };
    const Case ranges[] = {
        {"23", "230000.000000", "230000.000000"},
        {"0915-", "091500.000000", ""},
        {"-10:15:30", "", "101530.000000"},
        {" 101530.25 - 235959.999999 ", "101530.250000", "235959.999999"},
    };
    for (const Case& c : ranges)
    {
        const TimeRange range = TimeRange::Parse(c.key);
        EXPECT_FALSE(range.IsAny() || range.IsNothing()) << c.key;
        EXPECT_EQ(range.From(), c.from) << c.key;
        EXPECT_EQ(range.To(), c.to) << c.key;
    }
    for (const char* bad :
         {"-", "2", "123", "2400", "2360", "1200.5", "120000.", "120000.1234567", "12-13-14", "ab", "1200x"})
        EXPECT_TRUE(TimeRange::Parse(bad).IsNothing()) << bad;
    EXPECT_TRUE(TimeRange::Parse("  ").IsAny());
    const TimeRange evening = TimeRange::Parse("2300-");
    EXPECT_TRUE(evening.Contains("23"));
    EXPECT_TRUE(evening.Contains("23 15"));
    EXPECT_FALSE(evening.Contains("225959.999999"));
    EXPECT_FALSE(evening.Contains(""));
    EXPECT_FALSE(evening.Contains("late"));
}
