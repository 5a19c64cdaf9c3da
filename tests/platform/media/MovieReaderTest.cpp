#include "MCVideoReader.h"
#include "MovieTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace testsupport;
using namespace movietest;

namespace
{
// The size of MakeMovie's test pattern.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
} // namespace

// Every container the movie window takes gives all its frames, at the declared rate and size, with the
// pixels ffmpeg itself decodes (lossy codecs and two scalers allow a small difference).
TEST(MovieReader, ReadsEveryContainerLikeFfmpeg)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> codec;
    };
    const Case cases[] = {
        {"clip.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"clip.mov", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"clip.avi", {"-c:v", "mjpeg", "-q:v", "3"}},
        {"clip.wmv", {"-c:v", "wmv2", "-b:v", "2M"}},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        MakeMovie(path, 12, c.codec);
        MCVideoReader reader;
        ASSERT_EQ(reader.Open(path), 0) << reader.GetLastError();
        EXPECT_EQ(reader.GetWidth(), kWidth);
        EXPECT_EQ(reader.GetHeight(), kHeight);
        EXPECT_NEAR(reader.GetFrameRate(), 25.0, 0.01);
        const std::string peer = DecodedFrames(path, "rgb24");
        const size_t frame = size_t(kWidth) * kHeight * 3;
        ASSERT_EQ(peer.size(), 12 * frame);
        std::vector<uint8_t> rgb;
        int n = 0;
        while (reader.ReadFrame(rgb))
        {
            ASSERT_EQ(rgb.size(), frame);
            double diff = 0;
            for (size_t i = 0; i < frame; ++i)
                diff += std::abs(int(rgb[i]) - int(static_cast<unsigned char>(peer[size_t(n) * frame + i])));
            EXPECT_LT(diff / double(frame), 3.0) << "frame " << n;
            ++n;
        }
        EXPECT_FALSE(reader.Failed()) << reader.GetLastError();
        EXPECT_EQ(n, 12);
        EXPECT_EQ(reader.GetFrameCount(), 12);
    }
}

// Frames asked for in another size and in grey come as ffmpeg scales and greys them.
TEST(MovieReader, ScalesAndGreysOnRequest)
{
    TempDir dir;
    const std::string path = dir.File("clip.mov");
    MakeMovie(path, 5);
    MCVideoReader reader;
    ASSERT_EQ(reader.Open(path), 0) << reader.GetLastError();
    reader.SetOutput(80, 64, true);
    EXPECT_EQ(reader.GetOutputWidth(), 80);
    EXPECT_EQ(reader.GetOutputHeight(), 64);
    const std::string peer = DecodedFrames(path, "gray", {"-vf", "scale=80:64:flags=bilinear"});
    const size_t frame = 80 * 64;
    ASSERT_EQ(peer.size(), 5 * frame);
    std::vector<uint8_t> grey;
    for (int n = 0; reader.ReadFrame(grey); ++n)
    {
        ASSERT_EQ(grey.size(), frame);
        double diff = 0;
        for (size_t i = 0; i < frame; ++i)
            diff += std::abs(int(grey[i]) - int(static_cast<unsigned char>(peer[size_t(n) * frame + i])));
        EXPECT_LT(diff / double(frame), 3.0) << "frame " << n;
    }
    EXPECT_EQ(reader.GetFrameCount(), 5);
}

// Bytes that are no movie, a movie cut short, a movie without video, and text that names other
// files for the demuxer to open: each is refused or ends early, without a crash or a second file read.
TEST(MovieReader, RefusesDamagedAndForeignInput)
{
    TempDir dir;
    const std::string good = dir.File("good.mp4");
    MakeMovie(good, 25);
    const std::string bytes = ReadWholeFile(good);

    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 2654435761u) >> 13);
    const std::string half = bytes.substr(0, bytes.size() / 2); // the index lies at the end: lost
    const std::string concat = "ffconcat version 1.0\nfile '" + good + "'\n";
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + good + "\n#EXT-X-ENDLIST\n";
    ASSERT_EQ(testsupport::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", dir.File("tone.mp4")})
                  .exitCode,
              0);
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {{"garbage.mov", garbage},    {"half.mp4", half},
                 {"empty.mov", ""},           {"concat.mov", concat},
                 {"playlist.mp4", playlist},  {"tone.mp4", ReadWholeFile(dir.File("tone.mp4"))}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string("in-") + c.name);
        ASSERT_TRUE(WriteWholeFile(path, c.content));
        MCVideoReader reader;
        EXPECT_LT(reader.Open(path), 0);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_FALSE(reader.GetLastError().empty());
        std::vector<uint8_t> rgb;
        EXPECT_FALSE(reader.ReadFrame(rgb));
        // The same bytes from memory take the same road.
        MCVideoReader memory;
        EXPECT_LT(memory.OpenBytes(reinterpret_cast<const uint8_t*>(c.content.data()), c.content.size()), 0);
    }

    // With its index first, a movie cut short still gives the frames before the cut, then ends.
    const std::string fast = dir.File("fast.mp4");
    MakeMovie(fast, 25, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
    const std::string all = ReadWholeFile(fast);
    const std::string cut = all.substr(0, all.size() * 2 / 3);
    MCVideoReader reader;
    ASSERT_EQ(reader.OpenBytes(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()), 0)
        << reader.GetLastError();
    std::vector<uint8_t> rgb;
    int n = 0;
    while (reader.ReadFrame(rgb))
        ++n;
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 25);
    EXPECT_FALSE(reader.ReadFrame(rgb));

    // A folder is no movie.
    EXPECT_LT(reader.Open(dir.Path()), 0);
}
