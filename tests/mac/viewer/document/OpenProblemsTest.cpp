// What an open could not read: the reason found for each kind of bad file, on files pydicom and our
// fixtures wrote, and the one message an open gives for all its problems.
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomSeries.h"
#include "NSMacTestDriver.h"
#include "OpenProblems.h"
#include "PasswordContainer.h"
#include "ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{
QString Corpus()
{
    static const QString path = QString::fromStdString(RunPython(
        "import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), 'data'))", QString()));
    return path;
}

void Write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

} // namespace

TEST(OpenProblemsTest, EachKindOfBadFileGetsItsReason)
{
    const QString ct = Corpus() + QStringLiteral("/test_files/CT_small.dcm");
    if (!QFile::exists(ct)) GTEST_SKIP() << "pydicom's corpus is not installed";
    QTemporaryDir dir;
    const QByteArray whole = FileBytes(ct);
    Write(dir.filePath("empty.dcm"), QByteArray());
    Write(dir.filePath("notes.txt"), "Patient notes, not an image at all.\n");
    // The preamble, the marker and part of the meta group: cut inside the header.
    Write(dir.filePath("cut.dcm"), whole.left(200));
    QDir().mkpath(dir.filePath("folder.dcm"));
    ASSERT_TRUE(EncryptFile(ct.toUtf8().constData(), dir.filePath("sealed.dcm").toUtf8().constData(), "pw"));
    // Cut inside the pixel data, with explicit and implicit VRs: 128 x 128 and 64 x 64 pixels of 16 bits
    // (CT_small carries 138 bytes after its pixel data, so 1000 bytes less cut 862 of them).
    Write(dir.filePath("short-explicit.dcm"), whole.left(whole.size() - 1000));
    const QByteArray implicit = FileBytes(Corpus() + QStringLiteral("/test_files/MR_small_implicit.dcm"));
    Write(dir.filePath("short-implicit.dcm"), implicit.left(implicit.size() - 1));
    const struct
    {
        QString path;
        const char* why;
    } cases[] = {
        {dir.filePath("gone.dcm"), "the file is missing"},
        {dir.filePath("empty.dcm"), "the file is empty"},
        {dir.filePath("notes.txt"), "it is not a DICOM file"},
        {dir.filePath("cut.dcm"), "its header is cut short or damaged (the file ends at byte 200)"},
        {dir.filePath("folder.dcm"), "it is a folder"},
        {dir.filePath("sealed.dcm"), "it is protected by a password that was not given"},
        {Corpus() + QStringLiteral("/test_files/rtplan.dcm"), "it holds no image"},
        {Corpus() + QStringLiteral("/test_files/MR_truncated.dcm"),
         "its pixel data is cut short (the file holds 8130 of its 8192 bytes)"},
        {dir.filePath("short-explicit.dcm"),
         "its pixel data is cut short (the file holds 31906 of its 32768 bytes)"},
        {dir.filePath("short-implicit.dcm"),
         "its pixel data is cut short (the file holds 8191 of its 8192 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenProblems::whyUnreadable(c.path).toStdString(), c.why) << c.path.toStdString();
}

TEST(OpenProblemsTest, AnOpenTellsAllItsProblemsInOneMessageAtItsEnd)
{
    NSMacTestDriver driver;
    {
        OpenProblems::Scope open;
        OpenProblems::add(QStringLiteral("a.dcm"), QStringLiteral("it is not a DICOM file"));
        {
            // An open inside the open reports with it.
            OpenProblems::Scope inner;
            OpenProblems::tell(QStringLiteral("Invalid DICOM file: b.dcm"));
        }
        EXPECT_TRUE(driver.alerts.empty());
        OpenProblems::add(QStringLiteral("Series 2 (CHEST)"), QStringLiteral("its 64 files are missing"));
    }
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Some of what was opened could not be read:\n"
                                                           "a.dcm: it is not a DICOM file\n"
                                                           "Invalid DICOM file: b.dcm\n"
                                                           "Series 2 (CHEST): its 64 files are missing"));
    // A lone problem reads as a sentence; outside an open it is told at once; an open without problems
    // says nothing.
    OpenProblems::add(QStringLiteral("a.dcm"), QStringLiteral("the file is empty"));
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("a.dcm could not be read: the file is empty."));
    {
        OpenProblems::Scope quiet;
    }
    EXPECT_EQ(driver.alerts.size(), 2u);
    // A long list is cut so that the message fits on the screen.
    {
        OpenProblems::Scope many;
        for (int i = 0; i < 25; ++i)
            OpenProblems::add(QStringLiteral("f%1").arg(i), QStringLiteral("the file is missing"));
    }
    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_TRUE(
        driver.alerts[2].messageText.endsWith(QStringLiteral("f19: the file is missing\n... and 5 more")));
}

// A DICOMDIR series whose files are gone says so with their number; one with some of its files gone
// says how many, and why the first one left does not read.
TEST(OpenProblemsTest, ADICOMDIRSeriesSaysHowManyOfItsFilesAreMissing)
{
    auto disc = MakeGeneratedDisc(8, 2);
    CDicomDir dir;
    ASSERT_TRUE(
        dir.CreateFromDICOMDIR(CStringA((disc->path() + QLatin1Char('/')).toUtf8().constData()), "DICOMDIR"));
    CDicomDirStudy* study = dir.GetPatient(0)->GetStudy(0);
    ASSERT_EQ(study->GetSeriesCount(), 2u);
    CDicomDirSeries* gone = study->GetSeries(0);
    CDicomDirSeries* half = study->GetSeries(1);
    const auto pathOf = [](CDicomDirSeries* record, unsigned long i)
    { return QString::fromUtf8(CDicomSeries::GetRecordFilePath(record, record->GetPath(), i).GetString()); };
    for (unsigned long i = 0; i < gone->GetFileCount(); ++i)
        ASSERT_TRUE(QFile::remove(pathOf(gone, i)));
    for (unsigned long i = 0; i < 2; ++i)
        ASSERT_TRUE(QFile::remove(pathOf(half, i)));
    const QString third = pathOf(half, 2);
    Write(third, "damaged");
    EXPECT_EQ(OpenProblems::whySeriesUnreadable(gone), QStringLiteral("its 4 files are missing"));
    EXPECT_EQ(OpenProblems::whySeriesUnreadable(half),
              QStringLiteral("2 of its 4 files are missing, and it is not a DICOM file (%1)")
                  .arg(QFileInfo(third).fileName()));
    EXPECT_TRUE(OpenProblems::seriesName(gone).startsWith(QStringLiteral("Series ")));
}
