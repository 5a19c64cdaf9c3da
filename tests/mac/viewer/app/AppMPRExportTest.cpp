// The MPR menu's export of the active series' coronal and sagittal volumes: the folders under the
// patient's cleaned name, the files in each and their DICOMDIRs as DCMTK and dicom3tools read them,
// and the warnings of a failed export.
#include "AppTestSupport.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "files/FilesTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
const QString kScript = QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/views/series_fixtures.py");

// An axial CT of `frames` slices of 32 x 32 for the patient, opened as the active series.
void OpenCT(apptest::Shell& shell, QTemporaryDir& src, const QString& patient, int frames = 8)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {kScript, QStringLiteral("ct"), src.path(), QString::number(frames), QStringLiteral("32"),
             QStringLiteral("0"), patient});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList paths;
    for (const QString& name : QDir(src.path()).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
        paths << src.filePath(name);
    DICOMDocument* doc = shell.delegate.getDocument();
    doc->addSeries(new DICOMSeries(ReadSeries(paths).release()));
    doc->setActiveSeries(int32_t(doc->getSeriesCount() - 1));
}

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    return QString::fromStdString(RunMerged(program, args, exitCode));
}

NSString LastAlert(apptest::Shell& shell)
{
    if (shell.driver.alerts.empty()) return {};
    const auto& a = shell.driver.alerts.back();
    return a.messageText + a.informativeText;
}
} // namespace

TEST(AppMPRExport, VolumesGoUnderThePatientWithADICOMDIREach)
{
    apptest::LaunchedShell shell;
    QTemporaryDir src, out;
    OpenCT(shell, src, QStringLiteral("DOE^JOHN"));
    CDicomSeries* series = shell.delegate.getDocument()->getSeries()->getDICOMSeries();

    shell.driver.panelAnswers.push_back(QStringList{out.path()});
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    ASSERT_TRUE(series->GetXZSeries() && series->GetYZSeries()) << "built on demand and kept";
    const QString patient = out.filePath(QStringLiteral("DOE JOHN"));
    EXPECT_TRUE(LastAlert(shell).contains(QStringLiteral("The XZ and YZ volumes are copied to folder ") + patient))
        << LastAlert(shell).toStdString();
    EXPECT_EQ(QDir(patient).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("Coronal"), QStringLiteral("Sagittal")}));

    const struct
    {
        const char* name;
        CDicomSeries* volume;
    } volumes[] = {{"Coronal", series->GetXZSeries()}, {"Sagittal", series->GetYZSeries()}};
    for (const auto& v : volumes)
    {
        SCOPED_TRACE(v.name);
        const QString folder = patient + QLatin1Char('/') + QLatin1String(v.name);
        QStringList images = Files(folder);
        ASSERT_TRUE(images.removeOne(QStringLiteral("DICOMDIR")));
        EXPECT_EQ(images.size(), int(v.volume->GetDicomFileCount()));
        // Every written file is listed by the DICOMDIR, in explicit little endian.
        const QString dump = RunTool(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0004,1500"),
                                                             folder + QStringLiteral("/DICOMDIR")});
        for (const QString& image : images)
            EXPECT_TRUE(dump.contains(QLatin1Char('[') + image + QLatin1Char(']'))) << image.toStdString();
        const QString meta = RunTool(QStringLiteral("dcmdump"), {QStringLiteral("-Un"), QStringLiteral("+P"), QStringLiteral("0002,0010"),
                                                             folder + QLatin1Char('/') + images.front()});
        EXPECT_TRUE(meta.contains(QStringLiteral("1.2.840.10008.1.2.1"))) << meta.toStdString();
        // The files are numbered as a file set allows: dicom3tools has nothing against the directory.
        for (int k = 0; k < images.size(); ++k)
            EXPECT_EQ(images[k], QStringLiteral("FILE%1").arg(k + 1, 4, 10, QLatin1Char('0')));
        ExpectDicomdirWithoutErrors(folder + QStringLiteral("/DICOMDIR"));
    }

    // Again into the same folder: the existing folders are written into; each instance replaces its
    // earlier copy (listed once, not twice), and a file of the user's there stays as it was.
    const QString coronal = patient + QStringLiteral("/Coronal");
    const QStringList before = Files(coronal);
    QFile mine(coronal + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    shell.driver.panelAnswers.push_back(QStringList{out.path()});
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    EXPECT_TRUE(LastAlert(shell).contains(QStringLiteral("The XZ and YZ volumes are copied"))) << LastAlert(shell).toStdString();
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(Files(coronal), before + QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(DcmtkFileIDs(coronal + QStringLiteral("/DICOMDIR")).size(), before.size() - 1);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
}

TEST(AppMPRExport, ANameThatCleansToNothingAndFailedWritesAreReported)
{
    apptest::LaunchedShell shell;
    QTemporaryDir src, out;
    OpenCT(shell, src, QStringLiteral(".."));

    shell.driver.panelAnswers.push_back(QStringList{out.path()});
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    const QString patient = out.filePath(QStringLiteral("No patient name"));
    EXPECT_TRUE(QFileInfo(patient + QStringLiteral("/Coronal/DICOMDIR")).isFile());
    EXPECT_TRUE(LastAlert(shell).contains(patient)) << LastAlert(shell).toStdString();

    // A written name taken by a folder: the copy fails and says so instead of reporting success.
    const QStringList coronal = Files(patient + QStringLiteral("/Coronal"));
    ASSERT_GE(coronal.size(), 2);
    const QString blocked = patient + QStringLiteral("/Coronal/") + coronal.front();
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    shell.driver.panelAnswers.push_back(QStringList{out.path()});
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    EXPECT_EQ(LastAlert(shell), QStringLiteral("The XZ volume could not be written completely!"));

    // A volume folder name taken by a file.
    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkpath(other.filePath(QStringLiteral("No patient name"))));
    QFile file(other.filePath(QStringLiteral("No patient name/Coronal")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    shell.driver.panelAnswers.push_back(QStringList{other.path()});
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    EXPECT_EQ(LastAlert(shell), QStringLiteral("The XZ volume folder could not be created!"));

    // Cancel writes nothing.
    QTemporaryDir none;
    const size_t alerts = shell.driver.alerts.size();
    shell.driver.panelAnswers.push_back(std::nullopt);
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    EXPECT_EQ(shell.driver.alerts.size(), alerts);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST(AppMPRExport, ASeriesWithoutReconstructionWarns)
{
    apptest::LaunchedShell shell;
    QTemporaryDir src;
    OpenCT(shell, src, QStringLiteral("DOE^JOHN"), 3);
    shell.delegate.onMenuMPRExportMPRPlanesAsDICOMFiles(nullptr);
    EXPECT_EQ(LastAlert(shell), QStringLiteral("The MPR volumes couldn't be created!"));
    EXPECT_TRUE(shell.driver.panels.empty());
}
