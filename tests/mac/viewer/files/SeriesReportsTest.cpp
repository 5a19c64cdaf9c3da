// HTML reports and header texts of series: pages and pictures per file or per series, the elements a
// series' files share, header texts replaced whole, and failed documents reported.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FilesTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "SeriesReports.h"

#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>

namespace
{
QString Text(const QString& path)
{
    return QString::fromUtf8(Bytes(path));
}
} // namespace

// One page per file with its own frames' pictures; one page per series with every frame.
TEST(SeriesReportsTest, PagesPerFileAndPerSeriesHoldTheirFramesPictures)
{
    MacHomeScope home;
    DicomImage::installImageBridge();
    QTemporaryDir src, out;
    WriteImage(src.filePath("M.dcm"), {"frames=3", "rows=8", "cols=8"});
    WriteImage(src.filePath("S.dcm"), {"rows=8", "cols=8"});
    DICOMSeries series(ReadSeries({src.filePath("M.dcm"), src.filePath("S.dcm")}).release());
    ASSERT_EQ(series.getFrameCount(), 4u);
    NSMacTestDriver driver;

    SeriesReports::Report r;
    SeriesReports::exportSeriesDICOMToHTMLFile(&series, out.path(), r);
    EXPECT_EQ(r.written, 2u);
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(QDir(out.filePath("M_files")).entryList(QDir::Files),
              (QStringList{"M_0001.jpg", "M_0002.jpg", "M_0003.jpg"}));
    EXPECT_EQ(QDir(out.filePath("S_files")).entryList(QDir::Files), QStringList{"S_0001.jpg"});
    const QString page = Text(out.filePath("M.html"));
    EXPECT_TRUE(page.contains("<img alt=\"\" src=\"M_files/M_0003.jpg\">"));
    EXPECT_FALSE(page.contains("M_0004"));

    QTemporaryDir whole;
    r = {};
    SeriesReports::exportSeriesToHTMLFile(&series, whole.path(), r);
    EXPECT_EQ(r.written, 1u);
    EXPECT_EQ(QDir(whole.filePath("M_files")).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(driver.alerts.empty());
    series.clear();
}

// The shared header drops each element some file lacks or holds otherwise, also neighbours, keeps the
// rest in order, and never lists pixel data; a one-file series keeps its whole header.
TEST(SeriesReportsTest, CommonHeaderKeepsOnlyWhatEveryFileShares)
{
    MacHomeScope home;
    QTemporaryDir src;
    WriteImage(src.filePath("a.dcm"), {"sop=1.2.3.1", "sdate=20200101", "stdate=20200101", "name=Doe^Jo"});
    WriteImage(src.filePath("b.dcm"), {"sop=1.2.3.2", "sdate=20210101", "stdate=20210101", "name=Doe^Jo"});
    auto series = ReadSeries({src.filePath("a.dcm"), src.filePath("b.dcm")});
    const std::unique_ptr<CDicomFile> common = SeriesReports::commonHeader(series.get());
    ASSERT_TRUE(common);
    for (const auto& gone : {std::pair{0x0008, 0x0018}, {0x0008, 0x0020}, {0x0008, 0x0021}, {0x7FE0, 0x0010}})
        EXPECT_EQ(common->GetTag(gone.first, gone.second), nullptr) << std::hex << gone.second;
    for (const auto& kept : {std::pair{0x0008, 0x0016}, {0x0010, 0x0010}, {0x0028, 0x0010}})
        EXPECT_NE(common->GetTag(kept.first, kept.second), nullptr) << std::hex << kept.second;

    auto one = ReadSeries({src.filePath("a.dcm")});
    const std::unique_ptr<CDicomFile> whole = SeriesReports::commonHeader(one.get());
    CDicomFile* a = one->GetDicomFile(0);
    EXPECT_EQ(whole->GetTag(0x7FE0, 0x0010), nullptr);
    EXPECT_EQ(whole->GetTagCount(), a->GetTagCount() - (a->GetTag(0x7FE0, 0x0010) ? 1 : 0));
    EXPECT_GT(whole->GetTagCount(), 20u);
}

// Header texts written twice replace the earlier files (as new files, not rewritten in place); a folder
// that cannot take them gives failures, not a success.
TEST(SeriesReportsTest, HeaderTextsReplaceOlderFilesWhole)
{
    MacHomeScope home;
    QTemporaryDir src, out;
    WriteImage(src.filePath("A.dcm"), {"name=Doe^Jo"});
    WriteImage(src.filePath("B.dcm"), {"name=Roe^Al"});
    DICOMSeries series(ReadSeries({src.filePath("A.dcm"), src.filePath("B.dcm")}).release());
    Overwrite(out.filePath("A.txt"), "older text");
    ASSERT_EQ(::link(out.filePath("A.txt").toUtf8().constData(), out.filePath("second").toUtf8().constData()), 0);

    for (int run = 0; run < 2; ++run)
    {
        SeriesReports::Report r;
        SeriesReports::exportSeriesHeadersToTextFile(&series, out.path(), r);
        EXPECT_EQ(r.written, 2u);
        EXPECT_TRUE(r.failed.isEmpty());
    }
    EXPECT_TRUE(Text(out.filePath("A.txt")).contains("Doe^Jo"));
    EXPECT_TRUE(Text(out.filePath("B.txt")).contains("Roe^Al"));
    EXPECT_EQ(Text(out.filePath("second")), "older text");

    SeriesReports::Report failed;
    SeriesReports::exportSeriesHeadersToTextFile(&series, out.filePath("A.txt") + "/inside", failed);
    EXPECT_EQ(failed.written, 0u);
    EXPECT_EQ(failed.failed.size(), 2);
    series.clear();
}
