// Opening files, folders and DICOMDIRs through the application: the command line, passwords, gathering
// folders, studies and chosen series, loading on a thread, quitting mid-load and received series.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDIRThread.h"
#include "DICOMSeries.h"
#include "HeldFileRead.h"
#include "HostileFile.h"
#include "MCImage.h"
#include "NSApplication.h"
#include "NSFileManager.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"
#include "NSUserDefaults.h"
#include "PasswordContainer.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace
{
// The shell launched with its listener on a free port, so that no test waits on another's.
using Launched = apptest::LaunchedShell;

using apptest::AnswerPasswords;

QString RecordFile(const QString& disc, unsigned long series, unsigned long file)
{
    CDicomDir probe;
    probe.CreateFromDICOMDIR(CStringA((disc + QLatin1Char('/')).toUtf8().constData()), "DICOMDIR");
    CDicomDirSeries* record = probe.GetSeries(0, 0, series);
    return QString::fromUtf8(CDicomSeries::GetRecordFilePath(record, record->GetPath(), file).GetString());
}

QJsonArray PydicomCounts(const QString& dicomdir)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(Fixture({QStringLiteral("counts"), dicomdir})))
        .array();
}

std::vector<std::pair<unsigned long, unsigned long>> OpenCounts(AppDelegate& app)
{
    std::vector<std::pair<unsigned long, unsigned long>> counts;
    for (uint64_t i = 0; i < app.getDocument()->getSeriesCount(); ++i)
        counts.emplace_back(app.getDocument()->getSeries(i)->getFileCount(),
                            app.getDocument()->getSeries(i)->getFrameCount());
    return counts;
}

std::vector<std::pair<unsigned long, unsigned long>>
Expected(const QJsonArray& counts, unsigned long broken = 1, unsigned long brokenFiles = 0)
{
    std::vector<std::pair<unsigned long, unsigned long>> expected;
    for (int i = 0; i < counts.size(); ++i)
    {
        const unsigned long less = unsigned(i) == broken ? brokenFiles : 0;
        expected.emplace_back(unsigned(counts[i][0].toInt()) - less, unsigned(counts[i][1].toInt()) - less);
    }
    return expected;
}

// Writes an archive with Python's zipfile: "tree" stores every file under the folder by its relative
// name; "hostile" stores a DICOM file beside a parent reference, an absolute name under the folder and
// a link.
void WriteZip(const QString& zip, const char* kind, const QString& folder, const QString& dicom = {})
{
    static const char* script = R"(
import os, sys, zipfile
zip, kind, folder, dicom = sys.argv[1:5]
with zipfile.ZipFile(zip, 'w', zipfile.ZIP_DEFLATED) as z:
    if kind == 'tree':
        for root, _, files in os.walk(folder):
            for f in files:
                full = os.path.join(root, f)
                z.write(full, os.path.relpath(full, folder))
    else:
        def put(name, mode, data):
            info = zipfile.ZipInfo(name)
            info.external_attr = mode << 16
            z.writestr(info, data)
        put('IM1', 0o100644, open(dicom, 'rb').read())
        put('../x', 0o100644, b'x')
        put(folder + '/abs', 0o100644, b'a')
        put('ln', 0o120777, b'/etc/passwd')
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), zip,
                                                 QString::fromLatin1(kind), folder, dicom});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

QStringList CacheEntries()
{
    return QDir(NSFileManager::pathForDirectory(NSCachesDirectory))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
} // namespace

TEST(AppOpeningTest, TheCommandLineLoadsEveryDiscSeriesInOrderWithPydicomsCounts)
{
    auto disc = MakeSampleDisc();
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    const QJsonArray counts = PydicomCounts(dicomdir);
    ASSERT_EQ(counts.size(), 8);
    // Two files of the second series break: one is cut short, one holds 7 elements.
    QFile cut(RecordFile(disc->path(), 1, 3));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    const QString seven = RecordFile(disc->path(), 1, 5);
    QFile::remove(seven);
    Fixture({QStringLiteral("elements"), seven, QStringLiteral("7")});

    for (const char* name : {"DICOMDIR", "dicomdir"})
    {
        if (QString::fromLatin1(name) == QStringLiteral("dicomdir"))
        {
            ASSERT_TRUE(QFile::rename(dicomdir, disc->filePath(QStringLiteral("dicomdir"))));
        }
        Launched shell;
        NSMacTestDriver& driver = shell.driver;
        AppDelegate* app = &shell.delegate;
        app->openCommandLineDICOMDIRs({disc->filePath(QString::fromLatin1(name))});
        EXPECT_EQ(OpenCounts(*app), Expected(counts, 1, 2)) << name;
        EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
        // The frames tab shows; the first series is active with its thumbnail.
        EXPECT_EQ(app->getSelectedTab(), 1);
        EXPECT_EQ(app->getDocument()->getActiveSeries(), 0);
        EXPECT_NE(app->getDocument()->getSeries(uint64_t(0))->getThumbnail(), nullptr);
        EXPECT_TRUE(driver.alerts.empty());
        EXPECT_EQ(driver.unansweredModals, 0);
    }
}

TEST(AppOpeningTest, AFileIdLeavingTheFileSetIsNotRead)
{
    auto disc = MakeSampleDisc();
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    const QJsonArray counts = PydicomCounts(dicomdir);
    // The first file of the second series is moved beside the disc and its record made to point there,
    // with a file ID of the same length so that the directory's offsets hold.
    const QString old = QStringLiteral("DICOM/P0001/S0001/SE0002/IM000001");
    ASSERT_TRUE(QFile::exists(disc->filePath(old)));
    const QString name = QStringLiteral("qm-outside-%1")
                             .arg(QCoreApplication::applicationPid())
                             .leftJustified(old.size() - 3, QLatin1Char('X'));
    const QString outside = QFileInfo(disc->path()).absolutePath() + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::rename(disc->filePath(old), outside));
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{outside};
    ASSERT_EQ(Fixture({QStringLiteral("refer"), dicomdir, old, QStringLiteral("../") + name}), "1");

    Launched shell;
    shell.delegate.openCommandLineDICOMDIRs({dicomdir});
    EXPECT_EQ(OpenCounts(shell.delegate), Expected(counts, 1, 1));
    // The refused record is told, once.
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    const QString text = shell.driver.alerts[0].messageText;
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("The DICOMDIR lists 1 file(s) that were refused and not opened:")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(name + QStringLiteral("\": it leads outside the DICOMDIR's folder")))
        << text.toStdString();
}

TEST(AppOpeningTest, TheCommandLineWarnsOfABrokenDicomdirAndOpensOtherPathsAsFiles)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("DICOMDIR"));
    ASSERT_TRUE(WriteFileBytes(broken, QByteArray(300, 'x')));
    const QString image = WriteImage(folder, QStringLiteral("one.dcm"), {QStringLiteral("frames=3")});

    EXPECT_EQ(AppDelegate::commandLinePaths({QStringLiteral("a"), QStringLiteral("-x"), QStringLiteral("--"),
                                             QStringLiteral("-b"), QStringLiteral("--")}),
              (QStringList{QStringLiteral("a"), QStringLiteral("-b"), QStringLiteral("--")}));
    // The program hands its arguments over before launching finished (files) and after (DICOMDIRs).
    apptest::Shell shell;
    NSMacTestDriver& driver = shell.driver;
    AppDelegate* app = &shell.delegate;
    shell.defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
    app->openCommandLineFiles({broken, image});
    shell.launch();
    ASSERT_EQ(app->getDocument()->getSeriesCount(), 1u);
    EXPECT_EQ(app->getDocument()->getSeries(uint64_t(0))->getFrameCount(), 3u);
    EXPECT_EQ(app->getDocument()->getActiveSeries(), 0);
    EXPECT_TRUE(driver.alerts.empty());
    app->openCommandLineDICOMDIRs({broken, image});
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Invalid DICOMDIR file."));
    EXPECT_EQ(app->getDocument()->getSeriesCount(), 1u);
    EXPECT_FALSE(app->openDICOMDIR(broken));
    EXPECT_FALSE(app->openDICOMDIR(folder.path() + QLatin1Char('/')));
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(AppOpeningTest, AProtectedDiscAsksAgainOnAWrongPasswordAndCancelOpensNothing)
{
    auto plain = MakeSampleDisc();
    const QJsonArray counts = PydicomCounts(plain->filePath(QStringLiteral("DICOMDIR")));
    auto disc = MakeSampleDisc(QStringLiteral("disc key"));
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    {
        Launched shell;
        NSMacTestDriver& driver = shell.driver;
        AppDelegate* app = &shell.delegate;
        AnswerPasswords(driver, {"wrong", "disc key"});
        app->openCommandLineDICOMDIRs({dicomdir});
        EXPECT_EQ(driver.unansweredModals, 0);
        EXPECT_EQ(OpenCounts(*app), Expected(counts));
        // The frames come out plain: the same picture as the unprotected disc's.
        DICOMSeries plainSeries;
        ASSERT_TRUE(plainSeries.openFile(RecordFile(plain->path(), 1, 0)));
        MCImage* image = app->getDocument()->getSeries(1)->getDICOMSeries()->GetImage(0);
        MCImage* original = plainSeries.getDICOMSeries()->GetImage(0);
        ASSERT_TRUE(image && original);
        EXPECT_EQ(image->GetWidth(), original->GetWidth());
        EXPECT_EQ(image->GetHeight(), original->GetHeight());
        plainSeries.clear();
    }
    {
        Launched shell;
        NSMacTestDriver& driver = shell.driver;
        AppDelegate* app = &shell.delegate;
        AnswerPasswords(driver, {"wrong", nullptr});
        int chooser = 0;
        AppDelegate::showSeriesChooser = [&](AppDelegate&, CDicomDir*) { ++chooser; };
        EXPECT_TRUE(app->openDICOMDIR(dicomdir));
        AppDelegate::showSeriesChooser = nullptr;
        EXPECT_EQ(chooser, 0) << "no chooser after a cancelled password";
        EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
        EXPECT_TRUE(driver.alerts.empty());
        EXPECT_EQ(driver.unansweredModals, 0);
    }
}

TEST(AppOpeningTest, AFolderAsksOnceForItsProtectedFilesAndSkipsDicomdirNames)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("sub"));
    const auto image = [&](const QString& name, const char* series, const char* sop)
    {
        Fixture({QStringLiteral("image"), folder.filePath(name), QStringLiteral("series=") + series,
                 QStringLiteral("sop=") + sop, QStringLiteral("name=FOLDER^TEST"), QStringLiteral("id=F1")});
    };
    image(QStringLiteral("plain1"), "1.2.3.4.10", "1.2.3.4.10.1");
    image(QStringLiteral("sub/plain2"), "1.2.3.4.10", "1.2.3.4.10.2");
    image(QStringLiteral("locked1"), "1.2.3.4.20", "1.2.3.4.20.1");
    image(QStringLiteral("sub/locked2"), "1.2.3.4.20", "1.2.3.4.20.2");
    image(QStringLiteral("sub/dicomdir"), "1.2.3.4.30", "1.2.3.4.30.1");
    for (const char* name : {"locked1", "sub/locked2"})
    {
        const QByteArray path = folder.filePath(QString::fromLatin1(name)).toUtf8();
        ASSERT_TRUE(EncryptFile(path.constData(), path.constData(), "key"));
    }
    const auto seriesOf = [](CDicomDir* dir)
    {
        std::vector<std::pair<std::string, unsigned long>> series;
        for (unsigned long r = 0;
             dir && dir->GetPatientCount() && r < dir->GetPatient(0)->GetStudy(0)->GetSeriesCount(); ++r)
        {
            CDicomDirSeries* record = dir->GetSeries(0, 0, r);
            series.emplace_back(record->GetSeriesInstanceUID().GetString(), record->GetFileCount());
        }
        std::sort(series.begin(), series.end());
        return series;
    };
    const struct
    {
        const char* answer;
        std::vector<std::pair<std::string, unsigned long>> series;
    } cases[] = {
        {"key", {{"1.2.3.4.10", 2}, {"1.2.3.4.20", 2}}},
        {"wrong", {{"1.2.3.4.10", 2}}},
    };
    for (const auto& c : cases)
    {
        Launched shell;
        NSMacTestDriver& driver = shell.driver;
        AppDelegate* app = &shell.delegate;
        AnswerPasswords(driver, {c.answer});
        CDicomDir* dir = app->createDICOMDIRFromPath(folder.path());
        ASSERT_NE(dir, nullptr) << c.answer;
        EXPECT_EQ(driver.unansweredModals, 0) << "one question only";
        EXPECT_EQ(seriesOf(dir), c.series) << c.answer;
        // The protected series opens decrypted with the folder's password.
        app->openDatabaseDICOMDIR(dir);
        EXPECT_EQ(app->getDocument()->getSeriesCount(), c.series.size());
        for (uint64_t i = 0; i < app->getDocument()->getSeriesCount(); ++i)
            EXPECT_EQ(app->getDocument()->getSeries(i)->getFrameCount(), 2u);
    }
    Launched shell;
    NSMacTestDriver& driver = shell.driver;
    AppDelegate* app = &shell.delegate;
    AnswerPasswords(driver, {nullptr});
    EXPECT_EQ(app->createDICOMDIRFromPath(folder.path()), nullptr) << "Cancel abandons the folder";
}

TEST(AppOpeningTest, AFileGathersIntoATreeOfItsOwnWithItsPassword)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain"));
    const QString locked = folder.filePath(QStringLiteral("locked"));
    const QString named = folder.filePath(QStringLiteral("DicomDir"));
    for (const QString& path : {plain, locked, named})
        Fixture({QStringLiteral("image"), path, QStringLiteral("frames=2")});
    ASSERT_TRUE(EncryptFile(locked.toUtf8().constData(), locked.toUtf8().constData(), "key"));

    Launched shell;
    NSMacTestDriver& driver = shell.driver;
    AppDelegate* app = &shell.delegate;
    NSString password;
    CDicomDir* dir = app->createDICOMDIRFromFile_withPassword(plain, password);
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->GetPatientCount(), 1u);
    EXPECT_EQ(dir->GetSeries(0, 0, 0)->GetFileCount(), 1u);
    EXPECT_EQ(app->createDICOMDIRFromFile_withPassword(named, password), nullptr);
    // The caller's password serves without a question; a wrong one gives nothing.
    password = QStringLiteral("key");
    EXPECT_NE(app->createDICOMDIRFromFile_withPassword(locked, password), nullptr);
    password = QStringLiteral("wrong");
    EXPECT_EQ(app->createDICOMDIRFromFile_withPassword(locked, password), nullptr);
    EXPECT_EQ(driver.unansweredModals, 0);
    // Without one, the question's answer comes back to the caller.
    AnswerPasswords(driver, {"key", nullptr});
    password.clear();
    EXPECT_NE(app->createDICOMDIRFromFile_withPassword(locked, password), nullptr);
    EXPECT_EQ(password, QStringLiteral("key"));
    password.clear();
    EXPECT_EQ(app->createDICOMDIRFromFile_withPassword(locked, password), nullptr);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(AppOpeningTest, StudiesAndChosenSeriesOpenBehindAProgressWindowThatCancels)
{
    auto disc = MakeSampleDisc();
    Launched shell;
    NSMacTestDriver& driver = shell.driver;
    AppDelegate* app = &shell.delegate;
    CDicomDir* dir = ReadSampleDir(disc->path());
    ASSERT_NE(dir, nullptr);
    DICOMDocument& doc = *app->getDocument();
    // Chosen series in ascending order.
    app->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(dir, 0, 0, NSIndexSet{3, 1});
    ASSERT_EQ(doc.getSeriesCount(), 2u);
    EXPECT_EQ(doc.getSeries(uint64_t(0))->getDICOMSeries()->GetSeriesInstanceUID(),
              dir->GetSeries(0, 0, 1)->GetSeriesInstanceUID());
    EXPECT_EQ(doc.getSeries(1)->getDICOMSeries()->GetSeriesInstanceUID(),
              dir->GetSeries(0, 0, 3)->GetSeriesInstanceUID());
    EXPECT_EQ(doc.getActiveSeries(), 0);
    // A series open already is not read again: it becomes the active one.
    app->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 3);
    EXPECT_EQ(doc.getSeriesCount(), 2u);
    EXPECT_EQ(doc.getActiveSeries(), 1);
    // A study opens every series of it again, each behind a step of one progress window.
    const unsigned long count = dir->GetPatient(0)->GetStudy(0)->GetSeriesCount();
    ASSERT_GT(count, 3u);
    std::vector<QString> messages;
    driver.onSession = [&](QWidget* window)
    { messages.push_back(window->findChild<QLabel*>(QStringLiteral("textFieldMessage"))->text()); };
    app->openStudyFromDICOMDIR_ofPatient_andStudy(dir, 0, 0);
    ASSERT_EQ(doc.getSeriesCount(), 2 + count);
    for (unsigned long r = 0; r < count; ++r)
        EXPECT_EQ(doc.getSeries(2 + r)->getDICOMSeries()->GetSeriesInstanceUID(),
                  dir->GetSeries(0, 0, r)->GetSeriesInstanceUID());
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Loading series 1 from %1").arg(count)});
    // Cancel pressed while the bar moves to the second series: the study stops before it, the chosen
    // series (whose cancel is looked at before each step) after it; what opened stays.
    driver.onSession = [](QWidget* window)
    {
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
        QObject::connect(window->findChild<QProgressBar*>(QStringLiteral("progressBar")),
                         &QProgressBar::valueChanged, cancel,
                         [cancel](int value)
                         {
                             if (value == 2) cancel->click();
                         });
    };
    app->openStudyFromDICOMDIR_ofPatient_andStudy(dir, 0, 0);
    EXPECT_EQ(doc.getSeriesCount(), 3 + count);
    app->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(dir, 0, 0, NSIndexSet{0, 1, 2});
    ASSERT_EQ(doc.getSeriesCount(), 5 + count);
    EXPECT_EQ(doc.getSeries(4 + count)->getDICOMSeries()->GetSeriesInstanceUID(),
              dir->GetSeries(0, 0, 1)->GetSeriesInstanceUID());
    driver.onSession = nullptr;
    // One series of the DICOMDIR in a folder.
    app->openSeries_ofPatient_andStudy_andSeries(disc->path(), 0, 0, 2);
    ASSERT_EQ(doc.getSeriesCount(), 6 + count);
    EXPECT_EQ(doc.getSeries(5 + count)->getDICOMSeries()->GetSeriesInstanceUID(),
              dir->GetSeries(0, 0, 2)->GetSeriesInstanceUID());
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(AppOpeningTest, ASeriesLoadsOnItsThreadWhileTheTimerShowsIt)
{
    auto disc = MakeSampleDisc();
    const QJsonArray counts = PydicomCounts(disc->filePath(QStringLiteral("DICOMDIR")));
    Launched shell;
    NSMacTestDriver& driver = shell.driver;
    AppDelegate* app = &shell.delegate;
    CDicomDir* dir = ReadSampleDir(disc->path());
    ASSERT_NE(dir, nullptr);
    app->openSeries_ofDICOMDIR(dir->GetSeries(0, 0, 1), dir);
    ASSERT_NE(app->timerDICOMDIR, nullptr);
    EXPECT_EQ(app->getSelectedTab(), 1);
    EXPECT_EQ(driver.waits, std::vector<double>{0.05});
    // The timer ends itself once the series is in.
    QElapsedTimer waited;
    waited.start();
    while (app->timerDICOMDIR && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(app->timerDICOMDIR, nullptr);
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    ASSERT_EQ(app->getDocument()->getSeriesCount(), 1u);
    DICOMSeries* series = app->getDocument()->getSeries(uint64_t(0));
    EXPECT_EQ(series->getFrameCount(), unsigned(counts[1][1].toInt()));
    EXPECT_NE(series->getThumbnail(), nullptr);
    EXPECT_EQ(app->getDocument()->getActiveSeries(), 0);
}

TEST(AppOpeningTest, AQuitMidLoadLeavesNoJobRunning)
{
    auto disc = MakeGeneratedDisc(240, 12);
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    {
        // The quit arrives in the first pass: the load ends at the next turn of the event loop, which
        // comes between batches of files, keeping what was read of the first series (how much depends on
        // how fast the readers were, none at all on a loaded machine) and nothing of the others.
        Launched shell;
        NSMacTestDriver& driver = shell.driver;
        AppDelegate* app = &shell.delegate;
        QTimer::singleShot(0, [] { NSApp->terminate(); });
        app->openCommandLineDICOMDIRs({dicomdir});
        EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
        EXPECT_FALSE(app->clThread.IsRunning());
        ASSERT_EQ(app->getDocument()->getSeriesCount(), 12u);
        // (On a loaded machine the quit may come before any file was read.)
        EXPECT_LE(app->getDocument()->getSeries(uint64_t(0))->getFrameCount(), 20u);
        for (uint64_t i = 1; i < 12; ++i)
            EXPECT_EQ(app->getDocument()->getSeries(i)->getFrameCount(), 0u) << i;
        shell.terminate();
        EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
        EXPECT_TRUE(driver.alerts.empty());
    }
    {
        // A series loading on its thread: termination waits for the thread.
        Launched shell;
        NSMacTestDriver& driver = shell.driver;
        AppDelegate* app = &shell.delegate;
        CDicomDir* dir = ReadSampleDir(disc->path());
        ASSERT_NE(dir, nullptr);
        for (unsigned long r = 0; r < 3; ++r)
            app->openSeries_ofDICOMDIR(dir->GetSeries(0, 0, r), dir);
        shell.terminate();
        EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
        EXPECT_EQ(app->timerDICOMDIR, nullptr);
        EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
        EXPECT_TRUE(driver.alerts.empty());
    }
}

TEST(AppOpeningTest, TheDicomdirFilePanelAndTheCrop)
{
    Launched shell;
    NSMacTestDriver& driver = shell.driver;
    AppDelegate* app = &shell.delegate;
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/tmp/disc/DICOMDIR")});
    driver.panelAnswers.push_back(std::nullopt);
    EXPECT_EQ(app->selectDICOMDIRFile(), QStringLiteral("/tmp/disc/DICOMDIR"));
    EXPECT_EQ(app->pathURL.toLocalFile(), QStringLiteral("/tmp/disc/DICOMDIR"));
    EXPECT_TRUE(app->selectDICOMDIRFile().isEmpty());
    ASSERT_EQ(driver.panels.size(), 2u);
    const auto& panel = driver.panels[0];
    EXPECT_TRUE(panel.open);
    EXPECT_EQ(panel.title, QStringLiteral("Select DICOMDIR File"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Select"));
    EXPECT_TRUE(panel.canChooseFiles);
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);

    QTemporaryDir folder;
    const QString image =
        WriteImage(folder, QStringLiteral("one.dcm"),
                   {QStringLiteral("rows=32"), QStringLiteral("cols=40"), QStringLiteral("frames=2")});
    DICOMSeries* series = app->openFile(image);
    ASSERT_NE(series, nullptr);
    // The rectangle holds its right and bottom edges.
    app->cropToRectangle_Rect(series->getDICOMSeries(), CRect(4, 2, 23, 11));
    MCImage* cropped = series->getDICOMSeries()->GetImage(1);
    ASSERT_NE(cropped, nullptr);
    EXPECT_EQ(cropped->GetWidth(), 20);
    EXPECT_EQ(cropped->GetHeight(), 10);
}

TEST(AppOpeningTest, AZipOfTheDiscOpensEverySeriesFromAFolderRemovedAtQuit)
{
    auto disc = MakeSampleDisc();
    QJsonArray counts = PydicomCounts(disc->filePath(QStringLiteral("DICOMDIR")));
    ASSERT_EQ(counts.size(), 8);
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("disc.zip"));
    WriteZip(zip, "tree", disc->path());

    Launched shell;
    AppDelegate* app = &shell.delegate;
    const QStringList before = CacheEntries();
    shell.driver.panelAnswers.push_back(QStringList{zip});
    NSMenuItem item(QStringLiteral("Open Zip File..."), QStringLiteral("onMenuFileOpenZipFile:"));
    EXPECT_TRUE(item.sendAction());
    ASSERT_EQ(shell.driver.panels.size(), 1u);
    const auto& panel = shell.driver.panels[0];
    EXPECT_TRUE(panel.open && panel.canChooseFiles && !panel.canChooseDirectories &&
                !panel.allowsMultipleSelection);
    EXPECT_EQ(panel.title, QStringLiteral("Select Compressed (Zip) File"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Select"));
    EXPECT_EQ(panel.allowedFileTypes, QStringList{QStringLiteral("zip")});
    EXPECT_EQ(app->pathURL, QUrl::fromLocalFile(zip));
    EXPECT_TRUE(shell.driver.alerts.empty());

    // Gathered from the files, the series may come in another order than the disc's records.
    auto opened = OpenCounts(*app);
    auto expected = Expected(counts, 1, 0);
    std::sort(opened.begin(), opened.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(app->getDocument()->getActiveSeries(), 0);

    // The unpacked folder outlives the command (the series read from it) and goes at quit.
    QStringList added = CacheEntries();
    for (const QString& name : before)
        added.removeAll(name);
    ASSERT_EQ(added.size(), 1);
    const QString folder = NSFileManager::pathForDirectory(NSCachesDirectory) + QLatin1Char('/') + added[0];
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/DICOMDIR")));
    shell.terminate();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(AppOpeningTest, AZipThatLeavesItsFolderOrIsNoArchiveOpensNothingAndLeavesNothing)
{
    QTemporaryDir work;
    const QString image =
        WriteImage(work, QStringLiteral("one.dcm"), {QStringLiteral("rows=8"), QStringLiteral("cols=8")});
    const QString hostile = work.filePath(QStringLiteral("hostile.zip"));
    WriteZip(hostile, "hostile", work.path(), image);
    const QString notZip = work.filePath(QStringLiteral("plain.zip"));
    ASSERT_TRUE(QFile::copy(image, notZip));

    for (const QString& zip : {hostile, notZip})
    {
        Launched shell;
        AppDelegate* app = &shell.delegate;
        const QStringList before = CacheEntries();
        shell.driver.panelAnswers.push_back(QStringList{zip});
        app->onMenuFileOpenZipFile(nullptr);
        ASSERT_EQ(shell.driver.alerts.size(), 1u) << zip.toStdString();
        EXPECT_EQ(shell.driver.alerts[0].messageText,
                  QStringLiteral("The zip file could not be decompressed!"));
        EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
        EXPECT_EQ(CacheEntries(), before) << "the temporary folder is gone and nothing was put beside it";
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("abs"))));
        shell.terminate();
    }
}

// A one-megabyte zip holding a gigabyte of zeros in one entry: Open Zip File stops before unpacking it,
// with a warning naming the entry and the bound, leaves nothing in the cache, and stays small in memory;
// the user's setting lowers the bound.
TEST(AppOpeningTest, AZipBombStopsWithAWarningNamingItsEntry)
{
    const HostileFile bomb("zipbomb", QStringLiteral("bomb.zip"), {"1024"});
    ASSERT_EQ(bomb.made.exitCode, 0) << bomb.made.err;
    const testsupport::PeakRssGrowth peak;
    for (const int setting : {0, 100})
    {
        Launched shell;
        AppDelegate* app = &shell.delegate;
        if (setting)
            NSUserDefaults::standardUserDefaults().setInteger_forKey(setting,
                                                                     QStringLiteral("Zip Unpack Limit MB"));
        const QStringList before = CacheEntries();
        shell.driver.panelAnswers.push_back(QStringList{bomb.path});
        app->onMenuFileOpenZipFile(nullptr);
        ASSERT_EQ(shell.driver.alerts.size(), 1u);
        EXPECT_EQ(
            shell.driver.alerts[0].messageText,
            QStringLiteral("The zip file could not be decompressed: its entry \"IMAGES/BIG.dcm\" unpacks to "
                           "more than %1 MB!")
                .arg(setting ? setting : 256));
        EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
        EXPECT_EQ(CacheEntries(), before);
        EXPECT_LT(peak.KiB(), 500L * 1024) << "peak RSS growth in KiB";
        shell.terminate();
    }
}

// Entries that pass the total bound together name the archive's total, not the entry at which it passed;
// the count of entries is bounded by a setting beside the unpack limit, told by its own warning, and
// nothing is left in the cache either way.
TEST(AppOpeningTest, AZipPastItsTotalOrEntryCountIsToldSo)
{
    const HostileFile many("zipentries", QStringLiteral("many.zip"), {"20", "16"});
    ASSERT_EQ(many.made.exitCode, 0) << many.made.err;
    const HostileFile small("zipentries", QStringLiteral("small.zip"), {"3", "0"});
    ASSERT_EQ(small.made.exitCode, 0) << small.made.err;
    const struct
    {
        const QString& path;
        int entryLimit;
        QString warning;
    } cases[] = {
        {many.path, 0,
         QStringLiteral("The zip file could not be decompressed: its entries unpack to more than 256 MB in all!")},
        {small.path, 2, QStringLiteral("The zip file could not be decompressed: it holds more than 2 entries!")},
    };
    for (const auto& c : cases)
    {
        Launched shell;
        AppDelegate* app = &shell.delegate;
        if (c.entryLimit)
            NSUserDefaults::standardUserDefaults().setInteger_forKey(c.entryLimit, QStringLiteral("Zip Entry Limit"));
        const QStringList before = CacheEntries();
        shell.driver.panelAnswers.push_back(QStringList{c.path});
        app->onMenuFileOpenZipFile(nullptr);
        ASSERT_EQ(shell.driver.alerts.size(), 1u);
        EXPECT_EQ(shell.driver.alerts[0].messageText, c.warning);
        EXPECT_EQ(CacheEntries(), before);
        shell.terminate();
    }
}

// A zip of 20,000 empty entries (within the entry limit) unpacks, opens no series and says once that all
// its files were skipped and why; nothing stays in the cache.
TEST(AppOpeningTest, AZipOfManyEmptyEntriesSaysOnceThatEachWasSkipped)
{
    const HostileFile empty("zipentries", QStringLiteral("empty.zip"), {"20000", "0"});
    ASSERT_EQ(empty.made.exitCode, 0) << empty.made.err;
    Launched shell;
    AppDelegate* app = &shell.delegate;
    const QStringList before = CacheEntries();
    shell.driver.panelAnswers.push_back(QStringList{empty.path});
    app->onMenuFileOpenZipFile(nullptr);
    EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_TRUE(shell.driver.alerts[0].messageText.startsWith(
        QStringLiteral("20000 file(s) in \"empty.zip\" were skipped: 20000 because the file is empty.")))
        << shell.driver.alerts[0].messageText.toStdString();
    EXPECT_EQ(CacheEntries(), before);
    shell.terminate();
}

// A DICOMDIR whose records name files outside its folder, a device or a pipe opens its good image and
// says once which records were refused and why.
TEST(AppOpeningTest, RefusedDICOMDIRRecordsAreToldInOneWarning)
{
    QTemporaryDir disc;
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        testsupport::kHostileLoading, {"unsafedicomdir", disc.path().toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Launched shell;
    AppDelegate* app = &shell.delegate;
    app->openCommandLineDICOMDIRs({disc.filePath(QStringLiteral("DICOMDIR"))});
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    const QString text = shell.driver.alerts[0].messageText;
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("The DICOMDIR lists 5 file(s) that were refused and not opened:")))
        << text.toStdString();
    for (const char* line : {"\"..\\..\\etc\\passwd\": it leads outside the DICOMDIR's folder",
                             "\"/etc/passwd\": it leads outside the DICOMDIR's folder",
                             "\"\\dev\\zero\": it leads outside the DICOMDIR's folder",
                             "\"IMAGES\\PIPE\": it is no file but a device, pipe or folder",
                             "\"IMAGES\\SUB\": it is no file but a device, pipe or folder"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(app->getDocument()->getSeriesCount(), 1u);
    shell.terminate();
}

// A file of a million private elements out of tag order opens to its image through the File menu's
// open, within bounded memory.
TEST(AppOpeningTest, AMillionElementsOutOfOrderOpenInBoundedMemory)
{
    const HostileFile file("outoforder", QStringLiteral("falling.dcm"), {"1000000"});
    ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
    const testsupport::PeakRssGrowth peak;
    Launched shell;
    AppDelegate* app = &shell.delegate;
    app->application_openFiles({file.path});
    EXPECT_TRUE(shell.driver.alerts.empty());
    ASSERT_EQ(app->getDocument()->getSeriesCount(), 1u);
    MCImage* image = app->getDocument()->getSeries(0)->getDICOMSeries()->GetImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_LT(peak.KiB(), 500L * 1024) << "peak RSS growth in KiB";
    shell.terminate();
}

// A deflated file of a megabyte whose private element inflates to a gigabyte, and files whose private
// element holds 200 MB (plain, sparse on disc, or deflated), open to their image without a word, the
// element left in the file: memory stays far below the element's size.
TEST(AppOpeningTest, ADeflateBombAndLargePrivateValuesOpenLeftInTheirFiles)
{
    QTemporaryDir work;
    const std::string largeValue = QM_SOURCE_DIR "/tests/core/dicom/large_value.py";
    const QString names[] = {QStringLiteral("bomb.dcm"), QStringLiteral("plain.dcm"), QStringLiteral("deflated.dcm")};
    for (const QString& name : names)
    {
        const std::string path = work.filePath(name).toStdString();
        const testsupport::CommandResult made =
            name == QStringLiteral("bomb.dcm")
                ? testsupport::MakeHostileFixture(testsupport::kDeflateBomb, {path})
                : testsupport::MakeHostileFixture(largeValue,
                                                  {path, "209715200", name.section(QLatin1Char('.'), 0, 0).toStdString()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    const testsupport::PeakRssGrowth peak;
    Launched shell;
    AppDelegate* app = &shell.delegate;
    for (const QString& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        const size_t before = app->getDocument()->getSeriesCount();
        app->application_openFiles({work.filePath(name)});
        EXPECT_EQ(shell.driver.alerts.size(), 0u)
            << (shell.driver.alerts.empty() ? std::string() : shell.driver.alerts[0].messageText.toStdString());
        EXPECT_EQ(app->getDocument()->getSeriesCount(), before + 1);
    }
    EXPECT_LT(peak.KiB(), 200L * 1024) << "peak RSS growth in KiB";
    shell.terminate();
}

// Image > Save As of a file whose private element holds 200 MB writes that element byte for byte, as
// pydicom reads both files, within memory far below its size. With the file changed on disc since it was
// opened the save is refused naming the element, and the file chosen keeps its bytes.
TEST(AppOpeningTest, SaveAsCopiesALargePrivateValueThroughOrSaysWhyNot)
{
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("plain.dcm"));
    const testsupport::CommandResult made = testsupport::MakeHostileFixture(
        QM_SOURCE_DIR "/tests/core/dicom/large_value.py", {source.toStdString(), "209715200", "plain"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const testsupport::PeakRssGrowth peak;
    Launched shell;
    AppDelegate* app = &shell.delegate;
    app->application_openFiles({source});
    ASSERT_EQ(app->getDocument()->getSeriesCount(), 1u);
    NSMenuItem* saveAs = apptest::MenuItem({QStringLiteral("Image"), QStringLiteral("Save As")}, 5280);
    ASSERT_NE(saveAs, nullptr);
    const QString out = work.filePath(QStringLiteral("out.dcm"));
    shell.driver.panelAnswers.push_back(QStringList{out});
    EXPECT_TRUE(saveAs->sendAction());
    NSApp->sendPendingEvents();
    EXPECT_EQ(shell.driver.alerts.size(), 0u);
    EXPECT_LT(peak.KiB(), 200L * 1024) << "peak RSS growth in KiB";
    const testsupport::CommandResult same = testsupport::Run(
        {testsupport::kPython, "-c",
         "import sys, pydicom\n"
         "a, b = (pydicom.dcmread(p)[0x00091010].value for p in sys.argv[1:])\n"
         "print(len(b), a == b)\n",
         source.toStdString(), out.toStdString()});
    EXPECT_EQ(same.out, "209715200 True\n") << same.err;

    std::ofstream(source.toStdString(), std::ios::app | std::ios::binary) << "changed";
    const QString kept = work.filePath(QStringLiteral("kept.dcm"));
    std::ofstream(kept.toStdString(), std::ios::binary) << "the file before";
    shell.driver.panelAnswers.push_back(QStringList{kept});
    EXPECT_TRUE(saveAs->sendAction());
    NSApp->sendPendingEvents();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    const QString text = shell.driver.alerts[0].messageText;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file could not be saved.\nThe value of element (0009,1010) is "
                                               "still in ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("changed on disc"))) << text.toStdString();
    EXPECT_EQ(testsupport::ReadWholeFile(kept.toStdString()), "the file before");
    shell.terminate();
}

namespace
{
// The number of files of each series among the files, as pydicom groups them by Series Instance UID
// (files it cannot read are left out); sorted.
std::vector<unsigned long> PydicomSeriesSizes(const QStringList& files)
{
    static const char* script = R"(
import collections, sys, pydicom
sizes = collections.Counter()
for path in sys.argv[1:]:
    try:
        sizes[pydicom.dcmread(path).SeriesInstanceUID] += 1
    except Exception:
        pass
print(" ".join(str(n) for n in sorted(sizes.values())))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + files);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<unsigned long> sizes;
    for (const QString& n : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        sizes.push_back(n.trimmed().toULong());
    return sizes;
}

std::vector<unsigned long> OpenSeriesSizes(AppDelegate& app, uint64_t from = 0)
{
    std::vector<unsigned long> sizes;
    for (uint64_t i = from; i < app.getDocument()->getSeriesCount(); ++i)
        sizes.push_back(app.getDocument()->getSeries(i)->getFileCount());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        if (QFileInfo(path).fileName() != QStringLiteral("DICOMDIR")) files << path;
    }
    files.sort();
    return files;
}

// The series the views show: the active one, in a tile of the series view.
DICOMSeries* ShownSeries(AppDelegate& app)
{
    DICOMSeries* active = app.getDocument()->getSeries();
    return active && app.getSeriesTile(active) >= 0 ? active : nullptr;
}
} // namespace

TEST(AppOpeningTest, FilesOfSeveralSeriesOnTheCommandLineMakeOneSeriesEachAndTheRestIsToldOnce)
{
    auto disc = MakeGeneratedDisc(12, 3);
    QStringList files = FilesBelow(disc->filePath(QStringLiteral("DICOM")));
    ASSERT_EQ(files.size(), 12);
    const std::vector<unsigned long> expected = PydicomSeriesSizes(files);
    ASSERT_EQ(expected, (std::vector<unsigned long>{4, 4, 4}));
    // Beside them: a text file, and a DICOM file cut short inside its header.
    QTemporaryDir other;
    const QString notes = other.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFileBytes(notes, "not an image\n"));
    const QString cut = other.filePath(QStringLiteral("cut.dcm"));
    ASSERT_TRUE(QFile::copy(files.front(), cut));
    ASSERT_TRUE(QFile(cut).resize(200));

    Launched shell;
    AppDelegate& app = shell.delegate;
    app.openCommandLineFiles(QStringList{notes} + files + QStringList{cut});
    EXPECT_EQ(OpenSeriesSizes(app), expected);
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    EXPECT_NE(ShownSeries(app), nullptr);
    // One message, after the series opened, naming each file with its reason.
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    const QString message = shell.driver.alerts[0].messageText;
    EXPECT_TRUE(message.contains(QStringLiteral("notes.txt: it is not a DICOM file"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("cut.dcm: its header is cut short"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("the file ends at byte 200"))) << message.toStdString();
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppOpeningTest, AFolderOnTheCommandLineOpensEverySeriesBelowItAndOneHandedOverIsShown)
{
    auto first = MakeGeneratedDisc(6, 2);
    auto second = MakeGeneratedDisc(6, 3);
    Launched shell;
    AppDelegate& app = shell.delegate;
    // At start: the disc's folder, its DICOMDIR left aside as a folder open leaves it.
    app.openCommandLineFiles({first->path()});
    EXPECT_EQ(OpenSeriesSizes(app), PydicomSeriesSizes(FilesBelow(first->path())));
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 2u);
    EXPECT_EQ(ShownSeries(app), app.getDocument()->getSeries(uint64_t(0)));
    EXPECT_TRUE(shell.driver.alerts.empty());

    // Handed over later: its series come after the open ones, and the first of them is shown.
    app.openCommandLineFiles({second->filePath(QStringLiteral("DICOM"))});
    EXPECT_EQ(OpenSeriesSizes(app, 2), PydicomSeriesSizes(FilesBelow(second->path())));
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 5u);
    EXPECT_EQ(ShownSeries(app), app.getDocument()->getSeries(uint64_t(2)));
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    EXPECT_TRUE(shell.driver.alerts.empty());

    // An empty folder opens nothing and says so.
    QTemporaryDir empty;
    app.openCommandLineFiles({empty.path()});
    EXPECT_EQ(app.getDocument()->getSeriesCount(), 5u);
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_TRUE(shell.driver.alerts[0].messageText.contains(QStringLiteral("no DICOM file in the folder")))
        << shell.driver.alerts[0].messageText.toStdString();
}

namespace
{
// The Cancel button of the progress window a command shows in front of the main window; null when none
// is shown.
QPushButton* ShownProgressCancel(QWidget* main)
{
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        if (top == main || !top->isVisible()) continue;
        if (auto* button = top->findChild<QPushButton*>(QStringLiteral("buttonCancel")))
            if (button->isVisible()) return button;
    }
    return nullptr;
}
} // namespace

// A file opened by the delegate, File > Open File, a folder and files named on the command line gather
// their trees (and the file opens read their series) on jobs: while the first job is held, a window timer
// fires, the status area counts the read, and a key reaches the window; a Cancel or a quit then opens
// nothing and says nothing, and a read let go opens what the command opened before, as pydicom groups the
// files.
TEST(AppOpeningTest, TreesAreGatheredOnJobsWhileTheWindowAnswersAndAQuitOrCancelOpensNothing)
{
    QTemporaryDir folder;
    const QString image =
        WriteImage(folder, QStringLiteral("one.dcm"),
                   {QStringLiteral("rows=32"), QStringLiteral("cols=40"), QStringLiteral("frames=2")});
    auto disc = MakeGeneratedDisc(9, 3);
    const QString discFolder = disc->filePath(QStringLiteral("DICOM"));
    const QStringList files = FilesBelow(discFolder);
    ASSERT_EQ(files.size(), 9);
    const std::vector<unsigned long> expected = PydicomSeriesSizes(files);
    ASSERT_EQ(expected, (std::vector<unsigned long>{3, 3, 3}));

    enum class Command
    {
        OpenFile,
        OpenFileMenu,
        CommandLineFiles,
        CommandLineFolder
    };
    enum class During
    {
        Nothing,
        Cancel,
        Quit
    };
    // The series the delegate's openFile returned; null for the other commands.
    DICOMSeries* returned = nullptr;
    const auto run = [&](Launched& shell, Command command)
    {
        AppDelegate& app = shell.delegate;
        returned = nullptr;
        if (command == Command::OpenFile)
            returned = app.openFile(image);
        else if (command == Command::OpenFileMenu)
        {
            shell.driver.panelAnswers.push_back(QStringList{image});
            NSMenuItem item(QStringLiteral("Open File..."), QStringLiteral("onMenuFileOpenFile:"));
            EXPECT_TRUE(item.sendAction());
        }
        else if (command == Command::CommandLineFiles)
            app.openCommandLineFiles(files);
        else
            app.openCommandLineFiles({discFolder});
    };
    const auto expectOpened = [&](AppDelegate& app, Command command)
    {
        if (command == Command::OpenFile || command == Command::OpenFileMenu)
        {
            ASSERT_EQ(app.getDocument()->getSeriesCount(), 1u);
            DICOMSeries* series = app.getDocument()->getSeries(uint64_t(0));
            if (command == Command::OpenFile)
            {
                EXPECT_EQ(returned, series);
            }
            EXPECT_EQ(series->getFrameCount(), 2u);
            EXPECT_EQ(series->getDICOMSeries()->GetImage(0)->GetWidth(), 40);
            EXPECT_NE(series->getThumbnail(), nullptr);
        }
        else
            EXPECT_EQ(OpenSeriesSizes(app), expected);
        EXPECT_EQ(app.getDocument()->getActiveSeries(), 0);
        EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    };

    heldread::HeldFileRead hold(CDICOMDIRThread::beforeFileRead);
    for (const Command command :
         {Command::OpenFile, Command::OpenFileMenu, Command::CommandLineFiles, Command::CommandLineFolder})
        // The quit goes last: it ends the shell.
        for (const During during : {During::Nothing, During::Cancel, During::Quit})
        {
            SCOPED_TRACE(::testing::Message() << "command " << int(command) << ", during " << int(during));
            Launched shell;
            AppDelegate* app = &shell.delegate;
            QWidget* window = app->getMainWindow();
            ASSERT_NE(window, nullptr);
            heldread::KeyCounter keys;
            window->installEventFilter(&keys);
            hold.Reset();
            bool fired = false;
            QString loading;
            heldread::WhileHeld poll(
                hold, window, keys,
                [&]
                {
                    fired = true;
                    if (!app->textFieldLoading->isVisible()) return false;
                    loading = app->textFieldLoading->text();
                    return true;
                },
                [&]
                {
                    if (during == During::Nothing)
                        hold.release = true;
                    else if (during == During::Quit)
                        NSApp->terminate();
                    // Open File's Cancel is its progress window's, in front of the main window.
                    else if (command != Command::OpenFileMenu)
                        app->buttonStopLoading->click();
                    else if (QPushButton* cancel = ShownProgressCancel(window))
                        cancel->click();
                    else
                        ADD_FAILURE() << "no progress window with a Cancel";
                });
            run(shell, command);
            EXPECT_TRUE(fired);
            EXPECT_EQ(keys.presses, 1);
            EXPECT_EQ(loading, QStringLiteral("Loading image 0 of 1"));
            EXPECT_NE(hold.reader.load(), std::this_thread::get_id());
            EXPECT_FALSE(app->textFieldLoading->isVisible());
            EXPECT_TRUE(shell.driver.alerts.empty());
            if (during == During::Nothing)
            {
                expectOpened(*app, command);
                continue;
            }
            EXPECT_EQ(returned, nullptr);
            EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
            if (during == During::Quit)
            {
                // The job ended before the command returned.
                EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
                EXPECT_FALSE(app->clThread.IsRunning());
                continue;
            }
            // A cancelled job ends on its own and is cleared; the command then opens what it opens.
            hold.release = true;
            QElapsedTimer waited;
            waited.start();
            while (app->clThread.IsRunning() && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
            EXPECT_EQ(app->getDocument()->getSeriesCount(), 0u);
            run(shell, command);
            expectOpened(*app, command);
            EXPECT_TRUE(shell.driver.alerts.empty());
        }
}

// A series closed from the pane while a job gathers a tree (closing deletes the trees no open series
// uses) leaves the job's tree alone: the files then open grouped as pydicom groups them.
TEST(AppOpeningTest, ClosingASeriesWhileATreeIsGatheredKeepsTheJobsTree)
{
    QTemporaryDir folder;
    const QString image =
        WriteImage(folder, QStringLiteral("one.dcm"), {QStringLiteral("rows=8"), QStringLiteral("cols=8")});
    auto disc = MakeGeneratedDisc(6, 2);
    const QStringList files = FilesBelow(disc->filePath(QStringLiteral("DICOM")));
    const std::vector<unsigned long> expected = PydicomSeriesSizes(files);
    ASSERT_EQ(expected, (std::vector<unsigned long>{3, 3}));

    heldread::HeldFileRead hold(CDICOMDIRThread::beforeFileRead);
    hold.release = true;
    Launched shell;
    AppDelegate& app = shell.delegate;
    ASSERT_NE(app.openFile(image), nullptr);
    hold.Reset();
    unsigned long treesAfterClose = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         if (!hold.held) return;
                         poll.stop();
                         // The file's series and its tree go; the tree being gathered stays. The pane
                         // closes it (File > Close would stop the gathering).
                         app.closeSeries(app.getDocument()->getSeries(uint64_t(0)));
                         EXPECT_EQ(app.getDocument()->getSeriesCount(), 0u);
                         treesAfterClose = theAppl.GetDicomDirCount();
                         hold.release = true;
                     });
    poll.start();
    app.openCommandLineFiles(files);
    EXPECT_EQ(treesAfterClose, 1UL);
    EXPECT_EQ(OpenSeriesSizes(app), expected);
    EXPECT_TRUE(shell.driver.alerts.empty());
}

// 3,000 files of 10 series named on the command line open as the 10 series pydicom groups them into,
// their headers read by the grouping job.
TEST(AppOpeningTest, ThreeThousandFilesOfTenSeriesOnTheCommandLineOpenAsTenSeries)
{
    QTemporaryDir disc;
    // Small frames: the count of files is what matters here.
    Python3Output({QStringLiteral(QM_SOURCE_DIR "/bench/make_tarnwick_disc.py"), disc.path(),
                   QStringLiteral("3000"), QStringLiteral("10"), QStringLiteral("8")});
    const QStringList files = FilesBelow(disc.path());
    ASSERT_EQ(files.size(), 3000);
    const std::vector<unsigned long> expected = PydicomSeriesSizes(files);
    ASSERT_EQ(expected, std::vector<unsigned long>(10, 300));

    Launched shell;
    AppDelegate& app = shell.delegate;
    app.openCommandLineFiles(files);
    EXPECT_EQ(OpenSeriesSizes(app), expected);
    unsigned long frames = 0;
    for (uint64_t i = 0; i < app.getDocument()->getSeriesCount(); ++i)
        frames += app.getDocument()->getSeries(i)->getFrameCount();
    EXPECT_EQ(frames, 3000UL);
    EXPECT_NE(ShownSeries(app), nullptr);
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    EXPECT_TRUE(shell.driver.alerts.empty());
}

// Files whose frames cannot be made (here, frames that claim 65535 x 65535 pixels) open to their series
// and say why once, whether opened by the File menu or grouped from the command line.
TEST(AppOpeningTest, FilesWhoseFramesCannotBeMadeSayWhyOnce)
{
    QTemporaryDir dir;
    const testsupport::CommandResult made = testsupport::Run(
        {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/hostile_frames.py",
         dir.path().toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* name : {"j2k.dcm", "jpeg.dcm", "jpegls.dcm", "rle.dcm"})
    for (const bool grouped : {false, true})
    {
        SCOPED_TRACE(std::string(name) + (grouped ? " from the command line" : " from the File menu"));
        Launched shell;
        AppDelegate& app = shell.delegate;
        const QString path = dir.filePath(QString::fromUtf8(name));
        if (grouped)
            app.openCommandLineFiles({path});
        else
            app.application_openFiles({path});
        ASSERT_EQ(shell.driver.alerts.size(), 1u);
        EXPECT_TRUE(shell.driver.alerts[0].messageText.contains(QStringLiteral("65535 x 65535 pixels")))
            << shell.driver.alerts[0].messageText.toStdString();
        shell.terminate();
    }
}

// Files whose pixel data no image can be made from, of every kind tests/core/pixel/unusable_pixels.py
// writes (bits, sizes, frame counts, samples, RLE offsets, files cut inside their pixels), say why once
// per open, through the File menu's Open File and from the command line, never as a bare placeholder:
// the core's reason for the frame it could not make, or how much of the pixel data the file holds (as
// dcmdump finds those files cut short too).
TEST(AppOpeningTest, FilesWithUnusablePixelDataSayWhyOnce)
{
    QTemporaryDir dir;
    const testsupport::CommandResult made = testsupport::Run(
        {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/unusable_pixels.py",
         dir.path().toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const char* const undecoded = "frame 0 could not be decoded";
    const std::map<QString, const char*> reasons = {
        {QStringLiteral("bits_0.dcm"), "0 bits allocated a sample are not decoded"},
        {QStringLiteral("bits_64.dcm"), "64 bits allocated a sample are not decoded"},
        {QStringLiteral("stored_above_allocated.dcm"), "Bits Stored 16 exceeds Bits Allocated 8"},
        {QStringLiteral("columns_65535.dcm"), undecoded},
        {QStringLiteral("rows_65535.dcm"), undecoded},
        // These two open: -1 frames counts nothing, so the one frame the data holds shows, and the core
        // makes an image of the first of three samples called monochrome.
        {QStringLiteral("frames_minus_1.dcm"), nullptr},
        {QStringLiteral("empty_pixel_data.dcm"), undecoded},
        {QStringLiteral("rows_0.dcm"), undecoded},
        {QStringLiteral("samples_3_monochrome.dcm"), nullptr},
        {QStringLiteral("samples_5.dcm"), undecoded},
        {QStringLiteral("rle_bad_offsets.dcm"), undecoded},
        {QStringLiteral("cut_explicit.dcm"),
         "its pixel data is cut short (the file holds 156 of its 256 bytes)"},
        {QStringLiteral("cut_implicit.dcm"),
         "its pixel data is cut short (the file holds 156 of its 256 bytes)"},
        {QStringLiteral("cut_rle.dcm"), "its pixel data is cut short (the file holds 270 of its 322 bytes)"},
        {QStringLiteral("cut_jpeg.dcm"),
         "its pixel data is cut short (the file holds 870 of its 1724 bytes)"},
    };
    const QStringList names = QString::fromStdString(made.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(size_t(names.size()), reasons.size());
    for (const QString& name : names)
        for (const bool grouped : {false, true})
        {
            SCOPED_TRACE(name.toStdString() + (grouped ? " from the command line" : " from the File menu"));
            ASSERT_EQ(reasons.count(name), 1u);
            const QString path = dir.filePath(name);
            Launched shell;
            AppDelegate& app = shell.delegate;
            if (grouped)
                app.openCommandLineFiles({path});
            else
            {
                shell.driver.panelAnswers.push_back(QStringList{path});
                NSMenuItem item(QStringLiteral("Open File..."), QStringLiteral("onMenuFileOpenFile:"));
                EXPECT_TRUE(item.sendAction());
            }
            if (!reasons.at(name))
            {
                EXPECT_TRUE(shell.driver.alerts.empty());
                ASSERT_EQ(app.getDocument()->getSeriesCount(), 1u);
                EXPECT_NE(app.getDocument()->getSeries(uint64_t(0))->getDICOMSeries()->GetImage(0), nullptr);
            }
            else
            {
                ASSERT_EQ(shell.driver.alerts.size(), 1u);
                EXPECT_TRUE(shell.driver.alerts[0].messageText.contains(QString::fromUtf8(reasons.at(name))))
                    << shell.driver.alerts[0].messageText.toStdString();
            }
            shell.terminate();
        }
}
namespace
{
long CurrentRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

// A read of a file of a million elements stopped while it runs: File > Open File by its progress
// window's Cancel or by Ctrl+W typed to that window, the command line by the status area's Cancel or by
// Ctrl+W typed to the main window. Nothing opens, nothing is told as unreadable (a stop during the
// series' load says it was cancelled), and the memory the read had taken goes back to the system (as
// /proc counts it; the read holds several hundred MB).
TEST(AppOpeningTest, AReadStoppedByCancelOrCtrlWOpensNothingSaysSoAndGivesItsMemoryBack)
{
    const HostileFile file("outoforder", QStringLiteral("falling.dcm"), {"1000000"});
    ASSERT_EQ(file.made.exitCode, 0) << file.made.err;
    for (const bool fileMenu : {true, false})
        for (const bool key : {false, true})
        {
            SCOPED_TRACE(std::string(fileMenu ? "File > Open File" : "command line") +
                         (key ? ", Ctrl+W" : ", Cancel"));
            Launched shell;
            AppDelegate& app = shell.delegate;
            QWidget* window = app.getMainWindow();
            ASSERT_NE(window, nullptr);
            bool sent = false;
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout,
                             [&]
                             {
                                 // Once a read is under way and the window shows it.
                                 if (sent || !app.clThread.IsRunning()) return;
                                 QPushButton* cancel =
                                     fileMenu ? ShownProgressCancel(window) : app.buttonStopLoading;
                                 if (!cancel || !cancel->isVisible()) return;
                                 sent = true;
                                 if (!key)
                                     cancel->click();
                                 else
                                     NSMacTestDriver::typeKey(fileMenu ? cancel->window() : window, Qt::Key_W,
                                                              Qt::ControlModifier);
                             });
            const long before = CurrentRssKiB();
            poll.start();
            if (fileMenu)
            {
                shell.driver.panelAnswers.push_back(QStringList{file.path});
                NSMenuItem item(QStringLiteral("Open File..."), QStringLiteral("onMenuFileOpenFile:"));
                EXPECT_TRUE(item.sendAction());
            }
            else
                app.openCommandLineFiles({file.path});
            poll.stop();
            QElapsedTimer waited;
            waited.start();
            while (app.clThread.IsRunning() && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_TRUE(sent);
            EXPECT_EQ(app.getDocument()->getSeriesCount(), 0u);
            for (const auto& alert : shell.driver.alerts)
                EXPECT_TRUE(alert.messageText.contains(QStringLiteral("cancelled")) &&
                            !alert.messageText.contains(QStringLiteral("could not be read:")))
                    << alert.messageText.toStdString();
            EXPECT_LT(CurrentRssKiB() - before, 100L * 1024) << "RSS growth in KiB after the stop";
            shell.terminate();
        }
}
