// The database window's result commands over the study table's records: the comma-separated export read
// back by Python's csv (17 fields whatever the values hold), the tab-separated export, and a PDF attached
// to a stored study (dciodvfy, dcm2pdf, sqlite3), with bad input and a failed write changing nothing.
#include "DatabaseImport.h"
#include "DatabaseResults.h"
#include "DatabaseSchema.h"
#include "DicomNetSettings.h"
#include "NSMacTestDriver.h"
#include "NSSQLServer.h"
#include "StudyDatabaseScope.h"
#include "ViewerTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

namespace
{
// Reads through the application's own query classes on whatever database DNL_InitDBase set last,
// so the tests hand the commands the same records the window would.
class Database : public StudyDatabaseScope
{
  public:
    // The studies as the window's table holds them: each with its patient's fields.
    std::vector<NSDBStudy> Studies() const
    {
        // A database that does not open gives an empty list rather than a failure here; the tests
        // catch that by asserting the number of studies.
        NSSQLServer sql;
        std::vector<NSDBStudy> studies;
        if (!sql.Open(DNL_GetDBFile(), DNL_GetImageFolder())) return studies;
        sql.FindStudy(NSSQLServer::GetStudyQueryString(0, "", "", "", "", "", ""), studies);
        // FindStudy's records get their patient in a second query. The loop variable is a
        // reference so that the patient lands in the returned vector and not in a copy.
        for (NSDBStudy& s : studies)
            s.record.patient = sql.FindPatientOfStudy(s).record;
        return studies;
    }
};

// The argument can be traced in the output: it is the patient ID, and its parity is the status.
// Study(57) has ID "57" and status 1, which the export writes as "Read".
NSDBStudy Study(int n)
{
    NSDBStudy s;
    s.record.nStudyStatus = n % 2;
    s.record.patient.strPatientName = "DOE^JANE";
    s.record.patient.strPatientID = CStringA(std::to_string(n).c_str());
    s.record.patient.strPatientSex = "F";
    s.record.strStudyInstanceUID = "1.2.3";
    // A comma and quotes in one value: unless the writer quotes the field and doubles the inner
    // quotes, a CSV reader splits it and the row no longer has 17 fields.
    s.record.strInstitutionName = "Smith, Jones \"and\" Co";
    s.record.strStudyDescription = "=HYPERLINK(\"http://x\")";
    s.record.strStudyDate = "20240131";
    s.record.strSeriesInStudy = "2";
    return s;
}

// The limit has a function of its own so that its scope object is destroyed as soon as the call
// returns, before the test queries the database and checks files.
template <class F> void WithFileSizeLimit(rlim_t limit, F call)
{
    FileSizeLimit scope(limit);
    call();
}

// The padding sits on a PDF comment line, so the size can be chosen without touching the objects.
// The fixed text takes 47 bytes: Pdf(100) is 147 bytes long.
QByteArray Pdf(int padding)
{
    return QByteArray("%PDF-1.4\n1 0 obj<<>>endobj\n%") + QByteArray(padding, 'x') +
           QByteArray("\ntrailer<<>>\n%%EOF\n");
}

// A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs on.
void Write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// With no alert it returns a null string, so a comparison with the expected text fails instead of
// reading the back of an empty list.
QString LastAlert(const NSMacTestDriver& driver)
{
    return driver.alerts.empty() ? QString() : driver.alerts.back().messageText;
}
} // namespace

TEST(DatabaseResults, CommaSeparatedRowsKeepTheirSeventeenFields)
{
    std::vector<NSDBStudy> studies;
    // 120 rows make the row numbers three digits wide, so index 3 is written as "004" and index 57
    // as "058".
    for (int i = 0; i < 120; ++i)
        studies.push_back(Study(i));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    NSMacTestDriver driver;
    driver.panelAnswers.push_back(QStringList{path});
    // Index 500 lies beyond the 120 rows and must be passed over: the file then holds the header
    // and two rows.
    ExportStudyResultsToCSV(studies, NSIndexSet{3, 57, 500}, nullptr);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("csv")});
    EXPECT_TRUE(driver.alerts.empty());
    // The script insists on the UTF-8 byte order mark, cuts it off and prints for each row the
    // field count, then columns 0, 2, 5, 11 and 16. In the checks below, line[3] is therefore
    // column 5, the institution, and line[4] column 11, the description.
    const std::string rows =
        RunPython("import csv,json,sys\n"
                  "raw=open(sys.argv[1],'rb').read()\n"
                  "assert raw.startswith(b'\\xef\\xbb\\xbf')\n"
                  "r=list(csv.reader(raw[3:].decode('utf-8').splitlines()))\n"
                  "print(json.dumps([[len(x), x[0], x[2], x[5], x[11], x[16]] for x in r]))",
                  path);
    const QJsonArray r = QJsonDocument::fromJson(QByteArray::fromStdString(rows)).array();
    ASSERT_EQ(r.size(), 3) << rows;
    EXPECT_EQ(r[0].toArray()[0].toInt(), 17);
    EXPECT_EQ(r[0].toArray()[1].toString(), QStringLiteral("Study #"));
    const struct
    {
        const char *number, *id, *status;
    } expected[] = {{"004", "3", "Read"}, {"058", "57", "Read"}};
    for (int i = 0; i < 2; ++i)
    {
        const QJsonArray line = r[i + 1].toArray();
        EXPECT_EQ(line[0].toInt(), 17);
        EXPECT_EQ(line[1].toString(), QString::fromLatin1(expected[i].number));
        EXPECT_EQ(line[2].toString(), QString::fromLatin1(expected[i].id));
        EXPECT_EQ(line[3].toString(), QStringLiteral("Smith, Jones \"and\" Co"));
        // A spreadsheet would run the text as a formula: it is kept as text.
        EXPECT_EQ(line[4].toString(), QStringLiteral("'=HYPERLINK(\"http://x\")"));
        EXPECT_EQ(line[5].toString(), QString::fromLatin1(expected[i].status));
    }

    // Nine rows give one digit; an empty table and a file that cannot be made are told.
    studies.resize(9);
    // The width of the number follows the size of the table, not of the selection: two rows chosen
    // out of 120 had three digits, one out of nine has one. The text checked starts right after
    // the header's line break.
    const std::string nine = StudyResultsCSV(studies, NSIndexSet{0});
    EXPECT_EQ(nine.substr(nine.find('\n') + 1, 2), "1,");
    // out.csv is a regular file by now, so no file can be made at a path below it.
    driver.panelAnswers.push_back(QStringList{path + QStringLiteral("/inside.csv")});
    ExportStudyResultsToCSV(studies, NSIndexSet{0}, nullptr);
    EXPECT_EQ(LastAlert(driver), QStringLiteral("The file could not be created!"));
    ExportStudyResultsToCSV({}, NSIndexSet{}, nullptr);
    EXPECT_EQ(LastAlert(driver), QStringLiteral("There are not results!"));
    // Still two panels after three exports: the empty table is refused before a file name is asked
    // for.
    EXPECT_EQ(driver.panels.size(), 2u);
}

TEST(DatabaseResults, TabSeparatedRowsAreNumberedInOrder)
{
    std::vector<NSDBStudy> studies;
    for (int i = 0; i < 120; ++i)
        studies.push_back(Study(i));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Results.xls"));
    NSMacTestDriver driver;
    driver.panelAnswers.push_back(QStringList{path});
    // Here the first column counts the exported rows, 1 and 2, while the comma-separated export
    // keeps the rows' places in the table, 004 and 058.
    ExportStudyResultsToXLS(studies, NSIndexSet{3, 57});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest
    EXPECT_TRUE(lines[0].startsWith("#\tPATIENT NAME\tPATIENT ID\tPATIENT SEX\tINSTITUTION_NAME\t"));
    EXPECT_TRUE(lines[1].startsWith("1\tDOE^JANE\t3\tF\t"));
    EXPECT_TRUE(lines[2].startsWith("2\tDOE^JANE\t57\tF\t"));
    for (int i = 0; i < 3; ++i)
    {
        // Lines end in CR LF; splitting at the line feed leaves the carriage return on each.
        // Thirteen tabs make 14 columns.
        EXPECT_TRUE(lines[i].endsWith('\r'));
        EXPECT_EQ(lines[i].count('\t'), 13);
    }
    ASSERT_EQ(driver.openedURLs.size(), 1u);
    EXPECT_EQ(driver.openedURLs[0].toLocalFile(), path);
}

TEST(DatabaseResults, AnAttachedPdfIsAValidObjectFiledIntoItsStudy)
{
    // Without sqlite3 the whole test is skipped, whereas a missing dciodvfy or dcm2pdf leaves out
    // only its own check further down.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP();
    Database db;
    QTemporaryDir src, dir;
    // Two series of one study with one image each: "one" gets series number part 1, "two" gets 2,
    // and each image UID is its series UID with ".1" added.
    for (const char* one : {"one", "two"})
        Fixture({QStringLiteral("image"), src.filePath(QString::fromLatin1(one)),
                 QStringLiteral("name=DOE^JOHN"), QStringLiteral("id=7"),
                 QStringLiteral("study=1.2.826.0.1.3680043.10.963.65.2"),
                 QStringLiteral("series=1.2.826.0.1.3680043.10.963.65.2.%1").arg(one[0] == 'o' ? 1 : 2),
                 QStringLiteral("sop=1.2.826.0.1.3680043.10.963.65.2.%1.1").arg(one[0] == 'o' ? 1 : 2)});
    NSMacTestDriver driver;
    ASSERT_TRUE(ImportFolderTreeToDatabase(src.path(), true));
    // The first series' stored file no longer reads: the elements come from the second series.
    Write(db.Query(QStringLiteral("SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID LIKE '%.2.1.1'")),
          "not a DICOM file");
    std::vector<NSDBStudy> studies = db.Studies();
    ASSERT_EQ(studies.size(), 1u);
    const QString pdfPath = dir.filePath(QStringLiteral("report.pdf"));
    const QByteArray pdf = Pdf(100);
    Write(pdfPath, pdf);

    int refilled = 0;
    driver.panelAnswers.push_back(QStringList{pdfPath});
    AttachPDFToStudies(studies, NSIndexSet{0}, [&] { ++refilled; });
    EXPECT_EQ(refilled, 1);
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select PDF File"));
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("pdf")});
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The file added successfully"));
    // The count goes from 2 to 3 both in the caller's record, which the command updates in place,
    // and in the STUDY table.
    EXPECT_EQ(studies[0].record.strSeriesInStudy, "3");
    EXPECT_EQ(studies[0].series.size(), 3u);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT SERIES_IN_STUDY FROM STUDY")), QStringLiteral("3"));
    // This is the Encapsulated PDF class; the two imported objects are images, so the query yields
    // the new file's path alone.
    const QString stored = db.Query(QStringLiteral(
        "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_CLASS_UID = '1.2.840.10008.5.1.4.1.1.104.1'"));
    ASSERT_TRUE(QFileInfo(stored).isFile()) << stored.toStdString();
    // Both paths are made canonical because a temporary folder may be reached through a symbolic
    // link, as on macOS, and the plain prefixes would then differ.
    EXPECT_TRUE(QFileInfo(stored).canonicalFilePath().startsWith(QFileInfo(db.images()).canonicalFilePath()));
    if (!QStandardPaths::findExecutable(QStringLiteral("dciodvfy")).isEmpty())
    {
        QProcess check;
        check.start(QStringLiteral("dciodvfy"), {stored});
        check.waitForFinished(30000);
        // Both streams are searched, so an error counts wherever the tool prints it; warnings are
        // let through.
        const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        EXPECT_FALSE(said.contains(QStringLiteral("Error"))) << said.toStdString();
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("dcm2pdf")).isEmpty())
    {
        QProcess out;
        out.start(QStringLiteral("dcm2pdf"), {stored, dir.filePath(QStringLiteral("back.pdf"))});
        out.waitForFinished(30000);
        QFile back(dir.filePath(QStringLiteral("back.pdf")));
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        // DICOM values have even length, so the 147-byte PDF is stored with a padding byte. Only
        // the first 147 bytes are compared.
        EXPECT_EQ(back.readAll().left(pdf.size()), pdf);
    }
    EXPECT_EQ(RunPython("import pydicom,sys\nd=pydicom.dcmread(sys.argv[1])\n"
                        "print(d.SeriesNumber, d.PatientName, d.PatientID, d.StudyInstanceUID, "
                        "d.MIMETypeOfEncapsulatedDocument)",
                        stored),
              "3 DOE^JOHN 7 1.2.826.0.1.3680043.10.963.65.2 application/pdf");
}

TEST(DatabaseResults, BadInputAndAFailedWriteAddNoImageRow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP();
    Database db;
    QTemporaryDir src, dir;
    Fixture({QStringLiteral("image"), src.filePath(QStringLiteral("one")), QStringLiteral("name=DOE^JOHN"),
             QStringLiteral("id=7")});
    NSMacTestDriver driver;
    ASSERT_TRUE(ImportFolderTreeToDatabase(src.path(), true));
    std::vector<NSDBStudy> studies = db.Studies();
    ASSERT_EQ(studies.size(), 1u);
    const QString images = QStringLiteral("SELECT COUNT(*) FROM IMAGE");
    // The one imported image is the baseline; the same query must still give 1 after the failed
    // write at the end.
    ASSERT_EQ(db.Query(images), QStringLiteral("1"));

    const QString empty = dir.filePath(QStringLiteral("empty.pdf")),
                  huge = dir.filePath(QStringLiteral("huge.pdf"));
    Write(empty, QByteArray());
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte more than 4 GiB: the size, 4294967297, does not fit in 32 bits, the width of a
        // DICOM length field.
        ASSERT_TRUE(f.resize(qint64(4) * 1024 * 1024 * 1024 + 1)); // sparse: no space taken
    }
    const struct
    {
        QString pdf;
        const char* told;
    } bad[] = {{dir.filePath(QStringLiteral("missing.pdf")), "The file could not be opened"},
               {empty, "The file does not contain data"},
               {huge, "The file could not be read"}};
    for (const auto& b : bad)
    {
        // Cleared on each pass, so that the count of one alert belongs to this file alone.
        driver.alerts.clear();
        int refilled = 0;
        driver.panelAnswers.push_back(QStringList{b.pdf});
        AttachPDFToStudies(studies, NSIndexSet{0}, [&] { ++refilled; });
        ASSERT_EQ(driver.alerts.size(), 1u) << b.told;
        EXPECT_EQ(driver.alerts[0].messageText, QString::fromLatin1(b.told));
        // The refill callback is for a change in the studies; a refused file must not run it.
        EXPECT_EQ(refilled, 0) << b.told;
    }
    QFile::remove(huge);

    // No database: told, and nothing is filed.
    const QString good = dir.filePath(QStringLiteral("good.pdf"));
    Write(good, Pdf(2 * 1024 * 1024));
    // The folder "none" is not made, so the database cannot be opened, while the image folder
    // stays valid.
    DNL_InitDBase(dir.filePath(QStringLiteral("none/KelmoDBv3.db")).toUtf8().constData(),
                  db.images().toUtf8().constData());
    driver.alerts.clear();
    driver.panelAnswers.push_back(QStringList{good});
    AttachPDFToStudies(studies, NSIndexSet{0}, {});
    ASSERT_FALSE(driver.alerts.empty());
    // Two messages are expected in order: the cause first, the closing summary last.
    EXPECT_EQ(driver.alerts.front().messageText, QStringLiteral("The SQL database is not accessible"));
    EXPECT_EQ(LastAlert(driver), QStringLiteral("The procedure finished with errors"));
    // DNL_InitDBase changed a setting the whole process shares, so the scope's database is put
    // back before the next attachment and queries.
    db.Point();

    // The object cannot be written whole (a file-size limit below the PDF's size): no image row.
    driver.alerts.clear();
    driver.panelAnswers.push_back(QStringList{good});
    // The PDF has 2097199 bytes and the limit is 1048576, so writing the object breaks off
    // partway.
    WithFileSizeLimit(1024 * 1024, [&] { AttachPDFToStudies(studies, NSIndexSet{0}, {}); });
    ASSERT_EQ(driver.alerts.size(), 1u) << driver.alerts.front().messageText.toStdString();
    EXPECT_EQ(LastAlert(driver), QStringLiteral("The procedure finished with errors"));
    EXPECT_EQ(db.Query(images), QStringLiteral("1"));
    // The rows that remain must still name existing files: cleaning up after the failed write may
    // not take the image stored earlier.
    for (const QString& path :
         db.Query(QStringLiteral("SELECT IMAGE_PATH_NAME FROM IMAGE")).split(QLatin1Char('\n')))
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
}
