#include "CodecTestSupport.h"
#include "Jpeg2000Codec.h"
#include "OpenJpegMemoryStream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <sstream>

using namespace codectest;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace
{
// Netpbm files are what opj_compress and opj_decompress take and give for plain
// samples: P5 grey or P6 RGB, 16-bit samples big endian.
std::string ToPnm(const FrameLayout& f, const Bytes& pixels)
{
    std::ostringstream head;
    head << (f.samplesPerPixel == 3 ? "P6" : "P5") << "\n"
         << f.columns << " " << f.rows << "\n"
         << ((1u << f.Precision()) - 1) << "\n";
    std::string out = head.str();
    for (size_t i = 0; i < pixels.size(); i += f.BytesPerSample())
        if (f.BytesPerSample() == 2)
        {
            out.push_back(char(pixels[i + 1]));
            out.push_back(char(pixels[i]));
        }
        else
            out.push_back(char(pixels[i]));
    return out;
}

Bytes FromPnm(const std::string& pnm, const FrameLayout& f)
{
    // Header: magic, width, height and maxval, with '#' comment lines between them.
    size_t at = 0;
    std::vector<unsigned> fields;
    while (fields.size() < 4 && at < pnm.size())
    {
        if (pnm[at] == '#')
            at = pnm.find('\n', at);
        else if (std::isspace(uint8_t(pnm[at])))
            ++at;
        else
        {
            const size_t end = pnm.find_first_of(" \t\r\n", at);
            const std::string token = pnm.substr(at, end - at);
            fields.push_back(fields.empty() ? 0 : unsigned(std::stoul(token)));
            at = end;
        }
        if (at == std::string::npos) return {};
    }
    ++at; // the single white-space byte before the samples
    if (fields.size() != 4 || fields[1] != f.columns || fields[2] != f.rows) return {};
    const bool wide = fields[3] > 255;
    Bytes out;
    for (size_t i = at; i + (wide ? 1 : 0) < pnm.size(); i += wide ? 2 : 1)
    {
        if (wide)
        {
            out.push_back(uint8_t(pnm[i + 1]));
            out.push_back(uint8_t(pnm[i]));
        }
        else
            out.push_back(uint8_t(pnm[i]));
    }
    return out;
}

TEST(OpenJpegMemoryStream, ReadSkipSeekAndFixedWritesStayInsideTheData)
{
    unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    opj_memory_stream s{data, sizeof data, 0, false, 0};
    unsigned char buf[16] = {};
    EXPECT_EQ(opj_memory_stream_read(buf, 4, &s), 4u);
    EXPECT_EQ(buf[3], 3);
    EXPECT_EQ(opj_memory_stream_skip(-5, &s), -1);
    EXPECT_EQ(opj_memory_stream_skip(3, &s), 3);
    EXPECT_EQ(opj_memory_stream_read(buf, 16, &s), 3u); // only what is left
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(opj_memory_stream_read(buf, 1, &s), OPJ_SIZE_T(-1));
    EXPECT_EQ(opj_memory_stream_skip(5, &s), 0);
    EXPECT_FALSE(opj_memory_stream_seek(-1, &s));
    EXPECT_FALSE(opj_memory_stream_seek(11, &s));
    EXPECT_TRUE(opj_memory_stream_seek(10, &s));
    EXPECT_EQ(opj_memory_stream_read(buf, 1, &s), OPJ_SIZE_T(-1));
    ASSERT_TRUE(opj_memory_stream_seek(8, &s));
    unsigned char src[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    EXPECT_EQ(opj_memory_stream_write(src, 4, &s), 2u); // a fixed area does not grow
    EXPECT_EQ(data[9], 0xA1);
    EXPECT_EQ(opj_memory_stream_write(src, 4, &s), OPJ_SIZE_T(-1));
}

TEST(OpenJpegMemoryStream, GrowingOutputKeepsEverythingWritten)
{
    opj_memory_stream s{nullptr, 0, 0, true, 0};
    Bytes block(100000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 13);
    EXPECT_EQ(opj_memory_stream_write(block.data(), 10, &s), 10u);
    EXPECT_EQ(opj_memory_stream_skip(6, &s), 6); // a gap to be filled in later
    EXPECT_EQ(opj_memory_stream_write(block.data(), block.size(), &s), block.size());
    ASSERT_TRUE(opj_memory_stream_seek(10, &s));
    EXPECT_EQ(opj_memory_stream_write(block.data(), 6, &s), 6u);
    ASSERT_EQ(s.dataSize, 16 + block.size());
    EXPECT_EQ(Bytes(s.pData + 16, s.pData + s.dataSize), block);
    EXPECT_EQ(Bytes(s.pData + 10, s.pData + 16), Bytes(block.begin(), block.begin() + 6));
    std::free(s.pData);
}

// Codestreams and JP2 files made by opj_compress decode to the original pixels.
// The test frames carry noise in every sample, so 10:1 lossy coding keeps only
// some 25 dB; a decoder that mixed up components or depths would fall far lower.
TEST(Jpeg2000Codec, DecodesOpenJpegToolStreams)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        std::vector<std::string> options;
        const char* extension;
        double minPsnr; // 0: lossless
        bool reversible;
    } cases[] = {
        {"grey8", Layout(33, 47, 1, 8), {}, "j2k", 0, true},
        {"grey12", Layout(36, 40, 1, 16, 12), {}, "j2k", 0, true},
        {"rgb8", Layout(34, 35, 3, 8), {}, "j2k", 0, true},
        {"rgb8-jp2", Layout(34, 35, 3, 8), {}, "jp2", 0, true},
        {"grey8-lossy", Layout(64, 64, 1, 8), {"-I", "-r", "10"}, "j2k", 23, false},
        {"rgb8-lossy", Layout(64, 64, 3, 8), {"-I", "-r", "10"}, "j2k", 21, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout);
        const std::string in = peer.Dir() + "/" + c.name + (c.layout.samplesPerPixel == 3 ? ".ppm" : ".pgm");
        const std::string out = peer.Dir() + "/" + c.name + "." + c.extension;
        ASSERT_TRUE(WriteWholeFile(in, ToPnm(c.layout, pixels)));
        std::vector<std::string> tool = {"opj_compress", "-i", in, "-o", out};
        tool.insert(tool.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(peer.Tool(tool));
        const std::string coded = ReadWholeFile(out);
        Bytes decoded(pixels.size());
        Jpeg2000Details details;
        ASSERT_TRUE(Jpeg2000Decode(reinterpret_cast<const unsigned char*>(coded.data()), coded.size(),
                                   c.layout, decoded.data(), decoded.size(), &details));
        EXPECT_EQ(details.codecFormat, std::string(c.extension) == "jp2" ? 2 : 0);
        EXPECT_EQ(details.colourTransform, c.layout.samplesPerPixel == 3);
        EXPECT_EQ(details.reversible, c.reversible);
        if (c.minPsnr == 0)
            EXPECT_EQ(decoded, pixels);
        else
            EXPECT_GE(Psnr(decoded, pixels, c.layout.BytesPerSample(), (1 << c.layout.Precision()) - 1),
                      c.minPsnr);
    }
}

// Interleaved samples (as a Netpbm file holds them) rearranged one plane per sample.
Bytes ToPlanes(const Bytes& interleaved, const FrameLayout& f)
{
    const size_t pixels = f.PixelCount(), samples = f.samplesPerPixel, bytes = f.BytesPerSample();
    Bytes out(interleaved.size());
    for (size_t p = 0; p < pixels; ++p)
        for (size_t s = 0; s < samples; ++s)
            for (size_t b = 0; b < bytes; ++b)
                out[(s * pixels + p) * bytes + b] = interleaved[(p * samples + s) * bytes + b];
    return out;
}

// Whatever the stream, lossy ones included, our samples are OpenJPEG's own decoder's to the last bit,
// arranged as the frame asks: one byte or two, pixel by pixel or plane by plane. Sizes are not multiples
// of the vector width, so a conversion that mishandled the last few samples of a plane shows.
TEST(Jpeg2000Codec, DecodesAsOpenJpegsDecompressorDoes)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        std::vector<std::string> options;
    } cases[] = {
        {"grey8-lossy", Layout(61, 67, 1, 8), {"-I", "-r", "12"}},
        {"grey12-lossy", Layout(45, 71, 1, 16, 12), {"-I", "-r", "6"}},
        {"grey16-lossy", Layout(37, 53, 1, 16, 16), {"-I", "-r", "4"}},
        {"rgb8-lossy", Layout(43, 39, 3, 8), {"-I", "-r", "10"}},
        {"rgb8-lossy-planar", Layout(43, 39, 3, 8, 8, 1), {"-I", "-r", "10"}},
        {"rgb8-planar", Layout(29, 33, 3, 8, 8, 1), {"-n", "4"}},
        {"rgb12-planar", Layout(19, 23, 3, 16, 12, 1), {"-n", "4"}},
        {"rgb12-lossy", Layout(31, 27, 3, 16, 12), {"-I", "-r", "8", "-n", "4"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameLayout interleaved = c.layout;
        interleaved.planarConfiguration = 0;
        const std::string extension = c.layout.samplesPerPixel == 3 ? ".ppm" : ".pgm";
        const std::string in = peer.Dir() + "/" + c.name + extension;
        const std::string j2k = peer.Dir() + "/" + c.name + ".j2k";
        const std::string back = peer.Dir() + "/" + c.name + "-back" + extension;
        ASSERT_TRUE(WriteWholeFile(in, ToPnm(interleaved, MakeFrame(interleaved, 5))));
        std::vector<std::string> tool = {"opj_compress", "-i", in, "-o", j2k};
        tool.insert(tool.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(peer.Tool(tool));
        ASSERT_TRUE(peer.Tool({"opj_decompress", "-i", j2k, "-o", back}));
        Bytes theirs = FromPnm(ReadWholeFile(back), interleaved);
        ASSERT_EQ(theirs.size(), c.layout.FrameBytes());
        if (c.layout.planarConfiguration == 1) theirs = ToPlanes(theirs, c.layout);

        const std::string coded = ReadWholeFile(j2k);
        // Bytes past the frame stay as they were.
        Bytes ours(c.layout.FrameBytes() + 3, 0xA5);
        ASSERT_TRUE(Jpeg2000Decode(reinterpret_cast<const unsigned char*>(coded.data()), coded.size(),
                                   c.layout, ours.data(), ours.size()));
        EXPECT_EQ(Bytes(ours.begin() + c.layout.FrameBytes(), ours.end()), Bytes(3, 0xA5));
        ours.resize(c.layout.FrameBytes());
        EXPECT_EQ(ours, theirs);
    }
}

// Our codestreams decode with opj_decompress: bit-exact when lossless.
TEST(Jpeg2000Codec, EncodesStreamsOpenJpegToolDecodes)
{
    Peer peer;
    const struct
    {
        const char* name;
        FrameLayout layout;
        int quality;
        double minPsnr;
    } cases[] = {
        {"grey8", Layout(33, 47, 1, 8), 100, 0},       {"grey12", Layout(30, 40, 1, 16, 12), 100, 0},
        {"grey16", Layout(20, 24, 1, 16, 16), 100, 0}, {"rgb8", Layout(28, 35, 3, 8), 100, 0},
        {"grey8-lossy", Layout(64, 64, 1, 8), 90, 23}, {"rgb8-lossy", Layout(64, 64, 3, 8), 90, 21},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes pixels = MakeFrame(c.layout, 9);
        Bytes coded;
        Jpeg2000Details details;
        ASSERT_TRUE(Jpeg2000Encode(pixels.data(), pixels.size(), c.layout, c.quality, coded, &details));
        EXPECT_EQ(details.colourTransform, c.layout.samplesPerPixel == 3);
        EXPECT_EQ(details.reversible, c.quality == 100);
        const std::string j2k = peer.Dir() + "/" + c.name + "-ours.j2k";
        const std::string pnm = peer.Dir() + "/" + c.name + (c.layout.samplesPerPixel == 3 ? ".ppm" : ".pgm");
        ASSERT_TRUE(WriteWholeFile(j2k, std::string(coded.begin(), coded.end())));
        ASSERT_TRUE(peer.Tool({"opj_decompress", "-i", j2k, "-o", pnm}));
        const Bytes theirs = FromPnm(ReadWholeFile(pnm), c.layout);
        if (c.minPsnr == 0)
            EXPECT_EQ(theirs, pixels);
        else
            EXPECT_GE(Psnr(theirs, pixels, c.layout.BytesPerSample(), (1 << c.layout.Precision()) - 1),
                      c.minPsnr);
    }
}

// Number of decomposition levels in the codestream's COD marker (resolutions - 1).
int DecompositionLevels(const Bytes& coded)
{
    for (size_t i = 0; i + 10 < coded.size(); ++i)
        if (coded[i] == 0xFF && coded[i + 1] == 0x52) return coded[i + 9];
    return -1;
}

TEST(Jpeg2000Codec, SmallAndNoisyFramesEncodeAndDecodeBack)
{
    const struct
    {
        FrameLayout layout;
        int levels;
    } cases[] = {
        {Layout(1, 1, 1, 8), 0},
        {Layout(20, 20, 1, 8), 4},
        {Layout(512, 512, 1, 8), 5},
        {Layout(3, 200, 3, 8), 1},
        {Layout(2, 2, 1, 16, 16, 0, true), 1},
        {Layout(6, 9, 3, 8, 8, 1), 2},
        {Layout(5, 7, 4, 8), 2},
        {Layout(7, 5, 4, 16, 10, 1), 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout.columns);
        const Bytes pixels = MakeFrame(c.layout, 4);
        Bytes coded;
        ASSERT_TRUE(Jpeg2000Encode(pixels.data(), pixels.size(), c.layout, 100, coded));
        EXPECT_EQ(DecompositionLevels(coded), c.levels);
        Bytes back(pixels.size());
        ASSERT_TRUE(Jpeg2000Decode(coded.data(), coded.size(), c.layout, back.data(), back.size()));
        EXPECT_EQ(back, pixels);
    }
    // White noise does not compress: the code stream outgrows the raw frame.
    const FrameLayout noisy = Layout(64, 64, 1, 16, 16);
    Bytes noise(noisy.FrameBytes());
    uint32_t state = 7;
    for (auto& b : noise)
        b = uint8_t((state = state * 1103515245u + 12345u) >> 16);
    Bytes coded;
    ASSERT_TRUE(Jpeg2000Encode(noise.data(), noise.size(), noisy, 100, coded));
    EXPECT_GT(coded.size(), noise.size());
    Bytes back(noise.size());
    ASSERT_TRUE(Jpeg2000Decode(coded.data(), coded.size(), noisy, back.data(), back.size()));
    EXPECT_EQ(back, noise);
}

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Frames decode in parallel one to a thread, so the decoding itself must stay in the calling thread even
// when OPJ_NUM_THREADS asks OpenJPEG for a pool of its own: with a pool the caller would only wait while
// the pool's threads did the work, and a file's frames would put several pools on the cores at once.
// Where the work ran shows in which thread's processor time it is counted.
TEST(Jpeg2000Codec, DecodesInTheCallingThreadWhateverTheEnvironmentSays)
{
    const FrameLayout grey = Layout(256, 256, 1, 16, 12);
    const Bytes pixels = MakeFrame(grey, 3);
    Bytes coded;
    ASSERT_TRUE(Jpeg2000Encode(pixels.data(), pixels.size(), grey, 100, coded));

    const char* before = std::getenv("OPJ_NUM_THREADS");
    const std::string kept = before ? before : "";
    setenv("OPJ_NUM_THREADS", "4", 1);
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), thread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    Bytes back(pixels.size());
    bool all = true;
    for (int i = 0; i < 8; ++i)
        all = Jpeg2000Decode(coded.data(), coded.size(), grey, back.data(), back.size()) && all;
    const double inProcess = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process;
    const double inThread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    if (before)
        setenv("OPJ_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("OPJ_NUM_THREADS");
    EXPECT_TRUE(all);
    EXPECT_EQ(back, pixels);
    ASSERT_GT(inProcess, 0);
    EXPECT_GT(inThread / inProcess, 0.5)
        << inThread << " s of " << inProcess << " s ran in the calling thread";
}

TEST(Jpeg2000Codec, StreamsThatDoNotFitTheFrameFail)
{
    const FrameLayout rgb = Layout(16, 20, 3, 8);
    const Bytes pixels = MakeFrame(rgb);
    Bytes coded;
    ASSERT_TRUE(Jpeg2000Encode(pixels.data(), pixels.size(), rgb, 100, coded));
    const FrameLayout grey12 = Layout(16, 20, 1, 16, 12);
    const Bytes wide = MakeFrame(grey12);
    Bytes coded12;
    ASSERT_TRUE(Jpeg2000Encode(wide.data(), wide.size(), grey12, 100, coded12));

    Bytes out(4 * pixels.size());
    const struct
    {
        const char* what;
        const Bytes& stream;
        FrameLayout frame;
        size_t keep;
    } cases[] = {
        {"one sample expected", coded, Layout(16, 20, 1, 8), coded.size()},
        {"four samples expected", coded, Layout(16, 20, 4, 8), coded.size()},
        {"other width", coded, Layout(16, 19, 3, 8), coded.size()},
        {"other height", coded, Layout(17, 20, 3, 8), coded.size()},
        {"12-bit samples into 8-bit frame", coded12, Layout(16, 20, 1, 8), coded12.size()},
        {"cut in the header", coded, rgb, 20},
        {"cut in the tile", coded, rgb, coded.size() / 2},
        {"no signature", coded, rgb, 0},
    };
    for (const auto& c : cases)
    {
        const unsigned char* data = c.keep ? c.stream.data() : pixels.data();
        const size_t length = c.keep ? c.keep : pixels.size();
        EXPECT_FALSE(Jpeg2000Decode(data, length, c.frame, out.data(), out.size())) << c.what;
    }
    EXPECT_FALSE(Jpeg2000Decode(coded.data(), coded.size(), rgb, out.data(), pixels.size() - 1));
    Bytes none;
    EXPECT_FALSE(Jpeg2000Encode(pixels.data(), pixels.size() - 1, rgb, 100, none));
    EXPECT_TRUE(none.empty());
}
} // namespace
