// Shared machinery of the CImageProc sources: pixel formats, typed views of the source and result pixels,
// value ranges, rounding, and the frame every pixel operation runs in.
#pragma once

#include "CImageProc.h"
#include "MCImage.h"
#include "MCRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace imageproc
{
// The pixel layouts the filters tell apart. Refused marks a buffer that claims 32-bit grey values but
// holds fewer bytes than that; nothing may be read from it as such.
enum class Format
{
    Grey8,
    Signed16,
    Unsigned16,
    Signed32,
    Unsigned32,
    Rgb24,
    Rgba32,
    Other,
    Refused
};

inline Format FormatOf(MCImage* image)
{
    const unsigned bits = image->GetImageBitCount();
    if ((bits == 24 || bits == 32) && image->GetFileMode() == MCImage::kMode32BitGray)
    {
        // A 24-bit buffer of grey values is only read as int32 when it really has four bytes a pixel.
        const uint64_t pixels = uint64_t(image->GetWidth()) * image->GetHeight();
        const uint64_t bytes = uint64_t(image->GetImageSize()) - image->GetImageInfoSize();
        if (bits == 24 && bytes < 4 * pixels) return Format::Refused;
        return image->IsSigned() ? Format::Signed32 : Format::Unsigned32;
    }
    switch (bits)
    {
    case 8:
        return Format::Grey8;
    case 16:
        return image->IsSigned() ? Format::Signed16 : Format::Unsigned16;
    case 24:
        return Format::Rgb24;
    case 32:
        return Format::Rgba32;
    default:
        return Format::Other;
    }
}

inline int BytesPerPixel(Format f)
{
    switch (f)
    {
    case Format::Grey8:
        return 1;
    case Format::Signed16:
    case Format::Unsigned16:
        return 2;
    case Format::Rgb24:
        return 3;
    case Format::Signed32:
    case Format::Unsigned32:
    case Format::Rgba32:
        return 4;
    default:
        return 0;
    }
}

// Typed access to N channels of type T per pixel in the source and the result. Rows start at any byte
// (the buffer header is 42 bytes), so values are moved with memcpy.
template <typename T, int N> struct Plane
{
    using Value = T;
    static constexpr int kChannels = N;
    static constexpr bool kColour = N == 3;
    static constexpr bool kByte = sizeof(T) == 1;

    const unsigned char* src = nullptr;
    unsigned char* dst = nullptr;
    size_t rowBytes = 0;
    size_t pixelBytes = 0;

    const unsigned char* At(const unsigned char* base, int x, int y, int c) const
    {
        return base + size_t(y) * rowBytes + size_t(x) * pixelBytes + size_t(c) * sizeof(T);
    }
    int64_t Get(int x, int y, int c = 0) const
    {
        T v;
        std::memcpy(&v, At(src, x, y, c), sizeof(T));
        return int64_t(v);
    }
    int64_t GetResult(int x, int y, int c = 0) const
    {
        T v;
        std::memcpy(&v, At(dst, x, y, c), sizeof(T));
        return int64_t(v);
    }
    // The caller has clamped v into the type's range.
    void Put(int x, int y, int c, int64_t v) const
    {
        const T t = T(v);
        std::memcpy(const_cast<unsigned char*>(At(dst, x, y, c)), &t, sizeof(T));
    }
};

// Everything an operation needs besides the pixels: the rectangle (already inside the image), the
// selection, and the value range results are clamped to.
struct Job
{
    MCImage* source = nullptr;
    MCImage* result = nullptr;
    MCRegion* region = nullptr;
    CRect rect;
    Format format = Format::Other;
    int64_t lo = 0, hi = 0;               // header range, kept inside what a pixel can hold
    int64_t headerMin = 0, headerMax = 0; // as recorded
    int width = 0, height = 0;

    bool Selected(int x, int y) const { return !region || region->IsInsideRegion(x, y); }
    bool Empty() const { return rect.left > rect.right || rect.top > rect.bottom; }
    int RectWidth() const { return rect.right - rect.left + 1; }
    int RectHeight() const { return rect.bottom - rect.top + 1; }
};

inline void TypeLimits(Format f, int64_t& lo, int64_t& hi)
{
    switch (f)
    {
    case Format::Signed16:
        lo = INT16_MIN, hi = INT16_MAX;
        break;
    case Format::Unsigned16:
        lo = 0, hi = UINT16_MAX;
        break;
    case Format::Signed32:
        lo = INT32_MIN, hi = INT32_MAX;
        break;
    case Format::Unsigned32:
        lo = 0, hi = UINT32_MAX;
        break;
    default:
        lo = 0, hi = 255;
        break;
    }
}

// The header's range inside what a pixel can hold, so a clamped value always fits its type. An unsigned
// 32-bit maximum recorded as INT32_MAX stands for the whole unsigned range; a header whose maximum lies
// below its minimum says nothing, and the type's range is used.
inline void ClampRange(MCImage* image, Format f, int64_t& lo, int64_t& hi)
{
    int64_t tlo, thi;
    TypeLimits(f, tlo, thi);
    const int64_t m = image->GetMinValue(), M = image->GetMaxValue();
    if (M < m)
    {
        lo = tlo, hi = thi;
        return;
    }
    lo = std::clamp(m, tlo, thi);
    hi = std::clamp(M, tlo, thi);
    if (f == Format::Unsigned32 && M == INT32_MAX) hi = thi;
}

// Round half away from zero, then clamp; NaN goes to lo.
inline int64_t RoundClamp(double v, int64_t lo, int64_t hi)
{
    if (!(v > double(lo))) return lo;
    if (v >= double(hi)) return hi;
    return std::clamp<int64_t>(int64_t(std::round(v)), lo, hi);
}

// Truncate toward zero, then clamp; NaN goes to lo.
inline int64_t TruncClamp(double v, int64_t lo, int64_t hi)
{
    if (!(v > double(lo))) return lo;
    if (v >= double(hi)) return hi;
    return std::clamp<int64_t>(int64_t(v), lo, hi);
}

// Runs body(plane) with the plane type of the format; false for formats without pixels to filter.
template <typename Body> bool WithPlane(const Job& job, Body&& body)
{
    const unsigned char* s = job.source->GetImageBits();
    unsigned char* d = job.result->GetImageBits();
    const size_t line = job.result->GetLineWidth();
    const size_t w = size_t(job.width);
    switch (job.format)
    {
    case Format::Grey8:
        body(Plane<uint8_t, 1>{s, d, w, 1});
        return true;
    case Format::Signed16:
        body(Plane<int16_t, 1>{s, d, w * 2, 2});
        return true;
    case Format::Unsigned16:
        body(Plane<uint16_t, 1>{s, d, w * 2, 2});
        return true;
    case Format::Signed32:
        body(Plane<int32_t, 1>{s, d, w * 4, 4});
        return true;
    case Format::Unsigned32:
        body(Plane<uint32_t, 1>{s, d, w * 4, 4});
        return true;
    case Format::Rgb24:
        body(Plane<uint8_t, 3>{s, d, line, 3});
        return true;
    case Format::Rgba32:
        body(Plane<uint8_t, 3>{s, d, line, 4});
        return true;
    default:
        return false;
    }
}

// The frame of every pixel operation: null without a source, for a refused buffer or when the copy cannot
// be made; the unchanged copy for depths the filters do not handle; otherwise the copy after body(job,
// plane) has written it. Working memory that runs out gives null, so a half-written image never escapes.
template <typename Body> MCImage* Process(MCImage* source, MCRegion* region, const CRect& rect, Body&& body)
{
    if (!source || !source->GetImage()) return nullptr;
    Job job;
    job.format = FormatOf(source);
    if (job.format == Format::Refused) return nullptr;
    MCImage* copy = new (std::nothrow) MCImage(source);
    if (!copy) return nullptr;
    if (!copy->GetImage())
    {
        delete copy;
        return nullptr;
    }
    job.source = source;
    job.result = copy;
    job.region = region;
    job.rect = rect;
    job.width = int(source->GetWidth());
    job.height = int(source->GetHeight());
    job.headerMin = source->GetMinValue();
    job.headerMax = source->GetMaxValue();
    ClampRange(source, job.format, job.lo, job.hi);
    if (job.Empty()) return copy;
    try
    {
        WithPlane(job, [&](const auto& plane) { body(job, plane); });
    }
    catch (const std::bad_alloc&)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}
// True for the depths the tonal operations handle (8, 16, 24 and 32 bits); they return null for others.
inline bool Handled(MCImage* image)
{
    if (!image || !image->GetImage()) return false;
    const Format f = FormatOf(image);
    return f != Format::Other && f != Format::Refused;
}

// Truncation toward zero for values that go on into further arithmetic: NaN gives 0 and the result stays
// well inside int64, so no conversion is undefined.
inline int64_t Trunc(double v)
{
    if (!(v == v)) return 0;
    return int64_t(std::clamp(v, -9.0e15, 9.0e15));
}

// An 8-bit table entry from a double: truncated toward zero, clamped to 0..255.
inline int ByteOf(double v)
{
    return int(TruncClamp(v, 0, 255));
}

// Calls f(x, y) for every selected pixel of the processing rectangle, row by row.
template <typename F> void ForSelected(const Job& job, F&& f)
{
    for (int y = job.rect.top; y <= job.rect.bottom; ++y)
        for (int x = job.rect.left; x <= job.rect.right; ++x)
            if (job.Selected(x, y)) f(x, y);
}

// Spans of values wider than this are mapped value by value instead of through a table, so a 32-bit image
// never asks for gigabytes of table.
constexpr uint64_t kMaxTableEntries = uint64_t(1) << 20;

// The map of every value lo..hi (lo <= hi) through f(index), index = value - lo. It is tabulated when the
// span is small; a value outside lo..hi is brought to the nearer end first, so no index leaves the table.
template <typename F> class RangeMap
{
  public:
    // tabulate false: the map is only built for a path that may not use it, so nothing is computed ahead.
    RangeMap(int64_t lo, int64_t hi, F f, bool tabulate = true) : m_lo(lo), m_hi(hi), m_f(std::move(f))
    {
        const uint64_t n = uint64_t(hi - lo) + 1;
        if (!tabulate || n > kMaxTableEntries) return;
        m_table.resize(size_t(n));
        for (uint64_t j = 0; j < n; ++j)
            m_table[size_t(j)] = m_f(int64_t(j));
    }
    int64_t operator()(int64_t v) const { return AtIndex(std::clamp(v, m_lo, m_hi) - m_lo); }
    // index must lie in 0..hi - lo.
    int64_t AtIndex(int64_t j) const { return m_table.empty() ? m_f(j) : m_table[size_t(j)]; }

  private:
    int64_t m_lo, m_hi;
    F m_f;
    std::vector<int64_t> m_table;
};
} // namespace imageproc

template <typename Op> MCImage* CImageProc::ThroughColour(Op op)
{
    MCImage colour(m_pImage);
    if (!colour.GetImage() || !colour.ConvertTo24Bit() || colour.GetImageBitCount() != 24 ||
        colour.GetFileMode() == MCImage::kMode32BitGray)
        return nullptr;
    CImageProc proc(&colour, m_pRegion);
    // The rectangle is kept: pixels outside it must stay as they were, palette image or not.
    proc.SetRect(m_rect);
    return op(proc);
}
