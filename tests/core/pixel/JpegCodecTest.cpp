#include "CodecTestSupport.h"
#include "JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace codectest;

namespace
{
// Precision handed to JPEG_Decompress as a data set would: bits stored, 16 for lossless above 8.
int PrecisionFor(const FrameLayout& f, bool lossless)
{
    const int p = int(f.Precision());
    return lossless && p > 8 ? 16 : p;
}

Bytes Encode(const Bytes& pixels, const FrameLayout& f, int quality)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    const int bits = f.samplesPerPixel == 3 ? 24 : (f.bitsAllocated == 8 ? 8 : (quality ? 12 : 16));
    if (!JPEG_Compress(pixels.data(), pixels.size(), f.columns, f.rows, bits, quality, &out, &size))
        return {};
    Bytes coded(out, out + size);
    std::free(out);
    return coded;
}

struct ToolCase
{
    const char* name;
    FrameLayout layout;
    std::vector<std::string> dcmcjpeg; // compressor options
    bool lossless;
    double minPsnr; // lossy only
};

const ToolCase kToolCases[] = {
    {"grey8-baseline", Layout(40, 52, 1, 8), {"+eb"}, false, 35},
    // Independent noise in each channel suffers from chroma subsampling: the PSNR
    // is low, but a missing or wrong colour transform would be far lower.
    {"rgb8-baseline", Layout(32, 48, 3, 8), {"+eb"}, false, 20},
    {"grey12-extended", Layout(40, 36, 1, 16, 12), {"+ee"}, false, 40},
    // Widths of whole 8-sample blocks are read raw; 45 rows end inside the last block row.
    {"grey8-baseline-blocks", Layout(45, 48, 1, 8), {"+eb"}, false, 35},
    {"grey12-extended-blocks", Layout(45, 48, 1, 16, 12), {"+ee"}, false, 40},
    // Progressive 8-bit streams go to the same decoder as baseline ones.
    {"grey8-progressive", Layout(37, 45, 1, 8), {"+ep"}, false, 35},
    {"rgb8-progressive", Layout(29, 43, 3, 8), {"+ep"}, false, 20},
    {"grey8-lossless", Layout(33, 47, 1, 8), {"+e1"}, true, 0},
    {"grey12-lossless", Layout(30, 40, 1, 16, 12), {"+e1"}, true, 0},
    {"grey16-lossless", Layout(24, 31, 1, 16, 16), {"+e1"}, true, 0},
    {"rgb8-lossless", Layout(28, 35, 3, 8), {"+e1"}, true, 0},
};

// Streams made by dcmcjpeg decode to the original pixels (lossless) or close to them.
TEST(JpegCodec, DecodesDcmtkStreams)
{
    Peer peer;
    for (const ToolCase& c : kToolCases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout);
        std::vector<std::string> tool = {"dcmcjpeg"};
        tool.insert(tool.end(), c.dcmcjpeg.begin(), c.dcmcjpeg.end());
        const auto frames = peer.Compress(c.name, c.layout, pixels, tool);
        ASSERT_EQ(frames.size(), 1u);
        Bytes out(pixels.size());
        FrameLayout decoded;
        ASSERT_TRUE(JPEG_Decompress(frames[0].data(), frames[0].size(), PrecisionFor(c.layout, c.lossless),
                                    out.data(), out.size(), &decoded));
        EXPECT_EQ(decoded.rows, c.layout.rows);
        EXPECT_EQ(decoded.columns, c.layout.columns);
        EXPECT_EQ(decoded.samplesPerPixel, c.layout.samplesPerPixel);
        if (c.lossless)
            EXPECT_EQ(out, pixels);
        else
            EXPECT_GE(Psnr(out, pixels, c.layout.BytesPerSample(), (1 << c.layout.Precision()) - 1),
                      c.minPsnr);
    }
}

// Our streams decode with dcmdjpeg: bit-exact when lossless.
TEST(JpegCodec, EncodesStreamsDcmtkDecodes)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        int quality;
        const char* syntax;
        const char* photometric;
        double minPsnr;
    } cases[] = {
        {"grey8-lossless", Layout(33, 47, 1, 8), 0, "1.2.840.10008.1.2.4.70", "MONOCHROME2", 0},
        {"grey16-lossless", Layout(30, 40, 1, 16, 16), 0, "1.2.840.10008.1.2.4.70", "MONOCHROME2", 0},
        {"rgb8-lossless", Layout(28, 35, 3, 8), 0, "1.2.840.10008.1.2.4.70", "RGB", 0},
        {"grey8-lossy", Layout(40, 52, 1, 8), 90, "1.2.840.10008.1.2.4.50", "MONOCHROME2", 35},
        {"rgb8-lossy", Layout(32, 48, 3, 8), 90, "1.2.840.10008.1.2.4.50", "YBR_FULL_422", 20},
        {"grey12-lossy", Layout(40, 36, 1, 16, 12), 90, "1.2.840.10008.1.2.4.51", "MONOCHROME2", 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout, 3);
        const Bytes coded = Encode(pixels, c.layout, c.quality);
        ASSERT_FALSE(coded.empty());
        const Bytes theirs = peer.Decompress(c.name, c.layout, c.syntax, c.photometric, {coded}, "dcmdjpeg");
        if (c.quality == 0)
            EXPECT_EQ(theirs, pixels);
        else
            EXPECT_GE(Psnr(theirs, pixels, c.layout.BytesPerSample(), (1 << c.layout.Precision()) - 1),
                      c.minPsnr);
        // Our own decoder agrees with the tool on the lossy streams, give or take rounding.
        Bytes ours(pixels.size());
        ASSERT_TRUE(JPEG_Decompress(coded.data(), coded.size(), PrecisionFor(c.layout, c.quality == 0),
                                    ours.data(), ours.size()));
        EXPECT_LE(MaxDifference(ours, theirs, c.layout.BytesPerSample()), c.quality == 0 ? 0 : 2);
    }
}

// The decoders write the image rows straight into the caller's buffer: nothing past the image may
// change, odd widths and subsampled chroma included, and an output at an odd address (two-byte
// samples then go through a row of the library's own) decodes the same samples.
TEST(JpegCodec, DecodesIntoTheImageAloneAtAnyAlignment)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        const char* option;
        bool lossless;
    } cases[] = {
        {"grey8-odd", Layout(31, 45, 1, 8), "+eb", false},
        {"rgb8-odd", Layout(27, 33, 3, 8), "+eb", false},
        {"grey8-lossless-odd", Layout(19, 23, 1, 8), "+e1", true},
        {"grey12-odd", Layout(21, 35, 1, 16, 12), "+ee", false},
        {"grey16-lossless-odd", Layout(17, 29, 1, 16, 16), "+e1", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout, 5);
        const auto frames = peer.Compress(c.name, c.layout, pixels, {"dcmcjpeg", c.option});
        ASSERT_EQ(frames.size(), 1u);
        const int precision = PrecisionFor(c.layout, c.lossless);
        Bytes images[2];
        for (size_t offset : {size_t(0), size_t(1)})
        {
            constexpr size_t kSlack = 64;
            Bytes buffer(offset + pixels.size() + kSlack, 0xA5);
            ASSERT_TRUE(JPEG_Decompress(frames[0].data(), frames[0].size(), precision, buffer.data() + offset,
                                        pixels.size() + kSlack));
            EXPECT_EQ(std::count(buffer.begin() + offset + pixels.size(), buffer.end(), 0xA5), long(kSlack));
            EXPECT_TRUE(offset == 0 || buffer[0] == 0xA5);
            images[offset].assign(buffer.begin() + offset, buffer.begin() + offset + pixels.size());
        }
        EXPECT_EQ(images[0], images[1]);
        if (c.lossless)
        {
            EXPECT_EQ(images[0], pixels);
        }
    }
}

// A caller told of rows as they are decoded reads them at once: every band, in order and each row once,
// already holds the rows the finished output has, on every build, read raw or through the library's rows,
// into aligned and unaligned buffers.
TEST(JpegCodec, TellsEachBandOfRowsOnceItIsInTheOutput)
{
    Peer peer;
    for (const ToolCase& c : kToolCases)
        for (size_t offset : {size_t(0), size_t(1)})
        {
            SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(offset));
            const Bytes pixels = MakeFrame(c.layout);
            std::vector<std::string> tool = {"dcmcjpeg"};
            tool.insert(tool.end(), c.dcmcjpeg.begin(), c.dcmcjpeg.end());
            const auto frames = peer.Compress(c.name, c.layout, pixels, tool);
            ASSERT_EQ(frames.size(), 1u);
            Bytes buffer(offset + pixels.size());
            unsigned char* out = buffer.data() + offset;
            const size_t rowBytes = pixels.size() / c.layout.rows;
            size_t next = 0;
            Bytes seen;
            const JpegRowsDone rows = [&](size_t first, size_t count)
            {
                EXPECT_EQ(first, next);
                EXPECT_GT(count, 0u);
                next = first + count;
                seen.insert(seen.end(), out + first * rowBytes, out + next * rowBytes);
            };
            ASSERT_TRUE(JPEG_Decompress(frames[0].data(), frames[0].size(),
                                        PrecisionFor(c.layout, c.lossless), out, pixels.size(), nullptr,
                                        false, &rows));
            EXPECT_EQ(next, size_t(c.layout.rows));
            EXPECT_TRUE(seen == Bytes(out, out + pixels.size()));
        }
}

TEST(JpegCodec, LosslessColourIsCodedWithoutTransformAndLossyAsYCbCr)
{
    const FrameLayout f = Layout(16, 16, 3, 8);
    const Bytes pixels = MakeFrame(f);
    const Bytes lossless = Encode(pixels, f, 0), lossy = Encode(pixels, f, 90);
    ASSERT_FALSE(lossless.empty());
    ASSERT_FALSE(lossy.empty());
    // Lossless: SOF3 and component identifiers R, G, B; lossy: a baseline SOF0.
    auto has = [](const Bytes& b, std::initializer_list<unsigned char> seq)
    { return std::search(b.begin(), b.end(), seq.begin(), seq.end()) != b.end(); };
    EXPECT_TRUE(has(lossless, {0xFF, 0xC3}));
    EXPECT_TRUE(has(lossless, {'R', 0x11}));
    EXPECT_TRUE(has(lossy, {0xFF, 0xC0}));
    EXPECT_FALSE(has(lossy, {0xFF, 0xC3}));
}

TEST(JpegCodec, PrecisionSelectsTheBuildAndUnsuitableOnesFail)
{
    const FrameLayout f12 = Layout(16, 16, 1, 16, 12);
    const Bytes pixels = MakeFrame(f12);
    const Bytes coded12 = Encode(pixels, f12, 90); // 12-bit extended stream
    ASSERT_FALSE(coded12.empty());
    Bytes out(pixels.size());
    EXPECT_TRUE(JPEG_Decompress(coded12.data(), coded12.size(), 12, out.data(), out.size()));
    EXPECT_FALSE(JPEG_Decompress(coded12.data(), coded12.size(), 8, out.data(), out.size()));
    EXPECT_FALSE(JPEG_Decompress(coded12.data(), coded12.size(), 11, out.data(), out.size()));
    // Two bytes a sample are needed; one and a half is too little.
    EXPECT_FALSE(JPEG_Decompress(coded12.data(), coded12.size(), 12, out.data(), out.size() * 3 / 4));

    unsigned char* none = reinterpret_cast<unsigned char*>(1);
    size_t size = 7;
    EXPECT_FALSE(JPEG_Compress(pixels.data(), pixels.size(), 16, 16, 10, 0, &none, &size));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(size, 0u);
    // Too few pixels for the size given, lossy 16-bit, and 12-bit samples above 4095.
    EXPECT_FALSE(JPEG_Compress(pixels.data(), pixels.size() - 1, 16, 16, 12, 0, &none, &size));
    EXPECT_FALSE(JPEG_Compress(pixels.data(), pixels.size(), 16, 16, 16, 50, &none, &size));
    Bytes wide = pixels;
    wide[1] = 0x80;
    EXPECT_FALSE(JPEG_Compress(wide.data(), wide.size(), 16, 16, 12, 90, &none, &size));
}

TEST(JpegCodec, DamagedStreamsFail)
{
    const FrameLayout f = Layout(64, 64, 1, 8);
    const Bytes pixels = MakeFrame(f);
    for (int quality : {0, 90})
    {
        SCOPED_TRACE(quality);
        const Bytes coded = Encode(pixels, f, quality);
        ASSERT_GT(coded.size(), 200u);
        Bytes out(pixels.size());
        for (size_t keep : {size_t(2), size_t(100), coded.size() / 2, coded.size() - 40})
            EXPECT_FALSE(JPEG_Decompress(coded.data(), keep, 8, out.data(), out.size())) << keep;
        Bytes garbage(500, 0x5A);
        EXPECT_FALSE(JPEG_Decompress(garbage.data(), garbage.size(), 8, out.data(), out.size()));
        // The end-of-image marker alone may go missing: the image is complete without it.
        EXPECT_TRUE(JPEG_Decompress(coded.data(), coded.size() - 2, 8, out.data(), out.size()));
    }
}
} // namespace
