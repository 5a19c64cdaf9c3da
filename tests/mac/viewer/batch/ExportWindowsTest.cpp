// The header text and frame file windows run on fixture folders, without their windows.
#include "BatchFixtures.h"
#include "NSBatchExportDICOMFramesAsFiles.h"
#include "NSBatchExportDICOMHeaders.h"
#include "NSMacTestDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace batchtest;

namespace
{
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

// Names on the frame's base; unreadable files and the text outputs themselves are not exported; a text
// that could not be written does not count.
TEST(ExportHeadersWindow, OneTextPerReadableFileAndOnlyWrittenTextsCount)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Make(dir.path(), {QStringLiteral("scan.dcm"), QStringLiteral("IM.001"), QStringLiteral("1.2.840.5.7"),
                      QStringLiteral("sub/deep.dcm")});
    ASSERT_TRUE(WriteFileBytes(dir.path() + QStringLiteral("/junk.dcm"), "no data set here"));

    NSBatchExportDICOMHeaders window;
    window.setOptions({dir.path(), true, true, false});
    double t = 100;
    window.setClock([&] { return t += 0.2; });
    window.onButtonExport();
    EXPECT_EQ(Sorted(FilesIn(dir.path(), QStringLiteral("*-header.txt"))),
              Sorted({dir.path() + "/scan-header.txt", dir.path() + "/IM.001-header.txt",
                      dir.path() + "/1.2.840.5.7-header.txt", dir.path() + "/sub/deep-header.txt"}));
    EXPECT_EQ(window.lastSummary(), QStringLiteral("4 files were exported in 0 min and 0 sec"));
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Batch Export Headers"));

    // Again, every output now exists: "Yes To All" to the first question; one text fails to be written.
    driver.alerts.clear();
    driver.alertAnswers = {1001};
    const std::string victim = (dir.path() + "/IM.001-header.txt").toStdString();
    const QByteArray before = [&]
    {
        QFile f(QString::fromStdString(victim));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    BatchFrame::setWriteFailureForTests([&](const std::string& path) { return path == victim; });
    window.onButtonExport();
    BatchFrame::setWriteFailureForTests({});
    EXPECT_EQ(window.lastSummary(), QStringLiteral("3 files were exported in 0 min and 0 sec"));
    QFile kept(QString::fromStdString(victim));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    // One question (answered Yes To All), then the summary.
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts.front().messageText, QStringLiteral("Overwrite the existing file?"));
    // The log keeps the first run's lines and adds the second's.
    EXPECT_EQ(window.processedFiles().split(QStringLiteral("\r\n")).size(), 7);
}

// A 20-frame file gives 20 files with distinct SOP Instance UIDs, all valid in pydicom; the overwrite
// question is asked per frame, and a frame kept by "No" does not stop the file.
TEST(ExportFramesWindow, TwentyFramesTwentyUIDsAndAQuestionPerFrame)
{
    NSMacTestDriver driver;
    QTemporaryDir dir;
    Make(dir.path(),
         {QStringLiteral("cine.dcm,frames=20,rows=4,cols=4"), QStringLiteral("three.dcm,frames=3")});
    QFile old(dir.path() + QStringLiteral("/three-frame_002.dcm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    driver.alertAnswers = {1002};

    NSBatchExportDICOMFramesAsFiles window;
    window.setOptions({dir.path(), true, true, false});
    window.onButtonExport();
    EXPECT_TRUE(window.lastSummary().startsWith(QStringLiteral("2 files were exported in ")))
        << window.lastSummary().toStdString();
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts.front().informativeText,
              QStringLiteral("The file three-frame_002.dcm already exists!"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older"));

    const auto read = Uids(FilesIn(dir.path(), QStringLiteral("cine-frame_*.dcm")));
    ASSERT_EQ(read.size(), 20u);
    std::set<std::string> sops;
    for (const auto& r : read)
    {
        EXPECT_TRUE(r.problems.isEmpty()) << r.path << ": " << r.problems.join(u';').toStdString();
        sops.insert(r.sop);
    }
    EXPECT_EQ(sops.size(), 20u);
    EXPECT_EQ(FilesIn(dir.path(), QStringLiteral("three-frame_*.dcm")).size(), 3);
}
