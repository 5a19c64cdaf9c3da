#include "MCMovieFolder.h"
#include "MCVideoWriter.h"
#include "MovieTestSupport.h"
#include "MpegStreamFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using namespace movietest;
namespace fs = std::filesystem;

namespace
{
// One flat frame: every pixel the same grey, the fourth byte as the composition leaves it.
std::vector<uint8_t> Flat(int width, int height, uint8_t grey)
{
    std::vector<uint8_t> bits(size_t(width) * size_t(height) * 4, grey);
    for (size_t i = 3; i < bits.size(); i += 4)
        bits[i] = 0xFF;
    return bits;
}

// The mean grey of every decoded frame, in decoding order.
std::vector<double> FrameMeans(const std::string& path, int width, int height)
{
    const std::string grey = DecodedFrames(path, "gray");
    std::vector<double> means;
    const size_t frame = size_t(width) * size_t(height);
    for (size_t at = 0; frame && at + frame <= grey.size(); at += frame)
    {
        double sum = 0;
        for (size_t i = 0; i < frame; ++i)
            sum += static_cast<unsigned char>(grey[at + i]);
        means.push_back(sum / double(frame));
    }
    return means;
}

// The writer's default movie (WMV2 in ASF) of the size and frame rate at the path.
void Wmv(MCVideoWriter& writer, const std::string& path, uint32_t width, uint32_t height, uint32_t rate)
{
    writer.m_strFileName = path;
    writer.m_nWidth = width;
    writer.m_nHeight = height;
    writer.m_nFrameRate = rate;
}

void H264(MCVideoWriter& writer, const std::string& path, uint32_t width, uint32_t height)
{
    writer.m_eFormat = MovieFormat::H264InMp4;
    writer.m_ePixels = MoviePixels::Argb;
    writer.m_bReplaceExisting = true;
    writer.m_strFileName = path;
    writer.m_nWidth = width;
    writer.m_nHeight = height;
}

// A frame in the viewer's byte order: a byte not shown, then red, green, blue.
std::vector<uint8_t> Argb(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> bits(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < bits.size(); i += 4)
    {
        bits[i] = 0xFF;
        bits[i + 1] = r;
        bits[i + 2] = g;
        bits[i + 3] = b;
    }
    return bits;
}

class MovieWriter : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!HaveProgram("ffprobe") || !HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    }
    TempDir dir;
};
} // namespace

// Twenty flat frames of distinct greys at 15 frames a second: WMV2 in ASF, every frame there, each
// decoding to its own grey in its place.
TEST_F(MovieWriter, WritesWmv2InAsfThatDecodesFrameByFrame)
{
    MCVideoWriter writer;
    Wmv(writer, dir.File("movie.wmv"), 64, 48, 15);
    writer.m_nBitRate = 16000000;
    ASSERT_EQ(writer.Open(), 0) << writer.GetLastError();
    EXPECT_EQ(writer.GetRequestedBitRate(), 16000000);
    std::vector<uint8_t> greys;
    for (int i = 0; i < 20; ++i)
    {
        greys.push_back(uint8_t(20 + i * 11));
        ASSERT_TRUE(writer.AddFrame(Flat(64, 48, greys.back()).data()));
    }
    ASSERT_EQ(writer.Finalize(), 0) << writer.GetLastError();

    struct stat st{};
    ASSERT_EQ(::stat(writer.m_strFileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const MovieProbe probe = ProbeMovie(writer.m_strFileName);
    EXPECT_EQ(probe.Text("codec_name"), "wmv2");
    EXPECT_EQ(probe.Text("format_name"), "asf");
    EXPECT_EQ(probe.Text("avg_frame_rate"), "15/1");
    EXPECT_EQ(probe.Text("nb_read_frames"), "20");
    EXPECT_EQ(probe.Size(), "64x48");

    const std::vector<double> means = FrameMeans(writer.m_strFileName, 64, 48);
    ASSERT_EQ(means.size(), greys.size());
    for (size_t i = 0; i < means.size(); ++i)
    {
        // Each frame is nearest to its own grey: order kept, nothing dropped or doubled.
        size_t nearest = 0;
        for (size_t k = 1; k < greys.size(); ++k)
            if (std::fabs(means[i] - greys[k]) < std::fabs(means[i] - greys[nearest])) nearest = k;
        EXPECT_EQ(nearest, i) << "frame " << i << " mean " << means[i];
    }
}

// Frames of another size than the movie are scaled to it, not copied row by row out of bounds.
TEST_F(MovieWriter, ScalesFramesOfAnotherSize)
{
    MCVideoWriter writer;
    Wmv(writer, dir.File("mixed.wmv"), 32, 32, 10);
    ASSERT_EQ(writer.Open(), 0) << writer.GetLastError();
    const auto small = Flat(32, 32, 40), big = Flat(96, 80, 200), narrow = Flat(10, 30, 120);
    ASSERT_TRUE(writer.AddFrame(small.data()));
    ASSERT_TRUE(writer.AddFrame(big.data(), 96, 80, 96 * 4));
    ASSERT_TRUE(writer.AddFrame(narrow.data(), 10, 30, 10 * 4));
    ASSERT_EQ(writer.Finalize(), 0) << writer.GetLastError();
    const std::vector<double> means = FrameMeans(writer.m_strFileName, 32, 32);
    ASSERT_EQ(means.size(), 3u);
    EXPECT_NEAR(means[0], 40, 12);
    EXPECT_NEAR(means[1], 200, 12);
    EXPECT_NEAR(means[2], 120, 12);
}

// The writer makes its file itself: a name taken by a file or a link is refused and left alone, and
// settings no encoder takes are refused before anything is made.
TEST_F(MovieWriter, NeverWritesThroughAnExistingNameOrLink)
{
    ASSERT_TRUE(WriteWholeFile(dir.File("taken.wmv"), "keep"));
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("link.wmv").c_str()), 0);
    for (const char* name : {"taken.wmv", "link.wmv"})
    {
        MCVideoWriter writer;
        writer.m_strFileName = dir.File(name);
        writer.m_nWidth = writer.m_nHeight = 16;
        EXPECT_LT(writer.Open(), 0) << name;
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.AddFrame(Flat(16, 16, 0).data()));
        EXPECT_FALSE(writer.GetLastError().empty());
    }
    EXPECT_EQ(ReadWholeFile(dir.File("taken.wmv")), "keep");
    EXPECT_FALSE(fs::exists(dir.File("target")));

    MCVideoWriter odd;
    odd.m_strFileName = dir.File("odd.wmv");
    odd.m_nWidth = 15;
    odd.m_nHeight = 16;
    EXPECT_LT(odd.Open(), 0);
    EXPECT_FALSE(fs::exists(odd.m_strFileName));
}

// A writer given up (or destroyed) before it finished leaves no half-written movie.
TEST_F(MovieWriter, AnUnfinishedMovieIsRemoved)
{
    {
        MCVideoWriter writer;
        writer.m_strFileName = dir.File("cut.wmv");
        writer.m_nWidth = writer.m_nHeight = 16;
        ASSERT_EQ(writer.Open(), 0);
        ASSERT_TRUE(writer.AddFrame(Flat(16, 16, 9).data()));
        EXPECT_TRUE(fs::exists(writer.m_strFileName));
    }
    EXPECT_FALSE(fs::exists(dir.File("cut.wmv")));
}

// H.264 in MPEG-4 counts time in milliseconds: each frame starts where the ones before it ended, for a
// 33 ms series as for frames of three seconds or of mixed lengths, and the last frame keeps its time.
TEST_F(MovieWriter, H264FramesStartAtTheSumOfTheTimesBeforeThem)
{
    const struct
    {
        std::vector<int64_t> durations;
        long movieMs;
    } cases[] = {
        {std::vector<int64_t>(90, 33), 2970},
        {{3000, 3000, 3000}, 9000},
        {{33, 3000, 100, 2001, 1}, 5135},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string path = dir.File("times" + std::to_string(n++) + ".mp4");
        MCVideoWriter writer;
    H264(writer, path, 64, 48);
        ASSERT_EQ(writer.Open(), 0) << writer.GetLastError();
        std::vector<long> expected;
        long at = 0;
        for (size_t i = 0; i < c.durations.size(); ++i)
        {
            const auto bits = Argb(64, 48, uint8_t(i * 7), 90, 200);
            ASSERT_TRUE(writer.AddFrame(bits.data(), 64, 48, 64 * 4, c.durations[i]));
            expected.push_back(at);
            at += long(c.durations[i]);
        }
        ASSERT_EQ(writer.Finalize(), 0) << writer.GetLastError();
        const MovieProbe t = ProbeMovie(path);
        EXPECT_EQ(t.Text("codec_name"), "h264");
        EXPECT_NE(t.Text("format_name").find("mp4"), std::string::npos);
        EXPECT_EQ(t.Text("pix_fmt"), "yuv420p");
        EXPECT_EQ(t.ptsMs, expected) << path;
        EXPECT_NEAR(t.Number("duration") * 1000, double(c.movieMs), 1.0) << path;
    }
}

// An odd size is padded by a black row and column, not refused; frames of other sizes are scaled to the
// movie's; the viewer's ARGB byte order arrives as the colour it is.
TEST_F(MovieWriter, H264PadsOddSizesAndScalesOtherFrames)
{
    const std::string path = dir.File("odd.mp4");
    MCVideoWriter writer;
    H264(writer, path, 511, 511);
    ASSERT_EQ(writer.Open(), 0) << writer.GetLastError();
    const auto red = Argb(511, 511, 230, 20, 20), blue = Argb(100, 40, 20, 20, 230);
    ASSERT_TRUE(writer.AddFrame(red.data(), 511, 511, 511 * 4, 40));
    ASSERT_TRUE(writer.AddFrame(blue.data(), 100, 40, 100 * 4, 40));
    ASSERT_EQ(writer.Finalize(), 0) << writer.GetLastError();
    const MovieProbe t = ProbeMovie(path);
    EXPECT_EQ(t.Size(), "512x512");
    ASSERT_EQ(t.ptsMs, (std::vector<long>{0, 40}));

    const std::string rgb = DecodedFrames(path, "rgb24");
    const size_t frame = 512 * 512 * 3;
    ASSERT_EQ(rgb.size(), 2 * frame);
    const auto px = [&](int f, int x, int y, int c)
    {
        return static_cast<unsigned char>(
            rgb[size_t(f) * frame + (size_t(y) * 512 + size_t(x)) * 3 + size_t(c)]);
    };
    EXPECT_GT(px(0, 250, 250, 0), 180);
    EXPECT_LT(px(0, 250, 250, 2), 70);
    EXPECT_GT(px(1, 250, 250, 2), 180) << "the smaller frame fills the movie";
    EXPECT_GT(px(1, 5, 5, 2), 180);
    EXPECT_LT(px(1, 250, 250, 0), 70);
    // The padding column and row are black in brightness (colour is shared with the picture's edge in
    // 4:2:0): the decoded luma there is far below the picture's.
    const std::string grey = DecodedFrames(path, "gray", {"-frames:v", "1"});
    ASSERT_EQ(grey.size(), size_t(512 * 512));
    const auto luma = [&](int x, int y)
    { return static_cast<unsigned char>(grey[size_t(y) * 512 + size_t(x)]); };
    EXPECT_GT(luma(250, 250), 60);
    EXPECT_LT(luma(511, 100), 35);
    EXPECT_LT(luma(100, 511), 35);
}

// A movie replaces an older file by a rename once it is complete: the old file is never written into
// (a second link to it keeps the old bytes), a movie that cannot be made leaves it as it was, and the
// new file takes the umask's permissions.
TEST_F(MovieWriter, H264ReplacesAnOlderMovieOnlyWhenComplete)
{
    const std::string path = dir.File("movie.mp4");
    ASSERT_TRUE(WriteWholeFile(path, "old movie"));
    ASSERT_EQ(::link(path.c_str(), dir.File("second-link").c_str()), 0);
    {
        MCVideoWriter writer;
    H264(writer, path, 32, 32);
        ASSERT_EQ(writer.Open(), 0) << writer.GetLastError();
        ASSERT_TRUE(writer.AddFrame(Argb(32, 32, 1, 2, 3).data(), 32, 32, 128, 100));
        EXPECT_EQ(ReadWholeFile(path), "old movie") << "untouched while the new one is written";
        // Given up: the older movie stays, no temporary file is left.
    }
    EXPECT_EQ(ReadWholeFile(path), "old movie");
    EXPECT_EQ(ListFiles(dir.Path(), false).size(), 2u);

    // The movie replaced keeps its own mode, whatever the umask says.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const mode_t mask = ::umask(027);
    MCVideoWriter writer;
    H264(writer, path, 32, 32);
    ASSERT_EQ(writer.Open(), 0) << writer.GetLastError();
    ::umask(mask);
    ASSERT_TRUE(writer.AddFrame(Argb(32, 32, 1, 2, 3).data(), 32, 32, 128, 100));
    ASSERT_EQ(writer.Finalize(), 0) << writer.GetLastError();
    EXPECT_EQ(ProbeMovie(path).Text("codec_name"), "h264");
    EXPECT_EQ(ReadWholeFile(dir.File("second-link")), "old movie");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ListFiles(dir.Path(), false).size(), 2u);

    // A folder that cannot be written (a file in its place), and frames of no time: refused.
    MCVideoWriter nowhere;
    H264(nowhere, dir.File("second-link") + "/movie.mp4", 32, 32);
    EXPECT_LT(nowhere.Open(), 0);
    EXPECT_FALSE(nowhere.GetLastError().empty());
    MCVideoWriter timeless;
    H264(timeless, dir.File("timeless.mp4"), 32, 32);
    ASSERT_EQ(timeless.Open(), 0);
    EXPECT_FALSE(timeless.AddFrame(Argb(32, 32, 1, 2, 3).data(), 32, 32, 128, 0));
}

TEST(MpegStreamFile, ChecksTheOpeningStartCodeAndJoinsEveryFragment)
{
    const struct
    {
        std::vector<uint8_t> bytes;
        bool start;
    } cases[] = {
        {{0, 0, 1, 0xBA, 0x44}, true},     // MPEG-2 program stream pack header
        {{0, 0, 1, 0xB3}, true},           // MPEG video sequence header
        {{0, 0, 0, 1, 0x67}, true},        // H.264 byte stream
        {{0, 0, 1}, false},                // no code byte
        {{0, 1, 0xBA}, false},             // one zero only
        {{0, 0, 0, 0, 0, 1, 0xBA}, false}, // too much leading padding
        {{0x47, 0x40, 0, 0x10}, false},    // transport stream packet
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MpegStreamFile::StartsWithStartCode(c.bytes), c.start) << c.bytes.size();

    TempDir dir;
    const std::vector<uint8_t> a = {0, 0, 1, 0xBA, 1, 2, 3}, b = {9, 8}, c = {7};
    ASSERT_EQ(MpegStreamFile::Write({a, b, c}, dir.File("s.mpg")), MpegStreamFile::Result::Written);
    EXPECT_EQ(ReadWholeFile(dir.File("s.mpg")), std::string("\0\0\1\xBA\1\2\3\x09\x08\x07", 10));
    struct stat st{};
    ASSERT_EQ(::stat(dir.File("s.mpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Not written over, not written without a stream or without its start code.
    EXPECT_EQ(MpegStreamFile::Write({a}, dir.File("s.mpg")), MpegStreamFile::Result::CreateFailed);
    EXPECT_EQ(MpegStreamFile::Write({b, a}, dir.File("t.mpg")), MpegStreamFile::Result::NoStartCode);
    EXPECT_EQ(MpegStreamFile::Write({}, dir.File("t.mpg")), MpegStreamFile::Result::NoStream);
    EXPECT_FALSE(fs::exists(dir.File("t.mpg")));
}

// The folder is private to the user; a remembered file counts as ours only while it is still the same
// regular file there; everything goes when the run ends.
TEST(MCMovieFolder, IsPrivateKnowsItsFilesAndIsRemovedAtTheEnd)
{
    TempDir root;
    std::string path;
    {
        MCMovieFolder folder(root.Path());
        path = folder.GetPath();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back(), '/');
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(folder.GetPath(), path);

        const std::string movie = path + "A.wmv";
        ASSERT_TRUE(WriteWholeFile(movie, "m"));
        EXPECT_FALSE(folder.IsOurFile(movie));
        ASSERT_TRUE(folder.Adopt(movie));
        EXPECT_TRUE(folder.IsOurFile(movie));
        // Outside the folder, or a link: never adopted.
        EXPECT_FALSE(folder.Adopt(root.File("elsewhere")));
        ASSERT_EQ(::symlink(movie.c_str(), (path + "L.wmv").c_str()), 0);
        EXPECT_FALSE(folder.Adopt(path + "L.wmv"));
        ::unlink((path + "L.wmv").c_str());

        // Replaced by another file of the same name, or by a link: no longer ours.
        ASSERT_TRUE(WriteWholeFile(path + "B.wmv", "other"));
        ASSERT_EQ(::rename((path + "B.wmv").c_str(), movie.c_str()), 0);
        EXPECT_FALSE(folder.IsOurFile(movie));
        ::unlink(movie.c_str());
        ASSERT_EQ(::symlink(root.File("x").c_str(), movie.c_str()), 0);
        EXPECT_FALSE(folder.IsOurFile(movie));
        ::unlink(movie.c_str());

        ASSERT_TRUE(WriteWholeFile(path + "C.wmv", "c"));
        ASSERT_TRUE(folder.Adopt(path + "C.wmv"));
    }
    EXPECT_FALSE(fs::exists(path));
}
