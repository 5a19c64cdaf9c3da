// 24-bit display images of frames: grey data scaled over its range and drawn through a colour map, palette
// colour data through its own palette.
#include "CDicomFile.h"

#include "DisplayColourMaps.h"
#include "MCImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Wider ranges are levelled pixel by pixel: a table per value of a 32-bit range would take gigabytes.
constexpr int64_t kMaxTableEntries = 1 << 20;

// Rounds by adding 0.5 and truncating: v = 150 over 100 to 300 gives 50 / 200 * 255 + 0.5 = 64.25,
// so 64. Values outside the range end at 0 or 255, which matters because callers also pass values
// the range does not cover. A flat range has nothing to divide by, so v itself is limited to a
// byte.
int64_t Scale(int64_t v, int64_t lo, int64_t hi)
{
    if (hi == lo) return std::clamp<int64_t>(v, 0, 255);
    const float f = (float)(v - lo) / (float)(hi - lo) * 255.0f + 0.5f;
    if (!(f > 0)) return 0;
    if (f >= 255) return 255;
    return (int64_t)f;
}

// Any size other than 2 reads four bytes. memcpy allows p to be unaligned, and the 64-bit result
// holds signed and unsigned 32-bit samples alike. The bytes FF FF give -1 when signed and 65535
// when not.
int64_t LoadSample(const unsigned char* p, int bytes, bool isSigned)
{
    if (bytes == 2)
    {
        uint16_t v;
        memcpy(&v, p, 2);
        return isSigned ? (int64_t)(int16_t)v : (int64_t)v;
    }
    uint32_t v;
    memcpy(&v, p, 4);
    return isSigned ? (int64_t)(int32_t)v : (int64_t)v;
}

// Levels grey values over [lo, hi] into map indices, through a table when the range is small enough.
class GreyLevels
{
  public:
    // Needs hi >= lo. A padding value outside the range is dropped: the lookup clamps first, so no
    // value could equal it.
    GreyLevels(int64_t lo, int64_t hi, bool invert, bool hasPadding, int64_t padding)
        : m_lo(lo), m_hi(hi), m_invert(invert), m_padding(hasPadding && padding >= lo && padding <= hi),
          m_paddingValue(padding)
    {
        // A full 16-bit range of 65536 values gets a table; beyond the limit m_table stays empty,
        // which tells the lookup to compute each pixel.
        if (hi - lo + 1 <= kMaxTableEntries)
        {
            m_table.resize((size_t)(hi - lo + 1));
            for (int64_t k = 0; k <= hi - lo; ++k)
                m_table[(size_t)k] = Compute(lo + k);
        }
    }
    bool Ok() const { return m_hi - m_lo + 1 > kMaxTableEntries || !m_table.empty(); }
    uint8_t operator()(int64_t v) const
    {
        // Clamping keeps the table index within bounds as well as levelling outliers to the
        // nearest end.
        v = std::clamp(v, m_lo, m_hi);
        return m_table.empty() ? Compute(v) : m_table[(size_t)(v - m_lo)];
    }

  private:
    uint8_t Compute(int64_t v) const
    {
        // The padding value shows as the map's first entry, neither scaled nor inverted.
        if (m_padding && v == m_paddingValue) return 0;
        const int64_t s = Scale(v, m_lo, m_hi);
        return (uint8_t)(m_invert ? 255 - s : s);
    }
    int64_t m_lo, m_hi;
    bool m_invert, m_padding;
    int64_t m_paddingValue;
    std::vector<uint8_t> m_table;
};
} // namespace

// Returns a new image for the caller to delete, or null when the frame has no image or memory runs
// out. The order of the branches matters: a 16-bit image with a usable VOI LUT is drawn through it
// before its palette is considered.
MCImage* CDicomFile::Get24BitImage(unsigned int frame, bool invert, bool useVOILUT, int voiLUTIndex)
{
    MCImage* source = GetImage(frame);
    if (!source || !source->GetImage()) return nullptr;
    const unsigned int width = source->GetWidth(), height = source->GetHeight();
    unsigned char* buffer = MCImage::Create24BitEmptyImage(width, height);
    if (!buffer) return nullptr;
    auto* out = new MCImage(reinterpret_cast<_MIMAGEHEADER*>(buffer));

    // Value range: the image's own, or from its window when the image found no values.
    const int64_t m = source->GetMinValue(), M = source->GetMaxValue();
    int64_t lo = m, hi = M;
    if (M < m)
    {
        // Centre 40 and width 400 give a = -160 and b = 240, so lo = -159 and hi = 241 before the
        // limits below. The width is taken as signed, and min and max put the ends in order when
        // it is negative.
        const int64_t c = source->GetWindowCenter(), w = (int32_t)source->GetWindowWidth();
        const int64_t h = w / 2, a = c - h, b = c + h;
        lo = std::min(a, b) + 1;
        if (lo >= M) lo = M - 1;
        hi = std::max(a, b) + 1;
        // A width of 0 or 1 makes both ends equal; one step more keeps a range that can be scaled.
        if (hi == lo) ++hi;
        if (hi <= m) hi = m + 1;
        if (lo == 0 && hi == 0) lo = m, hi = M;
    }
    // Only grey levels go through this map; palette and true-colour pixels keep their own colours.
    tagINVRGBQUAD map[256];
    GetDisplayColours(source->GetPalette(), map);
    const bool mono1 = IsMonochrome1();
    const uint64_t n = (uint64_t)width * height;
    const unsigned char* src = source->GetImageBits();
    unsigned char* dst = out->GetImageBits();
    // Moves dst on by three bytes a call, so pixels must be put once each, in row order, with no
    // gap between rows.
    auto put = [&dst](const tagINVRGBQUAD& e)
    {
        dst[0] = e.rgbRed, dst[1] = e.rgbGreen, dst[2] = e.rgbBlue;
        dst += 3;
    };
    const int bits = source->GetImageBitCount();
    // One level per byte value, shared by 8-bit grey samples and by the single channels of colour
    // pixels. Over 0 to 255 it changes nothing.
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = (uint8_t)Scale(i, lo, hi);

    if (bits == 8 && source->IsPaletteColor())
    {
        const tagINVRGBQUAD* palette = source->GetImagePalette();
        for (uint64_t k = 0; k < n; ++k)
        {
            const tagINVRGBQUAD& e = palette[src[k]];
            put({table[e.rgbRed], table[e.rgbGreen], table[e.rgbBlue], 0});
        }
        return out;
    }
    if (bits == 8)
    {
        for (uint64_t k = 0; k < n; ++k)
            put(map[mono1 ? 255 - table[src[k]] : table[src[k]]]);
        return out;
    }
    // first is the sample value that belongs to entry 0 of the table. A negative voiLUTIndex asks
    // for table 0.
    std::vector<int> lut;
    int first = 0;
    if (bits == 16 && useVOILUT && GetVOILUT((unsigned long)std::max(voiLUTIndex, 0), lut, first) &&
        !lut.empty())
    {
        // The table's outputs are spread over their own smallest and largest value, not over lo
        // and hi. With outputs from 0 to 4095, 2048 becomes 128, or 127 inverted.
        const auto [mn, mx] = std::minmax_element(lut.begin(), lut.end());
        const int64_t lo2 = *mn, hi2 = *mx;
        std::vector<uint8_t> levels((size_t)(hi2 - lo2 + 1));
        for (int64_t k = 0; k <= hi2 - lo2; ++k)
        {
            const int64_t s =
                hi2 == lo2 ? std::clamp<int64_t>(lo2 + k, 0, 255)
                           : std::clamp<int64_t>((int64_t)((double)k / (hi2 - lo2) * 255 + 0.5), 0, 255);
            levels[(size_t)k] = (uint8_t)(invert ? 255 - s : s);
        }
        const bool isSigned = source->IsSigned();
        const int64_t count = (int64_t)lut.size();
        for (uint64_t k = 0; k < n; ++k)
        {
            // Samples before the table take its first entry and samples past it the last. With
            // first = -1024 and 4096 entries, sample 0 reads entry 1024 and sample -2000 entry 0.
            const int64_t index =
                std::clamp<int64_t>(LoadSample(src + 2 * k, 2, isSigned) - first, 0, count - 1);
            const int64_t value = std::clamp<int64_t>(lut[(size_t)index], lo2, hi2);
            put(map[levels[(size_t)(value - lo2)]]);
        }
        return out;
    }
    if (bits == 16 && source->IsPaletteColor())
    {
        const tagINVRGBQUAD* palette = source->GetImagePalette();
        const uint32_t entries = source->GetPaletteSize();
        for (uint64_t k = 0; k < n; ++k)
        {
            // Without entries, entries - 1 would wrap round to a huge index.
            if (entries == 0) break;
            // Indices past the palette's end take its last entry.
            const uint32_t index =
                std::min<uint32_t>((uint32_t)LoadSample(src + 2 * k, 2, false), entries - 1);
            const tagINVRGBQUAD& e = palette[index];
            put({table[e.rgbRed], table[e.rgbGreen], table[e.rgbBlue], 0});
        }
        return out;
    }
    // Only a 32-bit image holds 32-bit grey values: a 24-bit one has three bytes a pixel.
    const bool grey32 = bits == 32 && source->GetFileMode() == (unsigned)MCImage::kMode32BitGray;
    if (bits == 16 || grey32)
    {
        int padding = 0;
        const bool hasPadding = GetPaddingValue(padding);
        // MONOCHROME1 is inverted inside the levels, so the map is not read backwards here as it
        // is for 8-bit samples.
        GreyLevels levels(lo, std::max(lo, hi), mono1, hasPadding, padding);
        if (!levels.Ok())
        {
            delete out;
            return nullptr;
        }
        const int bytes = bits == 16 ? 2 : 4;
        const bool isSigned = source->IsSigned();
        for (uint64_t k = 0; k < n; ++k)
            put(map[levels(LoadSample(src + bytes * k, bytes, isSigned))]);
        return out;
    }
    if (bits == 24 || bits == 32)
    {
        // Three or four bytes a pixel; the fourth is skipped.
        const int step = bits / 8;
        unsigned char* d = dst;
        for (uint64_t k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c)
                *d++ = mono1 ? 255 - table[src[step * k + c]] : table[src[step * k + c]];
    }
    return out;
}

MCImage* CDicomFile::GetThumbImage(unsigned int frame, unsigned int edge, bool invert, bool useVOILUT,
                                   int voiLUTIndex)
{
    MCImage* image = Get24BitImage(frame, invert, useVOILUT, voiLUTIndex);
    if (!image) return nullptr;
    // The display image has its own pixels by now, so the decoded frame can go. Clearing the slot
    // keeps it from pointing at a deleted image.
    if (m_bCreateSingleImage && frame < m_vImages.size())
    {
        delete m_vImages[frame];
        m_vImages[frame] = nullptr;
    }
    const unsigned int w = image->GetWidth(), h = image->GetHeight();
    if (h == 0)
    {
        delete image;
        return nullptr;
    }
    if (w == h)
    {
        if (!image->Resize(edge, edge, 1))
        {
            delete image;
            return nullptr;
        }
        return image;
    }
    // The longer side becomes edge and the other follows the proportions: with edge 100, 512 x 256
    // gives 100 x 50 and 256 x 512 gives 50 x 100.
    const double x = (double)w / h;
    const unsigned int nw = x > 1 ? edge : (unsigned int)std::trunc(edge * x + 0.5);
    const unsigned int nh = x > 1 ? (unsigned int)std::trunc(edge / x + 0.5) : edge;
    // A very long image can round to a side of 0 (5000 x 10 at edge 64 gives 0.628, cut to 0),
    // hence the minimum of 1. The canvas is then brought to edge x edge, so the result is square
    // whatever the frame's shape.
    if (!image->Resize(std::max(nw, 1u), std::max(nh, 1u), 1) || !image->CanvasSize(edge, edge, 4))
    {
        delete image;
        return nullptr;
    }
    return image;
}

// Frame 0 stands for the file; in single-image mode its decoded image is released as for any
// thumbnail.
MCImage* CDicomFile::GetPreviewImage(unsigned int edge, bool invert, bool useVOILUT, int voiLUTIndex)
{
    return GetThumbImage(0, edge, invert, useVOILUT, voiLUTIndex);
}
