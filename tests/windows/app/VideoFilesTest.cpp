// Multi-frame files holding an H.264, HEVC or MPEG-2 stream, made by ffmpeg and wrapped by pydicom: every
// frame as the viewer's decoder gives it beside ffmpeg's own decode of the same stream, asked in playing
// order and out of it, and the file opened in the viewer as a series of its frames.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CWinTestDriver.h"
#include "GuiTestSupport.h"
#include "MCImage.h"
#include "QtConvert.h"
#include "VideoFrameDecoder.h"
#include "VideoFrames.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr int kFrames = 6, kRows = 48, kColumns = 64;

struct Case
{
    const char* name; // the folder and, with .rgb, ffmpeg's frames
    const char* file;
};
const Case kCases[] = {
    {"h264", "H264.dcm"}, {"h264split", "S.dcm"}, {"hevc", "HEVC.dcm"}, {"mpeg2", "MPEG2.dcm"}};

QString MadeVideoFiles()
{
    return ScriptFiles("tests/windows/app/make_video_files.py");
}

// The largest difference of a sample between the image and ffmpeg's frame; 256 when the image is
// missing, not in colour or of another size.
int LargestDifference(const MCImage* image, const QByteArray& rgb, int frame)
{
    if (!image || (int)image->GetWidth() != kColumns || (int)image->GetHeight() != kRows) return 256;
    const auto* expected =
        reinterpret_cast<const unsigned char*>(rgb.constData()) + size_t(frame) * kRows * kColumns * 3;
    int largest = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
        {
            int value = 0;
            unsigned char c[3] = {};
            if (!image->GetPixelValue(x, y, value, c[0], c[1], c[2])) return 256;
            for (int k = 0; k < 3; ++k)
                largest = std::max(largest, std::abs(int(c[k]) - int(expected[(y * kColumns + x) * 3 + k])));
        }
    return largest;
}

class VideoFiles : public ::testing::TestWithParam<Case>
{
  protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
        folder = MadeVideoFiles();
        path = folder + "/" + GetParam().name + "/" + GetParam().file;
        if (!QFileInfo(path).isFile()) GTEST_SKIP() << "ffmpeg has no encoder for " << GetParam().name;
        QFile frames(folder + "/" + GetParam().name + ".rgb");
        ASSERT_TRUE(frames.open(QIODevice::ReadOnly));
        rgb = frames.readAll();
        ASSERT_EQ(rgb.size(), kFrames * kRows * kColumns * 3);
        InstallVideoFrameDecoder();
    }
    QString folder, path;
    QByteArray rgb;
};
} // namespace

// Read whole, every frame in order; read without images, frames asked out of order (forward past the
// frames kept, then back to the start, then the last again), each as ffmpeg decodes it.
TEST_P(VideoFiles, FramesAreThoseFfmpegDecodes)
{
    CDicomFile whole;
    ASSERT_TRUE(whole.ReadFile(CStringA(path.toUtf8().constData()), true))
        << whole.GetDecodeProblem().GetString();
    ASSERT_EQ(whole.m_nFrames, kFrames);
    for (int f = 0; f < kFrames; ++f)
        EXPECT_LE(LargestDifference(whole.GetImage(f), rgb, f), 2) << "frame " << f;

    CDicomFile asked;
    ASSERT_TRUE(asked.ReadFile(CStringA(path.toUtf8().constData()), false));
    for (int f : {5, 1, 2, 0, 4, 3})
        EXPECT_LE(LargestDifference(asked.GetImage(f), rgb, f), 2) << "frame " << f;
    // A frame released is decoded again when asked for.
    MCImage* last = asked.GetImage(5);
    ASSERT_TRUE(asked.ReleaseImageSlot(5, last));
    delete last;
    EXPECT_LE(LargestDifference(asked.GetImage(5), rgb, 5), 2);
}

// The viewer opens the file as a series of its six frames, the sixth showing ffmpeg's sixth frame.
TEST_P(VideoFiles, TheViewerShowsTheFramesAsASeries)
{
    ProfileScope profile;
    CWinTestDriver driver;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({FromQString(path)}));
    CDicomSeries* series = app.GetDocument()->GetActiveSeries();
    ASSERT_TRUE(series);
    EXPECT_EQ(series->GetFrameCount(), (unsigned long)kFrames);
    CDicomFrame* frame = series->GetFrame(5);
    ASSERT_TRUE(frame);
    EXPECT_LE(LargestDifference(frame->GetImage(), rgb, 5), 2);
    EXPECT_TRUE(driver.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
