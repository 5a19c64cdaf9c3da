/*
 * Checks the JPEG-LS encoder and decoder against DCMTK's command line tools in both directions,
 * then against each other. Generated pixels go out through one implementation and come back
 * through the other, and the FrameLayout handed to both calls says how the bytes are arranged.
 * Lossless cases must match byte for byte, near-lossless ones within their NEAR bound. The last
 * test feeds mismatched layouts, cut streams and short buffers, which have to be refused.
 */
#include "CodecTestSupport.h"
#include "JpegLsCodec.h"

#include <gtest/gtest.h>

using namespace codectest;

namespace
{
// Streams made by dcmcjpls decode to the original pixels, or within NEAR of them.
TEST(JpegLsCodec, DecodesDcmtkStreams)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        std::vector<std::string> options;
        // Must agree with the number after +md in the options, since it is the largest sample
        // error accepted below; 0 also demands identical bytes.
        int near;
    } cases[] = {
        {"grey8", Layout(33, 47, 1, 8), {"+el"}, 0},
        {"grey12", Layout(30, 40, 1, 16, 12), {"+el"}, 0},
        {"grey16", Layout(20, 24, 1, 16, 16), {"+el"}, 0},
        {"rgb-line", Layout(28, 35, 3, 8), {"+el", "+il"}, 0},
        {"rgb-sample", Layout(28, 35, 3, 8), {"+el", "+is"}, 0},
        {"rgb-none", Layout(28, 35, 3, 8), {"+el", "+in"}, 0},
        {"grey8-near3", Layout(33, 47, 1, 8), {"+en", "+md", "3"}, 3},
        {"grey12-near2", Layout(30, 40, 1, 16, 12), {"+en", "+md", "2"}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout);
        std::vector<std::string> tool = {"dcmcjpls"};
        tool.insert(tool.end(), c.options.begin(), c.options.end());
        const auto frames = peer.Compress(c.name, c.layout, pixels, tool);
        // Fatal on purpose: frames[0] is read next and would not exist in an empty result.
        ASSERT_EQ(frames.size(), 1u);
        Bytes out(pixels.size());
        ASSERT_TRUE(JpegLsDecode(frames[0].data(), frames[0].size(), c.layout, out.data(), out.size()));
        EXPECT_LE(MaxDifference(out, pixels, c.layout.BytesPerSample()), c.near);
        if (c.near == 0)
        {
            EXPECT_EQ(out, pixels);
        }
    }
}

// Our streams decode with dcmdjpls: bit-exact when lossless, within NEAR otherwise.
TEST(JpegLsCodec, EncodesStreamsDcmtkDecodes)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        int near;
    } cases[] = {
        {"grey8", Layout(33, 47, 1, 8), 0},
        {"grey12", Layout(30, 40, 1, 16, 12), 0},
        {"grey16-signed", Layout(20, 24, 1, 16, 16, 0, true), 0},
        {"rgb", Layout(28, 35, 3, 8), 0},
        {"grey8-near4", Layout(33, 47, 1, 8), 4},
        {"rgb-near2", Layout(28, 35, 3, 8), 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout, 5);
        Bytes coded;
        ASSERT_TRUE(JpegLsEncode(pixels.data(), pixels.size(), c.layout, c.near, coded));
        // These are the DICOM transfer syntaxes for near-lossless (.81) and lossless (.80)
        // JPEG-LS, so the syntax declared to the peer follows the NEAR value used for coding.
        const char* syntax = c.near ? "1.2.840.10008.1.2.4.81" : "1.2.840.10008.1.2.4.80";
        const Bytes theirs =
            peer.Decompress(c.name, c.layout, syntax, Photometric(c.layout), {coded}, "dcmdjpls");
        ASSERT_EQ(theirs.size(), pixels.size());
        EXPECT_LE(MaxDifference(theirs, pixels, c.layout.BytesPerSample()), c.near);
        if (c.near == 0)
        {
            EXPECT_EQ(theirs, pixels);
        }
    }
}

// One stream, coded from planar input, is decoded into both arrangements, so the planar
// configuration affects the order of the output buffer and not whether the stream is accepted.
TEST(JpegLsCodec, PlanarFramesRoundTripUninterleaved)
{
    const FrameLayout planar = Layout(12, 10, 3, 8, 8, 1);
    FrameLayout interleaved = planar;
    interleaved.planarConfiguration = 0;
    const Bytes pixels = MakeFrame(planar);
    Bytes coded;
    ASSERT_TRUE(JpegLsEncode(pixels.data(), pixels.size(), planar, 0, coded));
    Bytes back(pixels.size()), mixed(pixels.size());
    ASSERT_TRUE(JpegLsDecode(coded.data(), coded.size(), planar, back.data(), back.size()));
    EXPECT_EQ(back, pixels);
    ASSERT_TRUE(JpegLsDecode(coded.data(), coded.size(), interleaved, mixed.data(), mixed.size()));
    const size_t n = planar.PixelCount();
    // With n = 120, sample 1 of pixel 5 lies at 1 * 120 + 5 = 125 in the planar buffer and at 5 *
    // 3 + 1 = 16 in the interleaved one.
    for (size_t p = 0; p < n; ++p)
        for (size_t s = 0; s < 3; ++s)
            ASSERT_EQ(mixed[p * 3 + s], pixels[s * n + p]);
}

TEST(JpegLsCodec, StreamsThatDoNotFitTheFrameFail)
{
    const FrameLayout f = Layout(16, 20, 1, 8);
    const Bytes pixels = MakeFrame(f);
    Bytes coded;
    ASSERT_TRUE(JpegLsEncode(pixels.data(), pixels.size(), f, 0, coded));
    // Four times the 320-byte frame, so that even the largest layout below (three samples, 960
    // bytes) would fit. A refusal then comes from the mismatch and not from lack of room.
    Bytes out(4 * pixels.size());
    const struct
    {
        const char* what;
        FrameLayout frame;
    } mismatches[] = {
        {"three samples expected", Layout(16, 20, 3, 8)},
        {"other width", Layout(16, 21, 1, 8)},
        {"other height", Layout(15, 20, 1, 8)},
        {"16-bit samples expected", Layout(16, 20, 1, 16)},
    };
    for (const auto& m : mismatches)
        EXPECT_FALSE(JpegLsDecode(coded.data(), coded.size(), m.frame, out.data(), out.size())) << m.what;
    for (size_t keep : {size_t(4), size_t(30), coded.size() / 2})
        EXPECT_FALSE(JpegLsDecode(coded.data(), keep, f, out.data(), out.size())) << keep;
    // The stream and layout are right here; the stated output size is one byte too small, 319 for
    // 320.
    EXPECT_FALSE(JpegLsDecode(coded.data(), coded.size(), f, out.data(), pixels.size() - 1));
    // A complete scan that only lacks the end-of-image marker still decodes.
    ASSERT_TRUE(JpegLsDecode(coded.data(), coded.size() - 2, f, out.data(), out.size()));
    // The buffer is larger than the frame, so the comparison stops at the frame's own length.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + pixels.size()), pixels);
    Bytes none;
    // Both refused calls, one for input a byte short and one for a negative NEAR, share this
    // buffer; it must still be empty afterwards, so a failed encode leaves no partial stream
    // behind.
    EXPECT_FALSE(JpegLsEncode(pixels.data(), pixels.size() - 1, f, 0, none));
    EXPECT_FALSE(JpegLsEncode(pixels.data(), pixels.size(), f, -1, none));
    EXPECT_TRUE(none.empty());
}
} // namespace
