// The Database menu and the File menu's new DICOMDIR: a zipped sample disc imported with the rows
// pydicom and sqlite3 expect, hostile archives refused with nothing written outside, the repair that keeps
// the database when the empty one is missing, DICOMDIR.old kept by New DICOMDIR (pydicom reads both), and
// a database send whose contexts storescp lists.
#include "AppTestSupport.h"

#include "DADisk.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DatabaseImport.h"
#include "DatabaseSchema.h"
#include "DicomNetLib.h"
#include "DicomNetSettings.h"
#include "NSBundle.h"
#include "NSDBUtilities.h"
#include "NSFileManager.h"
#include "NSMenu.h"
#include "NSPopUpView.h"
#include "NSTableView.h"
#include "NSViewDatabase.h"
#include "NetTestSupport.h"
#include "ServerListFile.h"
#include "StudyDatabaseScope.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "UserTestSupport.h"
#include "network/services/MixedSyntaxes.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// A study database of its own that the network library and the "Kelmo Database Folder" default name.
class Database : public StudyDatabaseScope
{
  public:
    // The image folder is the database's own, which the database page finds through its default.
    Database() : StudyDatabaseScope(QString())
    {
        // The base class is built before this body runs, so folder() already names this test's own
        // folder when it is recorded. Both tests and commands then work on one place. The tests
        // here build their shell first and the Database after it.
        NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(folder()),
                                                             QStringLiteral("Kelmo Database Folder"));
    }
    QString Counts() const
    {
        // Four scalar subqueries give one row, whose columns come back joined by a bar in the
        // order patients, studies, series, images. "1|1|2|4" thus reads as one patient with one
        // study, two series and four images. The expected strings below depend on this order.
        return Query(QStringLiteral("SELECT (SELECT COUNT(*) FROM PATIENT), (SELECT COUNT(*) FROM STUDY),"
                                    " (SELECT COUNT(*) FROM SERIES), (SELECT COUNT(*) FROM IMAGE)"));
    }
};

// Writes a zip with Python's zipfile: the folder's files under their relative names, or the entries of a
// Python expression (a list of (name, bytes) pairs, or of ZipInfo and bytes).
void MakeZip(const QString& archive, const QString& script)
{
    // The script text is pasted at top level between opening and closing the archive, so its lines
    // start unindented and write through z. The imports serve the scripts: os for walking folders,
    // stat for the mode bits of a link. close() writes the zip's central directory, which readers
    // need to find the entries.
    RunPython("import os,sys,zipfile,stat\n"
              "z=zipfile.ZipFile(sys.argv[1],'w')\n" +
                  script.toStdString() + "\nz.close()\n",
              archive);
}

// Lists files at any depth but no folders, so an empty folder left behind does not show here. The
// Hidden flag takes in dot files and lets the search enter dot folders. On Unix the System flag
// adds links whose target does not exist, so a stray link counts as well.
std::vector<QString> FilesUnder(const QString& root)
{
    std::vector<QString> names;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) names.push_back(it.next());
    return names;
}
} // namespace

// Runs one good archive and three bad ones through the same menu command. The good import also
// sets the baseline: the folder list and row counts taken around it are what the refused archives
// must leave unchanged.
TEST(AppDatabaseMenu, ZippedSampleDiscImportsAndHostileArchivesAreRefused)
{
    if (!testsupport::HaveProgram("sqlite3")) GTEST_SKIP();
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    Database db;
    auto disc = MakeSampleDisc();
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("disc.zip"));
    // The second argument of z.write is the path relative to the disc's root, so DICOMDIR lands at
    // the top of the archive, as on the disc, and not below a copy of the temporary path.
    MakeZip(archive, QStringLiteral("root='%1'\n"
                                    "for b,_,fs in os.walk(root):\n"
                                    "  for f in fs: z.write(os.path.join(b,f), os.path.relpath(os.path.join(b,f), root))")
                         .arg(disc->path()));
    const QString caches = NSFileManager::pathForDirectory(NSCachesDirectory);
    // Taken before the first import, since the later checks compare whole lists: one unpacking
    // folder left in the caches makes the lists differ. Folders that were there before do no harm,
    // as they stand in both lists.
    const QStringList cached = QDir(caches).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Answers are queued before the command, which asks for its file while it runs. A panel that
    // finds no queued answer counts as cancelled, which the end of this test relies on.
    shell.driver.panelAnswers.push_back(QStringList{archive});
    thePopUpMessage.clear();
    d.onMenuDatabaseImportZipFileToDatabase(nullptr); NSApp->sendPendingEvents();
    // A fatal check, because the next lines index the first panel and would read past the end of
    // an empty list.
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    EXPECT_EQ(shell.driver.panels[0].title, QStringLiteral("Select Compressed (Zip) File"));
    EXPECT_EQ(shell.driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("zip")});
    EXPECT_EQ(thePopUpMessage, QStringLiteral("The zip file has been imported successfully"));
    EXPECT_TRUE(shell.driver.alerts.empty());
    // Every instance of the disc is a row whose stored file equals its source.
    const QJsonObject imported =
        QJsonDocument::fromJson(QByteArray::fromStdString(Fixture(
                                    {QStringLiteral("imported"), db.file(), disc->filePath(QStringLiteral("DICOMDIR"))})))
            .object();
    // This check gives the next ones their weight. If the fixture's output could not be parsed,
    // the object would be empty, two absent values would compare equal and the absent list would
    // count as empty; only the image count, read as 0, would then fail.
    EXPECT_GT(imported[QStringLiteral("images")].toInt(), 0);
    EXPECT_EQ(imported[QStringLiteral("images")], imported[QStringLiteral("instances")]);
    EXPECT_EQ(imported[QStringLiteral("series")], imported[QStringLiteral("fileSetSeries")]);
    EXPECT_TRUE(imported[QStringLiteral("differing")].toArray().isEmpty());
    // The unpacked copy is gone, and the panel's folder is remembered.
    EXPECT_EQ(QDir(caches).entryList(QDir::Dirs | QDir::NoDotAndDotDot), cached);
    EXPECT_EQ(d.pathURL, QUrl::fromLocalFile(archive));

    // A name leaving the folder, a link and a text that is no archive: nothing is unpacked anywhere.
    const QString counts = db.Counts();
    // The first case puts a harmless entry before the one that climbs out, so an unpacker working
    // entry by entry would already have written ok.txt when it met the bad name. In the second,
    // the upper 16 bits of external_attr hold the Unix mode that marks the entry as a symbolic
    // link, and its data is the link's target. An empty script stands for the plain text file,
    // which is written without Python.
    const struct
    {
        const char* name;
        QString script;
    } hostile[] = {
        {"parent", QStringLiteral("z.writestr('ok.txt', b'x')\nz.writestr('../x', b'outside')")},
        {"link", QStringLiteral("i=zipfile.ZipInfo('l')\ni.create_system=3\ni.external_attr=(stat.S_IFLNK|0o777)<<16\n"
                                "z.writestr(i, '/etc/passwd')")},
        {"text", QString()},
    };
    for (const auto& h : hostile)
    {
        QTemporaryDir place;
        // The archive lies one level down so that "../x", taken relative to the archive's folder,
        // would land in place, where the file count below sees it.
        const QString bad = place.filePath(QStringLiteral("sub/bad.zip"));
        QDir().mkpath(place.filePath(QStringLiteral("sub")));
        if (h.script.isEmpty())
            ASSERT_TRUE(WriteFileBytes(bad, "not a zip file"));
        else
            MakeZip(bad, h.script);
        // Alerts pile up in the driver across commands, so they are cleared to let the count of
        // one speak for this archive alone.
        shell.driver.alerts.clear();
        shell.driver.panelAnswers.push_back(QStringList{bad});
        d.onMenuDatabaseImportZipFileToDatabase(nullptr); NSApp->sendPendingEvents();
        ASSERT_EQ(shell.driver.alerts.size(), 1u) << h.name;
        EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("The zip file could not be decompressed!"));
        // The one file allowed is bad.zip itself. An unpacked ok.txt, x or link beside or above it
        // would raise the count.
        EXPECT_EQ(FilesUnder(place.path()).size(), 1u) << h.name;
        EXPECT_EQ(QDir(caches).entryList(QDir::Dirs | QDir::NoDotAndDotDot), cached) << h.name;
        // This is where "../x" would land if the archive were unpacked in a folder directly under
        // the caches. The folder list above would not show it, since that list holds folders and x
        // would be a file.
        EXPECT_FALSE(QFileInfo::exists(caches + QStringLiteral("/x"))) << h.name;
        EXPECT_EQ(db.Counts(), counts) << h.name;
    }

    // Cancelling the panel changes nothing, not even the remembered folder.
    d.onMenuDatabaseImportZipFileToDatabase(nullptr); NSApp->sendPendingEvents();
    EXPECT_EQ(db.Counts(), counts);
    // The remembered path is still that of the last refused archive: choosing a file records it
    // even when its import fails, while the cancelled panel leaves it alone.
    EXPECT_EQ(d.pathURL.toLocalFile().endsWith(QStringLiteral("bad.zip")), true);
}

// Alerts are not cleared between the three repairs, so their count tells what was shown: 1 after
// the refused question, 3 after a question and a copy error, 4 after the last question, which
// brings no error.
TEST(AppDatabaseMenu, RepairKeepsTheDatabaseWithoutTheEmptyOneAndRebuildsItWithIt)
{
    if (!testsupport::HaveProgram("sqlite3")) GTEST_SKIP();
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    Database db;
    QTemporaryDir source;
    Fixture({QStringLiteral("image"), source.filePath(QStringLiteral("a.dcm")), QStringLiteral("name=REPAIR^ME"),
             QStringLiteral("id=R1")});
    ASSERT_TRUE(ImportFolderTreeToDatabase(source.path() + QLatin1Char('/'), true));
    ASSERT_EQ(db.Counts(), QStringLiteral("1|1|1|1"));
    // The status is a marker. A database that was kept and one that was rebuilt from the same file
    // both count 1|1|1|1, so only this value tells them apart: 1 means the old rows, 0 means new
    // ones.
    db.Query(QStringLiteral("UPDATE STUDY SET STUDY_STATUS = 1"));

    // "NO" ends the command.
    shell.driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
    d.onMenuDatabaseRepairDatabase(nullptr); NSApp->sendPendingEvents();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("Are you sure?"));
    EXPECT_EQ(shell.driver.alerts[0].buttons, (QStringList{QStringLiteral("YES"), QStringLiteral("NO")}));
    EXPECT_EQ(db.Counts(), QStringLiteral("1|1|1|1"));

    // No empty database in the application: the old one stays whole.
    QTemporaryDir emptyBundle;
    // An existing but empty folder stands in for the application bundle, so the repair finds no
    // empty database to copy. No answer is queued for the question this time, and the repair goes
    // on, as the copy error checked below shows.
    NSBundle::setMainBundlePath(emptyBundle.path());
    d.onMenuDatabaseRepairDatabase(nullptr); NSApp->sendPendingEvents();
    ASSERT_EQ(shell.driver.alerts.size(), 3u);
    EXPECT_EQ(shell.driver.alerts[2].messageText, QStringLiteral("SQLite database file could not be copied!"));
    EXPECT_EQ(db.Counts(), QStringLiteral("1|1|1|1"));
    EXPECT_EQ(db.Query(QStringLiteral("SELECT STUDY_STATUS FROM STUDY")), QStringLiteral("1"));

    // With it: the stored file is found again, recorded where it lies.
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE));
    thePopUpMessage.clear();
    d.onMenuDatabaseRepairDatabase(nullptr); NSApp->sendPendingEvents();
    // The bundle path is set through a static function and would outlast this test, so it is reset
    // as soon as the repair has run.
    NSBundle::setMainBundlePath(QString());
    EXPECT_EQ(shell.driver.alerts.size(), 4u);
    EXPECT_EQ(thePopUpMessage, QStringLiteral("The database repaired successfully"));
    EXPECT_EQ(db.Counts(), QStringLiteral("1|1|1|1"));
    // Rows made afresh: the status set before is gone.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT STUDY_STATUS FROM STUDY")), QStringLiteral("0"));
}

// Four runs build on one another: the first writes a DICOMDIR, the second must move that one
// aside, the third writes in the parent without touching either, and the last has nothing to list.
// Their order matters, since each compares with what the former left.
TEST(AppDatabaseMenu, NewDICOMDIRKeepsTheFormerOneAsOld)
{
    apptest::Shell shell;
    AppDelegate& d = shell.delegate;
    QTemporaryDir root;
    const QString ct = root.filePath(QStringLiteral("CT1"));
    QDir().mkpath(ct + QStringLiteral("/sub"));
    Fixture({QStringLiteral("image"), ct + QStringLiteral("/a.dcm"), QStringLiteral("name=NEW^DIR")});
    Fixture({QStringLiteral("image"), ct + QStringLiteral("/sub/b.dcm"), QStringLiteral("name=NEW^DIR")});
    // Runs the command once and returns its last alert. The panel answer and the dialog handler
    // are queued first because the command opens the dialog and waits in it; the Browse click then
    // uses up the panel answer. Destination 0 means the chosen folder and 1 its parent. Without an
    // alert the result is an empty one, so the caller's text comparison fails instead of reading
    // from an empty list.
    const auto run = [&](const QString& folder, long destination, bool subfolders)
    {
        shell.defaults().setInteger_forKey(destination, QStringLiteral("New DICOMDIR Folder"));
        shell.driver.panelAnswers.push_back(QStringList{folder});
        shell.driver.answerModal(
            [subfolders](QWidget* window)
            {
                window->findChild<QPushButton*>(QStringLiteral("buttonBrowse"))->click();
                window->findChild<QCheckBox*>(QStringLiteral("subfolders"))->setChecked(subfolders);
                window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
            });
        // Cleared just before the command, so the alert returned cannot be one from an earlier
        // run.
        shell.driver.alerts.clear();
        d.onMenuFileNewDICOMDIR(nullptr);
        return shell.driver.alerts.empty() ? NSMacTestDriver::ShownAlert{} : shell.driver.alerts.back();
    };
    // A file that cannot be opened reads as no bytes. The two snapshots taken below each follow a
    // check of the same DICOMDIR's counts, which shows that there was something to read.
    const auto read = [](const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto files = [](const QString& dicomdir)
    { return Fixture({QStringLiteral("counts"), dicomdir}); };

    // Without subfolders in the folder itself, then with them: the first DICOMDIR becomes DICOMDIR.old.
    NSMacTestDriver::ShownAlert first = run(ct, 0, false);
    EXPECT_EQ(first.messageText, QStringLiteral("The DICOMDIR was created successfully"));
    // The user's files keep their names; the alert names the one a strict reader may refuse.
    EXPECT_TRUE(first.informativeText.startsWith(QStringLiteral("1 of the files keep names")))
        << first.informativeText.toStdString();
    // The line breaks on both sides pin the name to a line of its own, relative to the folder. It
    // is listed because DICOM file IDs allow capitals, digits and the underscore, but neither
    // small letters nor a dot.
    EXPECT_TRUE(first.informativeText.contains(QStringLiteral("\na.dcm\n")))
        << first.informativeText.toStdString();
    EXPECT_EQ(files(ct + QStringLiteral("/DICOMDIR")), "[[1, 1]]");
    const QByteArray firstBytes = read(ct + QStringLiteral("/DICOMDIR"));
    NSMacTestDriver::ShownAlert second = run(ct, 0, true);
    // The prefix checks two things at once: the notice about the renamed file, and the new count.
    // That count is 2, for a.dcm and sub/b.dcm, so the DICOMDIR of the first run is not taken for
    // one of the files.
    EXPECT_TRUE(second.informativeText.startsWith(
        QStringLiteral("The old DICOMDIR has been renamed to DICOMDIR.old.\n\n2 of")))
        << second.informativeText.toStdString();
    // Equal bytes show that the former DICOMDIR was moved aside whole and not written again with
    // the new content.
    EXPECT_EQ(read(ct + QStringLiteral("/DICOMDIR.old")), firstBytes);
    EXPECT_EQ(files(ct + QStringLiteral("/DICOMDIR")), "[[2, 2]]");

    // In the parent: its own DICOMDIR, every file under CT1; the one inside CT1 is untouched.
    const QByteArray inside = read(ct + QStringLiteral("/DICOMDIR"));
    NSMacTestDriver::ShownAlert upper = run(ct, 1, true);
    EXPECT_EQ(upper.messageText, QStringLiteral("The DICOMDIR was created successfully"));
    EXPECT_EQ(files(root.filePath(QStringLiteral("DICOMDIR"))), "[[2, 2]]");
    EXPECT_EQ(read(ct + QStringLiteral("/DICOMDIR")), inside);
    // The parent had no DICOMDIR before, so there is nothing to keep as old there.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("DICOMDIR.old"))));

    // No DICOM file: nothing touched.
    QTemporaryDir empty;
    NSMacTestDriver::ShownAlert none = run(empty.path(), 0, true);
    EXPECT_EQ(none.messageText, QStringLiteral("Nothing to do"));
    EXPECT_EQ(none.informativeText, QStringLiteral("There are no DICOM files in this folder."));
    EXPECT_EQ(none.style, NSAlertStyleWarning);
    EXPECT_FALSE(QFileInfo::exists(empty.filePath(QStringLiteral("DICOMDIR"))));
}

// New DICOMDIR over files whose names a strict reader refuses: they keep their names, the alert says
// which, and its second button writes a copy of the set that DICOM's rules allow into an empty folder:
// the copies hold their sources' bytes and the copy's DICOMDIR has no dciodvfy error.
TEST(AppDatabaseMenu, NewDICOMDIROffersAConformingCopyOfASetWithOtherNames)
{
    apptest::Shell shell;
    AppDelegate& d = shell.delegate;
    QTemporaryDir root, full, copy;
    const QString set = root.filePath(QStringLiteral("my study"));
    QDir().mkpath(set + QStringLiteral("/series one"));
    // Two names break the rules for file IDs, by their spaces, small letters, dots and length, and
    // IM1 keeps them. The alert can thus be checked both for a name it must list and for one it
    // must leave out.
    const QStringList names = {QStringLiteral("series one/image 1.dcm"),
                               QStringLiteral("series one/image 2.dcm"), QStringLiteral("IM1")};
    // IM1 gets a series UID of its own while the other two share the fixture's, which makes two
    // series. The conforming copy therefore needs two folders, SER0001 and SER0002.
    for (const QString& name : names)
        Fixture({QStringLiteral("image"), set + QLatin1Char('/') + name, QStringLiteral("name=NEW^DIR"),
                 name.startsWith(QStringLiteral("IM")) ? QStringLiteral("series=1.2.3.4.9")
                                                       : QStringLiteral("modality=CT")});
    // Gives the first destination some content, which is what makes the command refuse it.
    Fixture({QStringLiteral("image"), full.filePath(QStringLiteral("x.dcm"))});
    // Queues two panel answers, used in the order they were pushed: the Browse button of the
    // dialog takes the set, and the panel behind the alert's second button takes the destination.
    // The queued alert answer presses that button on the first alert; the second alert reports how
    // the copy went.
    const auto run = [&](const QString& destination)
    {
        shell.defaults().setInteger_forKey(0, QStringLiteral("New DICOMDIR Folder"));
        shell.driver.panelAnswers.push_back(QStringList{set});
        shell.driver.panelAnswers.push_back(QStringList{destination});
        shell.driver.answerModal(
            [](QWidget* window)
            {
                window->findChild<QPushButton*>(QStringLiteral("buttonBrowse"))->click();
                window->findChild<QCheckBox*>(QStringLiteral("subfolders"))->setChecked(true);
                window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
            });
        shell.driver.alerts.clear();
        shell.driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
        d.onMenuFileNewDICOMDIR(nullptr);
    };

    // A folder that holds something already is refused: the copy would mix with it.
    run(full.path());
    ASSERT_EQ(shell.driver.alerts.size(), 2u);
    // This is a reference into the driver's list, which the next run clears, so it must not be
    // used after the second call of run.
    const NSMacTestDriver::ShownAlert& written = shell.driver.alerts[0];
    EXPECT_EQ(written.messageText, QStringLiteral("The DICOMDIR was created successfully"));
    EXPECT_EQ(written.buttons,
              (QStringList{QStringLiteral("OK"), QStringLiteral("Write Conforming Copy...")}));
    EXPECT_TRUE(written.informativeText.contains(QStringLiteral("\nseries one/image 1.dcm\n")))
        << written.informativeText.toStdString();
    EXPECT_FALSE(written.informativeText.contains(QStringLiteral("IM1"))) << "IM1 keeps the rules";
    EXPECT_EQ(shell.driver.alerts[1].messageText,
              QStringLiteral("Please choose an empty folder for the conforming copy."));
    // The refusal must come before anything is written: the folder still holds its one file and no
    // half-made copy.
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("x.dcm")});

    run(copy.path());
    // Again two and not four, since run clears the alerts of the refused attempt first.
    ASSERT_EQ(shell.driver.alerts.size(), 2u);
    EXPECT_EQ(shell.driver.alerts[1].messageText,
              QStringLiteral("The conforming copy of the files was written to ") + copy.path());
    // One folder per series, its files numbered in it.
    const QStringList ids = DcmtkFileIDs(copy.filePath(QStringLiteral("DICOMDIR")));
    // Checked before the pattern because an empty list would satisfy the next line: filtering
    // nothing gives nothing.
    EXPECT_EQ(ids.size(), 3);
    // filter() keeps the entries that match, so getting the same list back means that each ID has
    // the wanted form, such as SER0001/FILE0002. The anchors rule out deeper paths and longer
    // names.
    EXPECT_EQ(ids.filter(QRegularExpression(QStringLiteral("^SER000[12]/FILE000[12]$"))), ids);
    EXPECT_EQ(QDir(copy.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("SER0001"), QStringLiteral("SER0002")}));
    ExpectDicomdirWithoutErrors(copy.filePath(QStringLiteral("DICOMDIR")));
    // Every copy is its source, byte for byte, and the sources keep their names.
    EXPECT_EQ(RunPython(R"(import sys, os, filecmp, pydicom
from pydicom.fileset import FileSet
src, dest = sys.argv[1].split('|')
found = 0
for i in FileSet(pydicom.dcmread(os.path.join(dest, 'DICOMDIR'))):
    for dirpath, _, names in os.walk(src):
        for n in names:
            if n != 'DICOMDIR' and filecmp.cmp(i.path, os.path.join(dirpath, n), shallow=False): found += 1
print(found)
)",
                        set + u'|' + copy.path()),
              "3");
    for (const QString& name : names)
        EXPECT_TRUE(QFileInfo::exists(set + QLatin1Char('/') + name)) << name.toStdString();
}

// The last argument chooses between a fresh text (0) and appending (1). Appending puts a line
// break before the new text and writes no second byte order mark, so two calls with "abc" give the
// mark, "abc", a break and "abc".
TEST(AppDatabaseMenu, UTF8TextFilesStartWithTheMarkAndAppendLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(NSDBUtilities::writeUTF8TextFile_Data_Append(path, QStringLiteral("abc"), 0));
    ASSERT_TRUE(NSDBUtilities::writeUTF8TextFile_Data_Append(path, QStringLiteral("abc"), 1));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is split after the mark because a hexadecimal escape runs on over all
    // hexadecimal digits that follow it: joined, the letters of "abc" would be read as part of the
    // last escape.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "abc\nabc"));
    // The process mask can only be read by setting it, so it is set to 0 and put back at once,
    // before another file could be created with it.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st{};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    // A new file should carry the usual rights less those the user's mask takes away: with a mask
    // of 022, 0666 becomes 0644. Comparing with the mask in force keeps the test independent of
    // the machine's setting.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // A lone surrogate has no UTF-8 form; a folder takes no text.
    EXPECT_FALSE(NSDBUtilities::writeUTF8TextFile_Data_Append(path, QString(QChar(0xD800)), 0));
    EXPECT_FALSE(NSDBUtilities::writeUTF8TextFile_Data_Append(dir.path(), QStringLiteral("abc"), 1));

    // Without a header the names fall back.
    EXPECT_EQ(NSDBUtilities::getPatientNameForPath(nullptr), QStringLiteral("No patient name"));
    EXPECT_EQ(NSDBUtilities::getPatientIDForPath(nullptr), QStringLiteral("No patient ID"));
}

// Sends one study holding two SOP classes to a real storescp and reads from its log which
// presentation contexts were proposed.
TEST(AppDatabaseMenu, DatabaseSendProposesOneContextPerClass)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    Database db;
    QTemporaryDir source, out;
    Fixture({QStringLiteral("image"), source.filePath(QStringLiteral("ct.dcm")), QStringLiteral("name=SEND^ME"),
             QStringLiteral("id=S1"), QStringLiteral("modality=CT"), QStringLiteral("class=1.2.840.10008.5.1.4.1.1.2")});
    Fixture({QStringLiteral("image"), source.filePath(QStringLiteral("sc.dcm")), QStringLiteral("name=SEND^ME"),
             QStringLiteral("id=S1"), QStringLiteral("modality=CT")});
    ASSERT_TRUE(ImportFolderTreeToDatabase(source.path() + QLatin1Char('/'), true));
    // Both files belong to one series, so a context for each class cannot come from a split by
    // series.
    ASSERT_EQ(db.Counts(), QStringLiteral("1|1|1|2"));

    const int port = nettest::FreePort();
    QProcess scp;
    // Joins the peer's two output streams, so the log read below is complete whichever of them its
    // messages go to.
    scp.setProcessChannelMode(QProcess::MergedChannels);
    scp.start(QStringLiteral("storescp"), {QStringLiteral("-v"), QStringLiteral("+v"), QStringLiteral("-aet"),
                                           QStringLiteral("STORESCP"), QStringLiteral("-od"), out.path(),
                                           QString::number(port)});
    ASSERT_TRUE(scp.waitForStarted());
    // A started process need not be listening yet. Connecting once and closing again makes sure
    // the port is open before the send tries it.
    nettest::Close(nettest::Connect(port, 8000));
    DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(port))});
    // Jobs left in the library's queue would run in the loop below and could add contexts or files
    // of their own.
    DNL_DeleteAllNetJobs();

    NSViewDatabase* page = d.getDatabaseView();
    ASSERT_NE(page, nullptr);
    page->outlet<QPushButton>("buttonSearchAll")->click();
    ASSERT_EQ(page->tableDBStudy().results().size(), 1u);
    page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    // The handler has to stand ready before the menu item is triggered, because the send opens its
    // dialog during sendAction.
    shell.driver.answerModal([](QWidget* window)
                             { window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click(); });
    NSMenu* database = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Database"))->submenu();
    NSMenuItem* send = database->itemWithTitle(QStringLiteral("Search Results"))->submenu()->itemWithTag(12095);
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(send->sendAction());
    QString log;
    // The send runs as a job that has to be started from here, so the loop hands out jobs, waits
    // and lets events through until both files have arrived. Its 400 rounds of 25 ms give up after
    // about ten seconds, and the checks below then fail instead of the test hanging. The log is
    // gathered on the way.
    for (int i = 0; i < 400 && QDir(out.path()).entryList(QDir::Files).size() < 2; ++i)
    {
        DNL_NextNetJob();
        QThread::msleep(25);
        NSApp->sendPendingEvents();
        log += QString::fromUtf8(scp.readAll());
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);
    // The peer may still write log lines after the second file is stored. The log is therefore
    // read once more after a short wait and again after the process has ended.
    scp.waitForReadyRead(500);
    log += QString::fromUtf8(scp.readAll());
    scp.terminate();
    scp.waitForFinished(5000);
    log += QString::fromUtf8(scp.readAll());
    // Two classes: contexts 1 (CT) and 3 (secondary capture), nothing more.
    const QRegularExpression proposed(QStringLiteral("Context ID:\\s+(\\d+) \\(Proposed\\)\\s+(?:I:\\s+)?Abstract Syntax: =(\\S+)"));
    QStringList contexts;
    // Builds entries such as "1 CTImageStorage" from the context ID and the class name. DICOM
    // gives contexts odd IDs, so the second one is 3 and not 2.
    for (auto it = proposed.globalMatch(log); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        contexts << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    EXPECT_EQ(contexts, (QStringList{QStringLiteral("1 CTImageStorage"), QStringLiteral("3 SecondaryCaptureImageStorage")}))
        << log.toStdString();
    // The server list belongs to the network library and not to this test, so it is emptied for
    // the tests that follow.
    DNL_SetServerList({});
}

// Goes through three states of the drives: nothing mounted, a disc without DICOMDIR, and that disc
// together with a good one. The first gives an alert, the other two a passing message, so the
// alert count stays at 1 to the end.
TEST(AppDatabaseMenu, DiscImportFilesTheDICOMDIRsOfTheMountedRemovableMedia)
{
    if (!testsupport::HaveProgram("sqlite3")) GTEST_SKIP();
    auto disc = MakeGeneratedDisc(4, 2);
    QTemporaryDir blank;
    // The devices and the first mount table are in place before the shell starts, so the program
    // does not see the machine's real drives at launch.
    const apptest::MediaScope media;
    for (const char* device : {"sr0", "sr1"})
        ASSERT_NO_FATAL_FAILURE(media.Device(device, "removable", "1\n"));
    // Takes the whole table, which is why the later calls repeat the root line. The columns are
    // device, mount point, file system type, options and two numbers, as in the system's own
    // table.
    const auto mount = [&](const QByteArray& table) { ASSERT_NO_FATAL_FAILURE(media.Mount(table)); };
    mount("/dev/sda1 / ext4 rw 0 0\n");
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    Database db;

    d.onMenuDatabaseImportCDToDatabase(nullptr); NSApp->sendPendingEvents();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("There is no CD/DVD drive\nor the drive is empty"));

    mount("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + blank.path().toUtf8() + " iso9660 ro 0 0\n");
    thePopUpMessage.clear();
    d.onMenuDatabaseImportCDToDatabase(nullptr); NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, QStringLiteral("The CD/DVD does not contain DICOMDIR"));

    // The blank disc comes first in the table, so the import must go on past a medium without
    // DICOMDIR to reach the one on sr1.
    mount("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + blank.path().toUtf8() + " iso9660 ro 0 0\n/dev/sr1 " +
          disc->path().toUtf8() + " iso9660 ro 0 0\n");
    d.onMenuDatabaseImportCDToDatabase(nullptr); NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, QStringLiteral("The CD/DVD has been imported successfully"));
    // The generated disc has 4 images in 2 series, and the blank one adds nothing.
    EXPECT_EQ(db.Counts(), QStringLiteral("1|1|2|4"));
    EXPECT_EQ(shell.driver.alerts.size(), 1u);
}

TEST(AppDatabaseMenu, ZipOfOpenSeriesHoldsNumberedSeriesFoldersAndADICOMDIR)
{
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    auto disc = MakeGeneratedDisc(5, 2);
    d.openCommandLineDICOMDIRs({disc->filePath(QStringLiteral("DICOMDIR"))});
    ASSERT_EQ(d.getDocument()->getSeriesCount(), 2u);
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("series.zip"));
    // Accepts the dialog that comes before the save panel. It is queued anew for each command,
    // since one handler answers one dialog.
    const auto choose = [&]
    {
        shell.driver.answerModal([](QWidget* window)
                                 { window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click(); });
    };
    choose();
    shell.driver.panelAnswers.push_back(QStringList{archive});
    d.onMenuFileCreateZipFile(nullptr);
    ASSERT_FALSE(shell.driver.alerts.empty());
    EXPECT_EQ(shell.driver.alerts.back().messageText,
              QStringLiteral("The zip file was created successfully"));
    // No "Data" level: the DICOMDIR and the series folders at the top, files numbered from 1, all named
    // as a file set allows.
    const std::string names = RunPython("import sys,zipfile\n"
                                        "print(' '.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))",
                                        archive);
    // How the 5 images are shared between the two series is asked and not assumed; the second
    // series gets the rest, 5 - first. With 3 in the first, the names run from SER0001/FILE0001 to
    // FILE0003 and then SER0002/FILE0001 and FILE0002.
    const unsigned long first = d.getDocument()->getSeries(uint64_t(0))->getFileCount();
    std::string expected = "DICOMDIR";
    for (unsigned long series = 1; series <= 2; ++series)
        for (unsigned long file = 1; file <= (series == 1 ? first : 5 - first); ++file)
            expected += QStringLiteral(" SER%1/FILE%2")
                            .arg(series, 4, 10, QLatin1Char('0'))
                            .arg(file, 4, 10, QLatin1Char('0'))
                            .toStdString();
    // Python sorts the names as text. That agrees with the order built here because the numbers
    // are padded to four digits and DICOMDIR sorts before SER.
    EXPECT_EQ(names, expected);
    QTemporaryDir unpacked;
    // The script gets a single argument and splits it at the bar, so neither path may contain one.
    RunPython("import sys, zipfile\na, b = sys.argv[1].split('|')\nzipfile.ZipFile(a).extractall(b)",
              archive + u'|' + unpacked.path());
    ExpectDicomdirWithoutErrors(unpacked.filePath(QStringLiteral("DICOMDIR")));

    // Cancel in the save panel: the staging folder goes at once.
    const QString temp = NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data/Temp");
    // Listed after the first archive was made, so that only what the cancelled command leaves
    // behind can make a difference. No panel answer is queued below, which cancels the save panel
    // once the dialog is accepted.
    const QStringList staged = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    choose();
    d.onMenuFileCreateZipFile(nullptr);
    EXPECT_EQ(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot), staged);
}

TEST(AppDatabaseMenu, FolderAndDICOMDIRImportsAndTheDatabaseSetUp)
{
    if (!testsupport::HaveProgram("sqlite3")) GTEST_SKIP();
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    Database db;
    auto disc = MakeGeneratedDisc(4, 2);
    QTemporaryDir copied, linked;
    Fixture({QStringLiteral("image"), copied.filePath(QStringLiteral("a.dcm")), QStringLiteral("name=COPY^ME"),
             QStringLiteral("id=C1"), QStringLiteral("study=1.9.1"), QStringLiteral("series=1.9.1.1")});
    Fixture({QStringLiteral("image"), linked.filePath(QStringLiteral("b.dcm")), QStringLiteral("name=LINK^ME"),
             QStringLiteral("id=L1"), QStringLiteral("study=1.9.2"), QStringLiteral("series=1.9.2.1")});
    // The rows run in order on one database, so the counts add up. The disc gives 1|1|2|4; each
    // folder then adds one patient, study, series and image, as its file has an ID and UIDs of its
    // own: 2|2|3|5, then 3|3|4|6. A new row has to count on from the one before it.
    const struct
    {
        const char* action;
        QString chosen, title, notice, counts;
    } imports[] = {
        {"onMenuDatabaseImportDICOMDIRToDatabase:", disc->filePath(QStringLiteral("DICOMDIR")),
         QStringLiteral("Select DICOMDIR File"), QStringLiteral("The DICOMDIR has been imported successfully"),
         QStringLiteral("1|1|2|4")},
        {"onMenuDatabaseImportFolderToDatabase:", copied.path(), QStringLiteral("Select Folder"),
         QStringLiteral("The folder has been imported successfully"), QStringLiteral("2|2|3|5")},
        {"onMenuDatabaseAddFolderToDatabase:", linked.path(), QStringLiteral("Select Folder"),
         QStringLiteral("The folder has been imported successfully"), QStringLiteral("3|3|4|6")},
    };
    for (const auto& i : imports)
    {
        shell.driver.panels.clear();
        shell.driver.panelAnswers.push_back(QStringList{i.chosen});
        thePopUpMessage.clear();
        // The command is called by its action name, colon included, as a menu item would do, so
        // the lookup from name to method is tested along with the import.
        EXPECT_TRUE(d.performAction(QString::fromLatin1(i.action), nullptr)) << i.action;
        NSApp->sendPendingEvents();
        ASSERT_EQ(shell.driver.panels.size(), 1u) << i.action;
        EXPECT_EQ(shell.driver.panels[0].title, i.title) << i.action;
        EXPECT_EQ(thePopUpMessage, i.notice) << i.action;
        EXPECT_EQ(db.Counts(), i.counts) << i.action;
        EXPECT_EQ(d.pathURL, QUrl::fromLocalFile(i.chosen)) << i.action;
    }
    // Added in place: the row is a link to the file where it lies; imported ones are copies.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT PATH_IS_LINK FROM SERIES WHERE SERIES_INSTANCE_UID = '1.9.2.1'")),
              QStringLiteral("1"));
    EXPECT_EQ(db.Query(QStringLiteral("SELECT PATH_IS_LINK FROM SERIES WHERE SERIES_INSTANCE_UID = '1.9.1.1'")),
              QStringLiteral("0"));
    EXPECT_TRUE(shell.driver.alerts.empty());

    // The set-up: the chosen folder gets its database, and the page works in it.
    QTemporaryDir chosen;
    // The set-up runs with the same bundle that supplied the empty database in the repair test,
    // and the path is reset right after.
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE));
    shell.driver.panelAnswers.push_back(QStringList{chosen.path()});
    // The Select button takes the queued folder from the panel, and OK then applies it; pressing
    // OK first would leave the choice unused.
    shell.driver.answerModal(
        [](QWidget* window)
        {
            window->findChild<QPushButton*>(QStringLiteral("buttonSelect"))->click();
            window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    d.onMenuDatabaseDatabaseSetup(nullptr);
    NSBundle::setMainBundlePath(QString());
    EXPECT_TRUE(QFileInfo(chosen.filePath(QStringLiteral("KelmoDBv3.db"))).isFile());
    // The network library keeps its own path to the database file, which must follow the new
    // folder too, or received and sent objects would be looked up in the former one.
    EXPECT_EQ(QString::fromUtf8(DNL_GetDBFile().GetString()), chosen.filePath(QStringLiteral("KelmoDBv3.db")));
}

// Search Results > Send To C-STORE SCP sends the filed objects of every stored coding as they are stored
// wherever the peer takes their syntax, and exactly decoded (samples and colour model kept, big endian
// turned little unchanged) where it takes only implicit VR little endian.
TEST(AppDatabaseMenu, DatabaseSendKeepsEveryStoredCodingOrDecodesItExactly)
{
    // The sources are made by outside means that can fail, and then the test is skipped with the
    // reason given in why.
    mixedtest::MixedSources mixed;
    std::string why;
    if (!mixed.Make(why)) GTEST_SKIP() << why;
    apptest::LaunchedShell shell;
    AppDelegate& d = shell.delegate;
    Database db;
    ASSERT_TRUE(
        ImportFolderTreeToDatabase(QString::fromStdString(mixed.dir.File("mixed")) + QLatin1Char('/'), true));
    NSViewDatabase* page = d.getDatabaseView();
    ASSERT_NE(page, nullptr);
    const auto configurations = mixedtest::PeerConfigurations();
    // The same index picks the peer's name, its arguments and the expectations in CheckReceived,
    // so all three have to use one numbering. The two chosen are the ends of the comparison: a
    // peer that takes the stored syntaxes and one that takes implicit little endian alone.
    for (size_t column : {size_t(0), size_t(3)})
    {
        SCOPED_TRACE(configurations[column].first);
        // A new folder per peer keeps the files of the first send out of the second check.
        testsupport::TempDir out;
        {
            // The inner block ends the peer's lifetime before its folder is checked.
            usertest::Peer scp;
            ASSERT_TRUE(scp.Start(mixedtest::PeerArgv(out.Path(), column)));
            // Each peer listens on its own port, so the server entry is made again in every round.
            DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
            DNL_DeleteAllNetJobs();
            page->outlet<QPushButton>("buttonSearchAll")->click();
            const size_t studies = page->tableDBStudy().results().size();
            ASSERT_GT(studies, 0u);
            // The sources can fill several studies, so all rows are selected; choosing the first
            // alone would send part of them.
            NSIndexSet all;
            for (size_t i = 0; i < studies; ++i)
                all.addIndex(i);
            page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(all, false);
            shell.driver.answerModal(
                [](QWidget* window)
                { window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click(); });
            NSMenu* database = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Database"))->submenu();
            ASSERT_TRUE(database->itemWithTitle(QStringLiteral("Search Results"))
                            ->submenu()
                            ->itemWithTag(12095)
                            ->sendAction());
            ASSERT_TRUE(usertest::RunJobsUntilIdle());
        }
        mixedtest::CheckReceived(mixed, out.Path(), column, "database send");
    }
    DNL_SetServerList({});
}
