// The disc viewer's bundle as built: it carries its Mendrel library, its main window and its quick start
// guide (read with poppler), finds its libraries in the bundle only, and holds nothing of the
// database page, the network page or the batch windows (binutils' nm and readelf).
#include "DiscViewerTestSupport.h"

#include "HelpBookTestSupport.h"
#include "NSWorkspace.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
const QString kBundle = QStringLiteral(QM_OSTRANE_BUNDLE);

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

TEST(DiscViewerBundle, HoldsItsLibraryWindowAndGuideAndFindsItsLibrariesInTheBundleOnly)
{
    const QString program = kBundle + QStringLiteral("/Contents/MacOS/ostrane");
    for (const QString& part : {program, kBundle + QStringLiteral("/Contents/MacOS/libmendrel.so"),
                                kBundle + QStringLiteral("/Contents/Resources/NSMainWindow.ui")})
        EXPECT_TRUE(QFileInfo(part).isFile()) << part.toStdString();
    const QString dynamic = Output(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    const QRegularExpression path(QStringLiteral(R"(\((RUNPATH|RPATH)\)\s+Library \w+: \[([^\]]*)\])"));
    QStringList paths;
    for (auto it = path.globalMatch(dynamic); it.hasNext();) paths << it.next().captured(2);
    // Beside itself, then the bundle's Frameworks; the last two serve ldd through the installed link
    // bin/ostrane and lie inside the bundle on a disc too. Never a folder of the build or the system.
    ASSERT_EQ(paths.size(), 1);
    const QStringList entries = paths[0].split(QLatin1Char(':'));
    ASSERT_EQ(entries.size(), 4) << paths[0].toStdString();
    EXPECT_EQ(entries[0], QStringLiteral("$ORIGIN"));
    EXPECT_EQ(entries[1], QStringLiteral("$ORIGIN/../Frameworks"));
    for (const QString& entry : entries)
        EXPECT_TRUE(entry.startsWith(QStringLiteral("$ORIGIN"))) << entry.toStdString();
    // An RPATH, which reaches the dependencies of the libraries and plug-ins it carries.
    EXPECT_TRUE(dynamic.contains(QStringLiteral("(RPATH)")));

    const QString guide = kBundle + QStringLiteral("/Contents/Resources/Guide/ostrane-qsg.pdf");
    EXPECT_TRUE(Output(QStringLiteral("pdftotext"), {guide, QStringLiteral("-")})
                    .startsWith(QStringLiteral("Ostrane Quick Start Guide")));
    // The Help menu's command opens that file.
    QTemporaryDir folder;
    disctest::BundleIn bundle(folder.path());
    apptest::Shell shell;
    shell.delegate.onMenuHelpQuickStartGuide(nullptr);
    ASSERT_EQ(shell.driver.openedURLs.size(), 1u);
    EXPECT_TRUE(QFileInfo(shell.driver.openedURLs[0].toLocalFile()).isFile());
    EXPECT_EQ(QFileInfo(shell.driver.openedURLs[0].toLocalFile()).fileName(), QStringLiteral("ostrane-qsg.pdf"));
}

TEST(DiscViewerBundle, TheProgramDefinesNoDatabasePageNetworkPageOrBatchWindow)
{
    const QString symbols = Output(QStringLiteral("nm"), {QStringLiteral("-C"), QStringLiteral("--defined-only"),
                                                          kBundle + QStringLiteral("/Contents/MacOS/ostrane")});
    ASSERT_TRUE(symbols.contains(QStringLiteral("AppDelegate::openDiscDICOMDIR")));
    for (const char* name : {"NSViewDatabase", "NSViewNetwork", "NSBatch"})
        EXPECT_FALSE(symbols.contains(QString::fromLatin1(name))) << name;
}

TEST(DiscViewerBundle, CarriesThePicturesAndAHelpPageForEveryAnchor)
{
    for (const char* name :
         {"stop_image", "sr_image", "pdf_image", "no_image", "lock", "text_icon", "stop", "denied"})
    {
        const QString file = kBundle + QStringLiteral("/Contents/Resources/") + QString::fromLatin1(name);
        EXPECT_TRUE(QFileInfo(file + QStringLiteral(".png")).isFile()) << name;
        EXPECT_TRUE(QFileInfo(file + QStringLiteral("@2x.png")).isFile()) << name;
    }
    ExpectEveryAnchorHasItsPage(kBundle);
}
