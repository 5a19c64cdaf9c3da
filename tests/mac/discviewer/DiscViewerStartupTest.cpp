// The disc viewer at start-up: the DICOMDIR beside its bundle opened (counts checked against pydicom),
// the password asked for again until it opens the protected files, Cancel opening nothing, and the
// warning when no DICOMDIR lies beside the bundle.
#include "DiscViewerTestSupport.h"

#include "CDicomDir.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSFileManager.h"
#include "NSMenu.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using Counts = std::vector<std::pair<long, long>>;

// [files, frames] of every series of the file set, in record order, as pydicom reads it.
Counts PydicomCounts(const QString& dicomdir)
{
    const QJsonArray array =
        QJsonDocument::fromJson(QByteArray::fromStdString(Fixture({QStringLiteral("counts"), dicomdir}))).array();
    Counts counts;
    for (const auto& series : array) counts.emplace_back(series[0].toInt(), series[1].toInt());
    return counts;
}

Counts OpenCounts(AppDelegate& app)
{
    Counts counts;
    for (uint64_t i = 0; i < app.getDocument()->getSeriesCount(); ++i)
        counts.emplace_back(long(app.getDocument()->getSeries(i)->getFileCount()),
                            long(app.getDocument()->getSeries(i)->getFrameCount()));
    return counts;
}

QString AnyImageFile(const QString& disc)
{
    QDirIterator it(disc + QStringLiteral("/DICOM"), QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}
} // namespace

TEST(DiscViewerStartup, OpensEverySeriesOfTheDICOMDIRBesideItsBundleWithoutMovingTheWorkingFolder)
{
    auto disc = MakeSampleDisc();
    const Counts expected = PydicomCounts(disc->filePath(QStringLiteral("DICOMDIR")));
    ASSERT_FALSE(expected.empty());
    const QString workingFolder = QDir::currentPath();
    disctest::Shell disc_viewer(disc->path());
    apptest::Shell& shell = disc_viewer.shell;
    CDicomDir::m_bOneSeriesPerMGFile = false;
    const QString documents = NSFileManager::pathForDirectory(NSDocumentDirectory);
    const bool hadDocuments = QFileInfo::exists(documents);
    ASSERT_FALSE(QFileInfo::exists(documents + QStringLiteral("/Kelmo Data")));
    shell.launch();
    EXPECT_TRUE(shell.driver.alerts.empty());
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(OpenCounts(shell.delegate), expected);
    // It has no database, templates or dictionaries: nothing is written into the user's documents.
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("/Kelmo Data")));
    EXPECT_EQ(QFileInfo::exists(documents), hadDocuments);
    // The loaders share the process's working folder: it is never changed to find the disc.
    EXPECT_EQ(QDir::currentPath(), workingFolder);
    // The splitting options were absent: both are on and stored as 2; the readers' own switches are
    // back to their values outside a read.
    EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("One Series Per US File")), 2);
    EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("One Series Per MG File")), 2);
    EXPECT_TRUE(CDicomDir::m_bOneSeriesPerUSFile);
    EXPECT_TRUE(CDicomDir::m_bOneSeriesPerMGFile);
    EXPECT_FALSE(CDicomDir::m_bSeriesPerUSFile);
    EXPECT_TRUE(CDicomDir::m_bSeriesPerMGFile);
}

TEST(DiscViewerStartup, WithoutADICOMDIRBesideTheBundleItWarnsAndTheFileMenuStillOpensFiles)
{
    auto disc = MakeSampleDisc();
    // The bundle one folder down: the disc's DICOMDIR is not beside it.
    disctest::Shell disc_viewer(disc->filePath(QStringLiteral("viewer")));
    apptest::Shell& shell = disc_viewer.shell;
    shell.launch();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    // It says where it looked and how to open a DICOMDIR after all.
    const QString looked = QFileInfo(disc->filePath(QStringLiteral("viewer"))).absoluteFilePath();
    EXPECT_EQ(
        shell.driver.alerts[0].messageText,
        QStringLiteral("The DICOMDIR file could not be found: no file \"%1/DICOMDIR\" lies beside the "
                       "program. Open a disc's DICOMDIR with File > Open All Series in DICOMDIR..., or its "
                       "images with File > Open File....")
            .arg(looked));
    EXPECT_EQ(shell.driver.alerts[0].title, QStringLiteral("Ostrane"));
    EXPECT_EQ(shell.delegate.getDocument()->getSeriesCount(), 0u);

    NSMenuItem* open = apptest::MenuItem({QStringLiteral("File")}, 1012);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(shell.delegate.validateMenuItem(open));
    const QString file = AnyImageFile(disc->path());
    shell.driver.panelAnswers.push_back(QStringList{file});
    EXPECT_TRUE(open->sendAction());
    EXPECT_EQ(shell.driver.unansweredPanels, 0);
    EXPECT_EQ(shell.delegate.getDocument()->getSeriesCount(), 1u);
}

TEST(DiscViewerStartup, AProtectedDiscAsksAgainUntilThePasswordOpensItAndCancelOpensNothing)
{
    auto plain = MakeSampleDisc();
    const Counts expected = PydicomCounts(plain->filePath(QStringLiteral("DICOMDIR")));
    auto disc = MakeSampleDisc(QStringLiteral("disc key"));
    {
        disctest::Shell disc_viewer(disc->path());
        apptest::Shell& shell = disc_viewer.shell;
        apptest::AnswerPasswords(shell.driver, {"wrong", "disc key"});
        shell.launch();
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        EXPECT_TRUE(shell.driver.alerts.empty());
        EXPECT_EQ(OpenCounts(shell.delegate), expected);
    }
    {
        disctest::Shell disc_viewer(disc->path());
        apptest::Shell& shell = disc_viewer.shell;
        apptest::AnswerPasswords(shell.driver, {"wrong", nullptr});
        shell.launch();
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        EXPECT_TRUE(shell.driver.alerts.empty());
        // Nothing of the disc, its unprotected series included.
        EXPECT_EQ(shell.delegate.getDocument()->getSeriesCount(), 0u);
    }
}

TEST(DiscViewerStartup, TheFolderThatHoldsTheApplication)
{
    struct Case
    {
        const char* bundle;
        const char* folder;
    };
    for (const Case& c : {Case{"/media/disc/Ostrane.app", "/media/disc/"}, Case{"/media/disc/bin", "/media/disc/bin/"},
                          Case{"/Ostrane.app", "/"}})
    {
        NSBundle::setMainBundlePath(QString::fromLatin1(c.bundle));
        EXPECT_EQ(AppDelegate::applicationFolder(), QString::fromLatin1(c.folder)) << c.bundle;
    }
    // The installed bundle reaches its resources through a link: the folder the program started in
    // is where a disc may lie. A bundle copied onto a disc has its resources in it.
    QTemporaryDir tree;
    const QString data = tree.filePath(QStringLiteral("share/Ostrane.app/Contents/Resources"));
    const QString installed = tree.filePath(QStringLiteral("lib/Ostrane.app"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/Contents")));
    ASSERT_TRUE(QFile::link(data, installed + QStringLiteral("/Contents/Resources")));
    NSBundle::setMainBundlePath(installed);
    EXPECT_EQ(AppDelegate::applicationFolder(), QDir::currentPath() + QLatin1Char('/'));
    const QString onDisc = tree.filePath(QStringLiteral("disc/Ostrane.app"));
    ASSERT_TRUE(QDir().mkpath(onDisc + QStringLiteral("/Contents/Resources")));
    NSBundle::setMainBundlePath(onDisc);
    EXPECT_EQ(AppDelegate::applicationFolder(), tree.filePath(QStringLiteral("disc/")));
    NSBundle::setMainBundlePath(QString());
}

// Installed, the program lies in a folder without a disc: a DICOMDIR named on the command line is
// opened as it stands, with no word about the folder of the program.
TEST(DiscViewerStartup, ADICOMDIRNamedOnTheCommandLineOpensWithoutLookingBesideTheBundle)
{
    auto disc = MakeSampleDisc();
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    const Counts expected = PydicomCounts(dicomdir);
    QTemporaryDir installed;
    disctest::Shell disc_viewer(installed.filePath(QStringLiteral("bin")));
    apptest::Shell& shell = disc_viewer.shell;
    CDicomDir::m_bOneSeriesPerMGFile = false;
    // As the program does: the paths are told before launching, opened once the window is up.
    shell.delegate.setCommandLinePaths({dicomdir});
    shell.launch();
    EXPECT_TRUE(shell.driver.alerts.empty());
    EXPECT_TRUE(shell.delegate.getMainWindow()->isVisible());
    shell.delegate.openCommandLineFiles({dicomdir});
    shell.delegate.openCommandLineDICOMDIRs({dicomdir});
    EXPECT_TRUE(shell.driver.alerts.empty());
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(OpenCounts(shell.delegate), expected);
}

// With nothing named and no disc beside it, the window is up and empty, and the warning waits in front
// of it without holding the program.
TEST(DiscViewerStartup, WithNothingToOpenTheWindowIsUpAndTheWarningDoesNotHoldIt)
{
    QTemporaryDir installed;
    disctest::Shell disc_viewer(installed.filePath(QStringLiteral("bin")));
    apptest::Shell& shell = disc_viewer.shell;
    shell.launch();
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_FALSE(shell.driver.alerts[0].modal);
    EXPECT_TRUE(shell.driver.alerts[0].messageText.startsWith(
        QStringLiteral("The DICOMDIR file could not be found: ")));
    EXPECT_TRUE(shell.delegate.getMainWindow()->isVisible());
    EXPECT_EQ(shell.delegate.getDocument()->getSeriesCount(), 0u);
    NSMenuItem* open = apptest::MenuItem({QStringLiteral("File")}, 1012);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(shell.delegate.validateMenuItem(open));
}
