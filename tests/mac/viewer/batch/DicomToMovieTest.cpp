// Multi-frame files become H.264 movies, read back by ffprobe and ffmpeg.
#include "DicomImage.h"
#include "DicomToMovie.h"
#include "DICOMSeries.h"
#include "files/FilesTestSupport.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{
struct Probe
{
    QString codec;
    long frames = -1;
    QString rate;
    double duration = -1;
    std::vector<long> pts;
};

Probe ProbeMovie(const QString& path)
{
    Probe probe;
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_frames",
                                        "-show_entries",
                                        "frame=pts_time:stream=codec_name,nb_read_frames,avg_frame_rate:format=duration",
                                        "-of", "default=noprint_wrappers=1", path});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
    {
        const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
        if (key == "codec_name") probe.codec = value;
        if (key == "nb_read_frames") probe.frames = value.toLong();
        if (key == "avg_frame_rate") probe.rate = value;
        if (key == "duration") probe.duration = value.toDouble();
        if (key == "pts_time") probe.pts.push_back(std::lround(value.toDouble() * 1000));
    }
    return probe;
}

// The grey pixels of the first frame of the movie.
QByteArray FirstFrame(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

class DicomToMovieTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        DicomImage::installImageBridge();
    }
    MacHomeScope home;
    QTemporaryDir dir;
};
} // namespace

// The acceptance lines: 30 frames of 40 ms give an H.264 movie of 30 frames at 25 per second, and 30
// frames of 3000 ms a valid movie of 90 seconds; an entered rate counts when asked to or when the file
// has no frame time.
TEST_F(DicomToMovieTest, MovieRunsAtTheFileRateOrTheEnteredOne)
{
    const struct
    {
        const char* fileTime;
        int fps;
        bool useEntered;
        long stepMs;
        const char* rate;
    } cases[] = {
        {"40", 10, false, 40, "25/1"},
        {"40", 10, true, 100, "10/1"},
        {nullptr, 10, false, 100, "10/1"},
        {"3000", 30, false, 3000, "1/3"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(n);
        const QString file = dir.filePath(QStringLiteral("CINE%1.dcm").arg(n++));
        WriteImage(file, {"frames=30", "rows=32", "cols=48"});
        if (c.fileTime) SetFrameTime(file, c.fileTime);
        const DicomToMovie::Series series = DicomToMovie::openDicomFile(file);
        ASSERT_TRUE(series);
        DicomToMovieOptions options;
        options.framesPerSecond = c.fps;
        options.useEnteredRate = c.useEntered;
        const QString movie = DicomToMovie::outputName(file);
        const MovieExport::Result r = DicomToMovie::exportDICOM(series.get(), movie, options);
        ASSERT_TRUE(r.written) << r.error;
        EXPECT_EQ(r.frames, 30u);
        const Probe probe = ProbeMovie(movie);
        EXPECT_EQ(probe.codec, "h264");
        EXPECT_EQ(probe.frames, 30);
        EXPECT_EQ(probe.rate, c.rate);
        ASSERT_EQ(probe.pts.size(), 30u);
        EXPECT_EQ(probe.pts[29], 29 * c.stepMs);
        EXPECT_NEAR(probe.duration, 30 * c.stepMs / 1000.0, 0.01);
    }
}

// Burnt-in annotations change the pictures; names, the scan's test, rates and an unreadable file.
TEST_F(DicomToMovieTest, AnnotationsNamesAndFailures)
{
    const QString file = dir.filePath(QStringLiteral("CT1.dcm"));
    WriteImage(file, {"frames=2", "rows=128", "cols=128"});
    const DicomToMovie::Series series = DicomToMovie::openDicomFile(file);
    ASSERT_TRUE(series);
    DicomToMovieOptions plain, annotated;
    annotated.burnInAnnotations = true;
    const QString a = dir.filePath(QStringLiteral("plain.mov")), b = dir.filePath(QStringLiteral("annotated.mov"));
    ASSERT_TRUE(DicomToMovie::exportDICOM(series.get(), a, plain).written);
    ASSERT_TRUE(DicomToMovie::exportDICOM(series.get(), b, annotated).written);
    const QByteArray plainPixels = FirstFrame(a), annotatedPixels = FirstFrame(b);
    ASSERT_EQ(plainPixels.size(), 128 * 128);
    ASSERT_EQ(annotatedPixels.size(), 128 * 128);
    int changed = 0;
    for (int i = 0; i < plainPixels.size(); ++i)
        changed += std::abs(int(uint8_t(plainPixels[i])) - int(uint8_t(annotatedPixels[i]))) > 40;
    EXPECT_GT(changed, 5); // the texts and rulers

    EXPECT_EQ(DicomToMovie::outputName("/d/CT1.dcm"), "/d/CT1.mov");
    EXPECT_EQ(DicomToMovie::outputName("/d/1.2.3.4"), "/d/1.2.3.4.mov");
    EXPECT_EQ(DicomToMovie::outputName("/d/IM0001"), "/d/IM0001.mov");
    EXPECT_NEAR(DicomToMovie::frameTime(3, 0, false), 333.33, 0.01);
    EXPECT_EQ(DicomToMovie::frameTime(0, 0, false), 0.0);

    for (int frames : {1, 2})
    {
        const QString f = dir.filePath(QStringLiteral("F%1.dcm").arg(frames));
        WriteImage(f, {QStringLiteral("frames=%1").arg(frames)});
        CDicomFile header;
        ASSERT_TRUE(header.ReadHeader(CStringA(f.toUtf8().constData()), true));
        EXPECT_EQ(DicomToMovie::keepsFile(header), frames > 1);
    }

    NSMacTestDriver driver;
    const QString bad = dir.filePath(QStringLiteral("bad.dcm"));
    Overwrite(bad, "not DICOM");
    EXPECT_FALSE(DicomToMovie::openDicomFile(bad));
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "Invalid DICOM file: bad.dcm");
}
