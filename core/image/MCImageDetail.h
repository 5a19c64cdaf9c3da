// Helpers shared by the MCImage sources: header access, checked allocation, unaligned loads and window
// levels.
#pragma once

#include "MCImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// 32-bit pixels start 42 or 1066 bytes into the buffer, so they are read without alignment.
inline uint32_t LoadU32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreU32(unsigned char* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
inline uint16_t LoadU16(const unsigned char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void StoreU16(unsigned char* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
// A stored value as the signed flag reads it.
inline int64_t Load16(const unsigned char* p, bool bSigned)
{
    const uint16_t v = LoadU16(p);
    return bSigned ? int64_t(int16_t(v)) : int64_t(v);
}
inline int64_t Load32(const unsigned char* p, bool bSigned)
{
    const uint32_t v = LoadU32(p);
    return bSigned ? int64_t(int32_t(v)) : int64_t(v);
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
    return static_cast<unsigned char*>(bZero ? std::calloc(1, size_t(nSize)) : std::malloc(size_t(nSize)));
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
} // namespace mcimage
