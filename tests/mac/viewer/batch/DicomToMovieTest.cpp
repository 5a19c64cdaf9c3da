// Multi-frame files become H.264 movies, read back by ffprobe and ffmpeg.
#include "DicomImage.h"
#include "DicomToMovie.h"
#include "DICOMSeries.h"
#include "files/FilesTestSupport.h"
#include "MovieTestSupport.h"
#include "NSMacTestDriver.h"

#include <QDir>
#include <QTemporaryDir>

using namespace movietest;

namespace
{
// GoogleTest builds a new fixture object for each test, so every test gets an empty folder of its
// own and the names cannot collide.
class DicomToMovieTest : public ViewerMovieTest
{
  protected:
    QTemporaryDir dir;
};
} // namespace

// The acceptance lines: 30 frames of 40 ms give an H.264 movie of 30 frames at 25 per second, and 30
// frames of 3000 ms a valid movie of 90 seconds; an entered rate counts when asked to or when the file
// has no frame time.
TEST_F(DicomToMovieTest, MovieRunsAtTheFileRateOrTheEnteredOne)
{
    // stepMs is the time expected between frames, and a null fileTime leaves the file without one.
    // Row two: 10 per second entered and asked for gives 1000 / 10 = 100 ms in place of the file's
    // 40. Row four: the file's 3000 ms win over the entered 30, and the rate is 1000/3000 = 1/3.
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
        // The trace names the row by its index, and must come before n++ in the next statement.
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
        const MovieProbe probe = ProbeMovie(movie.toStdString());
        EXPECT_EQ(probe.Text("codec_name"), "h264");
        // ffprobe counts these by reading the stream, so the number does not rest on what the
        // container claims.
        EXPECT_EQ(probe.Text("nb_read_frames"), "30");
        EXPECT_EQ(probe.Text("avg_frame_rate"), c.rate);
        ASSERT_EQ(probe.ptsMs.size(), 30u);
        // Times start at zero, so the last of 30 frames is due after 29 steps: 1160 ms at 40 ms,
        // 87000 ms at 3000.
        EXPECT_EQ(probe.ptsMs[29], 29 * c.stepMs);
        // The last frame is shown for a full step as well: 30 steps, 1.2 s or 90 s, not 29.
        EXPECT_NEAR(probe.Number("duration"), 30 * c.stepMs / 1000.0, 0.01);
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
    // One frame in gray is one byte per pixel, 128 * 128 = 16384 bytes.
    const std::string plainPixels = DecodedFrames(a.toStdString(), "gray", {"-frames:v", "1"}),
                      annotatedPixels = DecodedFrames(b.toStdString(), "gray", {"-frames:v", "1"});
    ASSERT_EQ(plainPixels.size(), 128u * 128);
    // The loop below indexes both strings by the length of the first, so a short second one has to
    // end the test here.
    ASSERT_EQ(annotatedPixels.size(), 128u * 128);
    // H.264 is lossy, so small differences are expected anywhere; more than 40 gray levels counts
    // as a drawn change. The cast to uint8_t matters where char is signed: 200 would otherwise be
    // read as -56.
    int changed = 0;
    for (size_t i = 0; i < plainPixels.size(); ++i)
        changed += std::abs(int(uint8_t(plainPixels[i])) - int(uint8_t(annotatedPixels[i]))) > 40;
    EXPECT_GT(changed, 5); // the texts and rulers

    // As with pictures, .dcm is replaced and the last part of a dotted UID name is kept.
    EXPECT_EQ(DicomToMovie::outputName("/d/CT1.dcm"), "/d/CT1.mov");
    EXPECT_EQ(DicomToMovie::outputName("/d/1.2.3.4"), "/d/1.2.3.4.mov");
    EXPECT_EQ(DicomToMovie::outputName("/d/IM0001"), "/d/IM0001.mov");
    // 1000 / 3 ms, from the entered rate, as there is no file time.
    EXPECT_NEAR(DicomToMovie::frameTime(3, 0, false), 333.33, 0.01);
    // With neither a rate nor a file time the result is 0, not a division by zero.
    EXPECT_EQ(DicomToMovie::frameTime(0, 0, false), 0.0);

    // Two frames is the smallest file the scan keeps; a single picture makes no movie.
    for (int frames : {1, 2})
    {
        const QString f = dir.filePath(QStringLiteral("F%1.dcm").arg(frames));
        WriteImage(f, {QStringLiteral("frames=%1").arg(frames)});
        CDicomFile header;
        ASSERT_TRUE(header.ReadHeader(CStringA(f.toUtf8().constData()), true));
        EXPECT_EQ(DicomToMovie::keepsFile(header), frames > 1);
    }

    // The driver is created just before the bad file is opened, so the one alert counted below
    // belongs to it.
    NSMacTestDriver driver;
    const QString bad = dir.filePath(QStringLiteral("bad.dcm"));
    Overwrite(bad, "not DICOM");
    // A failed open gives an empty series and tells the user itself, with the file name but not
    // its folder.
    EXPECT_FALSE(DicomToMovie::openDicomFile(bad));
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "Invalid DICOM file: bad.dcm");
}
