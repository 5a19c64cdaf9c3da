// Palette images: conversions into and out of 16-bit palette colour, and colour reduction to 256 colours.
#include "MCImage.h"
#include "MCImageDetail.h"

#include <memory>

using namespace mcimage;

namespace
{
// Memory from calloc has to go back through free; the default deleter would use delete.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

// A 16-bit palette buffer with room for nEntries palette entries; pixels zero.
unsigned char* Create16BitPaletteImage(uint32_t nWidth, uint32_t nHeight, uint32_t nEntries)
{
    const uint64_t n = uint64_t(nWidth) * nHeight;
    // Header, then 4 bytes per palette entry, then 2 per pixel: 100 x 50 pixels with 256 entries
    // take 1024 + 10000 bytes after the header.
    unsigned char* lp = AllocImage(kHeaderSize + uint64_t(nEntries) * 4 + 2 * n, true);
    if (!lp) return nullptr;
    _MIMAGEHEADER* h = Hdr(lp);
    h->nWidth = nWidth;
    h->nHeight = nHeight;
    h->nBitCount = 16;
    h->nFileMode = MCImage::kMode16BitPalette;
    h->nDataSize = uint32_t(2 * n);
    h->nPaletteSize = nEntries;
    return lp;
}

// Joins the top four bits of each channel into a 12-bit number: (200, 100, 50) gives 12, 6 and 3,
// so 0xC63 or 3171.
uint32_t Bin(const unsigned char* p)
{
    return (uint32_t(p[0] >> 4) << 8) | (uint32_t(p[1] >> 4) << 4) | (p[2] >> 4);
}

// Reduces a 24- or 32-bit colour image to at most 256 colours: exactly when it has no more, else by
// choosing the 256 fullest bins of a 4-bit-per-channel histogram. Writes the palette and calls
// store(k, index) for every pixel; false when a working table cannot be allocated.
template <class Store> bool Reduce(unsigned char* lpImage, tagINVRGBQUAD* palette, Store store)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const uint32_t stride = h->nBitCount / 8;
    const unsigned char* bits = MCImage::GetImageBits(lpImage);
    const uint64_t n = PixelCount(h);
    auto colour = [](const unsigned char* p)
    { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; };

    // One byte for each possible 24-bit colour, 16 MiB in all. It serves first as a seen mark and
    // later as the palette index.
    std::unique_ptr<uint8_t, FreeDeleter> table(static_cast<uint8_t*>(std::calloc(1u << 24, 1)));
    if (!table) return false;
    uint8_t* t = table.get();
    uint32_t distinct = 0;
    // Stops at the 257th colour, when the exact path is already ruled out.
    for (uint64_t k = 0; k < n && distinct <= 256; ++k)
    {
        uint8_t& mark = t[colour(bits + k * stride)];
        if (!mark) mark = 1, ++distinct;
    }
    if (distinct <= 256)
    {
        // Visiting the table in colour order sorts the palette by red, green, blue.
        uint32_t next = 0;
        for (uint32_t c = 0; c < (1u << 24) && next < distinct; ++c)
            if (t[c])
            {
                palette[next] = tagINVRGBQUAD{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
                // The mark is replaced by the index, at most 255. Index 0 looks like an unmarked
                // colour, which does not matter because the loop never returns to it. An image of
                // black and pure red gets black as 0 and red as 1.
                t[c] = uint8_t(next++);
            }
        for (uint64_t k = 0; k < n; ++k)
            store(k, t[colour(bits + k * stride)]);
        return true;
    }

    std::vector<int32_t> counts(4096, 0);
    for (uint64_t k = 0; k < n; ++k)
    {
        int32_t& c = counts[Bin(bits + k * stride)];
        // Holds at the top value, since a count that wrapped to negative would drop the fullest
        // bin from the list.
        c = c == INT32_MAX ? c : c + 1;
    }
    std::vector<uint16_t> listed;
    for (uint16_t bin = 0; bin < 4096; ++bin)
        if (counts[bin] > 0) listed.push_back(bin);
    uint16_t chosen[256];
    // Each round takes the fullest bin left. The strict comparison gives ties to the lower bin.
    for (uint16_t& choice : chosen)
    {
        int32_t best = 0;
        choice = 0;
        for (uint16_t bin : listed)
            if (counts[bin] > best) best = counts[bin], choice = bin;
        // A negative count marks the bin as taken, so later rounds pass over it. When fewer than
        // 256 bins are in use, best ends at 0 and the remaining choices are bin 0.
        if (best > 0) counts[choice] = -counts[choice];
    }
    // Bin numbers sort by red, then green, then blue. This has to come before map is filled,
    // because map stores positions in chosen.
    std::sort(std::begin(chosen), std::end(chosen));
    uint8_t map[4096] = {};
    for (uint16_t bin : listed)
    {
        // Nearest by the sum of channel differences: 0x123 and 0x234 differ by 1 in each channel,
        // which makes 48. A chosen bin finds itself at distance 0, and of equal distances the
        // first position wins.
        int bestDistance = INT32_MAX;
        for (int j = 0; j < 256; ++j)
        {
            const int c = chosen[j];
            const int d =
                16 * (std::abs((bin >> 8) - (c >> 8)) + std::abs(((bin >> 4) & 15) - ((c >> 4) & 15)) +
                      std::abs((bin & 15) - (c & 15)));
            if (d < bestDistance) bestDistance = d, map[bin] = uint8_t(j);
        }
    }
    // Each entry is the lower corner of its bin: 0xC63 becomes (192, 96, 48), so (200, 100, 50)
    // comes out slightly darker.
    for (int j = 0; j < 256; ++j)
        palette[j] = tagINVRGBQUAD{uint8_t((chosen[j] >> 8) * 16), uint8_t(((chosen[j] >> 4) & 15) * 16),
                                   uint8_t((chosen[j] & 15) * 16), 0};
    for (uint64_t k = 0; k < n; ++k)
        store(k, map[Bin(bits + k * stride)]);
    return true;
}

// The null test comes first, and && keeps the header from being read through a null pointer.
bool RequireColour(unsigned char* lpImage)
{
    return Require(lpImage != nullptr, "lpImage") &&
           Require(Hdr(lpImage)->nBitCount == 24 || Hdr(lpImage)->nBitCount == 32,
                   "GetImageBitCount(lpImage) == 24 || GetImageBitCount(lpImage) == 32");
}
} // namespace

unsigned int MCImage::ConvertTo16BitPalette()
{
    switch (GetImageBitCount())
    {
    case 8:
        return Replace(Convert8To16BitPalette(m_lpImage));
    case 16:
        return Replace(Convert16To16BitPalette(m_lpImage));
    case 24:
    case 32:
        return Replace(ColorTo16BitPalette(m_lpImage));
    default:
        // Other bit counts return 0 without reaching Replace, and the image stays.
        return 0;
    }
}

unsigned char* MCImage::ConvertTo16BitPalette(unsigned char* lpImage) const
{
    switch (GetImageBitCount(lpImage))
    {
    case 8:
        return Convert8To16BitPalette(lpImage);
    case 16:
        return Convert16To16BitPalette(lpImage);
    case 24:
    case 32:
        return ColorTo16BitPalette(lpImage);
    default:
        return nullptr;
    }
}

unsigned int MCImage::ConvertToPalette()
{
    return m_lpImage ? Replace(ConvertToPalette(m_lpImage)) : 0;
}

unsigned char* MCImage::ConvertToPalette(unsigned char* lpImage) const
{
    switch (GetImageBitCount(lpImage))
    {
    case 16:
        return ConvertTo16BitPalette(lpImage);
    case 8:
        return ConvertTo8Bit(lpImage);
    default:
        // Takes the remaining bit counts; ColorToPalette itself refuses those other than 24 and
        // 32.
        return ColorToPalette(lpImage);
    }
}

unsigned char* MCImage::Convert8To16BitPalette(unsigned char* lpImage)
{
    if (!Require(lpImage != nullptr, "lpImage") ||
        !Require(Hdr(lpImage)->nBitCount == 8, "GetImageBitCount(lpImage) == 8"))
        return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    // The 8-bit palette holds 256 entries; a count of 1024 (a byte size) copies no more than those.
    const uint32_t count = h->nPaletteSize == 0 ? 256 : std::min<uint32_t>(uint32_t(h->nPaletteSize), 256);
    unsigned char* lp = Create16BitPaletteImage(h->nWidth, h->nHeight, count);
    if (!lp) return nullptr;
    // Without a palette the bytes stand for grey levels, and the ramp gives each index an entry.
    if (h->nPaletteSize == 0)
        WriteGrayRamp(GetImagePalette(lp));
    else
        std::memcpy(GetImagePalette(lp), GetImagePalette(lpImage), size_t(count) * 4);
    Hdr(lp)->nWindowCenter = h->nWindowCenter;
    Hdr(lp)->nWindowWidth = h->nWindowWidth;
    const unsigned char* src = GetImageBits(lpImage);
    unsigned char* out = GetImageBits(lp);
    // Indices are widened, not remapped: byte 200 becomes word 200 and meets the same palette
    // entry.
    for (uint64_t k = 0, n = PixelCount(h); k < n; ++k)
        StoreU16(out + 2 * k, src[k]);
    return lp;
}

unsigned char* MCImage::Convert16To16BitPalette(unsigned char* lpImage) const
{
    if (!Require(lpImage != nullptr, "lpImage") ||
        !Require(Hdr(lpImage)->nBitCount == 16, "GetImageBitCount(lpImage) == 16"))
        return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    // Masking off the 2 makes file modes 1 and 3 both match; such an image is copied without
    // mapping.
    if ((h->nFileMode & ~2u) == 1) return CopyImage(lpImage);
    unsigned char* lp = Create16BitPaletteImage(h->nWidth, h->nHeight, 256);
    if (!lp) return nullptr;
    WriteGrayRamp(GetImagePalette(lp));
    // The object's own image goes into the bounds along with lpImage's header, so the result can
    // depend on which object converts the buffer.
    const Bounds b = ConversionBounds(m_lpImage, h);
    const bool bSigned = h->bSigned != 0;
    // Levels are 8-bit, so each resulting index has an entry in the 256-step ramp.
    const std::vector<uint8_t>& table = CachedLevelTable16(bSigned, b);
    MapWords16<1, true>(GetImageBits(lpImage), GetImageBits(lp), PixelCount(h), table.data());
    CalculateMinMaxValues(lp);
    return lp;
}

unsigned char* MCImage::Convert16BitPaletteTo16Bit(unsigned char* lpImage)
{
    if (!Require(lpImage != nullptr, "lpImage") ||
        !Require(Hdr(lpImage)->nBitCount == 16, "GetImageBitCount(lpImage) == 16") ||
        !Require(IsPaletteColor(lpImage), "IsPaletteColor(lpImage)"))
        return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = Create16BitEmptyImage(h->nWidth, h->nHeight, 0);
    if (!lp) return nullptr;
    const uint32_t count = h->nPaletteSize;
    const tagINVRGBQUAD* pal = GetImagePalette(lpImage);
    const unsigned char* src = GetImageBits(lpImage);
    unsigned char* out = GetImageBits(lp);
    for (uint64_t k = 0, n = PixelCount(h); k < n; ++k)
    {
        // Indices past the palette take its last entry instead of reading beyond it.
        const uint16_t index = LoadU16(src + 2 * k);
        // Stays 0 for an empty palette, where count - 1 would wrap.
        uint8_t grey = 0;
        if (count)
        {
            // With 256 entries, index 300 reads entry 255.
            const tagINVRGBQUAD& e = pal[std::min<uint32_t>(index, count - 1)];
            grey = TableGrey(e.rgbRed, e.rgbGreen, e.rgbBlue);
        }
        StoreU16(out + 2 * k, grey);
    }
    CalculateWindow(lp);
    return lp;
}

unsigned char* MCImage::ColorToPalette(unsigned char* lpImage)
{
    if (!RequireColour(lpImage)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = Create8BitEmptyImage(h->nWidth, h->nHeight);
    if (!lp) return nullptr;
    Hdr(lp)->nFileMode = kMode8BitPalette;
    Hdr(lp)->nPaletteSize = 256;
    unsigned char* out = GetImageBits(lp);
    if (!Reduce(lpImage, GetImagePalette(lp), [out](uint64_t k, uint8_t index) { out[k] = index; }))
    {
        // Reduce fails before it writes a palette entry or a pixel, but the result buffer already
        // exists and would leak.
        std::free(lp);
        return nullptr;
    }
    CalculateMinMaxValues(lp);
    return lp;
}

unsigned char* MCImage::ColorTo16BitPalette(unsigned char* lpImage)
{
    if (!RequireColour(lpImage)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = Create16BitPaletteImage(h->nWidth, h->nHeight, 256);
    if (!lp) return nullptr;
    // Entries the exact path leaves unused show as the grey ramp, as in the 8-bit result.
    WriteGrayRamp(GetImagePalette(lp));
    unsigned char* out = GetImageBits(lp);
    // Has to run after the ramp is written, because it overwrites entries from 0 up: an image of 3
    // colours keeps ramp entries 3 to 255.
    if (!Reduce(lpImage, GetImagePalette(lp),
                [out](uint64_t k, uint8_t index) { StoreU16(out + 2 * k, index); }))
    {
        std::free(lp);
        return nullptr;
    }
    CalculateMinMaxValues(lp);
    return lp;
}
