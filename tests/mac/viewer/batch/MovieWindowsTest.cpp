// The two movie windows on fixture folders: what the scan takes, what is logged, files of others left
// alone, a failed write, the overwrite question and the Convert button's rule.
#include "BatchTestSupport.h"
#include "DicomImage.h"
#include "MovieTestSupport.h"
#include "NSBatchConvertDICOMToVideo.h"
#include "NSBatchConvertVideoToDICOM.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A small H.264 test-pattern movie.
void MakeMovie(const QString& path, int frames)
{
    movietest::MakeMovie(path.toStdString(), frames, movietest::kH264, "testsrc=rate=25:size=64x48");
}
} // namespace

// Movies by their lower-case extension, in subfolders too; "c.dcm" of someone else survives and is
// told; in disk mode nothing stays behind; no summary follows.
TEST(MovieWindows, MoviesToDicomTakesMoviesAndLeavesOthersFiles)
{
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        QTemporaryDir dir, temp;
        QDir().mkpath(dir.filePath("sub"));
        for (const char* name : {"a.mov", "B.MOV", "c.mp4", "sub/d.avi"})
            MakeMovie(dir.filePath(name), 3);
        const std::string foreign = dir.filePath("c.dcm").toStdString();
        ASSERT_TRUE(WriteFileBytes(QString::fromStdString(foreign), "not ours"));

        NSMacTestDriver driver;
        NSBatchConvertVideoToDICOM window;
        window.setOptions(BatchOptions{dir.path(), true, false, false});
        window.setProcessInMemory(inMemory);
        window.setTemporaryRoot(temp.path().toStdString());
        window.onButtonConvert();

        EXPECT_EQ(LogLines(window.processedFiles()), (QStringList{dir.filePath("a.mov"), dir.filePath("sub/d.avi")}));
        EXPECT_FALSE(DcmDump(dir.filePath("a.dcm").toStdString()).empty());
        EXPECT_FALSE(DcmDump(dir.filePath("sub/d.dcm").toStdString()).empty());
        EXPECT_FALSE(QFile::exists(dir.filePath("B.dcm")));
        EXPECT_EQ(ReadAll(foreign), QByteArray("not ours"));
        EXPECT_EQ(window.skippedOutputs(), std::vector<std::string>{foreign});
        EXPECT_EQ(window.lastError(), 30);
        ASSERT_EQ(driver.alerts.size(), 1u); // the warning about c.dcm, and no summary
        EXPECT_NE(driver.alerts[0].messageText.indexOf(QString::fromStdString(foreign)), -1);
        EXPECT_EQ(EntriesIn(temp.path()), 0u);
    }
}

// A write that fails part-way leaves no file and no temporary file, and the movie is not logged.
TEST(MovieWindows, MoviesToDicomCountsOnlyVerifiedWrites)
{
    for (bool inMemory : {true, false})
    {
        SCOPED_TRACE(inMemory ? "memory" : "disk");
        QTemporaryDir dir;
        MakeMovie(dir.filePath("a.mov"), 2);
        MakeMovie(dir.filePath("b.mov"), 2);
        const std::string victim = dir.filePath("a.dcm").toStdString();
        BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == victim; });
        NSMacTestDriver driver;
        NSBatchConvertVideoToDICOM window;
        window.setOptions(BatchOptions{dir.path(), false, false, false});
        window.setProcessInMemory(inMemory);
        window.onButtonConvert();
        BatchFrame::setWriteFailureForTests({});
        EXPECT_EQ(LogLines(window.processedFiles()), QStringList{dir.filePath("b.mov")});
        EXPECT_EQ(window.lastError(), 29);
        // The run ends with one message naming the movie and why it failed, not a lack of memory.
        ASSERT_EQ(driver.alerts.size(), 1u);
        const QString told = driver.alerts[0].messageText;
        EXPECT_NE(told.indexOf(dir.filePath("a.mov")), -1) << told.toStdString();
        EXPECT_NE(told.indexOf(QStringLiteral("Error 29: The DICOM file could not be written")), -1)
            << told.toStdString();
        EXPECT_EQ(told.indexOf(QStringLiteral("memory")), -1) << told.toStdString();
        EXPECT_EQ(EntriesIn(dir.path()), 3u); // the two movies and b.dcm
        EXPECT_FALSE(QFile::exists(QString::fromStdString(victim)));
    }
}

// Multi-frame files only; "No" to the overwrite question keeps a movie there and logs nothing, "Yes"
// replaces it.
TEST(MovieWindows, DicomToMovieAsksBeforeReplacing)
{
    DicomImage::installImageBridge();
    MacHomeScope home;
    QTemporaryDir dir;
    BatchFixtureImage(dir.filePath("ONE.dcm"), {"frames=1"});
    BatchFixtureImage(dir.filePath("TWO.dcm"), {"frames=2", "rows=16", "cols=16"});
    const std::string movie = dir.filePath("TWO.mov").toStdString();
    ASSERT_TRUE(WriteFileBytes(QString::fromStdString(movie), "an older movie"));

    NSMacTestDriver driver;
    NSBatchConvertDICOMToVideo window;
    window.setOptions(BatchOptions{dir.path(), true, true, false});
    driver.alertAnswers.push_back(1002);
    window.onButtonConvert();
    EXPECT_EQ(ReadAll(movie), QByteArray("an older movie"));
    EXPECT_TRUE(window.processedFiles().isEmpty());

    driver.alertAnswers.push_back(1000);
    window.onButtonConvert();
    EXPECT_EQ(window.processedFiles(), dir.filePath("TWO.dcm"));
    EXPECT_TRUE(ReadAll(movie).startsWith(QByteArray("\0\0\0", 3)));
    EXPECT_FALSE(QFile::exists(dir.filePath("ONE.mov")));
    EXPECT_EQ(driver.alerts.size(), 2u); // the two questions, no summary
}

// The Convert button needs a folder and a rate above 0; the movie window starts with its fields set.
TEST(MovieWindows, ControlsAtLoadAndTheConvertButton)
{
    NSMacTestDriver driver;
    NSBatchConvertDICOMToVideo toMovie;
    ASSERT_TRUE(toMovie.window());
    auto* fps = toMovie.outlet<NSTextField>("textFieldFPSValue");
    auto* convert = toMovie.outlet<QPushButton>("buttonConvert");
    ASSERT_TRUE(fps && convert);
    EXPECT_EQ(fps->stringValue(), "30");
    EXPECT_FALSE(convert->isEnabled());
    toMovie.outlet<NSTextField>("textFieldFolder")->setStringValue("/tmp");
    EXPECT_TRUE(convert->isEnabled());
    for (const char* rate : {"0", ""})
    {
        fps->setStringValue(rate);
        EXPECT_FALSE(convert->isEnabled()) << rate;
    }
    fps->setStringValue("25");
    EXPECT_TRUE(convert->isEnabled());

    NSBatchConvertVideoToDICOM toDicom;
    ASSERT_TRUE(toDicom.window());
    EXPECT_EQ(toDicom.quality(), 96);
    EXPECT_FALSE(toDicom.outlet<QWidget>("textFieldVolumeSize")->isEnabled());
    EXPECT_FALSE(toDicom.outlet<QPushButton>("buttonClear")->isEnabled());
    EXPECT_FALSE(toDicom.outlet<QPushButton>("buttonConvert")->isEnabled());
    toDicom.setSplitToVolume(true, 5);
    EXPECT_TRUE(toDicom.outlet<QWidget>("textFieldVolumeSize")->isEnabled());
    EXPECT_EQ(toDicom.volumeSize(), 5);
    toDicom.setQuality(40);
    EXPECT_EQ(toDicom.quality(), 40);
    EXPECT_EQ(toDicom.outlet<NSTextField>("textFieldQuality")->intValue(), 40);
}
