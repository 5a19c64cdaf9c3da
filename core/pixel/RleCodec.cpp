// The RLE Lossless coder and decoder, written here.
#include "RleCodec.h"

#include "ByteReader.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kHeaderBytes = 64;
constexpr size_t kMaxSegments = 15;

// Where byte `byteIndex` (0 = most significant) of sample `sample` of pixel `pixel` lives.
size_t SampleByteAt(const FrameLayout& frame, size_t pixel, size_t sample, size_t byteIndex)
{
    // Planes count from the most significant byte while the frame is little endian, so the byte
    // index is mirrored. In interleaved 16-bit RGB, byte 0 of sample 1 of pixel 2 has sample index
    // 2 * 3 + 1 = 7 and lies at 7 * 2 + 1 = 15.
    const size_t bytes = frame.BytesPerSample();
    const size_t littleEndianByte = bytes - 1 - byteIndex;
    const size_t index = frame.planarConfiguration == 1 ? sample * frame.PixelCount() + pixel
                                                        : pixel * frame.samplesPerPixel + sample;
    return index * bytes + littleEndianByte;
}

// Overwrites four bytes in place, low byte first; `out` must already reach at + 4, which the
// zeroed header ensures.
void PutU32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}
} // namespace

size_t RleDecodeSegment(const unsigned char* data, size_t length, unsigned char* out, size_t outSize)
{
    if (!data || !out) return 0;
    size_t in = 0;
    size_t written = 0;
    while (in < length && written < outSize)
    {
        // The sign of the header byte picks the kind of run: 0 to 127 copies the next header + 1
        // bytes, -1 to -127 repeats the next byte 1 - header times, and -128 is skipped with no
        // data byte.
        const int header = int8_t(data[in++]);
        if (header >= 0)
        {
            const size_t run = size_t(header) + 1;
            // Compared with the bytes left rather than by adding to `in`, so the sum cannot
            // overflow. The bytes written so far are still returned, and RleDecodeFrame refuses
            // the short count.
            if (run > length - in) break; // a literal run past the end of the data
            const size_t copy = std::min(run, outSize - written);
            std::memcpy(out + written, data + in, copy);
            written += copy;
            in += run;
        }
        else if (header != -128)
        {
            if (in >= length) break;
            // Header byte 0xFE reads as -2 and so repeats the next byte 3 times.
            const size_t run = size_t(1 - header);
            const size_t copy = std::min(run, outSize - written);
            std::memset(out + written, data[in++], copy);
            written += copy;
        }
    }
    return written;
}

namespace
{
// Weaves the decoded byte planes of one sample into its place in the frame in one pass: plane 0
// holds the most significant bytes. Samples are written little endian, `step` samples apart.
template <size_t Bytes>
void WeavePlanes(const unsigned char* const* planes, size_t pixels, size_t step, unsigned char* out)
{
    for (size_t p = 0; p < pixels; ++p)
    {
        unsigned char* at = out + p * step * Bytes;
        // The last plane holds the least significant bytes and so goes first. For two bytes, at[0]
        // comes from planes[1] and at[1] from planes[0].
        for (size_t b = 0; b < Bytes; ++b)
            at[b] = planes[Bytes - 1 - b][p];
    }
}

// The same for two-byte samples lying next to each other, as whole words the compiler can widen.
void WeaveWords(const unsigned char* high, const unsigned char* low, size_t pixels, unsigned char* out)
{
    for (size_t p = 0; p < pixels; ++p)
    {
        const uint16_t word = uint16_t(low[p] | unsigned(high[p]) << 8);
        // Copied with memcpy because `out` need not be aligned for a two-byte store.
        std::memcpy(out + 2 * p, &word, 2);
    }
}
} // namespace

bool RleDecodeFrame(const unsigned char* data, size_t length, const FrameLayout& frame, unsigned char* output,
                    size_t outputSize)
{
    // The layout and both buffers are checked before anything is written, but a segment that fails
    // later leaves the output partly filled.
    const size_t frameBytes = frame.FrameBytes();
    if (!data || !output || !frameBytes || outputSize < frameBytes) return false;
    const size_t bytes = frame.BytesPerSample();
    const size_t samples = frame.samplesPerPixel;
    const size_t segments = samples * bytes;
    if (segments > kMaxSegments) return false;

    ByteReader header(data, length, ByteOrder::Little);
    uint32_t count = 0;
    // The count must match the layout exactly, since the segment number alone tells which sample
    // and byte a plane holds.
    if (!header.ReadU32(count, "RLE segment count") || count != segments) return false;
    // One entry more than the header holds, so that even the fifteenth segment has a successor
    // that marks its end.
    uint32_t offsets[kMaxSegments + 1];
    for (size_t i = 0; i < kMaxSegments; ++i)
        if (!header.ReadU32(offsets[i], "RLE segment offset")) return false;
    // The end of the data closes the last segment, replacing the unused offset read into that
    // slot: with 2 segments, offsets[2] becomes the length.
    offsets[segments] = uint32_t(std::min<size_t>(length, UINT32_MAX));
    if (length > UINT32_MAX) return false;
    // Each offset is held against the next and the last one against the data length, so the chain
    // also proves that every segment lies inside the data and that no length computed below wraps.
    for (size_t i = 0; i < segments; ++i)
        if (offsets[i] < kHeaderBytes || offsets[i] > offsets[i + 1]) return false;

    const size_t pixels = frame.PixelCount();
    // A segment that yields fewer bytes than there are pixels counts as a failure; surplus input
    // after a full plane is ignored.
    auto decode = [&](size_t segment, unsigned char* into)
    {
        return RleDecodeSegment(data + offsets[segment], offsets[segment + 1] - offsets[segment], into,
                                pixels) == pixels;
    };
    const bool planar = frame.planarConfiguration == 1 || samples == 1;
    // One byte a sample in planes: every segment is a plane of the output itself.
    if (bytes == 1 && planar)
    {
        for (size_t s = 0; s < samples; ++s)
            if (!decode(s, output + s * pixels)) return false;
        return true;
    }
    // Else the byte planes of one sample are decoded apart and woven into the frame together.
    std::vector<unsigned char> scratch(bytes * pixels);
    const unsigned char* planes[4];
    for (size_t b = 0; b < bytes; ++b)
        planes[b] = scratch.data() + b * pixels;
    for (size_t s = 0; s < samples; ++s)
    {
        for (size_t b = 0; b < bytes; ++b)
            if (!decode(s * bytes + b, scratch.data() + b * pixels)) return false;
        // In planes, sample s starts s * pixels samples in and its values are adjacent;
        // interleaved, it starts s samples in and recurs every `samples` samples. For 16-bit
        // interleaved RGB, sample 2 starts at byte 4 and steps by 6.
        unsigned char* first = output + (planar ? s * pixels : s) * bytes;
        const size_t step = planar ? 1 : samples;
        if (bytes == 1)
            WeavePlanes<1>(planes, pixels, step, first);
        else if (bytes == 2 && step == 1)
            WeaveWords(planes[0], planes[1], pixels, first);
        else if (bytes == 2)
            WeavePlanes<2>(planes, pixels, step, first);
        else
            WeavePlanes<4>(planes, pixels, step, first);
    }
    return true;
}

void RleEncodeRow(const unsigned char* row, size_t width, std::vector<unsigned char>& out)
{
    size_t t = 0;
    while (width && t < width - 1)
    {
        if (row[t] == row[t + 1])
        {
            // A replicate run stops at 128 bytes, whose header is -127, so -128 is never written.
            // Three equal bytes give 1 - 3 = -2, written as 0xFE.
            size_t n = 2;
            while (n < 128 && t + n < width && row[t + n] == row[t])
                ++n;
            out.push_back(uint8_t(1 - int(n)));
            out.push_back(row[t]);
            t += n;
            continue;
        }
        // A literal run ends where a replicate run could start.
        size_t k = t + 1;
        // Stops at the first of two equal bytes, or at the last byte of the row when no pair
        // follows.
        while (k + 1 < width && row[k] != row[k + 1])
            ++k;
        // The row 1 2 2 has its pair at k = 1, so one literal byte goes out (00 01) and the pair
        // follows as FF 02. The row 1 2 3 has no pair and goes out whole as 02 01 02 03.
        const bool repeatFollows = k + 1 < width;
        size_t run;
        if (repeatFollows && k - t <= 126)
            run = k - t;
        else if (!repeatFollows && width - t <= 127)
            run = width - t;
        else
            run = 126;
        out.push_back(uint8_t(run - 1));
        out.insert(out.end(), row + t, row + t + run);
        t += run;
    }
    // A single byte left at the end has no neighbour to compare with, so it becomes a literal run
    // of one. The width test keeps an empty row from wrapping width - 1.
    if (width && t == width - 1)
    {
        out.push_back(0);
        out.push_back(row[t]);
    }
}

bool RleEncodeFrame(const unsigned char* pixels, size_t pixelsSize, const FrameLayout& frame,
                    std::vector<unsigned char>& out)
{
    out.clear();
    const size_t frameBytes = frame.FrameBytes();
    const size_t bytes = frame.BytesPerSample();
    const size_t segments = size_t(frame.samplesPerPixel) * bytes;
    if (!pixels || !frameBytes || pixelsSize < frameBytes || segments > kMaxSegments) return false;

    const size_t pixelCount = frame.PixelCount();
    // The header is reserved as zeros and filled in as the segments start, so the offsets of
    // unused segments stay 0.
    out.assign(kHeaderBytes, 0);
    PutU32(out, 0, uint32_t(segments));
    std::vector<unsigned char> plane(pixelCount);
    for (size_t i = 0; i < segments; ++i)
    {
        // Offsets are 32-bit fields, so a segment that would start beyond that range ends the
        // coding with `out` emptied.
        if (out.size() > UINT32_MAX)
        {
            out.clear();
            return false;
        }
        PutU32(out, 4 * (i + 1), uint32_t(out.size()));
        // Segments run through the bytes of one sample before the next sample: with 16-bit
        // samples, segment 3 is the low byte of sample 1.
        const size_t sample = i / bytes;
        const size_t byteIndex = i % bytes;
        for (size_t p = 0; p < pixelCount; ++p)
            plane[p] = pixels[SampleByteAt(frame, p, sample, byteIndex)];
        // Rows are coded one by one, which is what keeps a run from crossing a row end.
        for (size_t r = 0; r < frame.rows; ++r)
            RleEncodeRow(plane.data() + r * size_t(frame.columns), frame.columns, out);
    }
    if (out.size() % 2) out.push_back(0);
    return true;
}
