#include "FrameTIFF.h"

#include "CDicomFile.h"
#include "DisplayColourMaps.h"
#include "MCImage.h"
#include "MCImageDetail.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr unsigned kHeader = mcimage::kTiffHeaderSize;
// A grey range wider than this is levelled value by value: a table per value of a 32-bit range would
// take gigabytes.
constexpr int64_t kMaxTable = int64_t(1) << 20;

using Map = std::array<tagINVRGBQUAD, 256>;

// The window as a level 0..255: the quotient in single precision, the rest in double; an empty window
// passes values through, clamped.
uint8_t Transfer(int64_t v, const mcimage::Bounds& b)
{
    if (b.high == b.low) return uint8_t(std::clamp<int64_t>(v, 0, 255));
    return uint8_t(mcimage::Level(v, b.low, b.high, true));
}

void Put(unsigned char* out, const tagINVRGBQUAD& e)
{
    out[0] = e.rgbRed, out[1] = e.rgbGreen, out[2] = e.rgbBlue;
}

// The file's VOI LUT when it is asked for, readable and not empty.
struct VoiLut
{
    std::vector<int> data;
    int first = 0;
    int low = 0, high = 0;
};

bool ReadVoiLut(CDicomFile* file, bool use, int index, VoiLut& lut)
{
    if (!file || !use || index < 0) return false;
    if (!file->GetVOILUT((unsigned long)index, lut.data, lut.first) || lut.data.empty()) return false;
    const auto [mn, mx] = std::minmax_element(lut.data.begin(), lut.data.end());
    lut.low = *mn, lut.high = *mx;
    return true;
}

// Rows are independent and each writes only its own output row.
template <class RowFn> void ForEachRow(unsigned height, RowFn&& row)
{
    tbb::parallel_for(0u, height, [&](unsigned y) { row(y); });
}

void RenderPixels(CDicomFile* file, const MCImage& image, bool mono1File, bool useVOILUT, int voiLUTIndex,
                  unsigned char* out)
{
    const _MIMAGEHEADER* h = image.GetImageHeader();
    const unsigned w = h->nWidth, rows = h->nHeight;
    const unsigned char* bits = image.GetImageBits();
    if (!bits) return;
    const mcimage::Bounds b = mcimage::DisplayBounds(h);
    std::array<uint8_t, 256> t;
    for (int j = 0; j < 256; ++j)
        t[j] = Transfer(j, b);
    // Colour channels (RGB samples, palette entries) go through the window too, but are shown as
    // stored under the full one.
    std::array<uint8_t, 256> channel = t;
    if (mcimage::FullLevelWindow(h))
        for (int j = 0; j < 256; ++j)
            channel[j] = uint8_t(j);
    Map map;
    GetDisplayColours(image.GetPalette(), map.data());
    const bool mono1Image = image.IsMonochrome1();
    const bool paletteColour = image.IsPaletteColor();
    const size_t outLine = size_t(w) * 3;

    switch (h->nBitCount)
    {
    case 8:
    {
        std::array<tagINVRGBQUAD, 256> table;
        if (paletteColour)
        {
            const tagINVRGBQUAD* pal = image.GetImagePalette();
            for (int j = 0; j < 256; ++j)
                table[j] = {channel[pal[j].rgbRed], channel[pal[j].rgbGreen], channel[pal[j].rgbBlue], 0};
        }
        else
        {
            for (int j = 0; j < 256; ++j)
                table[j] = map[mono1Image ? 255 - t[j] : t[j]];
        }
        ForEachRow(rows,
                   [&](unsigned y)
                   {
                       const unsigned char* s = bits + size_t(y) * w;
                       unsigned char* d = out + size_t(y) * outLine;
                       for (unsigned x = 0; x < w; ++x, d += 3)
                           Put(d, table[s[x]]);
                   });
        return;
    }
    case 16:
    case 32:
    {
        const bool grey32 = h->nBitCount == 32 && h->nFileMode == MCImage::kMode32BitGray;
        if (h->nBitCount == 32 && !grey32) break;
        const bool isSigned = image.IsSigned();
        const unsigned step = h->nBitCount / 8;
        auto load = [&](const unsigned char* p)
        { return step == 2 ? mcimage::Load16(p, isSigned) : mcimage::Load32(p, isSigned); };
        auto run = [&](auto&& pixel)
        {
            ForEachRow(rows,
                       [&](unsigned y)
                       {
                           const unsigned char* s = bits + size_t(y) * w * step;
                           unsigned char* d = out + size_t(y) * outLine;
                           for (unsigned x = 0; x < w; ++x, s += step, d += 3)
                               Put(d, pixel(load(s)));
                       });
        };

        VoiLut lut;
        if (ReadVoiLut(file, useVOILUT, voiLUTIndex, lut))
        {
            // One level per LUT output value, through the chosen palette.
            const mcimage::Bounds lb{lut.low, lut.high};
            std::vector<tagINVRGBQUAD> u(size_t(int64_t(lut.high) - lut.low + 1));
            for (size_t k = 0; k < u.size(); ++k)
            {
                const uint8_t l = Transfer(int64_t(lut.low) + int64_t(k), lb);
                u[k] = map[mono1File ? 255 - l : l];
            }
            const int64_t n = int64_t(lut.data.size());
            run(
                [&](int64_t v)
                {
                    const int64_t d = std::clamp<int64_t>(v - lut.first, 0, n - 1);
                    const int e = std::clamp(lut.data[size_t(d)], lut.low, lut.high);
                    return u[size_t(e - lut.low)];
                });
            return;
        }
        if (paletteColour && h->nBitCount == 16)
        {
            // Values past the palette take its last entry; without a palette every pixel is black.
            const tagINVRGBQUAD* pal = image.GetImagePalette();
            const uint32_t count = h->nPaletteSize;
            const tagINVRGBQUAD black{0, 0, 0, 0};
            run(
                [&](int64_t v)
                {
                    if (!count) return black;
                    const tagINVRGBQUAD& e = pal[std::min<uint64_t>(uint16_t(v), count - 1)];
                    return tagINVRGBQUAD{channel[e.rgbRed], channel[e.rgbGreen], channel[e.rgbBlue], 0};
                });
            return;
        }
        // Grey values clamped to the image's range; a range whose maximum lies below its minimum (never
        // scanned) clamps to what the pixels can hold instead of building a table of negative size.
        int64_t m = h->nMinValue, M = h->nMaxValue;
        if (M < m) mcimage::PixelLimits(h->nBitCount, isSigned, m, M);
        auto level = [&](int64_t v)
        {
            const uint8_t l = Transfer(v, b);
            return map[mono1Image ? 255 - l : l];
        };
        if (M - m < kMaxTable)
        {
            std::vector<tagINVRGBQUAD> g(size_t(M - m + 1));
            for (size_t j = 0; j < g.size(); ++j)
                g[j] = level(m + int64_t(j));
            run([&](int64_t v) { return g[size_t(std::clamp(v, m, M) - m)]; });
        }
        else
            run([&](int64_t v) { return level(std::clamp(v, m, M)); });
        return;
    }
    default:
        break;
    }
    if (h->nBitCount == 24 || h->nBitCount == 32)
    {
        std::array<uint8_t, 256> c = channel;
        if (mono1Image)
            for (uint8_t& v : c)
                v = uint8_t(255 - v);
        const unsigned step = h->nBitCount / 8;
        ForEachRow(rows,
                   [&](unsigned y)
                   {
                       const unsigned char* s = bits + size_t(y) * w * step;
                       unsigned char* d = out + size_t(y) * outLine;
                       for (unsigned x = 0; x < w; ++x, s += step, d += 3)
                           d[0] = c[s[0]], d[1] = c[s[1]], d[2] = c[s[2]];
                   });
    }
    // Other depths leave the pixels black.
}

// Graphic overlays of the frame in groups 6000 to 6096, up to the first group without a type.
void DrawOverlays(CDicomFile& file, unsigned w, unsigned h, unsigned long frameIndex, int colour,
                  unsigned char* out)
{
    const uint8_t red = uint8_t(colour), green = uint8_t(colour >> 8), blue = uint8_t(colour >> 16);
    for (unsigned group = 0x6000; group <= 0x6096; group += 2)
    {
        const unsigned short g = (unsigned short)group;
        CDicomTag* type = file.GetTag(g, (unsigned short)0x0040);
        if (!type) break;
        CStringA text = type->DataToCString(CStringA("ISO_IR 100"));
        text.MakeUpper();
        if (text != "G" && text != "G " && text != " G") continue;
        CDicomTag* rowsTag = file.GetTag(g, (unsigned short)0x0010);
        CDicomTag* colsTag = file.GetTag(g, (unsigned short)0x0011);
        const int64_t rows = rowsTag ? rowsTag->GetUIntegerValue() : 0;
        const int64_t cols = colsTag ? colsTag->GetUIntegerValue() : 0;
        if (cols > int64_t(w) || rows > int64_t(h) || rows <= 0 || cols <= 0) continue;
        if (CDicomTag* origin = file.GetTag(g, (unsigned short)0x0051))
            if (int64_t(origin->GetUIntegerValue()) != int64_t(frameIndex) + 1) continue;
        CDicomTag* data = file.GetTag(g, (unsigned short)0x3000);
        if (!data) continue;
        const unsigned char* bytes = data->GetData();
        // Bits past a short value count as clear rather than being read from beyond it.
        const uint64_t bitCount = bytes ? uint64_t(data->GetDataSize()) * 8 : 0;
        const double sx = double(w) / double(cols), sy = double(h) / double(rows);
        tbb::parallel_for(0u, h,
                          [&](unsigned y)
                          {
                              const int64_t oy = int64_t(y / sy + 0.5);
                              if (oy >= rows) return;
                              unsigned char* d = out + size_t(y) * w * 3;
                              for (unsigned x = 0; x < w; ++x, d += 3)
                              {
                                  const int64_t ox = int64_t(x / sx + 0.5);
                                  if (ox >= cols) continue;
                                  const uint64_t bit = uint64_t(oy) * uint64_t(cols) + uint64_t(ox);
                                  if (bit >= bitCount || !(bytes[bit / 8] >> (bit % 8) & 1)) continue;
                                  d[0] = red, d[1] = green, d[2] = blue;
                              }
                          });
    }
}

// The buffer with its header; null and size 0 when it cannot be had.
unsigned char* Allocate(const MCImage& image, unsigned long& size)
{
    const uint64_t bytes = uint64_t(kHeader) + uint64_t(image.GetWidth()) * image.GetHeight() * 3;
    // The directory's strip byte count is a 32-bit field.
    unsigned char* p =
        bytes <= UINT32_MAX ? static_cast<unsigned char*>(std::calloc(1, size_t(bytes))) : nullptr;
    size = p ? (unsigned long)bytes : 0;
    if (p) mcimage::WriteTiffHeader(p, image.GetWidth(), image.GetHeight());
    return p;
}

bool Render(CDicomFile* file, MCImage* image, unsigned long frameIndex, bool viewOverlays, int overlayColor,
            bool pixels, bool mono1, bool useVOILUT, int voiLUTIndex, unsigned char*& buffer,
            unsigned long& size)
{
    if (!file || !image) return false;
    buffer = nullptr;
    size = 0;
    if (!image->GetImage()) return false;
    unsigned long n = 0;
    unsigned char* tiff = Allocate(*image, n);
    if (!tiff) return false;
    try
    {
        if (pixels) RenderPixels(file, *image, mono1, useVOILUT, voiLUTIndex, tiff + kHeader);
        if (viewOverlays)
            DrawOverlays(*file, image->GetWidth(), image->GetHeight(), frameIndex, overlayColor,
                         tiff + kHeader);
    }
    catch (const std::bad_alloc&)
    {
        // A working table that cannot be had ends the rendering.
        std::free(tiff);
        return false;
    }
    buffer = tiff;
    size = n;
    return true;
}
} // namespace

bool GetTIFFImage(CDicomFile* file, MCImage* image, unsigned long frameIndex, bool viewOverlays,
                  int overlayColor, bool fileIsMonochrome1, bool useVOILUT, int voiLUTIndex,
                  unsigned char*& buffer, unsigned long& size)
{
    return Render(file, image, frameIndex, viewOverlays, overlayColor, true, fileIsMonochrome1, useVOILUT,
                  voiLUTIndex, buffer, size);
}

bool CreateEmptyTIFFImage(CDicomFile* file, MCImage* image, unsigned long frameIndex, bool viewOverlays,
                          int overlayColor, unsigned char*& buffer, unsigned long& size)
{
    return Render(file, image, frameIndex, viewOverlays, overlayColor, false, false, false, 0, buffer, size);
}
