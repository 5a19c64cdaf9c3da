// Frame image creation: stored samples of every photometric interpretation into MCImage frames.
#include "CDicomFile.h"

#include "CDicomTag7FE0.h"
#include "FrameFingerprint.h"
#include "MCImage.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
bool SameText(const char* a, const char* b)
{
    return stricmp(a, b) == 0;
}

unsigned char ClampByte(double v)
{
    const double t = std::trunc(v);
    return t < 0 ? 0 : t > 255 ? 255 : (unsigned char)t;
}

// The JFIF equations, truncated towards zero and limited to 0..255.
void YbrToRgb(double y, double cb, double cr, unsigned char* out)
{
    out[0] = ClampByte(y + 1.402 * (cr - 128));
    out[1] = ClampByte(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128));
    out[2] = ClampByte(y + 1.772 * (cb - 128));
}

unsigned char* CopyBytes(const unsigned char* data, uint64_t available, uint64_t count)
{
    if (available < count || count > UINT32_MAX) return nullptr;
    auto* out = static_cast<unsigned char*>(malloc(count ? (size_t)count : 1));
    if (out && count) memcpy(out, data, (size_t)count);
    return out;
}

// Three planes of n bytes into R, G, B triples.
unsigned char* Interleave3(const unsigned char* data, uint64_t available, uint64_t n)
{
    if (available < 3 * n || 3 * n > UINT32_MAX) return nullptr;
    auto* out = static_cast<unsigned char*>(malloc(n != 0 ? (size_t)(3 * n) : 1));
    if (!out) return nullptr;
    for (uint64_t k = 0; k < n; ++k)
    {
        out[3 * k] = data[k];
        out[3 * k + 1] = data[n + k];
        out[3 * k + 2] = data[2 * n + k];
    }
    return out;
}

// The smallest and largest of 16-bit samples, leaving out every sample equal to skip when skipping.
// Signed samples are biased into unsigned order so that one loop serves both; a left-out sample counts
// as the top for the smallest and as zero for the largest through a mask, so the loop has no branch and
// the compiler turns it into vector code (with AVX2's unsigned minimum and maximum where the processor
// has them, twice as wide and without the compare-and-mask steps SSE2 needs). With copyTo given, the
// samples are copied there on the way, which saves reading them a second time. False when no sample
// counted.
__attribute__((target_clones("avx2", "default"))) bool SampleRange(const uint16_t* data, uint16_t* copyTo,
                                                                   size_t count, bool isSigned, bool skipping,
                                                                   int skip, int& min, int& max)
{
    const uint16_t bias = isSigned ? 0x8000 : 0, skipU = uint16_t(uint16_t(skip) ^ bias),
                   enable = skipping ? 0xFFFF : 0;
    uint16_t lo = 0xFFFF, hi = 0;
    auto bounds = [&](uint16_t sample)
    {
        const uint16_t u = uint16_t(sample ^ bias);
        const uint16_t mask = uint16_t(-uint16_t(u == skipU)) & enable;
        lo = std::min<uint16_t>(lo, uint16_t(u | mask));
        hi = std::max<uint16_t>(hi, uint16_t(u & ~mask));
    };
    if (copyTo)
        for (size_t k = 0; k < count; ++k)
        {
            uint16_t sample;
            std::memcpy(&sample, data + k, 2);
            copyTo[k] = sample;
            bounds(sample);
        }
    else
        for (size_t k = 0; k < count; ++k)
            bounds(data[k]);
    // Only a left-out sample can leave lo above hi.
    if (lo > hi) return false;
    min = isSigned ? int(int16_t(uint16_t(lo ^ bias))) : int(lo);
    max = isSigned ? int(int16_t(uint16_t(hi ^ bias))) : int(hi);
    return true;
}

// Runs a frame loop to its end before the read goes on: the read stays synchronous for its caller.
// It runs on the caller's thread; a thread of its own per read cost more than small files take.
// Smallest and largest 32-bit samples of one signedness (A holds the running values), leaving out the
// padding value when skipping and clamping the samples to [low, high] first when clamping.
template <class T, class A>
void MeasureSamples32(T* data, unsigned int count, bool skipping, T padding, bool clamping, T low, T high,
                      A& min, A& max)
{
    for (unsigned int k = 0; k < count; ++k)
    {
        if (skipping && data[k] == padding) continue;
        if (clamping) data[k] = std::clamp(data[k], low, high);
        min = std::min<A>(min, data[k]);
        max = std::max<A>(max, data[k]);
    }
}

// One-bit samples, the first pixel in the lowest bit of the first byte, as bytes of 0 and 1.
unsigned char* UnpackBits(const unsigned char* data, uint64_t available, uint64_t n)
{
    if (available < (n + 7) / 8 || n > UINT32_MAX) return nullptr;
    auto* out = static_cast<unsigned char*>(malloc(n ? (size_t)n : 1));
    if (!out) return nullptr;
    for (uint64_t k = 0; k < n; ++k)
        out[k] = (unsigned char)((data[k / 8] >> (k % 8)) & 1);
    return out;
}

// RGB samples of 2 or 4 bytes as R, G, B bytes, each scaled over the range of bits stored and rounded,
// as the grey display scales over its range: 65535 of 16 bits stored gives 255.
unsigned char* WideRGBTo8Bits(const unsigned char* data, uint64_t available, uint64_t n, unsigned bytes,
                              int bitsStored, bool planar)
{
    if (available / bytes < 3 * n || 3 * n > UINT32_MAX) return nullptr;
    const unsigned bits = bitsStored > 0 && bitsStored <= (int)(8 * bytes) ? (unsigned)bitsStored : 8 * bytes;
    const uint64_t top = bits >= 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
    auto* out = static_cast<unsigned char*>(malloc(n ? (size_t)(3 * n) : 1));
    if (!out) return nullptr;
    for (uint64_t k = 0; k < n; ++k)
        for (uint64_t c = 0; c < 3; ++c)
        {
            const uint64_t at = (planar ? c * n + k : 3 * k + c) * bytes;
            uint64_t v = 0;
            if (bytes == 2)
                v = uint64_t(data[at]) | uint64_t(data[at + 1]) << 8;
            else
                v = uint64_t(data[at]) | uint64_t(data[at + 1]) << 8 | uint64_t(data[at + 2]) << 16 |
                    uint64_t(data[at + 3]) << 24;
            // Values above the range of bits stored show at its top.
            v = std::min(v, top);
            out[3 * k + c] = (unsigned char)((v * 255 + top / 2) / top);
        }
    return out;
}

template <class Loop> void RunAsOneTask(Loop&& loop)
{
    std::forward<Loop>(loop)();
}
} // namespace

bool CDicomFile::WideRGB() const
{
    // JPEG 2000's colour transforms are undone by its decoder: the frames it gives are RGB.
    const CStringA photometric = GetPhotometricInterpretation().Trim();
    const bool decodedRGB =
        (photometric == "YBR_RCT" || photometric == "YBR_ICT") && PixelCompression().Find("JPEG2000") == 0;
    return (IsRGBColor() || decodedRGB) && m_nSamplesPerPixel == 3 &&
           ((m_nBitsAllocated == 16 && m_nBitsStored != 8) || m_nBitsAllocated == 32);
}

uint64_t CDicomFile::PixelCount() const
{
    if (m_nRows <= 0 || m_nColumns <= 0) return 0;
    return (uint64_t)m_nRows * (uint64_t)m_nColumns;
}

char CDicomFile::ImageDepth() const
{
    int d = m_nBitsAllocated & 0xFF;
    // One-bit samples are unpacked to a byte a pixel; RGB samples wider than a byte are shown scaled to 8.
    if (d == 1) return 8;
    if (WideRGB()) return 24;
    if (d == 16) d = m_nBitsStored == 8 ? 8 : 16;
    if (d == 12) d = 16;
    if (d == 8 && !IsPaletteColor() && !IsMonochrome()) d = IsARGBColor() || IsCMYKColor() ? 32 : 24;
    return (char)d;
}

unsigned char* CDicomFile::FrameData(unsigned int frame, uint64_t& size) const
{
    size = 0;
    auto* element = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    if (!element || frame >= element->GetFrameCount()) return nullptr;
    size = element->GetFrameSize(frame);
    return element->GetFrame(frame);
}

// ---------------------------------------------------------------- palettes

int CDicomFile::PaletteFirstMapped() const
{
    // The descriptor's second value, of the pixels' own signedness; every table has the same.
    CDicomTag* descriptor = GetTag(0x0028, 0x1101);
    if (!descriptor || !descriptor->GetData() || descriptor->GetDataSize() < 4) return 0;
    uint16_t word;
    memcpy(&word, descriptor->GetData() + 2, 2);
    return m_nPixelRepresentation == 1 ? (int)(int16_t)word : (int)word;
}

std::vector<unsigned char> CDicomFile::PaletteChannels(unsigned int size) const
{
    // Stored value v takes table entry v - first mapped value: values below the first take entry 0 and
    // values past the last the last one. Entry k of the result is the colour of stored value k, read as
    // an unsigned word for signed data so that the image indexes its palette by the stored word.
    std::vector<unsigned char> channels(3 * (size_t)size, 0);
    unsigned char* tables[3] = {GetRedPalette(), GetGreenPalette(), GetBluePalette()};
    const int32_t entries[3] = {m_nRedEntries, m_nGreenEntries, m_nBlueEntries};
    const int first = PaletteFirstMapped();
    const bool isSigned = m_nPixelRepresentation == 1;
    const bool bytes = m_nBitsAllocated <= 8;
    for (int c = 0; c < 3; ++c)
    {
        if (!tables[c] || entries[c] <= 0) continue;
        for (unsigned int k = 0; k < size; ++k)
        {
            const int64_t value = !isSigned ? (int64_t)k
                                  : bytes   ? (int64_t)(int8_t)(uint8_t)k
                                            : (int64_t)(int16_t)(uint16_t)k;
            const int64_t index = std::clamp<int64_t>(value - first, 0, entries[c] - 1);
            channels[(size_t)c * size + k] = tables[c][index];
        }
    }
    for (unsigned char* t : tables)
        free(t);
    return channels;
}

unsigned int CDicomFile::PaletteSize16() const
{
    int64_t entries = std::min({m_nRedEntries, m_nGreenEntries, m_nBlueEntries});
    if (entries <= 0 || !m_pRedData || !m_pGreenData || !m_pBlueData) return 0;
    // Signed values are indexed by their stored word, so every word needs its entry; unsigned values
    // past the palette's end take its last entry, which is the table's last one.
    if (m_nPixelRepresentation == 1) return 65536;
    return (unsigned int)std::clamp<int64_t>(PaletteFirstMapped() + entries, 1, 65536);
}

// ---------------------------------------------------------------- samples

unsigned char* CDicomFile::GetCharImage(unsigned int frame, unsigned int* size)
{
    if (!(m_nBitsAllocated == 1 || m_nBitsAllocated == 8 || m_nBitsAllocated == 32 ||
          (m_nBitsAllocated == 16 && m_nBitsStored == 8) || WideRGB()))
        return nullptr;
    uint64_t available = 0;
    unsigned char* data = FrameData(frame, available);
    // Wide RGB is scaled from the stored words (read in the machine's order whatever the file's).
    if (data && WideRGB()) return CharSamples(data, available, size);
    unsigned int n = 0;
    unsigned char* out = data ? CharSamples(data, available, &n, FrameDecodedAsRgb(frame)) : nullptr;
    if (out && size) *size = n;
    return out;
}

unsigned char* CDicomFile::GetCharImage(unsigned char* data, unsigned int* size)
{
    // The caller hands a whole decoded frame.
    return CharSamples(data, UINT64_MAX, size);
}

unsigned char* CDicomFile::CharSamples(const unsigned char* data, uint64_t available, unsigned int* size,
                                       bool decodedRgb)
{
    const uint64_t n = PixelCount();
    if (!data || n == 0) return nullptr;
    unsigned char* out = nullptr;
    uint64_t outSize = 0;
    auto finish = [&]() -> unsigned char*
    {
        if (out && size) *size = (unsigned int)outSize;
        return out;
    };
    if (WideRGB())
    {
        out = WideRGBTo8Bits(data, available, n, m_nBitsAllocated / 8, m_nBitsStored,
                             m_nPlanarConfiguration == 1);
        outSize = 3 * n;
        return finish();
    }
    if (m_nBitsAllocated == 1)
    {
        if (!(IsMonochrome1() || IsMonochrome2())) return nullptr;
        outSize = n;
        out = UnpackBits(data, available, n);
        return finish();
    }
    if (m_nBitsAllocated == 32)
    {
        outSize = 4 * n;
        out = CopyBytes(data, available, outSize);
        return finish();
    }
    if (!(m_nBitsAllocated == 8 || (m_nBitsAllocated == 16 && m_nBitsStored == 8))) return nullptr;
    const bool planar = m_nPlanarConfiguration == 1;
    const bool grey = IsMonochrome1() || IsMonochrome2() || IsPaletteColor();
    if (3 * n > UINT32_MAX / 2) return nullptr;
    auto interleavedOrCopy = [&]()
    {
        outSize = 3 * n;
        out = planar ? Interleave3(data, available, n) : CopyBytes(data, available, outSize);
    };
    auto ybrTriples = [&](bool planes)
    {
        if (available < 3 * n) return;
        outSize = 3 * n;
        out = static_cast<unsigned char*>(malloc((size_t)outSize));
        if (!out) return;
        for (uint64_t k = 0; k < n; ++k)
        {
            if (planes)
                YbrToRgb(data[k], data[n + k], data[2 * n + k], out + 3 * k);
            else
                YbrToRgb(data[3 * k], data[3 * k + 1], data[3 * k + 2], out + 3 * k);
        }
    };
    const bool jpeg = IsJPEG() || IsJPEGLossless();
    const bool j2k = IsJPEG2000() || IsJPEG2000_Lossless();
    if (jpeg)
    {
        if (grey)
        {
            outSize = n;
            out = CopyBytes(data, available, n);
        }
        else if (IsRGBColor() || IsYBRFull422Color() || IsYBRPartial422Color() ||
                 (IsYBRFullColor() && IsJPEG()))
            interleavedOrCopy();
        else if (IsJPEGLossless() && IsYBRFullColor())
            ybrTriples(false);
        return finish();
    }
    if (j2k)
    {
        if (grey)
        {
            outSize = n;
            out = CopyBytes(data, available, n);
        }
        else if (IsYBRFullColor() && !decodedRgb)
            // YBR_FULL under JPEG 2000 is coded with no component transform: the decoder gives the
            // YBR samples themselves. A stream that used the transform anyway decodes to RGB.
            ybrTriples(planar);
        else
            interleavedOrCopy();
        return finish();
    }
    if (IsRGBColor())
        interleavedOrCopy();
    else if (IsARGBColor())
    {
        if (available < 4 * n) return nullptr;
        outSize = 4 * n;
        out = static_cast<unsigned char*>(malloc((size_t)outSize));
        if (!out) return nullptr;
        for (uint64_t k = 0; k < n; ++k)
        {
            unsigned char a, r, g, b;
            if (planar)
                a = data[k], r = data[n + k], g = data[2 * n + k], b = data[3 * n + k];
            else
                a = data[4 * k], r = data[4 * k + 1], g = data[4 * k + 2], b = data[4 * k + 3];
            out[4 * k] = r, out[4 * k + 1] = g, out[4 * k + 2] = b, out[4 * k + 3] = a;
        }
    }
    else if (IsYBRFullColor())
        ybrTriples(planar);
    else if (IsYBRFull422Color() || IsYBRPartial422Color())
    {
        // Two pixels share one Cb and Cr: Y1 Y2 Cb Cr. The planar form is not allowed for these and is
        // read as the interleaved one.
        const double offset = IsYBRPartial422Color() ? 16 : 0;
        outSize = 3 * n;
        out = static_cast<unsigned char*>(calloc((size_t)outSize, 1));
        if (!out) return nullptr;
        for (uint64_t p = 0; p < n; ++p)
        {
            const uint64_t g = p / 2;
            if (4 * g + 3 >= available) break;
            YbrToRgb(data[4 * g + (p & 1)] - offset, data[4 * g + 2], data[4 * g + 3], out + 3 * p);
        }
    }
    else if (IsYBR_ICT())
    {
        if (available < 3 * n) return nullptr;
        outSize = 3 * n;
        out = static_cast<unsigned char*>(malloc((size_t)outSize));
        if (!out) return nullptr;
        for (uint64_t k = 0; k < n; ++k)
        {
            double y, cb, cr;
            if (planar)
                y = (int8_t)data[k], cb = (int8_t)data[n + k], cr = (int8_t)data[2 * n + k];
            else
                y = data[3 * k], cb = data[3 * k + 1], cr = data[3 * k + 2];
            out[3 * k] = ClampByte(y + 1.402 * cr);
            out[3 * k + 1] = ClampByte(y - 0.34414 * cb - 0.71414 * cr);
            out[3 * k + 2] = ClampByte(y + 1.772 * cb);
        }
    }
    else if (IsCMYKColor())
    {
        if (available < 4 * n) return nullptr;
        outSize = 4 * n;
        out = static_cast<unsigned char*>(malloc((size_t)outSize));
        if (!out) return nullptr;
        for (uint64_t k = 0; k < n; ++k)
        {
            int c, m, y, kk;
            if (planar)
                c = data[k], m = data[n + k], y = data[2 * n + k], kk = data[3 * n + k];
            else
                c = data[4 * k], m = data[4 * k + 1], y = data[4 * k + 2], kk = data[4 * k + 3];
            // Sums above 255 would wrap; they are limited to black.
            out[4 * k] = (unsigned char)std::max(0, 255 - (c + kk));
            out[4 * k + 1] = (unsigned char)std::max(0, 255 - (m + kk));
            out[4 * k + 2] = (unsigned char)std::max(0, 255 - (y + kk));
            out[4 * k + 3] = 0;
        }
    }
    else if (grey)
    {
        outSize = n;
        out = CopyBytes(data, available, n);
    }
    return finish();
}

short* CDicomFile::GetShortImage(unsigned int frame, unsigned int* size)
{
    uint64_t available = 0;
    unsigned char* data = FrameData(frame, available);
    return data ? ShortSamples(data, available, size) : nullptr;
}

short* CDicomFile::GetShortImage(unsigned char* data, unsigned int* size)
{
    return ShortSamples(data, UINT64_MAX, size);
}

short* CDicomFile::ShortSamples(const unsigned char* data, uint64_t available, unsigned int* size)
{
    const uint64_t n = PixelCount();
    if (!data || n == 0 || 2 * n > UINT32_MAX || !ShortSamplesFit(available)) return nullptr;
    auto* out = static_cast<short*>(malloc((size_t)(2 * n)));
    if (!out) return nullptr;
    ShortSamplesInto(data, out);
    if (size) *size = (unsigned int)(2 * n);
    return out;
}

namespace
{
// Bytes of n packed 12-bit samples: a single frame ending in half a byte holds that byte too (it
// carries the last sample's high bits); frames of a multi-frame data set are cut at the byte.
uint64_t PackedBytes(uint64_t n, int frames)
{
    return n * 3 / 2 + (frames <= 1 ? (n & 1) : 0);
}
} // namespace

bool CDicomFile::ShortSamplesFit(uint64_t available) const
{
    const uint64_t n = PixelCount();
    if (m_nBitsAllocated == 16 && m_nBitsStored != 8) return available >= 2 * n;
    if (m_nBitsAllocated == 12) return available >= PackedBytes(n, m_nFrames);
    if (m_nBitsAllocated == 8 || (m_nBitsAllocated == 16 && m_nBitsStored == 8)) return available >= n;
    return false;
}

void CDicomFile::ShortSamplesInto(const unsigned char* data, short* out) const
{
    const uint64_t n = PixelCount();
    if (m_nBitsAllocated == 16 && m_nBitsStored != 8)
        memcpy(out, data, (size_t)(2 * n));
    else if (m_nBitsAllocated == 12)
    {
        const uint64_t packed = PackedBytes(n, m_nFrames);
        for (uint64_t k = 0, j = 0; k < n; k += 2, j += 3)
        {
            const unsigned b0 = data[j], b1 = j + 1 < packed ? data[j + 1] : 0;
            out[k] = (short)(b0 + 256 * (b1 & 0x0F));
            if (k + 1 < n) out[k + 1] = j + 2 < packed ? (short)(16 * data[j + 2] + (b1 >> 4)) : 0;
        }
    }
    else
        for (uint64_t k = 0; k < n; ++k)
            out[k] = (short)data[k];
}

int* CDicomFile::GetIntImage(unsigned int frame, unsigned int* size)
{
    uint64_t available = 0;
    unsigned char* data = FrameData(frame, available);
    unsigned int n = 0;
    int* out = data ? IntSamples(data, available, &n) : nullptr;
    if (out && size) *size = n;
    return out;
}

int* CDicomFile::GetIntImage(unsigned char* data, unsigned int* size)
{
    return IntSamples(data, UINT64_MAX, size);
}

int* CDicomFile::IntSamples(const unsigned char* data, uint64_t available, unsigned int* size)
{
    const uint64_t n = PixelCount();
    if (!data || n == 0 || m_nBitsAllocated != 32 || available < 4 * n || 4 * n > UINT32_MAX) return nullptr;
    int* out = static_cast<int*>(malloc((size_t)(4 * n)));
    if (!out) return nullptr;
    memcpy(out, data, (size_t)(4 * n));
    if (size) *size = (unsigned int)(4 * n);
    return out;
}

unsigned char* CDicomFile::Convert12To16Bits(unsigned char* data, unsigned int length)
{
    if (!data) return nullptr;
    const uint64_t outBytes = (4ull * length / 3) & ~1ull;
    auto* out = static_cast<unsigned char*>(calloc(outBytes ? (size_t)outBytes : 1, 1));
    if (!out) return nullptr;
    auto* samples = reinterpret_cast<uint16_t*>(out);
    const uint64_t count = outBytes / 2;
    for (uint64_t k = 0, j = 0; k < count && j < length; k += 2, j += 3)
    {
        const unsigned b1 = j + 1 < length ? data[j + 1] : 0;
        samples[k] = (uint16_t)(data[j] + 256 * (b1 & 0x0F));
        if (k + 1 < count && j + 2 < length) samples[k + 1] = (uint16_t)(16 * data[j + 2] + (b1 >> 4));
    }
    return out;
}

unsigned char* Convert12To16Bits(unsigned char* data, unsigned int width, unsigned int height)
{
    if (!data) return nullptr;
    const uint64_t n = (uint64_t)width * height;
    const uint64_t length = n * 3 / 2;
    auto* out = static_cast<uint16_t*>(calloc(n ? (size_t)n : 1, 2));
    if (!out) return nullptr;
    for (uint64_t k = 0, j = 0; k < n && j < length; k += 2, j += 3)
    {
        const unsigned b1 = j + 1 < length ? data[j + 1] : 0;
        out[k] = (uint16_t)(data[j] + 256 * (b1 & 0x0F));
        if (k + 1 < n && j + 2 < length) out[k + 1] = (uint16_t)(16 * data[j + 2] + (b1 >> 4));
    }
    return reinterpret_cast<unsigned char*>(out);
}

// ---------------------------------------------------------------- value range and window

int CDicomFile::CalculateMinMaxValues(unsigned char*, unsigned int, int& max, int& min, bool& isSigned)
{
    min = 0;
    max = 255;
    isSigned = false;
    m_nMinValue = min;
    m_nMaxValue = max;
    return max;
}

int CDicomFile::CalculateMinMaxValues(short* data, unsigned int size, int& max, int& min, bool& isSigned)
{
    return CopyWithMinMaxValues(data, nullptr, size, max, min, isSigned);
}

void CDicomFile::SampleRangeRules(bool& isSigned, bool& skipping, int& skip)
{
    isSigned = m_nPixelRepresentation > 0;
    int padding = 0;
    const bool hasPadding = GetPaddingValue(padding);
    // The padding value is left out; without one, unsigned data leaves out 65535.
    skipping = hasPadding || !isSigned;
    skip = hasPadding ? padding : 65535;
}

namespace
{
// SampleRange over bands small enough to stay in the cache between the copy (or the measure) and the
// fingerprint, folding each band's range into min and max.
void MeasureInBands(const uint16_t* data, uint16_t* copyTo, size_t count, bool isSigned, bool skipping, int skip,
                    int& min, int& max, FrameFingerprint& print)
{
    constexpr size_t kBand = size_t(16) << 10;
    const uint16_t* printed = copyTo ? copyTo : data;
    for (size_t at = 0; at < count; at += kBand)
    {
        const size_t n = std::min(kBand, count - at);
        int lo, hi;
        if (SampleRange(data + at, copyTo ? copyTo + at : nullptr, n, isSigned, skipping, skip, lo, hi))
        {
            min = std::min(min, lo);
            max = std::max(max, hi);
        }
        print.Add(reinterpret_cast<const unsigned char*>(printed + at), 2 * n);
    }
}
} // namespace

int CDicomFile::CopyWithMinMaxValues(const short* data, short* copyTo, unsigned int size, int& max, int& min,
                                     bool& isSigned, FrameFingerprint* print)
{
    max = -268435455;
    min = 268435455;
    bool skipping = false;
    int skip = 0;
    SampleRangeRules(isSigned, skipping, skip);
    const size_t count = data ? size / 2 : 0;
    if (!print)
        SampleRange(reinterpret_cast<const uint16_t*>(data), reinterpret_cast<uint16_t*>(copyTo), count,
                    isSigned, skipping, skip, min, max);
    else
        MeasureInBands(reinterpret_cast<const uint16_t*>(data), reinterpret_cast<uint16_t*>(copyTo), count,
                       isSigned, skipping, skip, min, max, *print);
    m_nMinValue = min;
    m_nMaxValue = max;
    return max;
}

int CDicomFile::CalculateMinMaxValues(int* data, unsigned int size, int& max, int& min, bool& isSigned)
{
    isSigned = m_nPixelRepresentation > 0;
    const unsigned int count = data ? size / 4 : 0;
    int padding = 0;
    const bool hasPadding = GetPaddingValue(padding);
    int smallest = 0, largest = 0;
    const bool clampToRange = !hasPadding && GetSmallestPixelValue(smallest) &&
                              GetLargestPixelValue(largest) && !(smallest == 0 && largest == 0);
    if (isSigned)
    {
        int64_t mx = -268435455, mn = 268435455;
        MeasureSamples32(data, count, hasPadding, padding, clampToRange, std::min(smallest, largest),
                         std::max(smallest, largest), mn, mx);
        min = (int)mn;
        max = (int)mx;
    }
    else
    {
        uint32_t mx = 0, mn = 4294967295u;
        MeasureSamples32(reinterpret_cast<uint32_t*>(data), count, hasPadding, (uint32_t)padding,
                         clampToRange, std::min((uint32_t)smallest, (uint32_t)largest),
                         std::max((uint32_t)smallest, (uint32_t)largest), mn, mx);
        if (mx <= 254)
            mn = 0, mx = 255;
        else if (mx == 255 || mn > mx)
            mn = 0;
        min = (int)mn;
        max = (int)mx;
    }
    m_nMinValue = min;
    m_nMaxValue = max;
    return max;
}

void CDicomFile::CreateWindowValues(unsigned int frame, int max, int min)
{
    CMutexLock lock(GetHeaderMutex());
    UpdateWindowModule(*this);
    if (m_vWindowData.empty()) return;
    tagWINDOW_DATA& w = m_vWindowData[std::min<size_t>(frame, m_vWindowData.size() - 1)];
    const unsigned long recordFrame = (unsigned long)std::min<size_t>(frame, m_vWindowData.size() - 1);
    int64_t lo = min, hi = max;
    if (min >= 0 && max < 256) lo = 0, hi = 255;
    // 32-bit ranges: the record's fields are 32 bits, so every derived value is limited to them.
    auto fit = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
    w.nMinCenter = fit(lo);
    w.nMaxCenter = fit(hi);
    w.nMinWidth = 0;
    const int64_t maxWidth = hi - lo + 1;
    w.nMaxWidth = fit(maxWidth);
    w.bExist = WindowExist(recordFrame);
    const int64_t d = lo + (hi - lo) / 2;
    int64_t c, wd;
    if (w.bExist)
    {
        c = w.nCenter != 0 ? w.nCenter : d;
        wd = w.nWidth != 0 ? w.nWidth : maxWidth;
        if (HasRescale(recordFrame))
        {
            double s = m_vRescaleData[recordFrame].dSlope;
            if (s == 0) s = 1;
            // Rounded as shown values are: the stored window shows again as the header's.
            c = (int64_t)std::llround((c - m_vRescaleData[recordFrame].dIntercept) / s);
            wd = (int64_t)std::llround(wd / std::fabs(s));
        }
    }
    else
        c = d, wd = maxWidth;
    w.nCenter = w.nDefCenter = fit(c);
    w.nWidth = w.nDefWidth = fit(wd);
    w.nMaxCenter = fit(2 * hi);
    w.nMaxWidth = fit(2 * maxWidth);
}

// ---------------------------------------------------------------- bodies

namespace
{
struct Window
{
    int center = 0;
    int width = 0;
};
} // namespace

static Window WindowAfterSetUp(CDicomFile& file, unsigned int frame, int max, int min)
{
    // The set-up rebuilds every record; the frame's own values are read back right after it.
    file.CreateWindowValues(frame, max, min);
    Window w;
    if (!file.m_vWindowData.empty())
    {
        const auto& r = file.m_vWindowData[std::min<size_t>(frame, file.m_vWindowData.size() - 1)];
        w.center = r.nCenter;
        w.width = r.nWidth;
    }
    return w;
}

// The window of one-bit frames without a stored one, into the frame's record as well.
static Window OneBitWindow(CDicomFile& file, unsigned int frame)
{
    Window w;
    w.center = 0;
    w.width = 1;
    if (file.m_vWindowData.empty()) return w;
    auto& r = file.m_vWindowData[std::min<size_t>(frame, file.m_vWindowData.size() - 1)];
    r.nCenter = r.nDefCenter = w.center;
    r.nWidth = r.nDefWidth = w.width;
    r.nMinCenter = 0, r.nMaxCenter = 2;
    r.nMinWidth = 0, r.nMaxWidth = 4;
    return w;
}

void CDicomFile::Create8BitBody(unsigned int frame, unsigned char* samples, unsigned int size,
                                unsigned int width, unsigned int height, char depth)
{
    if (!samples) return;
    int max, min;
    bool isSigned;
    CalculateMinMaxValues(samples, size, max, min, isSigned);
    Window w = WindowAfterSetUp(*this, frame, max, min);
    if (m_nBitsAllocated == 1)
    {
        // One-bit values 0 and 1 span the whole display: 1 shows white (black for MONOCHROME1). The
        // window is the one that levels 0..1 over the full scale on every display path.
        min = 0, max = 1;
        if (!WindowExist(frame)) w = OneBitWindow(*this, frame);
    }
    auto* image = new MCImage(samples, width, height, (unsigned char)depth, isSigned, min, max, w.center,
                              (unsigned int)w.width);
    if (!KeepFrameImage(frame, image, samples)) return;
    if (depth == 8 && IsPaletteColor())
    {
        const std::vector<unsigned char> channels = PaletteChannels(256);
        tagINVRGBQUAD palette[256] = {};
        for (int k = 0; k < 256; ++k)
        {
            palette[k].rgbRed = channels[k];
            palette[k].rgbGreen = channels[256 + k];
            palette[k].rgbBlue = channels[512 + k];
        }
        image->SetPalette(palette, 256);
        image->SetPalette(-1);
    }
}

void CDicomFile::CreateColourBody(unsigned int frame, unsigned char* samples, unsigned int size,
                                  unsigned int width, unsigned int height, char depth)
{
    if (!samples) return;
    int max, min;
    bool isSigned;
    CalculateMinMaxValues(samples, size, max, min, isSigned);
    const Window w = WindowAfterSetUp(*this, frame, max, min);
    auto* image = new MCImage(samples, width, height, (unsigned char)depth, false, min, max, w.center,
                              (unsigned int)w.width);
    KeepFrameImage(frame, image, samples);
}

void CDicomFile::Create32BitBody(unsigned int frame, int* samples, unsigned int size, unsigned int width,
                                 unsigned int height)
{
    if (!samples) return;
    int max, min;
    bool isSigned;
    CalculateMinMaxValues(samples, size, max, min, isSigned);
    const Window w = WindowAfterSetUp(*this, frame, max, min);
    auto* image = new MCImage(reinterpret_cast<unsigned int*>(samples), width, height, isSigned, min, max,
                              w.center, (unsigned int)w.width);
    KeepFrameImage(frame, image, samples);
}

void CDicomFile::Create16BitBody(unsigned int frame, short* samples, unsigned int size, unsigned int width,
                                 unsigned int height, char depth)
{
    if (!samples) return;
    MCImage* image = nullptr;
    if (IsPaletteColor())
    {
        const Window w = WindowAfterSetUp(*this, frame, 255, 0);
        const unsigned int entries = PaletteSize16();
        std::vector<unsigned char> channels = PaletteChannels(entries);
        image = new MCImage(samples, width, height, false, entries, channels.data(),
                            channels.data() + entries, channels.data() + 2 * entries);
        // The colour channels are levelled like those of an 8-bit palette image, over 0..255: a range
        // of 0..0 would level every channel to one of two values.
        if (image->GetImage())
        {
            image->SetMinValue(0);
            image->SetMaxValue(255);
            image->SetWindow(w.center, (unsigned int)w.width);
        }
    }
    else
    {
        int max, min;
        bool isSigned;
        CalculateMinMaxValues(samples, size, max, min, isSigned);
        const Window w = WindowAfterSetUp(*this, frame, max, min);
        image = new MCImage(reinterpret_cast<unsigned char*>(samples), width, height, 16, isSigned, min, max,
                            w.center, (unsigned int)w.width);
    }
    (void)depth;
    KeepFrameImage(frame, image, samples);
}

void CDicomFile::Create16BitFrame(unsigned int frame, const unsigned char* data, uint64_t available,
                                  unsigned int width, unsigned int height, char depth)
{
    const uint64_t n = PixelCount();
    if (!data || n == 0 || 2 * n > UINT32_MAX || !ShortSamplesFit(available)) return;
    // Palette images and images of another size than the stored frame are built from a sample copy.
    if (IsPaletteColor() || (uint64_t)width * height != n)
    {
        unsigned int size = 0;
        Create16BitBody(frame, ShortSamples(data, available, &size), size, width, height, depth);
        return;
    }
    // Whole 16-bit words as they stand: a frame read straight into an image of this size is that image.
    // Only an image that stays as it is made until the read settles its lent frames: one reshaped for
    // display or merged into a single image would take the frame's bytes with it.
    const bool words = m_nBitsAllocated == 16 && m_nBitsStored != 8;
    const bool kept = !m_bCreateSingleImage && !IsMPEG() && (m_dAspectRatio == 1 || m_dAspectRatio == 0) &&
                      (m_dSpacingRatio == 1 || m_dSpacingRatio == 0);
    std::unique_ptr<FrameTarget> measure;
    MCImage* target = words && kept ? TakeFrameTarget(data, width, height, measure) : nullptr;
    // Otherwise the samples are converted straight into the image's own buffer.
    std::unique_ptr<MCImage> image(target ? target : MCImage::CreateUnfilled16BitImage(width, height));
    if (!image || !image->GetImage()) return;
    auto* samples = reinterpret_cast<short*>(image->GetImageBits());
    int max, min;
    bool isSigned;
    // Whole 16-bit words are copied (unless they are in the image already) and measured in one pass.
    if (words)
    {
        // A stored frame copied as it stands into an image without line padding: the copy is also
        // fingerprinted on the way, and the image is known to give the stored frame back.
        const bool storedCopy = m_bTakingStoredCopies && frame < m_vStoredCopies.size() &&
                                frame < m_vImageSums.size() &&
                                (uint64_t)image->GetLineWidth() * image->GetHeight() == 2 * n;
        FrameFingerprint print;
        if (measure)
        {
            // Measured as the frame was read into the image.
            min = measure->min;
            max = measure->max;
            isSigned = measure->isSigned;
            print = measure->print;
            m_nMinValue = min;
            m_nMaxValue = max;
        }
        else
            CopyWithMinMaxValues(reinterpret_cast<const short*>(data), target ? nullptr : samples,
                                 (unsigned int)(2 * n), max, min, isSigned, storedCopy ? &print : nullptr);
        if (storedCopy)
        {
            MCImage* made = image.get();
            const size_t sum = ImageSum(made, print.Finish());
            Finish16BitFrame(frame, std::move(image), min, max, isSigned);
            if (m_vImages[frame] == made)
            {
                m_vImageSums[frame] = sum;
                m_vStoredCopies[frame] = made;
            }
            return;
        }
    }
    else
    {
        ShortSamplesInto(data, samples);
        CalculateMinMaxValues(samples, (unsigned int)(2 * n), max, min, isSigned);
    }
    Finish16BitFrame(frame, std::move(image), min, max, isSigned);
}

void CDicomFile::Finish16BitFrame(unsigned int frame, std::unique_ptr<MCImage> image, int min, int max,
                                  bool isSigned)
{
    const Window w = WindowAfterSetUp(*this, frame, max, min);
    image->SetSigned(isSigned);
    image->SetMinValue(min);
    image->SetMaxValue(max);
    image->SetWindow(w.center, (unsigned int)w.width);
    // As an image made from samples: a range of 0..0 is taken from the pixels themselves.
    if (min == 0 && max == 0) image->CalculateMinMaxValues();
    KeepFrameImage(frame, image.release(), nullptr);
}

bool CDicomFile::KeepFrameImage(unsigned int frame, MCImage* image, void* samples)
{
    free(samples);
    if (!image->GetImage())
    {
        delete image;
        return false;
    }
    image->SetMono1(IsMonochrome1());
    if (m_bFreeImages) delete m_vImages[frame];
    m_vImages[frame] = image;
    return true;
}

unsigned char* CDicomFile::NativeFrameDestination(uint64_t, uint64_t bytes)
{
    // Frames Create16BitFrame would copy whole into an image of the stored size; a frame it turns out
    // not to take (an image of another size, a palette) is read from the image's memory as from any.
    if (!m_bCreateImages || m_nBitsAllocated != 16 || m_nBitsStored == 8 || m_nSamplesPerPixel != 1 ||
        m_nRows <= 0 || m_nColumns <= 0 || bytes != 2 * uint64_t(m_nRows) * uint64_t(m_nColumns) ||
        IsPaletteColor())
        return nullptr;
    auto target = std::make_unique<FrameTarget>();
    target->image = MCImage::CreateUnfilled16BitImage((unsigned)m_nColumns, (unsigned)m_nRows);
    if (!target->image || !target->image->GetImage() ||
        (uint64_t)target->image->GetLineWidth() * target->image->GetHeight() != bytes)
    {
        delete target->image;
        return nullptr;
    }
    SampleRangeRules(target->isSigned, target->skipping, target->skip);
    unsigned char* bits = target->image->GetImageBits();
    m_mFrameTargets[bits] = std::move(target);
    return bits;
}

void CDicomFile::NativeFrameBandRead(const unsigned char* frame, uint64_t from, uint64_t count)
{
    const auto found = m_mFrameTargets.find(frame);
    if (found == m_mFrameTargets.end()) return;
    FrameTarget& t = *found->second;
    if (t.measured != from || (from | count) & 1)
    {
        t.measured = UINT64_MAX;
        return;
    }
    MeasureInBands(reinterpret_cast<const uint16_t*>(frame + from), nullptr, size_t(count / 2), t.isSigned,
                   t.skipping, t.skip, t.min, t.max, t.print);
    t.measured += count;
}

MCImage* CDicomFile::TakeFrameTarget(const unsigned char* bits, unsigned int width, unsigned int height,
                                     std::unique_ptr<FrameTarget>& measure)
{
    measure.reset();
    const auto found = m_mFrameTargets.find(bits);
    if (found == m_mFrameTargets.end()) return nullptr;
    MCImage* image = found->second->image;
    if (image->GetWidth() != width || image->GetHeight() != height) return nullptr;
    std::unique_ptr<FrameTarget> taken = std::move(found->second);
    m_mFrameTargets.erase(found);
    bool isSigned = false, skipping = false;
    int skip = 0;
    SampleRangeRules(isSigned, skipping, skip);
    const uint64_t bytes = (uint64_t)image->GetLineWidth() * image->GetHeight();
    if (taken->measured == bytes && taken->isSigned == isSigned && taken->skipping == skipping &&
        taken->skip == skip)
        measure = std::move(taken);
    return image;
}

void CDicomFile::FreeFrameTargets()
{
    for (auto& [bits, target] : m_mFrameTargets)
        delete target->image;
    m_mFrameTargets.clear();
}

void CDicomFile::CreateNativeFrame(unsigned int frame, unsigned int width, unsigned int height, char depth)
{
    if (frame >= m_vImages.size()) return;
    unsigned int size = 0;
    if (depth == 8)
    {
        unsigned char* samples = GetCharImage(frame, &size);
        Create8BitBody(frame, samples, size, width, height, depth);
    }
    else if (depth == 32 && IsMonochrome())
    {
        int* samples = GetIntImage(frame, &size);
        Create32BitBody(frame, samples, size, width, height);
    }
    else if (depth == 24 || depth == 32)
    {
        unsigned char* samples = GetCharImage(frame, &size);
        CreateColourBody(frame, samples, size, width, height, depth);
    }
    else
    {
        uint64_t available = 0;
        const unsigned char* data = FrameData(frame, available);
        Create16BitFrame(frame, data, available, width, height, depth);
    }
}

void CDicomFile::CreateDecodedFrame(unsigned int frame, unsigned char* decoded, unsigned long decodedSize,
                                    unsigned int width, unsigned int height, char depth)
{
    if (!decoded || frame >= m_vImages.size()) return;
    unsigned int size = 0;
    if (depth == 8 || depth == 24)
    {
        unsigned char* samples = CharSamples(decoded, decodedSize, &size, FrameDecodedAsRgb(frame));
        Create8BitBody(frame, samples, size, width, height, depth);
    }
    else if (depth == 32 && IsMonochrome())
        Create32BitBody(frame, IntSamples(decoded, decodedSize, &size), size, width, height);
    else if (depth == 32)
        CreateColourBody(frame, CharSamples(decoded, decodedSize, &size, FrameDecodedAsRgb(frame)), size, width,
                         height, depth);
    else
        Create16BitFrame(frame, decoded, decodedSize, width, height, depth);
}

// ---------------------------------------------------------------- whole file and single frame

void CDicomFile::CreateImagesUncompressed(unsigned int width, unsigned int height, char depth)
{
    const size_t count = std::min<size_t>(IsPreview() ? 1 : (size_t)std::max(m_nFrames, 0), m_vImages.size());
    // Frames copied whole into their images are fingerprinted on the way; CreateImages takes the others.
    m_nPixelModuleSum = PixelModuleSum();
    m_vImageSums.assign(m_vImages.size(), 0);
    m_vStoredCopies.assign(m_vImages.size(), nullptr);
    m_bTakingStoredCopies = true;
    RunAsOneTask(
        [&]
        {
            for (size_t i = 0; i < count; ++i)
                CreateNativeFrame((unsigned int)i, width, height, depth);
        });
    m_bTakingStoredCopies = false;
}

bool CDicomFile::CreateImagesDecodedInPlace(Codec codec, unsigned int width, unsigned int height, char depth)
{
    // Grey frames whose decoded samples are the image's as they stand (16-bit words as Create16BitFrame
    // takes them whole, 8-bit grey as CharSamples copies it): each frame decodes straight into its
    // image, and its range and fingerprint are taken band by band as the decoder hands the rows over,
    // while they are still in the cache, so no frame is decoded into a buffer of its own and copied over,
    // nor read again after.
    const uint64_t n = PixelCount();
    const FrameLayout layout = DecodedFrameLayout();
    if (n == 0 || (uint64_t)width * height != n || !DecodesWholeFrames(codec) || IsPaletteColor())
        return false;
    const bool grey16 = depth == 16 && m_nBitsAllocated == 16 && m_nBitsStored != 8 && 2 * n <= UINT32_MAX &&
                        layout.FrameBytes() == 2 * n;
    const bool grey8 = depth == 8 && m_nBitsAllocated == 8 && (IsMonochrome1() || IsMonochrome2()) &&
                       n <= UINT32_MAX && layout.samplesPerPixel == 1 && layout.FrameBytes() == n;
    if (!grey16 && !grey8) return false;
    const size_t frameBytes = size_t(grey16 ? 2 * n : n);
    const size_t count = std::min<size_t>(IsPreview() ? 1 : (size_t)std::max(m_nFrames, 0), m_vImages.size());
    // No image is made for a frame before its claims are known to hold; the frame-by-frame route then
    // decodes the frames that may be.
    if (!AdmitFrames(codec, count)) return false;
    std::vector<std::unique_ptr<MCImage>> images(count);
    std::vector<unsigned char*> targets(count);
    for (size_t i = 0; i < count; ++i)
    {
        images[i].reset(grey16 ? MCImage::CreateUnfilled16BitImage(width, height)
                               : MCImage::CreateUnfilled8BitImage(width, height));
        if (!images[i] || !images[i]->GetImage()) return false;
        targets[i] = images[i]->GetImageBits();
    }
    // The range as CopyWithMinMaxValues measures it; 8-bit grey always spans 0..255.
    const bool isSigned = grey16 && m_nPixelRepresentation > 0;
    int padding = 0;
    const bool hasPadding = grey16 && GetPaddingValue(padding);
    struct Frame
    {
        int min = 268435455, max = -268435455;
        FrameFingerprint print;
        size_t sum = 0;
        bool decoded = false;
    };
    std::vector<Frame> done(count);
    const size_t rowBytes = frameBytes / height;
    const std::function<void(size_t, size_t, size_t)> rows = [&](size_t i, size_t first, size_t n)
    {
        Frame& r = done[i];
        const unsigned char* band = targets[i] + first * rowBytes;
        int lo, hi;
        if (grey16 && SampleRange(reinterpret_cast<const uint16_t*>(band), nullptr, n * width, isSigned,
                                  hasPadding || !isSigned, hasPadding ? padding : 65535, lo, hi))
        {
            r.min = std::min(r.min, lo);
            r.max = std::max(r.max, hi);
        }
        r.print.Add(band, n * rowBytes);
    };
    const bool all = DecompressInto(
        codec, targets, frameBytes,
        [&](size_t i)
        {
            done[i].decoded = true;
            done[i].sum = ImageSum(images[i].get(), done[i].print.Finish());
        },
        &rows);
    if (!all) m_bFrameDecodeFailed = true;
    RunAsOneTask(
        [&]
        {
            for (size_t i = 0; i < count; ++i)
            {
                // A frame that failed gets no image and the read reports the failure.
                if (!done[i].decoded) continue;
                if (grey16)
                {
                    m_nMinValue = done[i].min;
                    m_nMaxValue = done[i].max;
                    Finish16BitFrame((unsigned int)i, std::move(images[i]), done[i].min, done[i].max,
                                     isSigned);
                    continue;
                }
                int max, min;
                bool samplesSigned;
                CalculateMinMaxValues(targets[i], (unsigned int)n, max, min, samplesSigned);
                const Window w = WindowAfterSetUp(*this, (unsigned int)i, max, min);
                MCImage* image = images[i].release();
                image->SetSigned(samplesSigned);
                image->SetMinValue(min);
                image->SetMaxValue(max);
                image->SetWindow(w.center, (unsigned int)w.width);
                image->SetMono1(IsMonochrome1());
                if (m_bFreeImages) delete m_vImages[i];
                m_vImages[i] = image;
            }
        });
    // The fingerprints of the images as decoded; CreateImages takes the others itself.
    m_nPixelModuleSum = PixelModuleSum();
    m_vImageSums.assign(m_vImages.size(), 0);
    for (size_t i = 0; i < count; ++i)
        if (done[i].decoded) m_vImageSums[i] = done[i].sum;
    return true;
}

void CDicomFile::CreateImagesCompressed(Codec codec, unsigned int width, unsigned int height, char depth)
{
    if (CreateImagesDecodedInPlace(codec, width, height, depth)) return;
    // The decoder appends the decoded frames to the element's frame list; the bodies read them from there.
    // A frame that failed is an empty entry: it gets no image and the read reports the failure.
    if (!DecompressAll(codec)) m_bFrameDecodeFailed = true;
    const size_t count = std::min<size_t>(IsPreview() ? 1 : (size_t)std::max(m_nFrames, 0), m_vImages.size());
    RunAsOneTask(
        [&]
        {
            for (size_t i = 0; i < count; ++i)
            {
                unsigned int size = 0;
                if (depth == 8 || depth == 24)
                {
                    unsigned char* samples = GetCharImage((unsigned int)i, &size);
                    Create8BitBody((unsigned int)i, samples, size, width, height, depth);
                }
                else if (depth == 32)
                    // Decoded 32-bit frames are laid out as native ones.
                    CreateNativeFrame((unsigned int)i, width, height, depth);
                else
                {
                    uint64_t available = 0;
                    const unsigned char* data = FrameData((unsigned int)i, available);
                    Create16BitFrame((unsigned int)i, data, available, width, height, depth);
                }
            }
        });
}

void CDicomFile::CreateImageCompressed(bool (CDicomFile::*decoder)(unsigned int, unsigned char**,
                                                                   unsigned int&),
                                       unsigned int frame, unsigned int width, unsigned int height,
                                       char depth)
{
    unsigned char* decoded = nullptr;
    unsigned int size = 0;
    if ((this->*decoder)(frame, &decoded, size))
        CreateDecodedFrame(frame, decoded, size, width, height, depth);
    free(decoded);
}

#define QM_WHOLE_FILE(Name, Coding)                                                                          \
    void CDicomFile::Name(unsigned int width, unsigned int height, char depth)                               \
    {                                                                                                        \
        CreateImagesCompressed(Codec::Coding, width, height, depth);                                         \
    }
QM_WHOLE_FILE(CreateImagesJPEG, JPEG)
QM_WHOLE_FILE(CreateImagesJPEGLossless, JPEG)
QM_WHOLE_FILE(CreateImagesJPEG_LS_Lossless, JPEG_LS)
QM_WHOLE_FILE(CreateImagesJPEG_LS_Lossy, JPEG_LS)
QM_WHOLE_FILE(CreateImagesJPEG2000Lossless, JPEG2000)
QM_WHOLE_FILE(CreateImagesJPEG2000Lossy, JPEG2000)
QM_WHOLE_FILE(CreateImagesRLE, RLE)
#undef QM_WHOLE_FILE

#define QM_ONE_FRAME(Name, Decoder)                                                                          \
    void CDicomFile::Name(unsigned int frame, unsigned int width, unsigned int height, char depth)           \
    {                                                                                                        \
        CreateImageCompressed(&CDicomFile::Decoder, frame, width, height, depth);                            \
    }
QM_ONE_FRAME(CreateImageJPEG, DecompressJPEGFrame)
QM_ONE_FRAME(CreateImageJPEGLossless, DecompressJPEGFrame)
QM_ONE_FRAME(CreateImageJPEG_LS_Lossless, DecompressJPEG_LSFrame)
QM_ONE_FRAME(CreateImageJPEG_LS_Lossy, DecompressJPEG_LSFrame)
QM_ONE_FRAME(CreateImageJPEG2000Lossless, DecompressJPEG2000Frame)
QM_ONE_FRAME(CreateImageJPEG2000Lossy, DecompressJPEG2000Frame)
QM_ONE_FRAME(CreateImageRLE, DecompressRLEFrame)
#undef QM_ONE_FRAME

void CDicomFile::CreateImageUncompressed(unsigned int frame, unsigned int width, unsigned int height,
                                         char depth)
{
    CreateNativeFrame(frame, width, height, depth);
}

void CDicomFile::CorrectPixelShape(MCImage* image, double ratio) const
{
    const PixelShape shape(ratio);
    if (!image || shape.IsSquare()) return;
    unsigned int w = image->GetWidth(), h = image->GetHeight();
    shape.DisplayedSize(w, h);
    image->Resize(w, h, IsPaletteColor() ? 0 : 1);
}

namespace
{
enum class Route
{
    Native,
    JPEG,
    JPEGLossless,
    JPEGLSLossless,
    JPEGLSLossy,
    J2KLossless,
    J2KLossy,
    RLE,
    None
};

Route RouteOf(const char* compression)
{
    struct Row
    {
        const char* name;
        Route route;
    };
    static const Row rows[] = {{"NONE", Route::Native},
                               {"UNKNOWN", Route::Native},
                               {"JPEG", Route::JPEG},
                               {"JPEG Lossless", Route::JPEGLossless},
                               {"JPEG-LS Lossless", Route::JPEGLSLossless},
                               {"JPEG-LS Lossy", Route::JPEGLSLossy},
                               {"JPEG2000 Lossless", Route::J2KLossless},
                               {"JPEG2000 Lossy", Route::J2KLossy},
                               {"RLE", Route::RLE}};
    for (const Row& r : rows)
        if (SameText(compression, r.name)) return r.route;
    return Route::None;
}
} // namespace

CStringA CDicomFile::UnsupportedPixelFeature() const
{
    CStringA feature;
    const CStringA photometric = GetPhotometricInterpretation().Trim();
    const int bits = m_nBitsAllocated;
    if (IsDecodableVideo())
    {
        if (m_nSamplesPerPixel != 3 || bits != 8)
            feature.Format("video frames of %d samples of %d bits are not decoded", m_nSamplesPerPixel, bits);
    }
    else if (RouteOf(PixelCompression()) == Route::None)
        feature.Format("pixel data coded as %s (transfer syntax %s) is not decoded into images",
                       IsMPEG() ? "MPEG video" : (const char*)PixelCompression(),
                       (const char*)GetTransferSyntax());
    else if (m_nBitsStored > m_nBitsAllocated)
        feature.Format("Bits Stored %d exceeds Bits Allocated %d", m_nBitsStored, bits);
    else if (bits != 1 && bits != 8 && bits != 12 && bits != 16 && bits != 32)
        feature.Format("%d bits allocated a sample are not decoded", bits);
    else if (bits == 1 && !(IsMonochrome1() || IsMonochrome2()))
        feature.Format("one-bit samples of %s are not decoded", (const char*)photometric);
    else if (bits == 1 && PixelCount() % 8 != 0)
        feature = "one-bit frames that do not end on a byte boundary are not decoded";
    else if (m_nSamplesPerPixel > 1 && bits > 8 && !(bits == 16 && m_nBitsStored == 8) && !WideRGB())
        feature.Format("%s of %d bits a sample is not decoded (only RGB is)", (const char*)photometric, bits);
    return feature;
}

void CDicomFile::NoteMissingFrames(size_t from, size_t to)
{
    m_strDecodeProblem.Empty();
    for (size_t i = from; i < to && i < m_vImages.size(); ++i)
    {
        if (m_vImages[i]) continue;
        m_strDecodeProblem = UnsupportedPixelFeature();
        if (m_strDecodeProblem.IsEmpty())
        {
            const std::lock_guard<std::mutex> lock(m_refusalMutex);
            m_strDecodeProblem = m_strRefusal;
        }
        if (m_strDecodeProblem.IsEmpty())
            m_strDecodeProblem.Format("frame %u could not be decoded: its data is damaged or missing, or "
                                      "coded in a form the decoder does not support",
                                      (unsigned)i);
        return;
    }
}

CStringA CDicomFile::PixelCompression() const
{
    // Pixel data read under one transfer syntax and not yet coded in a newly set one is still decoded
    // as what it is.
    if (IsNativePixelData(GetTag(0x7FE0, 0x0010))) return CStringA("NONE");
    if (m_strPixelSyntax.IsEmpty() || m_strPixelSyntax == GetTransferSyntax())
        return CStringA(m_szCompression);
    CDicomTag uid((unsigned short)0x0002, (unsigned short)0x0010, (const char*)m_strPixelSyntax);
    CPixelModule probe;
    probe.UpdateTransferSyntaxModule(&uid);
    return CStringA(probe.m_szCompression);
}

bool CDicomFile::CreateImages()
{
    if (!ReadPixelDataLocked()) return false;
    if (IsPreview()) m_nFrames = 1;
    if (m_nBitsStored > m_nBitsAllocated)
    {
        m_strDecodeProblem = UnsupportedPixelFeature();
        return false;
    }
    m_bFrameDecodeFailed = false;
    m_strDecodeProblem.Empty();
    ForgetRefusals();
    m_vImageSums.clear();
    m_vStoredCopies.clear();
    const char depth = ImageDepth();
    if (m_bFreeImages)
        for (MCImage* image : m_vImages)
            delete image;
    m_vImages.clear();
    if (m_nFrames != 0)
    {
        if (!PrepareSlots()) return false;
        if (m_bCreateSingleImage)
        {
            const bool made = CreateImage(0);
            if (GetTag(0x7FE0, 0x0010)) RecordImageSum(0);
            return made;
        }
        const unsigned int w = (unsigned int)std::max(m_nColumns, 0), h = (unsigned int)std::max(m_nRows, 0);
        // A layout no image is made of gets none, rather than a picture of the wrong samples.
        const Route route = UnsupportedPixelFeature().IsEmpty() ? RouteOf(PixelCompression()) : Route::None;
        switch (route)
        {
        case Route::Native:
            CreateImagesUncompressed(w, h, depth);
            break;
        case Route::JPEG:
            CreateImagesJPEG(w, h, depth);
            break;
        case Route::JPEGLossless:
            CreateImagesJPEGLossless(w, h, depth);
            break;
        case Route::JPEGLSLossless:
            CreateImagesJPEG_LS_Lossless(w, h, depth);
            break;
        case Route::JPEGLSLossy:
            CreateImagesJPEG_LS_Lossy(w, h, depth);
            break;
        case Route::J2KLossless:
            CreateImagesJPEG2000Lossless(w, h, depth);
            break;
        case Route::J2KLossy:
            CreateImagesJPEG2000Lossy(w, h, depth);
            break;
        case Route::RLE:
            CreateImagesRLE(w, h, depth);
            break;
        case Route::None:
            // Video frames decode in playing order, each from the one before.
            if (IsDecodableVideo() && UnsupportedPixelFeature().IsEmpty())
                for (size_t i = 0; i < m_vImages.size() && i < (size_t)m_nFrames; ++i)
                    CreateVideoImage((unsigned int)i, w, h);
            break;
        }
        if (!IsMPEG())
        {
            if (m_dAspectRatio != 1 && m_dAspectRatio != 0)
                RunAsOneTask(
                    [&]
                    {
                        for (MCImage* image : m_vImages)
                            CorrectPixelShape(image, m_dAspectRatio);
                    });
            if (m_dSpacingRatio != 1 && m_dSpacingRatio != 0)
                RunAsOneTask(
                    [&]
                    {
                        for (MCImage* image : m_vImages)
                            CorrectPixelShape(image, m_dSpacingRatio);
                    });
        }
        NoteMissingFrames(0, IsPreview() ? 1 : m_vImages.size());
    }
    // Fingerprints of the images as decoded: whatever changes one from now on, its stored frame no
    // longer stands for it. Frames decoded straight into their images had theirs taken on the way,
    // unless a change of shape has replaced those images since.
    if (m_nFrames != 0 && GetTag(0x7FE0, 0x0010))
    {
        const bool reshaped = !IsMPEG() && ((m_dAspectRatio != 1 && m_dAspectRatio != 0) ||
                                            (m_dSpacingRatio != 1 && m_dSpacingRatio != 0));
        // A reshaped image no longer holds its stored frame as it stands.
        if (reshaped) m_vStoredCopies.clear();
        if (reshaped || m_vImageSums.empty() || m_vImageSums.size() != m_vImages.size())
            RecordImageSums();
        else
            for (size_t i = 0; i < m_vImages.size(); ++i)
                if (!m_vImageSums[i]) m_vImageSums[i] = ImageSum(m_vImages[i]);
    }
    if (m_bCreateImages)
    {
        const int count = IsPreview() ? std::min(m_nFrames, 1) : m_nFrames;
        bool all = true;
        for (int i = 0; i < count; ++i)
        {
            MCImage* image = GetImage((unsigned int)i);
            if (!image || !image->GetImageBits())
            {
                m_bCreateImages = false;
                all = false;
                break;
            }
        }
        if (all && !IsPreview() && !IsMPEG() && !IsDecodableVideo()) ReleaseRebuildablePixelData();
    }
    // What the images are from here on is up to their users: each release after this one compares.
    m_vStoredCopies.clear();
    return !m_bFrameDecodeFailed;
}

bool CDicomFile::CreateImage(unsigned int frame)
{
    if (!ReadPixelDataLocked()) return false;
    if (m_vImages.empty() || frame >= (unsigned int)std::max(m_nFrames, 0) || frame >= m_vImages.size())
        return false;
    DecodeImage(frame);
    if (!IsMPEG())
    {
        CorrectPixelShape(m_vImages[frame], m_dAspectRatio);
        CorrectPixelShape(m_vImages[frame], m_dSpacingRatio);
    }
    if (!m_vImages[frame]) NoteMissingFrames(frame, frame + 1);
    return m_vImages[frame] != nullptr;
}

void CDicomFile::DecodeImage(unsigned int frame)
{
    const char depth = ImageDepth();
    const unsigned int w = (unsigned int)std::max(m_nColumns, 0), h = (unsigned int)std::max(m_nRows, 0);
    const Route route = UnsupportedPixelFeature().IsEmpty() ? RouteOf(PixelCompression()) : Route::None;
    ForgetRefusals();
    switch (route)
    {
    case Route::Native:
        CreateImageUncompressed(frame, w, h, depth);
        break;
    case Route::JPEG:
        CreateImageJPEG(frame, w, h, depth);
        break;
    case Route::JPEGLossless:
        CreateImageJPEGLossless(frame, w, h, depth);
        break;
    case Route::JPEGLSLossless:
        CreateImageJPEG_LS_Lossless(frame, w, h, depth);
        break;
    case Route::JPEGLSLossy:
        CreateImageJPEG_LS_Lossy(frame, w, h, depth);
        break;
    case Route::J2KLossless:
        CreateImageJPEG2000Lossless(frame, w, h, depth);
        break;
    case Route::J2KLossy:
        CreateImageJPEG2000Lossy(frame, w, h, depth);
        break;
    case Route::RLE:
        CreateImageRLE(frame, w, h, depth);
        break;
    case Route::None:
        if (IsDecodableVideo() && UnsupportedPixelFeature().IsEmpty()) CreateVideoImage(frame, w, h);
        break;
    }
}

// ---------------------------------------------------------------- helpers around frame images

unsigned char* CDicomFile::Convert16To8Bits(unsigned long frame, short* samples, unsigned int count)
{
    if (!samples) return nullptr;
    auto* out = static_cast<unsigned char*>(malloc(count ? count : 1));
    if (!out) return nullptr;
    int smallest = 32767, largest = -32768;
    for (unsigned int k = 0; k < count; ++k)
        smallest = std::min<int>(smallest, samples[k]), largest = std::max<int>(largest, samples[k]);
    int a = 0, e = 0;
    if (frame < m_vWindowData.size())
        a = m_vWindowData[frame].nMaxCenter, e = m_vWindowData[frame].nMinCenter;
    if (2 * largest < a || a < smallest || e < smallest || 2 * largest < e || (a == 0 && e == 0))
    {
        SetWindowCenter(frame, smallest + (largest - smallest) / 2);
        SetWindowWidth(frame, largest - smallest);
        e = smallest, a = largest;
    }
    for (unsigned int k = 0; k < count; ++k)
    {
        const float v = a == e ? 0.0f : (float)(samples[k] - e) / (float)(a - e) * 255.0f;
        out[k] = v < 0 ? 0 : v > 255 ? 255 : (unsigned char)v;
    }
    return out;
}

unsigned char* CDicomFile::ConvertPaletteToRGBColor(unsigned char* data)
{
    const uint64_t n = PixelCount();
    if (!data || n == 0) return nullptr;
    if (!m_pRedData || !m_pGreenData || !m_pBlueData) return nullptr;
    const std::vector<unsigned char> channels = PaletteChannels(256);
    auto* out = static_cast<unsigned char*>(malloc((size_t)(3 * n)));
    if (out)
        for (uint64_t k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c)
                out[3 * k + c] = channels[(size_t)c * 256 + data[k]];
    return out;
}

void CDicomFile::InsertOverlay(unsigned char* bits, unsigned int size)
{
    if (!bits || size == 0) return;
    auto add = [this](CDicomTag& e)
    {
        if (e.GetVR().IsEmpty()) e.SetVR(e.GetPossibleVR());
        ValidateTag(&e);
        AddTag(&e);
    };
    auto add16 = [&](unsigned short element, std::initializer_list<uint16_t> values)
    {
        std::vector<uint16_t> v(values);
        CDicomTag e(0x6000, element, (unsigned int)(v.size() * 2),
                    reinterpret_cast<unsigned char*>(v.data()));
        add(e);
    };
    auto addText = [&](unsigned short element, const char* text)
    {
        CDicomTag e((unsigned short)0x6000, element, text);
        add(e);
    };
    add16(0x0010, {(uint16_t)m_nRows});
    add16(0x0011, {(uint16_t)m_nColumns});
    addText(0x0015, "1");
    addText(0x0022, "Graphics Object");
    addText(0x0040, "G ");
    add16(0x0050, {1, 1});
    add16(0x0051, {1});
    add16(0x0100, {1});
    add16(0x0102, {0});
    CDicomTag data((unsigned short)0x6000, (unsigned short)0x3000);
    data.SetVR(data.GetPossibleVR());
    auto* copy = static_cast<unsigned char*>(malloc(size));
    if (!copy) return;
    memcpy(copy, bits, size);
    data.SetData(0, size, copy);
    add(data);
}

void CDicomFile::SetImages(CDicomFile* file, std::vector<MCImage*>& images)
{
    if (!file || images.empty()) return;
    // The images replaced are the file's own; one handed back in the new list stays.
    if (file->m_bFreeImages)
        for (MCImage* old : file->m_vImages)
            if (old && std::find(images.begin(), images.end(), old) == images.end()) delete old;
    file->m_vImages.clear();
    file->m_vImages.insert(file->m_vImages.end(), images.begin(), images.end());
    // The header says how many frames the pixel data holds: a file given frames more (pictures
    // inserted) would otherwise claim one frame over the data of several.
    const int32_t count = (int32_t)images.size();
    if (count != file->m_nFrames && (count > 1 || file->GetTag(0x0028, 0x0008)))
        file->ChangeFrameCount(count);
    file->m_nFrames = count;
}
