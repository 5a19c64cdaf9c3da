// Helpers shared by the MCImage sources: header access, checked allocation, unaligned loads and window
// levels.
#pragma once

#include "LargeBlockCache.h"
#include "LevelKernel.h"
#include "MCImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace mcimage
{
constexpr uint32_t kHeaderSize = sizeof(_MIMAGEHEADER);
constexpr uint32_t kGrayPaletteBytes = 256 * sizeof(tagINVRGBQUAD);

inline _MIMAGEHEADER* Hdr(unsigned char* lpImage)
{
    return reinterpret_cast<_MIMAGEHEADER*>(lpImage);
}

// A caller broke an operation's precondition: say which one and let the operation fail.
inline bool Require(bool condition, const char* text)
{
    if (!condition) std::fprintf(stderr, "MCImage: precondition failed: %s\n", text);
    return condition;
}

// 16- and 32-bit pixels start 42 or 1066 bytes into the buffer, so they are read and written without
// alignment.
template <class T> T LoadRaw(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void StoreRaw(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}
inline uint32_t LoadU32(const unsigned char* p)
{
    return LoadRaw<uint32_t>(p);
}
inline void StoreU32(unsigned char* p, uint32_t v)
{
    StoreRaw(p, v);
}
inline uint16_t LoadU16(const unsigned char* p)
{
    return LoadRaw<uint16_t>(p);
}
inline void StoreU16(unsigned char* p, uint16_t v)
{
    StoreRaw(p, v);
}
// A stored value as the signed flag reads it.
template <class Unsigned, class Signed> int64_t LoadSigned(const unsigned char* p, bool bSigned)
{
    const Unsigned v = LoadRaw<Unsigned>(p);
    return bSigned ? int64_t(Signed(v)) : int64_t(v);
}
inline int64_t Load16(const unsigned char* p, bool bSigned)
{
    return LoadSigned<uint16_t, int16_t>(p, bSigned);
}
inline int64_t Load32(const unsigned char* p, bool bSigned)
{
    return LoadSigned<uint32_t, int32_t>(p, bSigned);
}

inline uint64_t PaletteBytes(const _MIMAGEHEADER* h)
{
    if (h->nBitCount == 8) return kGrayPaletteBytes;
    if (h->nBitCount == 16) return uint64_t(h->nPaletteSize) * 4;
    return 0;
}
inline uint64_t InfoSize64(const _MIMAGEHEADER* h)
{
    return kHeaderSize + PaletteBytes(h);
}
inline uint64_t LineWidth64(const _MIMAGEHEADER* h)
{
    return uint64_t(h->nBitCount / 8) * h->nWidth;
}
inline uint64_t ImageSize64(const _MIMAGEHEADER* h)
{
    return InfoSize64(h) + LineWidth64(h) * h->nHeight;
}

// Buffers carry their size in 32 bits; anything larger is refused before allocation.
inline unsigned char* AllocImage(uint64_t nSize, bool bZero)
{
    if (nSize < kHeaderSize || nSize > UINT32_MAX) return nullptr;
    return static_cast<unsigned char*>(bZero ? std::calloc(1, size_t(nSize)) : LargeBlockCache::Take(size_t(nSize)));
}

inline void WriteGrayRamp(tagINVRGBQUAD* palette)
{
    for (int i = 0; i < 256; ++i)
        palette[i] = tagINVRGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

inline uint64_t PixelCount(const _MIMAGEHEADER* h)
{
    return uint64_t(h->nWidth) * h->nHeight;
}

// Grey of a colour through the shared double-precision table.
inline uint8_t TableGrey(uint8_t r, uint8_t g, uint8_t b)
{
    return MCImage::m_Gray[(uint32_t(r) << 16) | (uint32_t(g) << 8) | b];
}
// Single-precision luminance, truncated and limited to 255.
inline uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b)
{
    const float f = ((0.299f * r + 0.587f * g) + 0.114f * b) + 0.5f;
    return f >= 255.0f ? 255 : uint8_t(f);
}

// Truncates toward zero and clamps into lo..hi without overflowing the conversion.
inline int64_t TruncClamp(double d, int64_t lo, int64_t hi)
{
    if (!(d > double(lo))) return lo;
    if (d >= double(hi)) return hi;
    return std::max<int64_t>(lo, int64_t(d));
}

// The level of v through (low, high): quotient in single precision, then * 255 in single
// (bDoubleScale false) or double precision, + 0.5, truncated, clamped to 0..255. A zero span gives 0.
inline int Level(int64_t v, int64_t low, int64_t high, bool bDoubleScale = false)
{
    if (high == low) return 0;
    const float q = float(v - low) / float(high - low);
    const double d = bDoubleScale ? double(q) * 255.0 + 0.5 : double(q * 255.0f) + 0.5;
    return int(TruncClamp(d, 0, 255));
}

// The in-memory RGB TIFF every frame rendering hands out: header and single directory, then the pixels.
constexpr uint32_t kTiffHeaderSize = 146;
void WriteTiffHeader(unsigned char* p, uint32_t width, uint32_t height);

struct Bounds
{
    int64_t low;
    int64_t high;
};

// Conversion bounds: window of the converting object, range of the buffer converted.
inline Bounds ConversionBounds(unsigned char* lpOwn, const _MIMAGEHEADER* src)
{
    if (!lpOwn) return {1, 0};
    const _MIMAGEHEADER* own = Hdr(lpOwn);
    const int64_t half = uint32_t(own->nWindowWidth) >> 1;
    Bounds b{int64_t(own->nWindowCenter) - half + 1, int64_t(own->nWindowCenter) + half};
    if (b.low == 0 && b.high == 0) b = {src->nMinValue, src->nMaxValue};
    if (b.high == b.low) b.high += 1;
    return b;
}

// Stretch bounds: the stored range decides unless the maximum lies below the minimum.
inline Bounds StretchBounds(const _MIMAGEHEADER* h)
{
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    const int64_t c = h->nWindowCenter, half = h->nWindowWidth / 2;
    const int64_t lo = c - half, hi = c + half;
    int64_t low = std::min(lo + 1, hi);
    if (low >= M) low = M - 1;
    int64_t high = lo >= hi ? lo + 1 : hi;
    if (high == low) high += 1;
    if (high <= m) high = m + 1;
    if (low == 0 && high == 0) low = m, high = M;
    if (M >= m) low = m, high = M;
    return {low, high};
}

// Display bounds of the rendered image's own window and range.
inline Bounds DisplayBounds(const _MIMAGEHEADER* h)
{
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    const int64_t c = h->nWindowCenter, half = h->nWindowWidth / 2;
    const int64_t lo = c - half, hi = c + half;
    int64_t low = std::min(lo, hi) + 1, high = std::max(lo, hi) + 1;
    if (low >= M) low = M - 1;
    if (high == low) high += 1;
    if (high <= m + 1) high = m + 1;
    if (low == 0 && high == 0) low = m, high = M;
    return {low, high};
}

// The window colour images get by default spans every 8-bit level (width 256, centred on 127 or 128).
// Colour samples drawn through it are shown as stored: levelling them would draw 255 as 254.
inline bool FullLevelWindow(const _MIMAGEHEADER* h)
{
    return h->nWindowWidth == 256 && (h->nWindowCenter == 127 || h->nWindowCenter == 128);
}

// In-place bounds of ApplyWindow: window of the object (0, 0 without one), range of the buffer windowed.
inline Bounds InPlaceBounds(unsigned char* lpOwn, const _MIMAGEHEADER* h)
{
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    const int64_t c = lpOwn ? Hdr(lpOwn)->nWindowCenter : 0;
    const int64_t w = lpOwn ? Hdr(lpOwn)->nWindowWidth : 0;
    const int64_t half = w / 2;
    int64_t low = c + 1 - half;
    if (low <= m) low = m;
    if (low >= M) low = M - 1;
    int64_t high = low + w + (w == 0 ? 1 : 0);
    if (high <= m) high = m + 1;
    if (high >= M) high = M;
    if (low == 0 && high == 0) low = m, high = M;
    return {low, high};
}

// One level per possible 16-bit word, so each pixel costs a single lookup.
inline std::vector<uint8_t> MakeLevelTable16(bool bSigned, Bounds b)
{
    // Values at or below the lower bound give 0 and those at or above the upper give 255, so the
    // division is only worked out between the bounds.
    std::vector<uint8_t> table(65536);
    for (uint32_t w = 0; w < 65536; ++w)
    {
        const int64_t v = bSigned ? int64_t(int16_t(w)) : int64_t(w);
        if (b.high > b.low && (v <= b.low || v >= b.high))
            table[w] = v <= b.low ? 0 : 255;
        else
            table[w] = uint8_t(Level(v, b.low, b.high));
    }
    return table;
}

// The level table and lanes of the last bounds asked for on this thread: windowing frame after frame,
// or the same frame again, with one window prepares them once. Each is made when first needed, so a
// window whose levels run in lanes never builds the table.
struct LevelCache16
{
    bool valid = false, sign = false, haveTable = false, haveKernel = false;
    int64_t low = 0, high = 0;
    std::vector<uint8_t> table;
    LevelKernel kernel;

    static LevelCache16& For(bool bSigned, Bounds b)
    {
        thread_local LevelCache16 cache;
        if (!cache.valid || cache.sign != bSigned || cache.low != b.low || cache.high != b.high)
        {
            cache.valid = true;
            cache.sign = bSigned;
            cache.low = b.low;
            cache.high = b.high;
            cache.haveTable = cache.haveKernel = false;
        }
        return cache;
    }
};

inline const std::vector<uint8_t>& CachedLevelTable16(bool bSigned, Bounds b)
{
    LevelCache16& cache = LevelCache16::For(bSigned, b);
    if (!cache.haveTable)
    {
        cache.table = MakeLevelTable16(bSigned, b);
        cache.haveTable = true;
    }
    return cache.table;
}

inline const LevelKernel& CachedLevelKernel16(bool bSigned, Bounds b)
{
    LevelCache16& cache = LevelCache16::For(bSigned, b);
    if (!cache.haveKernel)
    {
        cache.kernel = LevelKernel(bSigned, b.low, b.high);
        cache.haveKernel = true;
    }
    return cache.kernel;
}

// Looks every 16-bit word up in a level table and stores the level Channels times a pixel (and
// StoreU16 for 16-bit palette indices when Wide). Large frames are split into blocks of rows that
// run in parallel.
template <int Channels, bool Wide>
void MapWordsRun(const unsigned char* __restrict in, unsigned char* __restrict out, uint64_t from, uint64_t to,
                 const uint8_t* __restrict table)
{
    // Plain locals and restrict: byte stores would otherwise make the compiler reload every pointer.
    for (uint64_t k = from; k < to; ++k)
    {
        const uint8_t v = table[LoadU16(in + 2 * k)];
        if constexpr (Wide)
            StoreU16(out + 2 * k, v);
        else
            for (int c = 0; c < Channels; ++c)
                out[Channels * k + c] = v;
    }
}

template <int Channels, bool Wide = false>
void MapWords16(const unsigned char* in, unsigned char* out, uint64_t n, const uint8_t* table)
{
    // Below a megapixel the threads cost more than they save.
    constexpr uint64_t kBlock = uint64_t(1) << 16;
    if (n < 16 * kBlock)
        MapWordsRun<Channels, Wide>(in, out, 0, n, table);
    else
        tbb::parallel_for(tbb::blocked_range<uint64_t>(0, n, kBlock), [=](const tbb::blocked_range<uint64_t>& r)
                          { MapWordsRun<Channels, Wide>(in, out, r.begin(), r.end(), table); });
}

// Levels of 16-bit grey words, one byte each: in vector lanes where they reproduce the table,
// else through it. Large frames run in parallel blocks of rows as MapWords16 does.
inline void MapLevels16(const unsigned char* in, unsigned char* out, uint64_t n, bool bSigned, Bounds b)
{
    // A copy: a nested window on this thread while the blocks run must not change it under them.
    const LevelKernel kernel = CachedLevelKernel16(bSigned, b);
    if (!kernel.Usable())
    {
        MapWords16<1>(in, out, n, CachedLevelTable16(bSigned, b).data());
        return;
    }
    constexpr uint64_t kBlock = uint64_t(1) << 16;
    if (n < 16 * kBlock)
        kernel.Map(in, out, n);
    else
        tbb::parallel_for(tbb::blocked_range<uint64_t>(0, n, kBlock), [=](const tbb::blocked_range<uint64_t>& r)
                          { kernel.Map(in + 2 * r.begin(), out + r.begin(), r.end() - r.begin()); });
}

// Maps stored values, clamped to the header's range first, through f. Values a pixel of this
// depth can hold are looked up in a table over the part of the range they can reach; when that
// part is huge (32-bit data) f is evaluated per pixel instead, so no multi-GiB table is asked for.
template <class F> class RangeMap
{
  public:
    RangeMap(int64_t m, int64_t M, int64_t pixelMin, int64_t pixelMax, F f)
        : m_min(std::min(m, M)), m_max(std::max(m, M)), m_f(f)
    {
        m = m_min, M = m_max;
        m_tlo = std::max(m, pixelMin);
        m_thi = std::min(M, pixelMax);
        if (m_tlo <= m_thi && m_thi - m_tlo < kMaxTable)
        {
            m_table.resize(size_t(m_thi - m_tlo + 1));
            for (int64_t v = m_tlo; v <= m_thi; ++v)
                m_table[size_t(v - m_tlo)] = f(v);
        }
    }
    int64_t operator()(int64_t v) const
    {
        v = std::clamp(v, m_min, m_max);
        if (!m_table.empty() && v >= m_tlo && v <= m_thi) return m_table[size_t(v - m_tlo)];
        return m_f(v);
    }

  private:
    static constexpr int64_t kMaxTable = int64_t(1) << 17;
    int64_t m_min, m_max, m_tlo = 0, m_thi = -1;
    F m_f;
    std::vector<int64_t> m_table;
};

// The values a pixel of this bit count and signedness can hold.
inline void PixelLimits(int nBitCount, bool bSigned, int64_t& lo, int64_t& hi)
{
    if (nBitCount == 16)
        lo = bSigned ? -32768 : 0, hi = bSigned ? 32767 : 65535;
    else
        lo = bSigned ? INT32_MIN : 0, hi = bSigned ? INT32_MAX : int64_t(UINT32_MAX);
}

// ---- Geometry, resampling and statistics --------------------------------------------------------

// What one pixel is, from bit count and file mode.
enum class PixelKind
{
    None,
    Index8,
    Value16,
    Rgb24,
    Rgba32,
    Value32,
};

inline PixelKind KindOf(const _MIMAGEHEADER* h)
{
    switch (h->nBitCount)
    {
    case 8:
        return PixelKind::Index8;
    case 16:
        return PixelKind::Value16;
    case 24:
        return PixelKind::Rgb24;
    case 32:
        return h->nFileMode == MCImage::kMode32BitGray ? PixelKind::Value32 : PixelKind::Rgba32;
    default:
        return PixelKind::None;
    }
}

// A new w x h buffer of the source's kind carrying its mode, palette, window and flags; null for other
// depths or when memory runs out. Pixels are zero.
unsigned char* NewLike(unsigned char* lpSource, uint32_t nWidth, uint32_t nHeight);
// Stores the source's window again and recomputes the value range once the pixels are written.
void FinishLike(unsigned char* lpResult, unsigned char* lpSource);

// Interpolated grey values stay inside the header's range and what a pixel can hold; an unsigned 32-bit
// maximum saturated at INT32_MAX stands for the whole unsigned range.
inline void InterpolationRange(const _MIMAGEHEADER* h, int64_t& lo, int64_t& hi)
{
    if (KindOf(h) != PixelKind::Value16 && KindOf(h) != PixelKind::Value32)
    {
        lo = 0, hi = 255;
        return;
    }
    int64_t pixelLo, pixelHi;
    PixelLimits(h->nBitCount, h->bSigned != 0, pixelLo, pixelHi);
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    if (M < m)
    {
        lo = pixelLo, hi = pixelHi;
        return;
    }
    lo = std::clamp(m, pixelLo, pixelHi);
    hi = std::clamp(M, pixelLo, pixelHi);
    if (h->nBitCount == 32 && !h->bSigned && M == INT32_MAX) hi = pixelHi;
}

// Channel access by pixel kind, so the samplers compile to plain loads for each kind.
template <PixelKind K> struct Px;
template <> struct Px<PixelKind::Value16>
{
    static constexpr int kChannels = 1, kBytes = 2;
    static int64_t Get(const unsigned char* p, int, bool s) { return Load16(p, s); }
    static void Put(unsigned char* p, int, int64_t v) { StoreU16(p, uint16_t(v)); }
};
template <> struct Px<PixelKind::Value32>
{
    static constexpr int kChannels = 1, kBytes = 4;
    static int64_t Get(const unsigned char* p, int, bool s) { return Load32(p, s); }
    static void Put(unsigned char* p, int, int64_t v) { StoreU32(p, uint32_t(v)); }
};
template <> struct Px<PixelKind::Rgb24>
{
    static constexpr int kChannels = 3, kBytes = 3;
    static int64_t Get(const unsigned char* p, int c, bool) { return p[c]; }
    static void Put(unsigned char* p, int c, int64_t v) { p[c] = uint8_t(v); }
};
template <> struct Px<PixelKind::Rgba32>
{
    static constexpr int kChannels = 4, kBytes = 4;
    static int64_t Get(const unsigned char* p, int c, bool) { return p[c]; }
    static void Put(unsigned char* p, int c, int64_t v) { p[c] = uint8_t(v); }
};

// The source of a resampler: rows, size, signedness and the range results are clamped to.
struct SampleSource
{
    const unsigned char* bits;
    uint64_t line;
    int64_t width, height;
    bool bSigned;
    int64_t lo, hi;
    explicit SampleSource(unsigned char* lpImage)
    {
        const _MIMAGEHEADER* h = Hdr(lpImage);
        bits = MCImage::GetImageBits(lpImage);
        line = LineWidth64(h);
        width = h->nWidth;
        height = h->nHeight;
        bSigned = h->bSigned != 0;
        InterpolationRange(h, lo, hi);
    }
    const unsigned char* At(int64_t x, int64_t y, int bytes) const
    {
        return bits + uint64_t(y) * line + uint64_t(x) * uint64_t(bytes);
    }
};

// Weighted sums of equal values can land a hair below the integer they stand for (199.9999... for 200);
// such sums are settled on that integer before they are truncated.
inline double Settle(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-7 ? r : v;
}

// The four-term bilinear sum at (x, y), 0 <= x <= width - 1 and 0 <= y <= height - 1, truncated and clamped.
template <PixelKind K> void BilinearAt(const SampleSource& s, double x, double y, unsigned char* out)
{
    const int64_t x0 = int64_t(x), y0 = int64_t(y);
    const double fx = x - double(x0), fy = y - double(y0);
    const int64_t x1 = x0 + 1 >= s.width ? s.width - 1 : x0 + 1;
    const int64_t y1 = y0 + 1 >= s.height ? s.height - 1 : y0 + 1;
    const unsigned char *p00 = s.At(x0, y0, Px<K>::kBytes), *p01 = s.At(x1, y0, Px<K>::kBytes);
    const unsigned char *p10 = s.At(x0, y1, Px<K>::kBytes), *p11 = s.At(x1, y1, Px<K>::kBytes);
    for (int c = 0; c < Px<K>::kChannels; ++c)
    {
        const double v = double(Px<K>::Get(p00, c, s.bSigned)) * (1 - fy) * (1 - fx) +
                         double(Px<K>::Get(p01, c, s.bSigned)) * (1 - fy) * fx +
                         double(Px<K>::Get(p10, c, s.bSigned)) * fy * (1 - fx) +
                         double(Px<K>::Get(p11, c, s.bSigned)) * fy * fx;
        Px<K>::Put(out, c, TruncClamp(Settle(v), s.lo, s.hi));
    }
}

// The cubic B-spline: 4/6 at 0, 1/6 at +-1, 0 from +-2 on.
inline double BSpline(double t)
{
    auto q = [](double u) { return u > 0 ? u * u * u : 0.0; };
    return (q(t + 2) - 4 * q(t + 1) + 6 * q(t) - 4 * q(t - 1)) / 6;
}

// Sixteen-tap B-spline sum around (x, y), 0 <= x < width and 0 <= y < height. Taps outside the source are
// left out and the others' weights renormalised, so borders keep their level instead of darkening.
template <PixelKind K> void BicubicAt(const SampleSource& s, double x, double y, unsigned char* out)
{
    const int64_t x0 = int64_t(x), y0 = int64_t(y);
    const double dx = x - double(x0), dy = y - double(y0);
    double wx[4], wy[4], sx = 0, sy = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int64_t cx = x0 + k - 1, cy = y0 + k - 1;
        wx[k] = cx >= 0 && cx < s.width ? BSpline(double(k - 1) - dx) : 0.0;
        wy[k] = cy >= 0 && cy < s.height ? BSpline(dy - double(k - 1)) : 0.0;
        sx += wx[k];
        sy += wy[k];
    }
    for (int c = 0; c < Px<K>::kChannels; ++c)
    {
        double sum = 0;
        for (int m = 0; m < 4; ++m)
        {
            if (wy[m] == 0) continue;
            double row = 0;
            for (int n = 0; n < 4; ++n)
                if (wx[n] != 0)
                    row +=
                        double(Px<K>::Get(s.At(x0 + n - 1, y0 + m - 1, Px<K>::kBytes), c, s.bSigned)) * wx[n];
            sum += row * wy[m];
        }
        const double v = sx > 0 && sy > 0 ? sum / (sx * sy) : 0.0;
        Px<K>::Put(out, c, TruncClamp(std::clamp(Settle(v), double(s.lo), double(s.hi)), s.lo, s.hi));
    }
}

// Calls f.template operator()<K>() for the kinds the samplers handle; false for the others.
template <class F> bool DispatchKind(PixelKind kind, F&& f)
{
    switch (kind)
    {
    case PixelKind::Value16:
        f.template operator()<PixelKind::Value16>();
        return true;
    case PixelKind::Value32:
        f.template operator()<PixelKind::Value32>();
        return true;
    case PixelKind::Rgb24:
        f.template operator()<PixelKind::Rgb24>();
        return true;
    case PixelKind::Rgba32:
        f.template operator()<PixelKind::Rgba32>();
        return true;
    default:
        return false;
    }
}
} // namespace mcimage
