/*
 * Checks the DICOM RLE codec from the inside out: single segments and rows first, then whole
 * frames with their 64-byte header, then exchange with DCMTK. A frame is split into one byte plane
 * per sample byte, each coded as its own run-length segment that the header locates by offset.
 * Hand-written byte sequences pin the coded form, and round trips cover the range of layouts. The
 * last test damages a good frame one way at a time and expects each to be refused.
 */
#include "CodecTestSupport.h"
#include "RleCodec.h"

#include <gtest/gtest.h>

using namespace codectest;

namespace
{
// One coded segment and what decoding it into a buffer of limited size must give.
struct SegmentCase
{
    Bytes coded;
    // Room offered to the decoder; a value smaller than the decoded length tests that output stops
    // there.
    size_t outSize;
    // The bytes the decoder reports as written, which may be fewer than outSize.
    Bytes expected;
};

// A control byte c up to 127 is followed by c + 1 literal bytes; from 129 up, the next byte is
// repeated 257 - c times. So 0xFE (254) gives three copies, while 0x05 promises six literals and,
// with two present, yields nothing.
TEST(RleSegment, DecodesLiteralAndReplicateRunsAndStopsAtEitherEnd)
{
    const SegmentCase cases[] = {
        {{0x02, 'a', 'b', 'c'}, 8, {'a', 'b', 'c'}},
        {{0xFE, 'x'}, 8, {'x', 'x', 'x'}},
        {{0x80, 0x00, 'y'}, 8, {'y'}},                          // -128 is a no-op
        {{0xFE, 'x', 0x01, 'a', 'b'}, 4, {'x', 'x', 'x', 'a'}}, // output full: the rest is dropped
        {{0x05, 'a', 'b'}, 8, {}},                              // literal run past the end of the data
        {{0x00, 'a', 0xFD}, 8, {'a'}},                          // replicate run without its byte
    };
    for (const auto& c : cases)
    {
        Bytes out(c.outSize, 0xEE);
        const size_t n = RleDecodeSegment(c.coded.data(), c.coded.size(), out.data(), out.size());
        // The returned count decides how much is compared, so a count that is too high would bring
        // the 0xEE filler into the result and fail.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.expected);
    }
}

TEST(RleSegment, CodesRowsRunByRun)
{
    // A replicate run holds at most 128 bytes, so 130 equal ones need two: 0x81 (129) for 257 -
    // 129 = 128 and 0xFF for the remaining 2.
    const Bytes b130(130, 'b');
    const struct
    {
        Bytes row;
        Bytes coded;
    } cases[] = {
        {{'b', 'b', 'b', 'b', 'b'}, {0xFC, 'b'}},
        {{'A', 'B'}, {0x01, 'A', 'B'}},
        {{'A', 'A', 'B'}, {0xFF, 'A', 0x00, 'B'}},
        {{'A', 'B', 'B'}, {0x00, 'A', 0xFF, 'B'}},
        {{'b'}, {0x00, 'b'}},
        {b130, {0x81, 'b', 0xFF, 'b'}},
    };
    for (const auto& c : cases)
    {
        Bytes out;
        RleEncodeRow(c.row.data(), c.row.size(), out);
        EXPECT_EQ(out, c.coded);
    }
    // A long literal stretch is split into runs of at most 127 and decodes back.
    Bytes row(300);
    // Neighbours differ by 7 modulo 256, so no two adjacent bytes are equal and the row offers
    // nothing to replicate.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 7);
    Bytes out;
    RleEncodeRow(row.data(), row.size(), out);
    EXPECT_EQ(out[0], 125); // 126-byte literal run
    Bytes back(row.size());
    EXPECT_EQ(RleDecodeSegment(out.data(), out.size(), back.data(), back.size()), row.size());
    EXPECT_EQ(back, row);
}

// The header is sixteen little-endian 32-bit words: the segment count, then fifteen offsets. The
// expected counts are samples times bytes per sample, for example 1 * 2 for 16-bit grey and 3 * 1
// for 8-bit colour.
TEST(RleFrame, HeaderListsOneSegmentPerSampleByte)
{
    for (const auto& [layout, segments] :
         {std::pair{Layout(4, 5, 1, 8), 1u}, std::pair{Layout(4, 5, 1, 16, 12), 2u},
          std::pair{Layout(4, 5, 3, 8), 3u}})
    {
        const Bytes pixels = MakeFrame(layout);
        Bytes coded;
        ASSERT_TRUE(RleEncodeFrame(pixels.data(), pixels.size(), layout, coded));
        // DICOM requires encapsulated fragments of even length, so the coded frame has to come out
        // even.
        EXPECT_EQ(coded.size() % 2, 0u);
        EXPECT_EQ(coded[0], segments);
        EXPECT_EQ(coded[4], 64); // first segment right after the header
        // Word 0 is the count and words 1 to segments are in use, so with three segments this
        // looks at words 4 to 15, the first byte of each.
        for (unsigned i = segments + 1; i < 16; ++i)
            EXPECT_EQ(coded[4 * i], 0) << "unused offset " << i;
        Bytes back(pixels.size());
        ASSERT_TRUE(RleDecodeFrame(coded.data(), coded.size(), layout, back.data(), back.size()));
        EXPECT_EQ(back, pixels);
    }
}

// Frames coded by DCMTK decode to the original pixels, and ours decode with DCMTK.
TEST(RleFrame, MatchesDcmtkBothWays)
{
    Peer peer;
    const FrameLayout layouts[] = {Layout(37, 41, 1, 8), Layout(32, 45, 1, 16, 12), Layout(30, 33, 3, 8),
                                   Layout(16, 20, 1, 16, 16, 0, true), Layout(7, 3, 3, 16)};
    int n = 0;
    for (const FrameLayout& f : layouts)
    {
        SCOPED_TRACE(n);
        // The increment happens here, so the first layout is traced as 0 and named rle0 but passes
        // 1 to MakeFrame below.
        const std::string name = "rle" + std::to_string(n++);
        const Bytes pixels = MakeFrame(f, n);
        const auto frames = peer.Compress(name, f, pixels, {"dcmcrle"});
        ASSERT_EQ(frames.size(), 1u);
        Bytes ours(pixels.size());
        ASSERT_TRUE(RleDecodeFrame(frames[0].data(), frames[0].size(), f, ours.data(), ours.size()));
        EXPECT_EQ(ours, pixels);

        Bytes coded;
        ASSERT_TRUE(RleEncodeFrame(pixels.data(), pixels.size(), f, coded));
        EXPECT_EQ(
            peer.Decompress(name + "-ours", f, "1.2.840.10008.1.2.5", Photometric(f), {coded}, "dcmdrle"),
            pixels);
    }
}

// Every depth, sample count and planar configuration over odd and single-row or single-column
// matrices: frames decode back to the pixels coded, whatever the segment count (1 to 12).
TEST(RleFrame, DecodesEveryLayoutBackToItsPixels)
{
    for (unsigned planar : {0u, 1u})
        for (unsigned samples : {1u, 3u})
            for (unsigned bits : {8u, 16u, 32u})
                for (auto [rows, columns] : {std::pair{1u, 1u}, std::pair{1u, 7u}, std::pair{9u, 1u},
                                             std::pair{3u, 5u}, std::pair{17u, 131u}})
                {
                    // Planar configuration has a meaning only with several samples, so grey
                    // layouts get 0 in both passes of the outer loop.
                    const FrameLayout f = Layout(rows, columns, samples, bits, 0, samples > 1 ? planar : 0);
                    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + " samples " +
                                 std::to_string(samples) + " bits " + std::to_string(bits) + " planar " +
                                 std::to_string(f.planarConfiguration));
                    const Bytes pixels = MakeFrame(f, rows * columns + bits);
                    Bytes coded;
                    ASSERT_TRUE(RleEncodeFrame(pixels.data(), pixels.size(), f, coded));
                    // Three spare bytes behind the frame keep their 0xEE only if the decoder stops
                    // at the frame's size rather than the buffer's.
                    Bytes back(pixels.size() + 3, 0xEE);
                    ASSERT_TRUE(RleDecodeFrame(coded.data(), coded.size(), f, back.data(), back.size()));
                    EXPECT_EQ(Bytes(back.begin(), back.begin() + pixels.size()), pixels);
                    EXPECT_EQ(Bytes(back.end() - 3, back.end()), Bytes(3, 0xEE)) << "wrote past the frame";
                }
}

// Runs may cross row ends (some coders ignore rows): one replicate run fills a whole 3 x 5 plane,
// and a literal run spans the rows of each byte plane of a 16-bit frame.
TEST(RleFrame, RunsMayCrossRowEnds)
{
    // Builds a frame from segments that are already coded, which allows runs the row-wise encoder
    // would not produce.
    auto frameOf = [](std::vector<Bytes> segments)
    {
        Bytes out(64, 0);
        out[0] = uint8_t(segments.size());
        for (size_t i = 0; i < segments.size(); ++i)
        {
            // Must be set before the segment is appended, while the current size is still its
            // start. One byte is enough for these small frames: two five-byte segments start at 64
            // and 69.
            out[4 * (i + 1)] = uint8_t(out.size());
            out.insert(out.end(), segments[i].begin(), segments[i].end());
        }
        return out;
    };
    // 0xF2 is 242, and 257 - 242 = 15 copies, exactly the 3 x 5 plane.
    const Bytes flat = frameOf({{0xF2, 0x5A}});
    Bytes out(15);
    ASSERT_TRUE(RleDecodeFrame(flat.data(), flat.size(), Layout(3, 5, 1, 8), out.data(), out.size()));
    EXPECT_EQ(out, Bytes(15, 0x5A));

    const Bytes words = frameOf({{0x03, 1, 2, 3, 4}, {0x03, 5, 6, 7, 8}});
    Bytes out16(8);
    ASSERT_TRUE(RleDecodeFrame(words.data(), words.size(), Layout(2, 2, 1, 16), out16.data(), out16.size()));
    // The first segment holds the high bytes and the second the low ones, while the output is
    // little-endian: the first pixel, 0x0105, comes out as 5, 1.
    EXPECT_EQ(out16, (Bytes{5, 1, 6, 2, 7, 3, 8, 4}));
}

TEST(RleFrame, PlanarConfigurationArrangesTheOutput)
{
    const FrameLayout interleaved = Layout(6, 7, 3, 8);
    FrameLayout planar = interleaved;
    planar.planarConfiguration = 1;
    const Bytes pixels = MakeFrame(interleaved);
    Bytes coded;
    ASSERT_TRUE(RleEncodeFrame(pixels.data(), pixels.size(), interleaved, coded));
    Bytes byPlane(pixels.size());
    ASSERT_TRUE(RleDecodeFrame(coded.data(), coded.size(), planar, byPlane.data(), byPlane.size()));
    const size_t n = interleaved.PixelCount();
    // With n = 42, sample 2 of pixel 5 is at 2 * 42 + 5 = 89 by plane and at 5 * 3 + 2 = 17
    // interleaved.
    for (size_t p = 0; p < n; ++p)
        for (size_t s = 0; s < 3; ++s)
            ASSERT_EQ(byPlane[s * n + p], pixels[p * 3 + s]);
}

TEST(RleFrame, MalformedFramesFailWithoutTouchingMemoryOutside)
{
    const FrameLayout f = Layout(8, 8, 3, 8);
    const Bytes pixels = MakeFrame(f);
    Bytes good;
    ASSERT_TRUE(RleEncodeFrame(pixels.data(), pixels.size(), f, good));
    // Returns a copy of the good frame with one little-endian header word replaced at byte
    // position at; the original stays intact for the next case.
    auto withU32 = [&](size_t at, uint32_t v)
    {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    // Start of the second segment, from header word 2. Two bytes suffice for a frame this small.
    // One less than this in word 3 puts the third segment before the second.
    const uint32_t second = good[8] | good[9] << 8;
    const struct
    {
        const char* what;
        Bytes data;
    } cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 40)},
        {"truncated segment", Bytes(good.begin(), good.end() - 10)},
        {"segment count too small", withU32(0, 1)},
        {"segment count too large", withU32(0, 4)},
        {"huge segment count", withU32(0, 0xFFFFFFFF)},
        {"offset inside the header", withU32(4, 12)},
        {"offset past the end", withU32(12, uint32_t(good.size() + 100))},
        {"offsets descending", withU32(12, second - 1)},
        {"no data behind the header", Bytes(good.begin(), good.begin() + 64)},
    };
    for (const auto& c : cases)
    {
        // Full frame size, so each refusal is due to the damaged data and not to a short output.
        Bytes out(pixels.size());
        EXPECT_FALSE(RleDecodeFrame(c.data.data(), c.data.size(), f, out.data(), out.size())) << c.what;
    }
    // 191 bytes, one short of the colour frame but ample for the 64-byte grey layout tried after
    // it, which must fail because the stream has three segments where one is expected.
    Bytes small(pixels.size() - 1);
    EXPECT_FALSE(RleDecodeFrame(good.data(), good.size(), f, small.data(), small.size()));
    EXPECT_FALSE(RleDecodeFrame(good.data(), good.size(), Layout(8, 8, 1, 8), small.data(), small.size()));
    Bytes none;
    EXPECT_FALSE(RleEncodeFrame(pixels.data(), pixels.size() - 1, f, none));
    EXPECT_TRUE(none.empty());
}
} // namespace
