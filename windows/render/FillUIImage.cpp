#include "FillUIImage.h"

#include "CDicomHeader.h"
#include "DisplayColourMaps.h"
#include "MCImage.h"
#include "MCImageDetail.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace
{
// A value range wider than this is mapped pixel by pixel: a table per value of a 32-bit range would take
// gigabytes.
constexpr int64_t kMaxTableEntries = int64_t(1) << 20;

// An output pixel packed as blue | green << 8 | red << 16.
using Packed = uint32_t;

Packed Pack(uint8_t blue, uint8_t green, uint8_t red)
{
    return Packed(blue) | Packed(green) << 8 | Packed(red) << 16;
}

Packed PackEntry(const tagINVRGBQUAD& e)
{
    return Pack(e.rgbBlue, e.rgbGreen, e.rgbRed);
}

// The window as a level 0..255: the quotient in single precision, the rest in double. An empty window
// passes values through, clamped.
uint8_t Scale(int64_t v, int64_t lo, int64_t hi)
{
    if (hi == lo) return uint8_t(std::clamp<int64_t>(v, 0, 255));
    return uint8_t(mcimage::Level(v, lo, hi, true));
}

// Maps values clamped into [lo, hi] to output pixels, through a table when the range is small enough.
class ValueMap
{
  public:
    ValueMap(int64_t lo, int64_t hi, std::function<Packed(int64_t)> f) : m_lo(lo), m_hi(hi), m_f(std::move(f))
    {
        if (hi - lo + 1 <= kMaxTableEntries)
        {
            m_table.resize(size_t(hi - lo + 1));
            for (int64_t v = lo; v <= hi; ++v)
                m_table[size_t(v - lo)] = m_f(v);
        }
    }
    Packed operator()(int64_t v) const
    {
        v = std::clamp(v, m_lo, m_hi);
        return m_table.empty() ? m_f(v) : m_table[size_t(v - m_lo)];
    }

  private:
    int64_t m_lo, m_hi;
    std::function<Packed(int64_t)> m_f;
    std::vector<Packed> m_table;
};

void Put(uint8_t* out, Packed p)
{
    out[0] = uint8_t(p), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p >> 16);
}

// The file's VOI LUT item, when it is asked for and readable and not empty.
struct VoiLut
{
    std::vector<int> data;
    int first = 0;
    int64_t min = 0, max = 0;
};

bool ReadVoiLut(CDicomHeader* file, bool apply, int index, VoiLut& lut)
{
    if (!file || !apply || index < 0) return false;
    if (!file->GetVOILUT((unsigned long)index, lut.data, lut.first) || lut.data.empty()) return false;
    const auto [mn, mx] = std::minmax_element(lut.data.begin(), lut.data.end());
    lut.min = *mn, lut.max = *mx;
    return true;
}

// The level of a VOI LUT output d in [Lmin, Lmax].
uint8_t VoiLevel(const VoiLut& lut, int64_t d, bool invert)
{
    const uint8_t s = Scale(d, lut.min, lut.max);
    return invert ? uint8_t(255 - s) : s;
}

// Stored value to output through the VOI LUT: value - first mapped, limited to the LUT, its entry
// limited to the LUT's range, levelled and drawn through the colour map.
class VoiMap
{
  public:
    VoiMap(const VoiLut& lut, bool invert, const tagINVRGBQUAD* map)
        : m_lut(lut),
          m_levels(lut.min, lut.max,
                   [&lut, invert, map](int64_t d) { return PackEntry(map[VoiLevel(lut, d, invert)]); })
    {
    }
    Packed operator()(int64_t v) const
    {
        const int64_t u = std::clamp<int64_t>(v - m_lut.first, 0, int64_t(m_lut.data.size()) - 1);
        return m_levels(m_lut.data[size_t(u)]);
    }

  private:
    const VoiLut& m_lut;
    ValueMap m_levels;
};

// The grey level of a stored value in the header's range: the padding value shows as map entry 0, neither
// scaled nor inverted.
struct GreyLevel
{
    int64_t lo, hi;
    bool invert;
    bool hasPadding;
    int64_t padding;
    uint8_t operator()(int64_t v) const
    {
        if (hasPadding && v == padding) return 0;
        const uint8_t s = Scale(v, lo, hi);
        return invert ? uint8_t(255 - s) : s;
    }
};

// Runs the row conversion over every row; rows are independent and write only their own output row.
template <class RowFn> void ForEachRow(int height, RowFn&& row)
{
    if (height == 1)
    {
        row(0);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, height),
                      [&](const tbb::blocked_range<int>& r)
                      {
                          for (int y = r.begin(); y != r.end(); ++y)
                              row(y);
                      });
}

// A row conversion through a table of all 65536 words of a 16-bit pixel.
void MapWords(const unsigned char* bits, int width, int height, GfxBitmap& out,
              const std::vector<Packed>& table)
{
    const size_t line = size_t(width) * 2;
    ForEachRow(height,
               [&](int y)
               {
                   const unsigned char* s = bits + size_t(y) * line;
                   uint8_t* d = out.Row(y);
                   for (int x = 0; x < width; ++x, s += 2, d += 3)
                       Put(d, table[mcimage::LoadU16(s)]);
               });
}

std::vector<Packed> WordTable(bool isSigned, const std::function<Packed(int64_t)>& f)
{
    std::vector<Packed> table(65536);
    for (uint32_t w = 0; w < 65536; ++w)
        table[w] = f(isSigned ? int64_t(int16_t(w)) : int64_t(w));
    return table;
}

template <class Map>
void MapValues32(const unsigned char* bits, int width, int height, bool isSigned, GfxBitmap& out,
                 const Map& map)
{
    const size_t line = size_t(width) * 4;
    ForEachRow(height,
               [&](int y)
               {
                   const unsigned char* s = bits + size_t(y) * line;
                   uint8_t* d = out.Row(y);
                   for (int x = 0; x < width; ++x, s += 4, d += 3)
                       Put(d, map(mcimage::Load32(s, isSigned)));
               });
}

bool Fill(CDicomHeader* pFile, MCImage* pImage, bool bInvert, bool bApplyVOILUT, int nVOILUT, GfxBitmap& out)
{
    const _MIMAGEHEADER* h = pImage->GetImageHeader();
    const int width = int(h->nWidth), height = int(h->nHeight);
    const unsigned char* bits = pImage->GetImageBits();
    const bool isSigned = h->bSigned != 0;
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    const mcimage::Bounds b = mcimage::DisplayBounds(h);
    const int64_t lo = b.low, hi = b.high;

    std::array<tagINVRGBQUAD, 256> map;
    GetDisplayColours(pImage->GetPalette(), map.data());

    // Colour channels of palette and RGB images go through the window too.
    std::array<uint8_t, 256> channel;
    for (int i = 0; i < 256; ++i)
        channel[i] = Scale(i, lo, hi);
    // Colour samples and palette entries are shown as stored under the full window; grey levels keep it.
    std::array<uint8_t, 256> colour = channel;
    if (mcimage::FullLevelWindow(h))
        for (int i = 0; i < 256; ++i)
            colour[i] = uint8_t(i);

    // Without the file a grey image is still known by its mode, so 32-bit grey values are never read
    // as colours.
    const bool grey32 = h->nBitCount == 32 && ((pFile && pFile->IsMonochrome2()) ||
                                               h->nFileMode == (uint32_t)MCImage::kMode32BitGray);
    switch (h->nBitCount)
    {
    case 8:
    {
        std::array<Packed, 256> table;
        if (pImage->IsPaletteColor())
        {
            const tagINVRGBQUAD* pal = pImage->GetImagePalette();
            for (int k = 0; k < 256; ++k)
                table[k] = Pack(colour[pal[k].rgbBlue], colour[pal[k].rgbGreen], colour[pal[k].rgbRed]);
        }
        else
        {
            for (int v = 0; v < 256; ++v)
                table[v] = PackEntry(map[bInvert ? 255 - channel[v] : channel[v]]);
        }
        ForEachRow(height,
                   [&](int y)
                   {
                       const unsigned char* s = bits + size_t(y) * size_t(width);
                       uint8_t* d = out.Row(y);
                       for (int x = 0; x < width; ++x, d += 3)
                           Put(d, table[s[x]]);
                   });
        return true;
    }
    case 16:
    {
        VoiLut lut;
        std::vector<Packed> table;
        if (ReadVoiLut(pFile, bApplyVOILUT, nVOILUT, lut))
        {
            VoiMap voi(lut, bInvert, map.data());
            table = WordTable(isSigned, std::ref(voi));
        }
        else if (h->nFileMode == MCImage::kMode8BitPalette || h->nFileMode == MCImage::kMode16BitPalette)
        {
            // Indices past the palette take its last entry; without a palette every pixel is black.
            const tagINVRGBQUAD* pal = pImage->GetImagePalette();
            const uint32_t entries = h->nPaletteSize;
            table.assign(65536, 0);
            for (uint32_t k = 0; entries && k < 65536; ++k)
            {
                const tagINVRGBQUAD& e = pal[std::min(k, entries - 1)];
                table[k] = Pack(colour[e.rgbBlue], colour[e.rgbGreen], colour[e.rgbRed]);
            }
        }
        else
        {
            if (M < m) return false;
            int padding = 0;
            const bool hasPadding = pFile && pFile->GetPaddingValue(padding);
            const GreyLevel level{lo, hi, bInvert, hasPadding, padding};
            table =
                WordTable(isSigned, [&](int64_t v) { return PackEntry(map[level(std::clamp(v, m, M))]); });
        }
        MapWords(bits, width, height, out, table);
        return true;
    }
    case 24:
    case 32:
    {
        if (grey32)
        {
            VoiLut lut;
            if (ReadVoiLut(pFile, bApplyVOILUT, nVOILUT, lut))
            {
                VoiMap voi(lut, bInvert, map.data());
                MapValues32(bits, width, height, isSigned, out, voi);
                return true;
            }
            if (M < m) return false;
            int padding = 0;
            const bool hasPadding = pFile && pFile->GetPaddingValue(padding);
            const GreyLevel level{lo, hi, bInvert, hasPadding, padding};
            ValueMap grey(m, M, [&](int64_t v) { return PackEntry(map[level(v)]); });
            MapValues32(bits, width, height, isSigned, out, grey);
            return true;
        }
        std::array<uint8_t, 256> t;
        for (int i = 0; i < 256; ++i)
            t[i] = bInvert ? uint8_t(255 - colour[i]) : colour[i];
        const int step = h->nBitCount / 8;
        const size_t line = size_t(width) * size_t(step);
        ForEachRow(height,
                   [&](int y)
                   {
                       const unsigned char* s = bits + size_t(y) * line;
                       uint8_t* d = out.Row(y);
                       for (int x = 0; x < width; ++x, s += step, d += 3)
                           d[0] = t[s[2]], d[1] = t[s[1]], d[2] = t[s[0]];
                   });
        return true;
    }
    default:
        // Other depths are returned unfilled (black).
        return true;
    }
}
} // namespace

std::unique_ptr<GfxBitmap> FillUIImage(CDicomHeader* pFile, MCImage* pImage, bool bInvert, bool bApplyVOILUT,
                                       int nVOILUT)
{
    if (!pImage || !pImage->GetImage()) return nullptr;
    const _MIMAGEHEADER* h = pImage->GetImageHeader();
    if (h->nWidth > uint32_t(INT32_MAX) || h->nHeight > uint32_t(INT32_MAX)) return nullptr;
    auto out = GfxBitmap::Create(int(h->nWidth), int(h->nHeight), GfxBitmap::Format::Bgr24);
    if (!out) return nullptr;
    try
    {
        if (!Fill(pFile, pImage, bInvert, bApplyVOILUT, nVOILUT, *out)) return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        // A table that cannot be allocated ends the conversion.
        return nullptr;
    }
    return out;
}
