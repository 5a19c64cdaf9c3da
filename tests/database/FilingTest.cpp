// Filing received data sets: encodings, odd UIDs, concurrent filings, failures, transferred series.
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "DatabaseTestSupport.h"
#include "DcmtkDump.h"
#include "NSSQLServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

using namespace dbtest;
namespace fs = std::filesystem;

namespace
{
// pydicom's view of a stored file: transfer syntax, SOP Instance UID, (0028,2110), and a digest of the
// pixel data bytes as stored (encapsulated fragments included).
std::string Inspect(const std::string& path)
{
    return Python(R"(
import hashlib, sys, pydicom
ds = pydicom.dcmread(sys.argv[1], force=True)
ts = ds.file_meta.TransferSyntaxUID if "TransferSyntaxUID" in getattr(ds, "file_meta", {}) else "-"
print(ts, ds.SOPInstanceUID, ds.get("LossyImageCompression", "-"), hashlib.sha1(ds.PixelData).hexdigest())
)",
                  {path});
}

std::string StoredPath(const std::string& db, const std::string& sop)
{
    return QueryOne(db, "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '" + sop + "'");
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}
} // namespace

TEST(Filing, CompressionSettingsNeverLoseWhatTheSenderSent)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    MakeDatasets(
        {{dir + "/ct16.dcm", "modality=CT", "bits=16", "sop=1.2.3.16"},
         {dir + "/us8.dcm", "modality=US", "bits=8", "frames=3", "rows=32", "columns=32", "sop=1.2.3.8"},
         {dir + "/sc8.dcm", "modality=OT", "bits=8", "rows=32", "columns=32", "sop=1.2.3.50"}});
    // A Baseline JPEG as a peer would send it, made by DCMTK.
    ASSERT_EQ(testsupport::Run({"dcmcjpeg", "+eb", dir + "/sc8.dcm", dir + "/baseline.dcm"}).exitCode, 0);

    DNL_SetSingleFrameCompression(2);
    DNL_SetUSMultiFrameCompression(2);
    for (const char* name : {"ct16.dcm", "us8.dcm", "baseline.dcm"})
    {
        CStringA report;
        ASSERT_TRUE(FileReceived(dir + "/" + name, report)) << name << report.GetString();
    }
    const std::string db = archive.Database();
    // More than 8 bits never go into Baseline JPEG: the CT is stored as it came.
    const auto ct = Words(Inspect(StoredPath(db, "1.2.3.16")));
    EXPECT_EQ(ct, Words("1.2.840.10008.1.2.1 1.2.3.16 - " + Words(Inspect(dir + "/ct16.dcm"))[3]));
    // The 8-bit ultrasound multi-frame is coded lossily, keeps its identity and says it was.
    const auto us = Words(Inspect(StoredPath(db, "1.2.3.8")));
    ASSERT_EQ(us.size(), 4u);
    EXPECT_EQ(us[0], "1.2.840.10008.1.2.4.50");
    EXPECT_EQ(us[1], "1.2.3.8");
    EXPECT_EQ(us[2], "01");
    EXPECT_EQ(testsupport::Run({"dcmdjpeg", StoredPath(db, "1.2.3.8"), dir + "/us8-decoded.dcm"}).exitCode,
              0);
    // A received Baseline JPEG keeps its coded bytes.
    const std::string source = Inspect(dir + "/baseline.dcm");
    EXPECT_EQ(Inspect(StoredPath(db, Words(source)[1])), source);
}

TEST(Filing, ImplicitLittleEndianIsStoredAsPart10AndAnEmptySyntaxMeansIt)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    MakeDatasets({{dir + "/a.dcm", "syntax=implicit", "sop=1.2.4.1"},
                  {dir + "/b.dcm", "syntax=implicit", "sop=1.2.4.2"}});
    CStringA report;
    CDicomFile* header = nullptr;
    ASSERT_TRUE(FileReceived(dir + "/a.dcm", report, &header));
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->GetSOPInstanceUID(), "1.2.4.1");
    delete header;
    ASSERT_TRUE(FileReceived(dir + "/b.dcm", report, nullptr, ""));
    for (const char* sop : {"1.2.4.1", "1.2.4.2"})
    {
        const std::string stored = StoredPath(archive.Database(), sop);
        // A Part 10 file whose meta group names the syntax the data set came in.
        EXPECT_EQ(testsupport::ReadWholeFile(stored).substr(128, 4), "DICM") << sop;
        EXPECT_NE(testsupport::Run({"dcmdump", "-q", "-M", stored}).out.find("UI =LittleEndianImplicit"),
                  std::string::npos)
            << sop;
        EXPECT_EQ(dcmtkdump::DataSetLines(stored),
                  dcmtkdump::DataSetLines(dir + (sop[6] == '1' ? "/a.dcm" : "/b.dcm")));
    }
}

TEST(Filing, UnsafeUidsNameSafeFilesAndFoldersInsideTheImageFolder)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    const std::string digits65(65, '7');
    MakeDatasets({{dir + "/1.dcm", "study=../../x", "series=..", "sop=1..2"},
                  {dir + "/2.dcm", "study=" + digits65, "series=1.2", "sop=" + digits65},
                  {dir + "/3.dcm", "study=" + digits65, "series=1.2", "sop=/etc/passwd"}});
    for (const char* name : {"1.dcm", "2.dcm", "3.dcm"})
    {
        CStringA report;
        EXPECT_TRUE(FileReceived(dir + "/" + name, report)) << name << report.GetString();
    }
    const std::string db = archive.Database();
    EXPECT_EQ(Query(db, "SELECT STUDY_INSTANCE_UID FROM STUDY ORDER BY 1"),
              (std::vector<std::string>{"../../x", digits65}));
    EXPECT_EQ(Query(db, "SELECT SERIES_INSTANCE_UID FROM SERIES ORDER BY 1"),
              (std::vector<std::string>{"..", "1.2"}));
    EXPECT_EQ(Query(db, "SELECT SOP_INSTANCE_UID FROM IMAGE ORDER BY 1"),
              (std::vector<std::string>{"/etc/passwd", "1..2", digits65}));
    const fs::path root = fs::canonical(archive.Images());
    for (const std::string& path :
         Query(db, "SELECT IMAGE_PATH_NAME FROM IMAGE UNION ALL SELECT SERIES_PATH FROM "
                   "SERIES UNION ALL SELECT STUDY_PATH FROM STUDY"))
    {
        ASSERT_TRUE(fs::exists(path)) << path;
        const fs::path real = fs::canonical(path);
        EXPECT_EQ(real.string().rfind(root.string() + "/", 0), 0u) << path;
        // Patient, study, series folder, file: never further down or up.
        EXPECT_LE(std::distance(real.begin(), real.end()) - std::distance(root.begin(), root.end()), 4)
            << path;
    }
    EXPECT_EQ(fs::path(StoredPath(db, "1..2")).filename(), NSSQLServer::GetSafeUIDName("1..2").GetString());
}

TEST(Filing, ConcurrentFilingsOfOverlappingStudiesMakeNoDuplicateRows)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    // 20 senders, each with 6 objects spread over 3 patients, 3 studies and 2 series each: every object
    // reaches the archive from 4 senders.
    std::vector<std::vector<std::string>> specs;
    for (int i = 0; i < 30; ++i)
    {
        const int patient = i % 3, series = i % 6;
        specs.push_back({dir + "/o" + std::to_string(i) + ".dcm", "name=P^" + std::to_string(patient),
                         "id=" + std::to_string(patient), "study=1.9." + std::to_string(patient),
                         "series=1.9." + std::to_string(patient) + "." + std::to_string(series),
                         "sop=1.9.9." + std::to_string(i), "rows=8", "columns=8"});
    }
    MakeDatasets(specs);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 20; ++t)
        threads.emplace_back(
            [&, t]()
            {
                for (int k = 0; k < 6; ++k)
                {
                    CStringA report;
                    if (!FileReceived(dir + "/o" + std::to_string((t * 7 + k * 5) % 30) + ".dcm", report))
                        ++failures;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string db = archive.Database();
    for (const char* sql :
         {"SELECT PATIENT_NAME, PATIENT_ID FROM PATIENT GROUP BY 1, 2 HAVING count(*) > 1",
          "SELECT STUDY_INSTANCE_UID, PATIENT_PRKEY FROM STUDY GROUP BY 1, 2 HAVING count(*) > 1",
          "SELECT SERIES_INSTANCE_UID, STUDY_PRKEY FROM SERIES GROUP BY 1, 2 HAVING count(*) > 1",
          "SELECT SOP_INSTANCE_UID, SERIES_PRKEY FROM IMAGE GROUP BY 1, 2 HAVING count(*) > 1"})
        EXPECT_TRUE(Query(db, sql).empty()) << sql;
    EXPECT_EQ(Counts(db), "3|3|6|30");
    // No temporary file is left behind.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(archive.Images()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 30u);
}

TEST(Filing, PatientsGetTheirOwnFoldersAndAFileInTheWayFailsTheFiling)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    MakeDatasets(
        {{dir + "/u1.dcm", "id=A1", "study=2.1", "series=2.1.1", "sop=2.1.1.1"},
         {dir + "/u2.dcm", "id=A2", "study=2.2", "series=2.2.1", "sop=2.2.1.1"},
         {dir + "/d12.dcm", "name=DOE^JOHN", "id=12", "study=2.3", "series=2.3.1", "sop=2.3.1.1"},
         {dir + "/d123.dcm", "name=DOE^JOHN", "id=123", "study=2.4", "series=2.4.1", "sop=2.4.1.1"},
         {dir + "/late.dcm", "name=DOE^JOHN", "id=123", "study=2.4", "series=2.4.2", "sop=2.4.2.1"}});
    for (const char* name : {"u1.dcm", "u2.dcm", "d12.dcm", "d123.dcm"})
    {
        CStringA report;
        ASSERT_TRUE(FileReceived(dir + "/" + name, report)) << name << report.GetString();
    }
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(archive.Images()))
        folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"Anonymous Patient (0001)", "Anonymous Patient (0002)",
                                                 "DOE JOHN (0001)", "DOE JOHN (0002)"}));

    // A regular file where the new series' folder belongs.
    const std::string studyFolder =
        QueryOne(archive.Database(), "SELECT STUDY_PATH FROM STUDY WHERE STUDY_INSTANCE_UID = '2.4'");
    testsupport::WriteWholeFile(studyFolder + "/2.4.2", "not a folder");
    const std::string before = Counts(archive.Database());
    CStringA report;
    EXPECT_FALSE(FileReceived(dir + "/late.dcm", report));
    EXPECT_NE(std::string(report).find("#ERROR: The series DB folder could not be created"),
              std::string::npos);
    EXPECT_EQ(Counts(archive.Database()), before);
}

TEST(Filing, AFileAndItsRowAreNewTogetherOrNotAtAll)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    MakeDatasets(
        {{dir + "/first.dcm", "name=KEEP^ME", "sop=3.1.1", "study=3.1", "series=3.1.2", "number=1"},
         {dir + "/second.dcm", "name=KEEP^ME", "sop=3.1.1", "study=3.1", "series=3.1.2", "number=2"}});
    CStringA report;
    ASSERT_TRUE(FileReceived(dir + "/first.dcm", report));
    const std::string stored = StoredPath(archive.Database(), "3.1.1");
    const std::string original = testsupport::ReadWholeFile(stored);

    // The IMAGE row cannot be written: the older file stays as it was and nothing else is left.
    Query(archive.Database(),
          "CREATE TRIGGER refuse BEFORE UPDATE ON IMAGE BEGIN SELECT RAISE(ABORT, 'no'); END");
    report.Empty();
    EXPECT_FALSE(FileReceived(dir + "/second.dcm", report));
    EXPECT_NE(std::string(report).find("#ERROR: The image record could not be created!"), std::string::npos);
    EXPECT_EQ(testsupport::ReadWholeFile(stored), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(stored).parent_path()), fs::directory_iterator()),
              1);

    // Once the row can be written, the new file replaces the old one.
    Query(archive.Database(), "DROP TRIGGER refuse");
    ASSERT_TRUE(FileReceived(dir + "/second.dcm", report));
    EXPECT_NE(testsupport::ReadWholeFile(stored), original);
    EXPECT_EQ(QueryOne(archive.Database(), "SELECT IMAGE_NUMBER FROM IMAGE"), "2");

    // A data set that is not one fails before anything is touched.
    MCNetData empty;
    CDicomFile* header = reinterpret_cast<CDicomFile*>(1);
    report.Empty();
    EXPECT_FALSE(WriteFileToDatabase(nullptr, &empty, "1.2.840.10008.1.2.1", header, report));
    EXPECT_EQ(header, nullptr);
    EXPECT_STREQ(report, "    #ERROR: The DICOM file has zero size\r\n\r\n");
}

TEST(Filing, TransferredSeriesAreRecountedAndGroupedByStudy)
{
    Archive archive;
    const std::string dir = archive.Dir().Path();
    MakeDatasets({{dir + "/a1.dcm", "study=4.1", "series=4.1.1", "sop=4.1.1.1", "modality=CT"},
                  {dir + "/a2.dcm", "study=4.1", "series=4.1.1", "sop=4.1.1.2", "modality=CT"},
                  {dir + "/a3.dcm", "study=4.1", "series=4.1.1", "sop=4.1.1.3", "modality=CT"},
                  {dir + "/b1.dcm", "study=4.1", "series=4.1.2", "sop=4.1.2.1", "modality=MR"},
                  {dir + "/c1.dcm", "study=4.2", "series=4.2.1", "sop=4.2.1.1", "modality=US"}});
    std::vector<CDicomFile*> headers;
    for (const char* name : {"a1.dcm", "a2.dcm", "a3.dcm", "b1.dcm", "c1.dcm"})
    {
        CStringA report;
        CDicomFile* header = nullptr;
        ASSERT_TRUE(FileReceived(dir + "/" + name, report, &header)) << name;
        headers.push_back(header);
    }
    headers.insert(headers.begin() + 2, nullptr);
    std::vector<std::vector<MCTransferredSeries>> studies;
    std::vector<CStringA> folders;
    CStringA error;
    ASSERT_TRUE(UpdateTransferredSeries(nullptr, headers, studies, folders, error)) << error.GetString();
    ASSERT_EQ(studies.size(), 2u);
    ASSERT_EQ(studies[0].size(), 2u);
    ASSERT_EQ(studies[1].size(), 1u);
    EXPECT_STREQ(studies[0][0].m_strStudyInstanceUID, "4.1");
    EXPECT_STREQ(studies[1][0].m_strStudyInstanceUID, "4.2");
    ASSERT_EQ(folders.size(), 3u);
    const std::string db = archive.Database();
    for (size_t i = 0; i < 2; ++i)
    {
        const MCTransferredSeries& item = studies[0][i];
        EXPECT_EQ(std::string(item.m_strSeriesPath),
                  QueryOne(db, "SELECT SERIES_PATH FROM SERIES WHERE SERIES_PRKEY = " +
                                   std::to_string(item.m_nSeriesKey)));
        EXPECT_TRUE(fs::is_directory(item.m_strSeriesPath.GetString()));
        EXPECT_EQ(item.m_nIsFromCMove, 0);
    }
    EXPECT_STREQ(folders[0], studies[0][0].m_strSeriesPath);
    EXPECT_EQ(QueryOne(db, "SELECT FILES_IN_SERIES FROM SERIES WHERE SERIES_INSTANCE_UID = '4.1.1'"), "3");
    EXPECT_EQ(QueryOne(db, "SELECT MODALITIES_IN_STUDY, SERIES_IN_STUDY, FILES_IN_STUDY FROM STUDY WHERE "
                           "STUDY_INSTANCE_UID = '4.1'"),
              "CT/MR|2|4");
    for (CDicomFile* header : headers)
        delete header;

    // Without a database nothing is handed back.
    DNL_InitDBase((dir + "/nowhere/db").c_str(), archive.Images().c_str());
    std::vector<CDicomFile*> none;
    studies.clear();
    folders.clear();
    EXPECT_FALSE(UpdateTransferredSeries(nullptr, none, studies, folders, error));
    EXPECT_STREQ(error, "The database is not accessible");
    EXPECT_TRUE(studies.empty());
}

// An association files through one connection and keeps the rows of the series it filed into last.
// When that series' row is deleted between two objects (a user removes the series meanwhile), the next
// object of the series is not listed under the gone row: it gets a series row again, and its file is
// the one sent.
TEST(Filing, ASeriesDeletedBetweenTwoObjectsOfAnAssociationIsListedAgain)
{
    Archive archive;
    testsupport::TempDir dir;
    MakeDatasets({{dir.Path() + "/1.dcm", "name=KEPT^ROWS", "id=K1", "study=1.9.85.1", "series=1.9.85.2",
                   "sop=1.9.85.3.1"},
                  {dir.Path() + "/2.dcm", "name=KEPT^ROWS", "id=K1", "study=1.9.85.1", "series=1.9.85.2",
                   "sop=1.9.85.3.2", "number=2"}});
    NSSQLServer connection;
    auto file = [&](const std::string& name)
    {
        CStringA report;
        return FileReceived(dir.Path() + "/" + name, report, nullptr, nullptr, &connection);
    };
    ASSERT_TRUE(file("1.dcm"));
    Query(archive.Database(), "DELETE FROM IMAGE; DELETE FROM SERIES");
    ASSERT_TRUE(file("2.dcm"));
    connection.Close();
    EXPECT_EQ(Counts(archive.Database()), "1|1|1|1");
    EXPECT_EQ(QueryOne(archive.Database(),
                       "SELECT count(*) FROM IMAGE JOIN SERIES USING (SERIES_PRKEY) "
                       "WHERE SERIES_INSTANCE_UID = '1.9.85.2' AND SOP_INSTANCE_UID = '1.9.85.3.2'"),
              "1");
    const std::string stored = StoredPath(archive.Database(), "1.9.85.3.2");
    const auto sent = dcmtkdump::DataSetLines(dir.Path() + "/2.dcm");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(dcmtkdump::DataSetLines(stored), sent);
}

// A patient whose row older code filed (its identity index unique, the ID as sent kept or not yet)
// gets the same row when it is sent again, while a patient whose ID differs from it only in a character
// the cleaning blanks gets a row and folder of its own; every file is the one sent.
TEST(Filing, APatientFiledByOlderCodeKeepsItsRowAndOneOfTheSameCleanedIDGetsItsOwn)
{
    const struct
    {
        const char* label;
        const char* olderCode;
    } cases[] = {
        {"with the ID as sent", ""},
        {"without the ID as sent", "DELETE FROM PATIENT_ID_AS_SENT;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Archive archive;
        const std::string dir = archive.Dir().Path(), db = archive.Database();
        const std::vector<std::string> sent = {dir + "/first.dcm", dir + "/again.dcm", dir + "/other.dcm"};
        MakeDatasets({{sent[0], "name=DOE^JOHN", "id=12/34", "study=3.1", "series=3.1.1", "sop=3.1.1.1"},
                      {sent[1], "name=DOE^JOHN", "id=12/34", "study=3.2", "series=3.2.1", "sop=3.2.1.1"},
                      {sent[2], "name=DOE^JOHN", "id=12 34", "study=3.3", "series=3.3.1", "sop=3.3.1.1"}});
        CStringA report;
        ASSERT_TRUE(FileReceived(sent[0], report)) << report.GetString();
        ASSERT_EQ(
            Query(db, std::string("DROP INDEX PATIENT_IDENTITY; CREATE UNIQUE INDEX PATIENT_IDENTITY ON "
                                  "PATIENT (PATIENT_NAME, PATIENT_ID);") +
                          c.olderCode),
            std::vector<std::string>());
        for (size_t i = 1; i < sent.size(); ++i)
            ASSERT_TRUE(FileReceived(sent[i], report)) << sent[i] << report.GetString();

        EXPECT_EQ(Query(db,
                        "SELECT P.PATIENT_PRKEY, N.PATIENT_ID, group_concat(S.STUDY_INSTANCE_UID, ' ') FROM "
                        "PATIENT P JOIN PATIENT_ID_AS_SENT N USING (PATIENT_PRKEY) JOIN STUDY S USING "
                        "(PATIENT_PRKEY) GROUP BY P.PATIENT_PRKEY ORDER BY 1"),
                  (std::vector<std::string>{"1|12/34|3.1 3.2", "2|12 34|3.3"}));
        EXPECT_EQ(QueryOne(db, "SELECT COUNT(DISTINCT PATIENT_PATH) FROM PATIENT"), "2");
        EXPECT_EQ(QueryOne(db, "SELECT sql FROM sqlite_master WHERE name = 'PATIENT_IDENTITY'")
                      .rfind("CREATE INDEX", 0),
                  0u);
        std::vector<std::string> stored;
        for (const char* sop : {"3.1.1.1", "3.2.1.1", "3.3.1.1"})
            stored.push_back(StoredPath(db, sop));
        EXPECT_EQ(DumpAll(stored), DumpAll(sent));
    }
}

// Between two objects of an association the file of the next one is made ahead in the series folder,
// which is kept open. When that folder is removed, or removed and made again under the same name,
// meanwhile (a user cleaning up), the next objects still go into the folder that is there now, each
// file the one sent.
TEST(Filing, ASeriesFolderMadeAnewBetweenObjectsGetsTheNextObjects)
{
    for (const bool madeAgain : {false, true})
    {
        SCOPED_TRACE(madeAgain ? "removed and made again" : "removed");
        Archive archive;
        testsupport::TempDir dir;
        std::vector<std::vector<std::string>> specs;
        for (int i = 1; i <= 3; ++i)
            specs.push_back({dir.Path() + "/" + std::to_string(i) + ".dcm", "name=AHEAD^FILES", "id=A1",
                             "study=1.9.86.1", "series=1.9.86.2", "sop=1.9.86.3." + std::to_string(i),
                             "number=" + std::to_string(i)});
        MakeDatasets(specs);
        NSSQLServer connection;
        auto file = [&](int i)
        {
            CStringA report;
            const bool ok = FileReceived(dir.Path() + "/" + std::to_string(i) + ".dcm", report, nullptr,
                                         nullptr, &connection);
            // As the provider does once it has answered.
            connection.PrepareNextFile();
            return ok;
        };
        ASSERT_TRUE(file(1));
        const fs::path folder = fs::path(StoredPath(archive.Database(), "1.9.86.3.1")).parent_path();
        ASSERT_TRUE(fs::is_directory(folder));
        fs::remove_all(folder);
        if (madeAgain) fs::create_directories(folder);
        ASSERT_TRUE(file(2));
        ASSERT_TRUE(file(3));
        connection.Close();
        for (int i = 2; i <= 3; ++i)
        {
            const std::string sop = "1.9.86.3." + std::to_string(i);
            const std::string stored = StoredPath(archive.Database(), sop);
            ASSERT_TRUE(fs::is_regular_file(stored)) << sop;
            const auto sent = dcmtkdump::DataSetLines(dir.Path() + "/" + std::to_string(i) + ".dcm");
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(dcmtkdump::DataSetLines(stored), sent) << sop;
        }
        // Both went into one folder, which holds nothing else.
        const fs::path now = fs::path(StoredPath(archive.Database(), "1.9.86.3.2")).parent_path();
        EXPECT_EQ(fs::path(StoredPath(archive.Database(), "1.9.86.3.3")).parent_path(), now);
        EXPECT_EQ(testsupport::ListFiles(now.string(), true).size(), 2u);
    }
}
