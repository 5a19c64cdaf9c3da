// The images-to-DICOM window on picture folders: what it counts and logs, what it refuses to replace,
// and the DICOMDIR it writes, read back by dcmdump.
#include "BatchTestSupport.h"
#include "MacTestSupport.h"
#include "NSBatchConvertImagesToDICOM.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace
{
std::string Picture(const QString& path, int width, int height, int seed)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(seed * 40 % 256, 90, 200));
    image.setPixelColor(0, 0, Qt::white);
    EXPECT_TRUE(image.save(path));
    return path.toStdString();
}

NSBatchConvertImagesToDICOM::Choices PerPicture(const char* kind = "PNG")
{
    NSBatchConvertImagesToDICOM::Choices c;
    c.imageType = QString::fromLatin1(kind);
    c.perFolder = false;
    c.sameStudy = c.sameSeries = true;
    return c;
}
} // namespace

// Per picture with a DICOMDIR: the pictures are converted and logged, "x.dcm" beside "x.png" is reported
// and stays byte for byte, and the DICOMDIR lists the new files.
TEST(BatchConvertImagesToDICOM, PerPictureRunLeavesForeignFilesAndWritesADicomdir)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    const std::string a = Picture(dir.filePath(QStringLiteral("a.png")), 12, 8, 1);
    const std::string b = Picture(dir.filePath(QStringLiteral("sub/b.PNG")), 10, 10, 2);
    Picture(dir.filePath(QStringLiteral("x.png")), 6, 6, 3);
    Picture(dir.filePath(QStringLiteral("c.jpg")), 6, 6, 4);
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("x.dcm")), "kept"));

    NSBatchConvertImagesToDICOM window;
    window.setOptions(BatchOptions{dir.path(), true, false, false});
    NSBatchConvertImagesToDICOM::Choices choices = PerPicture();
    choices.createDICOMDIR = true;
    window.setChoices(choices);
    window.onButtonConvert();

    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("2 files were converted in ")));
    EXPECT_EQ(LogLines(window.processedFiles()),
              (QStringList{QString::fromStdString(a), QString::fromStdString(b)}));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("x.dcm")).toStdString()), QByteArray("kept"));
    bool reported = false;
    for (const auto& alert : driver.alerts)
        reported = reported || alert.messageText.contains(QStringLiteral("x.dcm"));
    EXPECT_TRUE(reported);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.dcm"))));

    const std::string listing = DcmDump(dir.filePath(QStringLiteral("DICOMDIR")).toStdString());
    EXPECT_NE(listing.find("[a.dcm]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("[sub\\b.dcm]"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("x.dcm"), std::string::npos) << listing;
}

// Per folder, the summary counts every picture of a folder's file, logged when that file is written; the
// file is made under the umask.
TEST(BatchConvertImagesToDICOM, PerFolderCountsEveryPictureOfTheWrittenFile)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i)
        Picture(dir.filePath(QStringLiteral("p%1.bmp").arg(i)), 8 + i, 8, i);
    NSBatchConvertImagesToDICOM window;
    window.setOptions(BatchOptions{dir.path(), false, false, false});
    NSBatchConvertImagesToDICOM::Choices choices;
    choices.imageType = QStringLiteral("ALL");
    window.setChoices(choices);
    const mode_t old = umask(027);
    window.onButtonConvert();
    umask(old);
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("3 files were converted in ")));
    EXPECT_EQ(LogLines(window.processedFiles()).size(), 3);
    const QStringList outputs = QDir(dir.path()).entryList({QStringLiteral("*.dcm")});
    ASSERT_EQ(outputs.size(), 1);
    struct stat st
    {
    };
    ASSERT_EQ(stat(dir.filePath(outputs.front()).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A write that fails counts one picture fewer and leaves nothing behind; no picture of the kind, nothing
// to do.
TEST(BatchConvertImagesToDICOM, AFailedWriteAndAnEmptyScan)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Picture(dir.filePath(QStringLiteral("a.png")), 4, 4, 1);
    Picture(dir.filePath(QStringLiteral("b.png")), 4, 4, 2);
    const std::string victim = dir.filePath(QStringLiteral("b.dcm")).toStdString();
    NSBatchConvertImagesToDICOM window;
    window.setOptions(BatchOptions{dir.path(), true, false, false});
    window.setChoices(PerPicture());
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == victim; });
    window.onButtonConvert();
    BatchFrame::setWriteFailureForTests({});
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("1 files were converted in ")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    window.setChoices(PerPicture("TIFF"));
    driver.alerts.clear();
    window.onButtonConvert();
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Nothing to do."));
}
