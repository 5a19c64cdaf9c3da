// Filing folders, DICOMDIRs and discs into a fresh study database, checked with pydicom and sqlite3.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DatabaseImport.h"
#include "DatabaseSchema.h"
#include "DicomNetSettings.h"
#include "NSMacTestDriver.h"
#include "StudyDatabaseScope.h"
#include "ViewerTestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <cmath>
#include <QPushButton>
#include <QTimer>

namespace
{
// A new database and image folder that the network settings point at.
class Database : public StudyDatabaseScope
{
  public:
    // Hides the base method and turns its answer into std::string, so that results compare with
    // plain literals and a failed check prints readable text.
    std::string Query(const QString& sql) const { return StudyDatabaseScope::Query(sql).toStdString(); }
};

// The ASSERT leaves only this helper, so a test that calls it records the failure and still goes
// on to its next line.
void Touch(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}
} // namespace

// The database is not compared with fixed numbers. The fixture script gets both the database and
// the DICOMDIR, and its reply holds the two sides to compare, so the test holds whatever number of
// images the sample disc has.
TEST(DatabaseImportTest, TheSampleDiscFilesEveryInstanceAsAnEqualCopy)
{
    Database db;
    auto disc = MakeSampleDisc();
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    NSMacTestDriver driver;
    ASSERT_TRUE(ImportDICOMDIRFileToDatabase(dicomdir, true));
    EXPECT_TRUE(driver.alerts.empty());
    const QJsonObject r =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(Fixture({QStringLiteral("imported"), db.file(), dicomdir})))
            .object();
    EXPECT_EQ(r[QStringLiteral("images")].toInt(), r[QStringLiteral("instances")].toInt());
    EXPECT_EQ(r[QStringLiteral("series")].toInt(), r[QStringLiteral("fileSetSeries")].toInt());
    EXPECT_EQ(r[QStringLiteral("frames")].toInt(), r[QStringLiteral("fileSetFrames")].toInt());
    EXPECT_EQ(r[QStringLiteral("studyFrames")].toInt(), r[QStringLiteral("fileSetFrames")].toInt());
    EXPECT_TRUE(r[QStringLiteral("differing")].toArray().isEmpty());
    // A second import replaces the copies with equal ones and adds no row.
    ASSERT_TRUE(ImportDICOMDIRFileToDatabase(dicomdir, true));
    const QJsonObject again =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(Fixture({QStringLiteral("imported"), db.file(), dicomdir})))
            .object();
    // The count is held against the instances of the first reply. Had the second import added rows
    // instead of replacing them, images would now be larger than that.
    EXPECT_EQ(again[QStringLiteral("images")].toInt(), r[QStringLiteral("instances")].toInt());
    EXPECT_TRUE(again[QStringLiteral("differing")].toArray().isEmpty());
}

// A UID of "../../x" used directly as a file name would climb two folders up from the series
// folder. The test separates the two uses of the UID: the row must hold it unchanged, while the
// file name made from it must not act as a path.
TEST(DatabaseImportTest, AnUnsafeSopInstanceUidStaysInsideTheImageFolderAndItsRowKeepsIt)
{
    Database db;
    QTemporaryDir source;
    Fixture({QStringLiteral("image"), source.filePath(QStringLiteral("one")), QStringLiteral("sop=../../x"),
             QStringLiteral("name=DOE^JOHN"), QStringLiteral("id=7")});
    NSMacTestDriver driver;
    ASSERT_TRUE(ImportFolderTreeToDatabase(source.path(), true));
    EXPECT_EQ(db.Query(QStringLiteral("SELECT SOP_INSTANCE_UID FROM IMAGE")), "../../x");
    const QString stored =
        QString::fromStdString(db.Query(QStringLiteral("SELECT IMAGE_PATH_NAME FROM IMAGE")));
    // Canonical paths have links and ".." steps resolved, so the prefix check sees where the file
    // really lies. The closing slash matters: without it a sibling folder whose name merely begins
    // with the image folder's name would match as well.
    const QString root = QFileInfo(db.images()).canonicalFilePath() + QLatin1Char('/');
    // This has to hold first, because canonicalFilePath returns an empty text for a file that does
    // not exist.
    ASSERT_TRUE(QFileInfo(stored).isFile()) << stored.toStdString();
    EXPECT_TRUE(QFileInfo(stored).canonicalFilePath().startsWith(root)) << stored.toStdString();
    EXPECT_FALSE(QFileInfo(stored).fileName().contains(QLatin1Char('.')));
    // Nothing named x appeared above the series folder.
    QDirIterator all(QFileInfo(db.file()).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    // The walk begins at the folder of the database file and goes through its subfolders. A file
    // named x there would mean that the "../" steps of the UID had been followed.
    while (all.hasNext())
        EXPECT_NE(QFileInfo(all.next()).fileName(), QStringLiteral("x"));
}

TEST(DatabaseImportTest, FoldersAreCollectedOnceWithoutChangingTheWorkingFolder)
{
    QTemporaryDir tree;
    QDir(tree.path()).mkpath(QStringLiteral("a/b"));
    QDir(tree.path()).mkpath(QStringLiteral("a/c"));
    QDir(tree.path()).mkpath(QStringLiteral("a/.hidden"));
    // The link inside a/b points back to a. A walk that followed it would meet a again, then
    // a/b/loop/b and so on, so the expected list has no entry for it.
    ASSERT_TRUE(QFile::link(tree.filePath(QStringLiteral("a")), tree.filePath(QStringLiteral("a/b/loop"))));
    const QString before = QDir::currentPath();
    // The folder is given as the relative "a", which only resolves while the working folder is the
    // tree.
    QDir::setCurrent(tree.path());
    std::vector<NSString> folders;
    CollectFolders(QStringLiteral("a"), folders);
    // The working folder belongs to the whole process. It is put back before the temporary tree is
    // deleted, or later tests would start in a folder that is gone.
    QDir::setCurrent(before);
    const QString a = QFileInfo(tree.filePath(QStringLiteral("a"))).absoluteFilePath();
    // A parent comes before its subfolders, those are in name order with the hidden one included
    // ("." sorts before "b"), and each path is absolute and ends in a slash although the input was
    // relative.
    const std::vector<NSString> expected = {a + QStringLiteral("/"), a + QStringLiteral("/.hidden/"),
                                            a + QStringLiteral("/b/"), a + QStringLiteral("/c/")};
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(DatabaseImportTest, DicomdirsUnderAFolderCountUnreadableOnesAsFailed)
{
    Database db;
    auto disc = MakeSampleDisc();
    QTemporaryDir media;
    // One readable disc and one whose DICOMDIR is not one.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                {QStringLiteral("-r"), disc->path(), media.filePath(QStringLiteral("good"))}),
              0);
    QDir(media.path()).mkpath(QStringLiteral("bad"));
    // 400 bytes reach past the 128-byte preamble and the four-byte DICM mark behind it, so the
    // reader meets wrong content and not merely a file that is too short.
    Touch(media.filePath(QStringLiteral("bad/DICOMDIR")), QByteArray(400, 'x'));
    // On a volume that ignores case this writes the same file again; on one that respects case it
    // makes a second file. The expected count of one failure holds in both cases.
    Touch(media.filePath(QStringLiteral("bad/dicomdir")), QByteArray(400, 'x')); // not the exact name
    int failed = 0, imported = 0;
    NSMacTestDriver driver;
    ImportDICOMDIRsUnderFolder(media.path(), failed, imported);
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(failed, 1);
    // The single-file import reports the same unreadable DICOMDIR through its return value, where
    // the folder walk counts it.
    EXPECT_FALSE(ImportDICOMDIRFileToDatabase(media.filePath(QStringLiteral("bad/DICOMDIR")), true));
}

TEST(DatabaseImportTest, AFolderWithoutDicomFilesFilesNothingAndShowsItsProgress)
{
    Database db;
    QTemporaryDir tree;
    QDir(tree.path()).mkpath(QStringLiteral("one/two"));
    Touch(tree.filePath(QStringLiteral("one/readme.txt")), "not DICOM");
    NSMacTestDriver driver;
    int sessions = 0;
    // Counts the progress windows the import opens. The one text file is enough to bring one up,
    // although it turns out not to be DICOM.
    driver.onSession = [&](QWidget*) { ++sessions; };
    // Finding nothing to file is no error: the import returns true and the IMAGE table stays
    // empty.
    EXPECT_TRUE(ImportFolderTreeToDatabase(tree.path(), true));
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT COUNT(*) FROM IMAGE")), "0");
}

// The stored paths are derived from the file's place: its folder is the series path, the folder
// above that the study path, and the next one up the patient path. For p1/st1/se1/IM1 these are
// p1/st1/se1/, p1/st1/ and p1/, each with its closing slash.
TEST(DatabaseImportTest, LinkingRecordsTheFilesWhereTheyLie)
{
    Database db;
    QTemporaryDir tree;
    QDir(tree.path()).mkpath(QStringLiteral("p1/st1/se1"));
    const QString file = WriteImage(tree, QStringLiteral("p1/st1/se1/IM1"),
                                    {QStringLiteral("name=DOE^JOHN"), QStringLiteral("id=7")});
    NSMacTestDriver driver;
    ASSERT_TRUE(LinkFolderTreeToDatabase(tree.path()));
    const QString base = QFileInfo(tree.path()).absoluteFilePath();
    // Joining both columns with "|" lets one single-value query check them together; the 1 after
    // the bar is PATH_IS_LINK.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT SERIES_PATH || '|' || PATH_IS_LINK FROM SERIES")),
              (base + QStringLiteral("/p1/st1/se1/|1")).toStdString());
    EXPECT_EQ(db.Query(QStringLiteral("SELECT STUDY_PATH FROM STUDY")),
              (base + QStringLiteral("/p1/st1/")).toStdString());
    EXPECT_EQ(db.Query(QStringLiteral("SELECT PATIENT_PATH FROM PATIENT")),
              (base + QStringLiteral("/p1/")).toStdString());
    EXPECT_EQ(db.Query(QStringLiteral("SELECT IMAGE_PATH_NAME FROM IMAGE")), file.toStdString());
}

TEST(DatabaseImportTest, FileNameTexts)
{
    // The caret between name parts becomes a space and the outer spaces are trimmed.
    EXPECT_EQ(MakeValidFileNameText(QStringLiteral(" ab^cd ")), QStringLiteral("ab cd"));
    EXPECT_EQ(MakeValidFileNameText(QStringLiteral("a/b:c")), QStringLiteral("a b c"));
    // A name of nothing but dots and white space ends up empty, so it can never stand for the
    // current or the parent folder.
    EXPECT_EQ(MakeValidFileNameText(QStringLiteral("\t..\t")), QStringLiteral(""));
    // The byte FC is u-umlaut in ISO 8859-1, which ISO_IR 100 selects, so the text must be decoded
    // by the given character set before the caret is replaced.
    EXPECT_EQ(GetPatientNameText("M\xFCller^Hans", "ISO_IR 100"), QStringLiteral("M\u00fcller Hans"));
    // Separators alone leave no text, so the placeholder is returned and a folder named after the
    // patient still gets a usable name.
    EXPECT_EQ(GetPatientNameText("^^", ""), QStringLiteral("No patient name"));
    EXPECT_EQ(GetPatientNameText(".", ""), QStringLiteral("No patient name"));
}

TEST(DatabaseImportTest, AnOpenSeriesIsWrittenByUidWithADicomdir)
{
    QTemporaryDir source, target;
    Fixture({QStringLiteral("image"), source.filePath(QStringLiteral("one")), QStringLiteral("sop=1.2.3.77"),
             QStringLiteral("name=DOE^JOHN")});
    Fixture({QStringLiteral("image"), source.filePath(QStringLiteral("two")), QStringLiteral("sop=../../y"),
             QStringLiteral("name=DOE^JOHN")});
    std::vector<CDicomFile*> files = {
        new CDicomFile(CStringA(source.filePath(QStringLiteral("one")).toUtf8().constData())),
        new CDicomFile(CStringA(source.filePath(QStringLiteral("two")).toUtf8().constData()))};
    CDicomSeries series(files);
    NSMacTestDriver driver;
    // A null series is refused with false and must write nothing, since the target is later
    // expected to hold exactly three files.
    EXPECT_FALSE(WriteSeriesToFolder(nullptr, target.path()));
    ASSERT_TRUE(WriteSeriesToFolder(&series, target.path()));
    const QStringList names = QDir(target.path()).entryList(QDir::Files, QDir::Name);
    // Two images and the DICOMDIR. The valid UID is used as the file name as it stands; the name
    // made from "../../y" is not fixed here, only that its file lies directly in the target.
    ASSERT_EQ(names.size(), 3) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("1.2.3.77")));
    EXPECT_TRUE(names.contains(QStringLiteral("DICOMDIR")));
    EXPECT_EQ(QDir(QFileInfo(target.path()).absolutePath()).entryList({QStringLiteral("y")}).size(), 0);
}

// A folder of a thousand small files: the progress window counts them one by one, and a Cancel once half
// are in stops the filing between two files. The database then checks whole, every row names a copy
// that is there and equal to its source, and no copy lies there without its row.
TEST(DatabaseImportTest, AThousandFileFolderCountsEachFileAndCancelsBetweenTwo)
{
    constexpr int kFiles = 1000;
    Database db;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("many"));
    Fixture({QStringLiteral("folder"), source, QString::number(kFiles)});
    ASSERT_EQ(QDir(source).entryList(QDir::Files).size(), kFiles);

    NSMacTestDriver driver;
    QStringList messages;
    // The bar's share of its length at each new text, beside the share the text's count gives.
    std::vector<std::pair<double, double>> shares;
    // A timer ticks only while events are processed, so the watch sees the window's texts because
    // the import lets events run between its steps.
    QTimer watch;
    driver.onSession = [&](QWidget* window)
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("textFieldMessage"));
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
        auto* bar = window->findChild<QProgressBar*>();
        // A failure here leaves only this lambda. The watch is then never started, and the later
        // check for at least three messages fails too.
        ASSERT_TRUE(label && cancel && bar);
        // The widget pointers are captured by value because they are locals of the outer lambda,
        // which has returned by the first tick. The two lists are captured by reference and
        // outlive the watch.
        QObject::connect(&watch, &QTimer::timeout, &watch,
                         [&messages, &shares, label, cancel, bar]
                         {
                             const QString text = label->text();
                             // Ticks come faster than the texts change, and may also miss some, so
                             // only changes are kept. The list is therefore a sample of the counts
                             // in order, not a complete run.
                             if (messages.isEmpty() || messages.back() != text)
                             {
                                 messages << text;
                                 const double span = double(bar->maximum() - bar->minimum());
                                 // A bar whose minimum equals its maximum has no length, and the
                                 // share would divide by zero. For "Adding file 500 from 1000" the
                                 // third word gives 500, hence a share of 0.5.
                                 if (span > 0)
                                     shares.emplace_back(double(bar->value() - bar->minimum()) / span,
                                                         text.section(QLatin1Char(' '), 2, 2).toDouble() / kFiles);
                             }
                             // At least half, not exactly half, because a tick can miss number
                             // 500. The button may be clicked again on later ticks until the
                             // filing stops.
                             if (text.startsWith(QStringLiteral("Adding file")) &&
                                 text.section(QLatin1Char(' '), 2, 2).toInt() >= kFiles / 2)
                                 cancel->click();
                         });
        watch.start(1);
    };
    ImportFolderTreeToDatabase(source, true);
    // The timer's lambda holds raw pointers into the progress window, so it is stopped before
    // events can run again.
    watch.stop();

    // The counts the window showed rose file by file: reading first, then adding, each out of all.
    ASSERT_GE(messages.size(), 3);
    // -1 stands for no text of that kind yet and lies below every count, so the first one passes.
    int lastRead = -1, lastAdded = -1;
    for (const QString& text : messages)
    {
        const int n = text.section(QLatin1Char(' '), 2, 2).toInt();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" from %1").arg(kFiles))) << text.toStdString();
        if (text.startsWith(QStringLiteral("Reading file")))
        {
            // Reading ends before adding begins: once an adding text has been seen, no reading
            // text may follow.
            EXPECT_EQ(lastAdded, -1) << text.toStdString();
            EXPECT_GE(n, lastRead);
            lastRead = n;
        }
        else
        {
            ASSERT_TRUE(text.startsWith(QStringLiteral("Adding file"))) << text.toStdString();
            EXPECT_GE(n, lastAdded);
            lastAdded = n;
        }
    }
    EXPECT_GE(lastAdded, kFiles / 2);
    // The bar is as long as the count it stands beside says; the bar may still show the step before the
    // new text when the watch looks.
    ASSERT_FALSE(shares.empty());
    for (size_t i = 0; i < shares.size(); ++i)
    {
        const auto [drawn, counted] = shares[i];
        // The first sample has no text before it, so it is measured against an empty bar.
        const double before = i > 0 ? shares[i - 1].second : 0.0;
        // The bar may match the new count or the one seen before. When reading turns to adding,
        // the text can say 1 while the bar is still full: 1.0 is far from 0.001 but equals the
        // previous share of 1.0. The tolerance of 0.02 is twenty files of the thousand.
        EXPECT_LE(std::min(std::abs(drawn - counted), std::abs(drawn - before)), 0.02)
            << drawn << " drawn for " << counted;
    }

    const QJsonObject r =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(Fixture({QStringLiteral("filed"), db.file(), db.images(), source})))
            .object();
    EXPECT_EQ(r[QStringLiteral("integrity")].toString(), QStringLiteral("ok"));
    const int rows = r[QStringLiteral("rows")].toInt();
    // Cancel is pressed only once the text has reached 500, so at least that many rows must be
    // kept; fewer than 1000 shows that the filing really stopped early.
    EXPECT_GE(rows, kFiles / 2);
    EXPECT_LT(rows, kFiles) << "Cancel stopped nothing";
    EXPECT_EQ(r[QStringLiteral("files")].toInt(), rows);
    // Equal totals alone could hide one missing copy and one stray file, so both directions are
    // checked as well.
    EXPECT_EQ(r[QStringLiteral("rowsWithoutFile")].toInt(), 0);
    EXPECT_EQ(r[QStringLiteral("filesWithoutRow")].toInt(), 0);
    EXPECT_EQ(r[QStringLiteral("seriesImages")].toInt(), rows);
    EXPECT_TRUE(r[QStringLiteral("differing")].toArray().isEmpty());
}
