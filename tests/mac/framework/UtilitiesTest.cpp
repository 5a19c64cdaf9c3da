// Message boxes, the working folder and file-name helpers of NSUtilities, and its folders,
// temporary files, removable media and DICOMDIR creation.
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DADisk.h"
#include "MacTestSupport.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSMacTestDriver.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "Utility.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace
{
// Runs the file, folder, message and media helpers of NSUtilities on temporary folders and
// inspects the files and alerts they leave. MacHomeScope redirects the home folder, BundleScope
// supplies the application bundle, and NSMacTestDriver records message boxes and answers them, so
// a test creates these before calling anything that depends on them. The other helpers write and
// read small files, list folders and have a script make DICOM files. DICOM output is also read by
// separate tools, so that the program is not judged only by its own reader.
void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that cannot be opened gives an empty text, just like an empty file, so the tests compare
// with texts that are not empty.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every file below a folder, relative, sorted.
QStringList Listing(const QString& folder)
{
    QStringList names;
    // Folders are listed as well as files. Links to folders are not followed, so nothing below
    // such a link would appear.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so the names are sorted before they are compared.
    names.sort();
    return names;
}

// A bundle whose CDRFiles hold a viewer folder and the three autorun files.
class BundleScope
{
  public:
    // Without the variants only the plain Autorun.inf exists, which makes a staging that asks for
    // one of the others fail.
    explicit BundleScope(bool withVariants = true)
    {
        const QString files = m_dir.filePath(QStringLiteral("Contents/Resources/CDRFiles"));
        WriteText(files + QStringLiteral("/Viewer/viewer.bin"), "viewer");
        WriteText(files + QStringLiteral("/Autorun.inf"), "own");
        if (withVariants)
        {
            WriteText(files + QStringLiteral("/Autorun - f.inf"), "full");
            WriteText(files + QStringLiteral("/Autorun - a.inf"), "ask");
        }
        WriteText(m_dir.filePath(QStringLiteral("Contents/Resources/warning-icon.png")), "");
        NSBundle::setMainBundlePath(m_dir.path());
    }
    // The path is reset before the member folder is deleted, so the bundle path never names a
    // folder that is gone.
    ~BundleScope() { NSBundle::setMainBundlePath(QString()); }

  private:
    QTemporaryDir m_dir;
};

// Each spec is a file path followed by settings, separated by bars. The answer is empty on success
// and the script's error text on failure, so comparing it with an empty string prints the reason.
QString MakeFixtureFiles(const QString& folder, const QStringList& specs)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), folder} +
                specs);
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}
} // namespace

TEST(NSUtilitiesMessageTest, BoxesAreTitledWithTheApplicationAndOverwriteAnswersInButtonOrder)
{
    BundleScope bundle;
    NSMacTestDriver driver;
    // The application name is a global that becomes the title of the boxes; the test clears it at
    // the end.
    g_nsApplication = QStringLiteral("Pellucor");
    EXPECT_EQ(NSUtilities::showInformationMessage(QStringLiteral("Done")), NSAlertFirstButtonReturn);
    EXPECT_EQ(NSUtilities::showWarningMessage(QStringLiteral("Careful")), NSAlertFirstButtonReturn);
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].title, QStringLiteral("Pellucor"));
    EXPECT_EQ(driver.alerts[0].style, NSAlertStyleInformational);
    EXPECT_EQ(driver.alerts[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(driver.alerts[0].iconPath.isEmpty()); // the bundle has no information icon
    EXPECT_EQ(driver.alerts[1].style, NSAlertStyleWarning);
    EXPECT_TRUE(driver.alerts[1].iconPath.endsWith(QStringLiteral("warning-icon.png")));

    // AppKit numbers the buttons from 1000 in the order they were added: 1000 is Yes, 1001 Yes To
    // All, 1002 No and 1003 No To All. The answer is passed on unchanged.
    for (NSModalResponse answer = 1000; answer <= 1003; ++answer)
    {
        driver.alertAnswers = {answer};
        EXPECT_EQ(NSUtilities::showOverwriteMessage(QStringLiteral("The file a.dcm already exists!")),
                  answer);
    }
    const auto& overwrite = driver.alerts.back();
    EXPECT_EQ(overwrite.buttons, QStringList({"Yes", "Yes To All", "No", "No To All"}));
    EXPECT_EQ(overwrite.messageText, QStringLiteral("Overwrite the existing file?"));
    EXPECT_EQ(overwrite.informativeText, QStringLiteral("The file a.dcm already exists!"));
    g_nsApplication.clear();
}

TEST(NSUtilitiesTest, WorkingFolderAndFileNameHelpers)
{
    MacHomeScope home;
    // A folder that was never set is a null string, not just an empty one.
    EXPECT_TRUE(NSUtilities::getWorkingDirectory().isNull());
    NSUtilities::setWorkingDirectory(QStringLiteral("/data/studies"));
    NSUserDefaults::resetStandardUserDefaults(); // it reached the file at once
    EXPECT_EQ(NSUtilities::getWorkingDirectory(), QStringLiteral("/data/studies"));
    EXPECT_EQ(
        NSUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("NSNavLastCurrentDirectory")),
        QStringLiteral("/data/studies"));

    // An ending that reads as a number above zero belongs to the name and stays, as in .001 and
    // .12a, while .000 goes like .dcm. The two-letter .gz and a bare dot stay too. In "dir.x/ab"
    // the dot belongs to the folder, so nothing is removed.
    struct Case
    {
        const char* path;
        const char* removed;
    } cases[] = {
        {"study/IMG.dcm", "study/IMG"}, {"IMG.001", "IMG.001"}, {"IMG", "IMG"},         {"IMG.jpeg", "IMG"},
        {"IMG.gz", "IMG.gz"},           {"IMG.000", "IMG"},     {"IMG.12a", "IMG.12a"}, {"IMG.", "IMG."},
        {"dir.x/ab", "dir.x/ab"}};
    for (const Case& c : cases)
        EXPECT_EQ(NSUtilities::removeExtension(CStringA(c.path)), QString::fromLatin1(c.removed)) << c.path;
    EXPECT_EQ(NSUtilities::removePathAndExtension(CStringA("/a/b/IMG.tif")), QStringLiteral("IMG"));
    // A path that ends in a slash has no file name, so the answer is empty.
    EXPECT_EQ(NSUtilities::removePathAndExtension(CStringA("/a/b/")), QString());
    EXPECT_EQ(NSUtilities::removePathAndExtension(CStringA("/a.b/IMG.0001")), QStringLiteral("IMG.0001"));

    // A name without any ending counts as well. In a UID the part after the last dot decides, here
    // 10008.
    for (const char* yes : {"file", "file.001", "1.2.840.10008", "/a.b/file"})
        EXPECT_TRUE(NSUtilities::hasArithmeticExtension(QString::fromLatin1(yes))) << yes;
    // The ending must be digits throughout, so .1a fails, and the number in the folder name a.1
    // does not count.
    for (const char* no : {"file.dcm", "file.1a", "/a.1/file.x"})
        EXPECT_FALSE(NSUtilities::hasArithmeticExtension(QString::fromLatin1(no))) << no;

    // The vertical coordinate keeps its sign; the conversion does not flip the axis.
    EXPECT_EQ(NSUtilities::CPointToNSPoint(CPoint(3, -4)), NSPoint(3, -4));
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // The first line of this Linux file gives the total memory in kilobytes as its second word.
    const double totalKb =
        QString::fromLatin1(meminfo.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts)[1].toDouble();
    // Dividing by 1024 gives megabytes. The answer has to be within 5 percent of the total memory,
    // not of the free part.
    EXPECT_NEAR(NSUtilities::getAvailableMemory(), totalKb / 1024, totalKb / 1024 * 0.05);
}

TEST(NSUtilitiesFolderTest, StagingFoldersNumberUpAndTakeTheChosenAutorunFile)
{
    MacHomeScope home;
    BundleScope bundle;
    NSMacTestDriver driver;
    // Without Documents/Kelmo Data the Temp folder is not made with its parents.
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    EXPECT_EQ(NSUtilities::createTemporaryCDRFolder(2), QString());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText,
              QStringLiteral("The temporary CD/DVD folder could not be created!"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Documents/Kelmo Data")));

    // The template folder makes both of its folders.
    EXPECT_EQ(NSUtilities::getTemplateFolder(),
              home.path() + QStringLiteral("/Documents/Kelmo Data/Templates"));
    EXPECT_TRUE(QFileInfo(NSUtilities::getTemplateFolder()).isDir());
    EXPECT_TRUE(QFileInfo(NSUtilities::getDictionaryFolder()).isDir());

    const QString temp = home.path() + QStringLiteral("/Documents/Kelmo Data/Temp");
    // Numbers 1 and 3 are taken beforehand. Each staging takes the lowest free number, so the
    // three calls give 2, 4 and 5.
    QDir().mkpath(temp + QStringLiteral("/CDR0001"));
    QDir().mkpath(temp + QStringLiteral("/CDR0003"));
    // Behavior 0 puts the text of "Autorun - f.inf" into Autorun.inf, 1 that of "Autorun - a.inf",
    // and 2 leaves the bundle's own text.
    const QString expected[3][2] = {{"CDR0002", "full"}, {"CDR0004", "ask"}, {"CDR0005", "own"}};
    for (int behaviour = 0; behaviour < 3; ++behaviour)
    {
        const QString folder = NSUtilities::createTemporaryCDRFolder(behaviour);
        EXPECT_EQ(folder, temp + QLatin1Char('/') + expected[behaviour][0]);
        EXPECT_EQ(ReadText(folder + QStringLiteral("/Autorun.inf")), expected[behaviour][1]) << behaviour;
        // The variants are copied along with the rest. The bundle has no Data folder, so staging
        // adds that one itself.
        EXPECT_EQ(Listing(folder), QStringList({"Autorun - a.inf", "Autorun - f.inf", "Autorun.inf", "Data",
                                                "Viewer", "Viewer/viewer.bin"}));
    }
    // Still only the alert from the first failure: a successful staging shows nothing.
    EXPECT_EQ(driver.alerts.size(), 1u);
    // Zip folders count on their own, so they start at 1 beside the CDR folders.
    EXPECT_EQ(NSUtilities::createTemporaryZipFolder(), temp + QStringLiteral("/Zip0001"));
    EXPECT_EQ(NSUtilities::createTemporaryZipFolder(), temp + QStringLiteral("/Zip0002"));
}

// An installed bundle reaches the disc viewer, its library and its data through links (one copy of each
// in the installed tree); the staged disc holds the files themselves, since the disc has no such tree.
TEST(NSUtilitiesFolderTest, StagingCopiesWhatLinksLeadTo)
{
    MacHomeScope home;
    BundleScope bundle;
    NSMacTestDriver driver;
    QDir().mkpath(home.path() + QStringLiteral("/Documents/Kelmo Data"));
    const QString installed = home.path() + QStringLiteral("/lib/quillmere");
    WriteText(installed + QStringLiteral("/libmendrel.so"), "library");
    WriteText(installed + QStringLiteral("/data/Resources/MainWindow.ui"), "window");
    QDir().mkpath(installed + QStringLiteral("/Ostrane.app/Contents/MacOS"));
    WriteText(installed + QStringLiteral("/Ostrane.app/Contents/MacOS/ostrane"), "program");
    // A relative target counts from the folder of the link: three steps up from MacOS lead to the
    // installed folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../../libmendrel.so"),
                            installed + QStringLiteral("/Ostrane.app/Contents/MacOS/libmendrel.so")));
    // This link stands one level higher, so two steps up are enough. It leads to a folder, whereas
    // the one before leads to a file.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../data/Resources"),
                            installed + QStringLiteral("/Ostrane.app/Contents/Resources")));
    const QString files = NSBundle::mainBundle().resourcePath() + QStringLiteral("/CDRFiles");
    // The program folder itself is reached through a link, so the two links above lie inside a
    // linked folder.
    ASSERT_TRUE(QFile::link(installed + QStringLiteral("/Ostrane.app"), files + QStringLiteral("/Ostrane.app")));

    const QString folder = NSUtilities::createTemporaryCDRFolder(2);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(driver.alerts.empty());
    const struct
    {
        const char* path;
        const char* text;
    } copied[] = {{"Ostrane.app/Contents/MacOS/ostrane", "program"},
                  {"Ostrane.app/Contents/MacOS/libmendrel.so", "library"},
                  {"Ostrane.app/Contents/Resources/MainWindow.ui", "window"},
                  {"Viewer/viewer.bin", "viewer"}};
    for (const auto& c : copied)
    {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.path);
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.path;
        // A file below a linked folder is not a link itself, so each parent up to the staged
        // folder is checked too.
        for (QString up = QFileInfo(path).path(); up != folder; up = QFileInfo(up).path())
            EXPECT_FALSE(QFileInfo(up).isSymLink()) << up.toStdString();
        EXPECT_EQ(ReadText(path), QLatin1String(c.text)) << c.path;
    }

    // A link that leads nowhere is a disc without its viewer.
    QFile::remove(installed + QStringLiteral("/libmendrel.so"));
    // The broken link lies deep inside the linked program folder, yet the whole staging is given
    // up with one warning and no folder name.
    EXPECT_EQ(NSUtilities::createTemporaryCDRFolder(2), QString());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The CD/DVD files could not be copied!"));
}

TEST(NSUtilitiesFolderTest, AFailedStagingCopyGivesOneWarningAndNoFolder)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    // This folder exists, so Temp can be made and the failure comes from the bundle's files alone.
    QDir().mkpath(home.path() + QStringLiteral("/Documents/Kelmo Data"));
    {
        // Behavior 0 needs "Autorun - f.inf". The block ends the scope before the next path is
        // set, because its destructor clears the bundle path.
        BundleScope bundle(false); // the autorun variants are missing
        EXPECT_EQ(NSUtilities::createTemporaryCDRFolder(0), QString());
        ASSERT_EQ(driver.alerts.size(), 1u);
        EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The CD/DVD files could not be copied!"));
    }
    NSBundle::setMainBundlePath(home.path()); // no CDRFiles at all
    // The missing source folder has its own message, different from that of a copy that failed.
    EXPECT_EQ(NSUtilities::createTemporaryCDRFolder(2), QString());
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("The CD/DVD files are not exist!"));
    NSBundle::setMainBundlePath(QString());
}

TEST(NSUtilitiesFolderTest, FreshTemporaryFolders)
{
    MacHomeScope home;
    // Two calls in a row must give different folders, both already created below the cache folder.
    const QString a = NSUtilities::getTemporaryFolder();
    const QString b = NSUtilities::getTemporaryFolder();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).isDir());
    EXPECT_TRUE(a.startsWith(home.path() + QStringLiteral("/Caches/")));
    const QString name = QFileInfo(a).fileName();
    // The usual text form of a UUID: 32 hexadecimal digits and 4 hyphens, here in capital letters.
    EXPECT_EQ(name.size(), 36);
    EXPECT_EQ(name, name.toUpper());
    const QString t = NSUtilities::getTemporaryFileName();
    // The path names a folder that already exists, not a name still to be used.
    EXPECT_TRUE(QFileInfo(t).isDir());
    EXPECT_TRUE(QFileInfo(t).fileName().startsWith(QStringLiteral("temp.")));
    // The masked bits must all be off: no reading by the group, no reading or writing by others.
    EXPECT_EQ(QFileInfo(t).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
}

TEST(NSUtilitiesFolderTest, TemporaryDicomFilesStayInTheirPrivateFolder)
{
    MacHomeScope home;
    QTemporaryDir fixtures;
    ASSERT_EQ(MakeFixtureFiles(fixtures.path(), {QStringLiteral("A|Modality=MR")}), QString());
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(
        ReadBinaryFile(QFile::encodeName(fixtures.filePath(QStringLiteral("A"))).constData(), buffer, size));
    CDicomFile file(buffer, size, true);
    free(buffer);
    // A null file is answered with a null name.
    EXPECT_TRUE(NSUtilities::writeTempFile_fileNumber(nullptr, 1).isNull());

    // The mask applies to the whole process, so the old one is put back directly after the one
    // call that needs it.
    const mode_t old = umask(077);
    const QString first = NSUtilities::writeTempFile_fileNumber(&file, 7);
    umask(old);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(home.path() + QStringLiteral("/tmp/kelmo.")));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("~kelmo-")));
    // The name carries the SOP Class UID of the file, here MR Image Storage, and then the number
    // passed in, 7.
    EXPECT_TRUE(first.endsWith(QStringLiteral("-1.2.840.10008.5.1.4.1.1.4-7.tmp")));
    EXPECT_EQ(QFileInfo(first).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    int code = 0;
    // An exit code of 0 means that DCMTK could read the written file.
    RunMerged(QStringLiteral("dcmdump"), {QStringLiteral("-q"), first}, &code);
    EXPECT_EQ(code, 0);

    // A received SOP Class UID that names a path keeps only its UID characters.
    CDicomTag hostile(0x0008, 0x0016, CStringA("../../x"), CStringA());
    file.AddTag(&hostile);
    const QString second = NSUtilities::writeTempFile_fileNumber(&file, 8);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(first).absolutePath());
    // The digit after the hyphen is 2 for the second file, while the 8 at the end is the number
    // passed in.
    EXPECT_EQ(QFileInfo(second).fileName().left(8), QStringLiteral("~kelmo-2"));
    // Of "../../x" the slashes and the letter are dropped and the four dots remain, so the text
    // can no longer lead to another folder.
    EXPECT_TRUE(second.endsWith(QStringLiteral("-....-8.tmp")));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/x")));
}

TEST(NSUtilitiesMediaTest, EjectableMediaFromInjectedMountsAndSysfs)
{
    QTemporaryDir root;
    const QString sys = root.filePath(QStringLiteral("sys"));
    // The sysfs tree decides which disks count: sr0 and sdb are marked removable with 1, sda and
    // nvme0n1 with 0.
    WriteText(sys + QStringLiteral("/block/sr0/removable"), "1\n");
    WriteText(sys + QStringLiteral("/block/sr0/events"), "media_change eject_request\n");
    WriteText(sys + QStringLiteral("/block/sdb/removable"), "1\n");
    // The stick announces no eject request and is still expected in the list, so the removable
    // mark is enough.
    WriteText(sys + QStringLiteral("/block/sdb/events"), "\n");
    WriteText(sys + QStringLiteral("/block/sda/removable"), "0\n");
    WriteText(sys + QStringLiteral("/block/nvme0n1/removable"), "0\n");
    // The table names partitions, which have to be traced to their disks, such as sdb1 to sdb. The
    // \040 is the table's octal form of a space. sdz1 has no disk in the tree and is left out.
    // HIDDEN is mounted twice, and the later network mount covers the stick, so it is left out
    // too.
    WriteText(root.filePath(QStringLiteral("mounts")),
              "/dev/sda1 / ext4 rw 0 0\n"
              "proc /proc proc rw 0 0\n"
              "/dev/sr0 /media/user/PATIENT\\040DISC iso9660 ro 0 0\n"
              "/dev/sdb1 /media/user/STICK vfat rw 0 0\n"
              "/dev/nvme0n1p2 /data ext4 rw 0 0\n"
              "tmpfs /run tmpfs rw 0 0\n"
              "/dev/sdz1 /lost ext4 rw 0 0\n"
              "/dev/sdb1 /media/user/HIDDEN vfat rw 0 0\n"
              "server:/export /media/user/HIDDEN nfs rw 0 0\n");
    NSFileManager::setMountTablePath(root.filePath(QStringLiteral("mounts")));
    DADisk::setSysfsRoot(sys);
    const std::vector<QUrl> media = NSUtilities::getListOfEjectableMedia();
    const auto description =
        DADisk::createFromVolumePath(QStringLiteral("/media/user/PATIENT DISC"))->copyDescription();
    // Both paths are reset before the assertions, since a failed one returns at once and would
    // leave them set for later tests.
    NSFileManager::setMountTablePath(QString());
    DADisk::setSysfsRoot(QString());
    ASSERT_EQ(media.size(), 2u);
    // The result keeps the order of the mount table and gives the path with a real space.
    EXPECT_EQ(media[0].toLocalFile(), QStringLiteral("/media/user/PATIENT DISC"));
    EXPECT_EQ(media[1].toLocalFile(), QStringLiteral("/media/user/STICK"));
    ASSERT_TRUE(description.has_value());
    EXPECT_TRUE(description->mediaEjectable);
    EXPECT_TRUE(description->mediaRemovable);
}

TEST(NSUtilitiesDicomdirTest, WritesADicomdirThatThePeersAcceptWithTheSameRecords)
{
    QTemporaryDir root;
    const QString disc = root.filePath(QStringLiteral("disc"));
    ASSERT_EQ(MakeFixtureFiles(
                  disc, {QStringLiteral("DICOM/P1/IM000001|PatientID=P1|Instance=1"),
                         QStringLiteral("DICOM/P1/IM000002|PatientID=P1|Instance=2"),
                         QStringLiteral(
                             "DICOM/P2/IM000001|PatientID=P2|Modality=MR|StudyUID=1.2.9|SeriesUID=1.2.9.1")}),
              QString());
    // The files lie two folders below the disc folder, so they are found only with subfolders on;
    // the DICOMDIR goes into the folder itself.
    ASSERT_TRUE(NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(disc, false, true));
    const QString dicomdir = disc + QStringLiteral("/DICOMDIR");
    ASSERT_TRUE(QFileInfo::exists(dicomdir));

    int code = 0;
    const std::string verify = RunMerged(QStringLiteral("dciodvfy"), {dicomdir}, &code);
    // The validator must have recognized the directory; without this check, empty output would
    // pass the search for errors below.
    EXPECT_NE(verify.find("BasicDirectory"), std::string::npos) << verify;
    EXPECT_EQ(verify.find("Error"), std::string::npos) << verify;

    // The same image records in DCMTK's and pydicom's reading.
    const QStringList dcmtkFiles = DcmtkFileIDs(dicomdir);
    // pydicom gives a file ID of several parts as a list and one of a single part as text, so both
    // forms are brought to one path. The number after the names counts the patient records, here
    // 2.
    const std::string pydicomFiles = RunPython(R"(import sys, pydicom
ds = pydicom.dcmread(sys.argv[1])
names = []
for r in ds.DirectoryRecordSequence:
    if r.DirectoryRecordType == 'IMAGE':
        f = r.ReferencedFileID
        names.append('/'.join(f) if isinstance(f, pydicom.multival.MultiValue) else str(f))
print(' '.join(sorted(names)), sum(1 for r in ds.DirectoryRecordSequence if r.DirectoryRecordType == 'PATIENT'))
)",
                                               dicomdir);
    EXPECT_EQ(dcmtkFiles, QStringList({"DICOM/P1/IM000001", "DICOM/P1/IM000002", "DICOM/P2/IM000001"}));
    EXPECT_EQ(pydicomFiles, "DICOM/P1/IM000001 DICOM/P1/IM000002 DICOM/P2/IM000001 2");

    // One level up: the DICOMDIR lands beside the folder, its file IDs prefixed with the folder's name.
    ASSERT_TRUE(QFile::remove(dicomdir));
    ASSERT_TRUE(NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders_showDialog(
        disc + QStringLiteral("/DICOM"), true, true, true));
    // The earlier DICOMDIR was removed first, so finding one here proves that the second call
    // wrote it.
    EXPECT_TRUE(QFileInfo::exists(dicomdir));
    EXPECT_NE(
        RunMerged(QStringLiteral("dcmdump"), {QStringLiteral("-q"), dicomdir}).find("DICOM\\P2\\IM000001"),
        std::string::npos);

    // A folder without DICOM files gives no file.
    const QString empty = root.filePath(QStringLiteral("empty"));
    // The folder exists and holds a file, so the refusal is due to what the file contains, not to
    // a missing or empty folder.
    WriteText(empty + QStringLiteral("/notes.txt"), "not DICOM");
    EXPECT_FALSE(NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(empty, false, true));
    EXPECT_FALSE(QFileInfo::exists(empty + QStringLiteral("/DICOMDIR")));
}
