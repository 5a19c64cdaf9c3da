// Decoding speed of each compressed syntax over a multi-frame stream: eight
// 512 x 512 frames, coded once by our own encoders, decoded frame after frame.
#include "Jpeg2000Codec.h"
#include "JpegCodec.h"
#include "JpegLsCodec.h"
#include "RleCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
// DecodeFrames uses this count both to code the frames and to work out the bytes per iteration, so
// the reported rate stays right if it changes.
constexpr unsigned kFrames = 8;
constexpr unsigned kSize = 512;

FrameLayout Grey16()
{
    FrameLayout f;
    f.rows = f.columns = kSize;
    f.bitsAllocated = 16;
    // MakeFrame masks the high byte of a 16-bit sample with 0x0F, so no sample goes beyond these
    // 12 bits.
    f.bitsStored = 12;
    return f;
}

// bitsAllocated keeps the default of FrameLayout, and MakeFrame writes one byte per sample for any
// depth but 16.
FrameLayout Rgb8()
{
    FrameLayout f;
    f.rows = f.columns = kSize;
    f.samplesPerPixel = 3;
    return f;
}

// A CT-like frame: smooth anatomy-sized gradients with a little noise.
Bytes MakeFrame(const FrameLayout& f, unsigned seed)
{
    Bytes out(f.FrameBytes());
    // The noise depends on the seed alone (seed 0 starts at 1, seed 1 at 7920), so each run codes
    // the same frames and its times can be compared.
    uint32_t state = seed * 7919u + 1;
    const size_t samples = f.PixelCount() * f.samplesPerPixel;
    for (size_t i = 0; i < samples; ++i)
    {
        // Samples are interleaved: in RGB, samples 3, 4 and 5 all belong to pixel 1, so they share
        // one gradient value and differ only in noise.
        const size_t p = i / f.samplesPerPixel, x = p % f.columns, y = p / f.columns;
        state = state * 1664525u + 1013904223u;
        // The gradient stays within 0..1023 and the top three bits of the state add 0..7, so v is
        // at most 1030. For x = 100, y = 50 and seed 2 the gradient is 300 + 250 + 22 = 572.
        const unsigned v = unsigned((x * 3 + y * 5 + seed * 11) % 1024) + (state >> 29);
        if (f.bitsAllocated == 16)
        {
            // Low byte first: 1030 (0x406) is stored as 06 04.
            out[2 * i] = uint8_t(v);
            out[2 * i + 1] = uint8_t((v >> 8) & 0x0F);
        }
        else
            out[i] = uint8_t(v >> 2);
    }
    return out;
}

using Encoder = std::function<bool(const Bytes&, const FrameLayout&, Bytes&)>;
using Decoder = std::function<bool(const Bytes&, const FrameLayout&, Bytes&)>;

// Coding is done before the timed loop, so only decoding is measured. The encoder and decoder
// passed in must agree on the layout and the precision.
void DecodeFrames(benchmark::State& state, const FrameLayout& f, const Encoder& encode, const Decoder& decode)
{
    std::vector<Bytes> frames;
    for (unsigned i = 0; i < kFrames; ++i)
    {
        Bytes coded;
        if (!encode(MakeFrame(f, i), f, coded))
        {
            state.SkipWithError("encoding failed");
            return;
        }
        frames.push_back(std::move(coded));
    }
    // One output buffer serves all the decodes, which keeps its allocation out of the timing.
    Bytes out(f.FrameBytes());
    for (auto _ : state)
        for (const Bytes& coded : frames)
            if (!decode(coded, f, out)) state.SkipWithError("decoding failed");
    // The rate counts decoded bytes, not coded ones, so codecs with different compression ratios
    // can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrames * int64_t(f.FrameBytes()));
}

Encoder Jpeg(int bits, int quality)
{
    // Captured by value, because the returned function outlives the parameters of this call.
    return [=](const Bytes& px, const FrameLayout& f, Bytes& out)
    {
        unsigned char* block = nullptr;
        size_t size = 0;
        // Columns go before rows here. Both layouts are square, so swapping them would not show in
        // this benchmark.
        if (!JPEG_Compress(px.data(), px.size(), f.columns, f.rows, bits, quality, &block, &size))
            return false;
        out.assign(block, block + size);
        // The block comes from the C heap and belongs to the caller, so it is released with free
        // once it has been copied.
        std::free(block);
        return true;
    };
}

// Precision is bits per sample, while Jpeg() is given 24 for a whole RGB pixel. The layout is
// ignored, and the size of the output buffer tells the decoder how much room it has.
Decoder JpegDecoder(int precision)
{
    return [=](const Bytes& coded, const FrameLayout&, Bytes& out)
    { return JPEG_Decompress(coded.data(), coded.size(), precision, out.data(), out.size()); };
}

void BM_JpegLossless16(benchmark::State& s)
{
    DecodeFrames(s, Grey16(), Jpeg(16, 0), JpegDecoder(16));
}
void BM_JpegBaselineRgb8(benchmark::State& s)
{
    DecodeFrames(s, Rgb8(), Jpeg(24, 90), JpegDecoder(8));
}
void BM_JpegExtended12(benchmark::State& s)
{
    DecodeFrames(s, Grey16(), Jpeg(12, 90), JpegDecoder(12));
}

void BM_JpegLsLossless16(benchmark::State& s)
{
    DecodeFrames(
        s, Grey16(),
        [](const Bytes& px, const FrameLayout& f, Bytes& out)
        { return JpegLsEncode(px.data(), px.size(), f, 0, out); },
        [](const Bytes& c, const FrameLayout& f, Bytes& out)
        { return JpegLsDecode(c.data(), c.size(), f, out.data(), out.size()); });
}

void BM_Jpeg2000Lossless16(benchmark::State& s)
{
    DecodeFrames(
        s, Grey16(),
        [](const Bytes& px, const FrameLayout& f, Bytes& out)
        { return Jpeg2000Encode(px.data(), px.size(), f, 100, out); },
        [](const Bytes& c, const FrameLayout& f, Bytes& out)
        { return Jpeg2000Decode(c.data(), c.size(), f, out.data(), out.size()); });
}

void BM_RleGrey16(benchmark::State& s)
{
    DecodeFrames(
        s, Grey16(),
        [](const Bytes& px, const FrameLayout& f, Bytes& out)
        { return RleEncodeFrame(px.data(), px.size(), f, out); },
        [](const Bytes& c, const FrameLayout& f, Bytes& out)
        { return RleDecodeFrame(c.data(), c.size(), f, out.data(), out.size()); });
}

// The functions are those of BM_RleGrey16; only the layout differs, with three one-byte samples
// per pixel in place of one two-byte sample.
void BM_RleRgb8(benchmark::State& s)
{
    DecodeFrames(
        s, Rgb8(),
        [](const Bytes& px, const FrameLayout& f, Bytes& out)
        { return RleEncodeFrame(px.data(), px.size(), f, out); },
        [](const Bytes& c, const FrameLayout& f, Bytes& out)
        { return RleDecodeFrame(c.data(), c.size(), f, out.data(), out.size()); });
}
} // namespace

BENCHMARK(BM_JpegLossless16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBaselineRgb8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegExtended12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLsLossless16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg2000Lossless16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RleGrey16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RleRgb8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
