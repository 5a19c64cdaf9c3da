// Movies of series read back by ffprobe and ffmpeg: time stamps from the frame time, long frame times,
// odd frame sizes, replaced movies and the failure that is told.
#include "DICOMDocument.h"
#include "DicomImage.h"
#include "DICOMSeries.h"
#include "FilesTestSupport.h"
#include "MovieExport.h"
#include "MovieTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QTemporaryDir>

using namespace movietest;

namespace
{
class MovieExportTest : public ViewerMovieTest
{
  protected:
    QTemporaryDir src, out;
};
} // namespace

// 90 frames of 33 ms: H.264 frames at 0, 33, ... 2937 ms through the save panel, then the success message.
TEST_F(MovieExportTest, FramesStartAtTheSumOfTheFrameTimesBeforeThem)
{
    const QString cine = src.filePath("CINE.dcm");
    WriteImage(cine, {"frames=90", "rows=16", "cols=24"});
    SetFrameTime(cine, "33");
    DICOMSeries series(ReadSeries({cine}).release());
    EXPECT_EQ(MovieExport::defaultName(&series), "CINE");

    NSMacTestDriver driver;
    const QString path = out.filePath("CINE.mov");
    Overwrite(path, "an older movie");
    driver.panelAnswers.push_back(QStringList{path});
    MovieExport::exportActiveSeries(&series);
    NSApp->sendPendingEvents();
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, "CINE");
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{"mov"});
    EXPECT_TRUE(driver.alerts.empty()) << driver.alerts[0].messageText.toStdString();

    const MovieProbe probe = ProbeMovie(path.toStdString());
    EXPECT_EQ(probe.Text("codec_name"), "h264");
    EXPECT_EQ(probe.Size(), "24x16");
    std::vector<long> expected;
    for (long k = 0; k < 90; ++k)
        expected.push_back(33 * k);
    EXPECT_EQ(probe.ptsMs, expected);
    EXPECT_NEAR(std::lround(probe.Number("duration") * 1000), 2970, 1);
    series.clear();
}

// Frame times of three seconds, none at all (33 ms), and 66.7 ms, which keeps its pace in whole
// milliseconds; a 511 x 511 frame gives a valid movie padded to even.
TEST_F(MovieExportTest, AnyFrameTimeAndOddSizesGiveValidMovies)
{
    const struct
    {
        const char* frameTime;
        QStringList options;
        std::vector<long> pts;
        const char* size;
    } cases[] = {
        {"3000", {"frames=3", "rows=8", "cols=8"}, {0, 3000, 6000}, "8x8"},
        {nullptr, {"frames=3", "rows=8", "cols=8"}, {0, 33, 66}, "8x8"},
        {"66.7", {"frames=4", "rows=8", "cols=8"}, {0, 67, 133, 200}, "8x8"},
        {"40", {"frames=2", "rows=511", "cols=511"}, {0, 40}, "512x512"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const QString file = src.filePath(QStringLiteral("S%1.dcm").arg(n));
        WriteImage(file, c.options);
        if (c.frameTime) SetFrameTime(file, c.frameTime);
        DICOMSeries series(ReadSeries({file}).release());
        const QString path = out.filePath(QStringLiteral("S%1.mov").arg(n++));
        const MovieExport::Result r = MovieExport::writeMovie(&series, path);
        EXPECT_TRUE(r.written) << r.error;
        const MovieProbe probe = ProbeMovie(path.toStdString());
        EXPECT_EQ(probe.Text("codec_name"), "h264") << path.toStdString();
        EXPECT_EQ(probe.ptsMs, c.pts) << path.toStdString();
        EXPECT_EQ(probe.Size(), c.size);
        EXPECT_NEAR(std::lround(probe.Number("duration") * 1000),
                    c.pts.back() + (c.pts.size() > 1 ? c.pts[1] : 33), 1);
        series.clear();
    }
}

// Every series of the document gets its movie in the chosen folder; a folder that cannot be written is
// told as a failure, never as success.
TEST_F(MovieExportTest, AllSeriesGoToTheFolderAndAFailureIsTold)
{
    DICOMDocument doc;
    for (const char* name : {"A.dcm", "B.dcm"})
    {
        WriteImage(src.filePath(name), {"frames=2", "rows=8", "cols=8"});
        doc.addSeries(new DICOMSeries(ReadSeries({src.filePath(name)}).release()));
    }
    NSMacTestDriver driver;
    QUrl last;
    driver.panelAnswers.push_back(QStringList{out.path()});
    MovieExport::exportAllSeries(&doc, last);
    NSApp->sendPendingEvents();
    EXPECT_EQ(last, QUrl::fromLocalFile(out.path()));
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), (QStringList{"A.mov", "B.mov"}));
    EXPECT_EQ(ProbeMovie(out.filePath("B.mov").toStdString()).ptsMs, (std::vector<long>{0, 33}));

    driver.panelAnswers.push_back(QStringList{QStringLiteral("/proc/self/fdinfo")});
    MovieExport::exportAllSeries(&doc, last);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].style, NSAlertStyleWarning);
    doc.clear();
}
