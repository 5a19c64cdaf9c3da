// Empty buffers of each depth, small value utilities and the in-memory TIFF rendering.
#include "MCImage.h"
#include "MCImageDetail.h"

using namespace mcimage;

namespace
{
unsigned char* CreateEmpty(uint32_t nWidth, uint32_t nHeight, uint8_t nBitCount, uint32_t nFileMode)
{
    const uint64_t palette = nBitCount == 8 ? kGrayPaletteBytes : 0;
    // Widened to 64 bits before multiplying, so large sizes do not wrap on the way to the
    // allocation.
    const uint64_t data = uint64_t(nBitCount / 8) * nWidth * nHeight;
    unsigned char* lp = AllocImage(kHeaderSize + palette + data, true);
    if (!lp) return nullptr;
    _MIMAGEHEADER* h = Hdr(lp);
    h->nWidth = nWidth;
    h->nHeight = nHeight;
    h->nBitCount = nBitCount;
    h->nFileMode = nFileMode;
    h->nDataSize = uint32_t(data);
    // 8, 24 and 32-bit buffers start with the full 0 to 255 window; the 16-bit ones are left
    // without a preset window or maximum.
    if (nBitCount != 16)
    {
        h->nWindowCenter = 128;
        h->nWindowWidth = 256;
        h->nMaxValue = 255;
    }
    return lp;
}
} // namespace

unsigned char* MCImage::Create8BitEmptyImage(unsigned int nWidth, unsigned int nHeight)
{
    unsigned char* lp = CreateEmpty(nWidth, nHeight, 8, kMode8Bit);
    if (lp)
    {
        // CreateEmpty only reserves room for the palette; its count and grey ramp are filled in
        // here.
        Hdr(lp)->nPaletteSize = 256;
        WriteGrayRamp(GetImagePalette(lp));
    }
    return lp;
}

unsigned char* MCImage::Create16BitEmptyImage(unsigned int nWidth, unsigned int nHeight, int nFillValue)
{
    unsigned char* lp = CreateEmpty(nWidth, nHeight, 16, kMode16BitGray);
    // Skipping the fill for 0 relies on CreateEmpty returning zeroed pixels.
    if (lp && nFillValue != 0)
    {
        unsigned char* p = GetImageBits(lp);
        for (uint64_t k = 0, n = PixelCount(Hdr(lp)); k < n; ++k)
            StoreU16(p + 2 * k, uint16_t(nFillValue));
    }
    return lp;
}

unsigned char* MCImage::Create24BitEmptyImage(unsigned int nWidth, unsigned int nHeight)
{
    return CreateEmpty(nWidth, nHeight, 24, kMode24BitRGB);
}

unsigned char* MCImage::Create32BitEmptyImage(unsigned int nWidth, unsigned int nHeight)
{
    return CreateEmpty(nWidth, nHeight, 32, kMode32BitColor);
}

unsigned char* MCImage::Create32BitMonoEmptyImage(unsigned int nWidth, unsigned int nHeight)
{
    return CreateEmpty(nWidth, nHeight, 32, kMode32BitGray);
}

unsigned char* MCImage::CreateEmptyImage()
{
    if (!m_lpImage) return nullptr;
    const _MIMAGEHEADER* h = Hdr(m_lpImage);
    unsigned char* lp = nullptr;
    switch (h->nBitCount)
    {
    case 8:
        lp = Create8BitEmptyImage(h->nWidth, h->nHeight);
        break;
    case 16:
        // A palette-colour image keeps its palette, so the copied palette count still describes the buffer.
        lp = AllocImage(ImageSize64(h), true);
        if (lp) std::memcpy(lp + kHeaderSize, m_lpImage + kHeaderSize, size_t(PaletteBytes(h)));
        break;
    case 24:
        lp = Create24BitEmptyImage(h->nWidth, h->nHeight);
        break;
    case 32:
        // This serves 32-bit grey images too, because the header copy below puts their own file
        // mode back.
        lp = Create32BitEmptyImage(h->nWidth, h->nHeight);
        break;
    default:
        return nullptr;
    }
    // Must come last: it overwrites the header fields set by the creators, so size, mode, window
    // and value range match the current image.
    if (lp) std::memcpy(lp, m_lpImage, kHeaderSize);
    return lp;
}

void MCImage::ReplaceValue(int nValue, int nReplacement)
{
    if (GetImageBitCount() != 16) return;
    const bool bSigned = IsSigned();
    unsigned char* p = GetImageBits();
    // The comparison respects the sign: stored 0xFFFF matches -1 in a signed image and 65535 in an
    // unsigned one. Only the low 16 bits of the replacement are stored.
    for (uint64_t k = 0, n = PixelCount(Hdr(m_lpImage)); k < n; ++k, p += 2)
        if (Load16(p, bSigned) == nValue) StoreU16(p, uint16_t(nReplacement));
}

void MCImage::Sort(short* lpValues, int nCount)
{
    if (lpValues && nCount > 1) std::sort(lpValues, lpValues + nCount);
}

namespace
{
// Offset of the first pixel byte. It must leave room for the 146 bytes of the directory: 8 of
// header, 2 of entry count, 11 entries of 12 and 4 for the closing offset.
constexpr uint32_t kTiffHeader = kTiffHeaderSize;

// The cursor is passed by reference, so successive calls write one after the other.
void PutU16(unsigned char*& p, uint16_t v)
{
    StoreU16(p, v);
    p += 2;
}
void PutU32(unsigned char*& p, uint32_t v)
{
    StoreU32(p, v);
    p += 4;
}
void PutEntry(unsigned char*& p, uint16_t tag, uint16_t type, uint32_t value)
{
    PutU16(p, tag);
    PutU16(p, type);
    PutU32(p, 1);
    // A SHORT is also written as four bytes; in little-endian order its value lands in the first
    // two, where TIFF readers expect it.
    PutU32(p, value);
}

void WriteTiffDirectory(unsigned char* p, uint32_t width, uint32_t height, uint32_t stripBytes)
{
    constexpr uint16_t SHORT = 3, LONG = 4;
    *p++ = 'I';
    *p++ = 'I';
    PutU16(p, 42);
    PutU32(p, 8);
    // Must equal the number of PutEntry calls below. TIFF also requires the entries in ascending
    // tag order, so a new one has to go in its sorted place.
    PutU16(p, 11);
    PutEntry(p, 254, LONG, 0);
    // Sizes are LONG so images beyond 65535 pixels a side are described correctly.
    PutEntry(p, 256, LONG, width);
    PutEntry(p, 257, LONG, height);
    PutEntry(p, 258, SHORT, 8);
    PutEntry(p, 259, SHORT, 1);
    PutEntry(p, 262, SHORT, 2);
    PutEntry(p, 273, SHORT, kTiffHeader);
    PutEntry(p, 277, SHORT, 3);
    // As many rows per strip as the image has, so all pixels form the single strip at kTiffHeader.
    PutEntry(p, 278, LONG, height);
    PutEntry(p, 279, LONG, stripBytes);
    PutEntry(p, 284, SHORT, 1);
    // A zero offset ends the chain of directories.
    PutU32(p, 0);
}
} // namespace

void mcimage::WriteTiffHeader(unsigned char* p, uint32_t width, uint32_t height)
{
    WriteTiffDirectory(p, width, height, uint32_t(uint64_t(width) * height * 3));
}

bool MCImage::GetTIFFImage(unsigned char*& lpData, unsigned long& nSize) const
{
    // Cleared first, so a failed call leaves null and 0 behind.
    lpData = nullptr;
    nSize = 0;
    const _MIMAGEHEADER* h = m_lpImage ? Hdr(m_lpImage) : nullptr;
    const uint64_t n = h ? PixelCount(h) : 0;
    const uint64_t size = kTiffHeader + 3 * n;
    // TIFF offsets and byte counts are 32 bits wide, so a larger result cannot be described.
    if (size > UINT32_MAX) return false;
    // On success the caller owns this block and releases it with std::free.
    unsigned char* tiff = static_cast<unsigned char*>(std::calloc(1, size_t(size)));
    if (!tiff) return false;
    WriteTiffDirectory(tiff, h ? h->nWidth : 0, h ? h->nHeight : 0, uint32_t(3 * n));
    lpData = tiff;
    nSize = static_cast<unsigned long>(size);
    // Without an image the call still succeeds and returns just the header, with width and height
    // 0.
    if (!h) return true;

    const Bounds b = DisplayBounds(h);
    const auto level = [&b](int64_t v, bool bDoubleScale) -> int
    {
        // A window of no width cannot be scaled, so values are only clamped: 300 becomes 255 and
        // -5 becomes 0.
        if (b.high == b.low) return int(std::clamp<int64_t>(v, 0, 255));
        return Level(v, b.low, b.high, bDoubleScale);
    };
    const bool mono1 = h->bMono1 != 0;
    uint8_t table[256], colour[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(level(i, false));
    // Colour samples and palette entries are shown as stored under the full window; grey levels keep it.
    for (int i = 0; i < 256; ++i)
        colour[i] = FullLevelWindow(h) ? uint8_t(i) : table[i];
    // Grey levels are not written directly but index this table, so the chosen display palette
    // colours the output.
    tagINVRGBQUAD map[256];
    GetDisplayColours(m_nPalette, map);
    unsigned char* out = tiff + kTiffHeader;
    const unsigned char* src = GetImageBits(m_lpImage);
    const bool paletteColour = IsPaletteColor(m_lpImage);

    auto putRGB = [&out](uint8_t r, uint8_t g, uint8_t b)
    {
        out[0] = r, out[1] = g, out[2] = b;
        out += 3;
    };
    if (h->nBitCount == 8 && paletteColour)
    {
        const tagINVRGBQUAD* pal = GetImagePalette(m_lpImage);
        for (uint64_t k = 0; k < n; ++k)
        {
            const tagINVRGBQUAD& e = pal[src[k]];
            putRGB(colour[e.rgbRed], colour[e.rgbGreen], colour[e.rgbBlue]);
        }
    }
    else if (h->nBitCount == 8)
    {
        // Inverting the table once covers every pixel, and it happens before the display palette
        // is applied.
        for (uint8_t& t : table)
            t = mono1 ? uint8_t(255 - t) : t;
        for (uint64_t k = 0; k < n; ++k)
        {
            const tagINVRGBQUAD& e = map[table[src[k]]];
            putRGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
        }
    }
    else if (h->nBitCount == 16 && paletteColour)
    {
        const tagINVRGBQUAD* pal = GetImagePalette(m_lpImage);
        const uint32_t count = h->nPaletteSize;
        for (uint64_t k = 0; k < n; ++k)
        {
            // Indices past the palette take its last entry instead of reading beyond it.
            const tagINVRGBQUAD e =
                count ? pal[std::min<uint32_t>(LoadU16(src + 2 * k), count - 1)] : tagINVRGBQUAD{0, 0, 0, 0};
            putRGB(colour[e.rgbRed], colour[e.rgbGreen], colour[e.rgbBlue]);
        }
    }
    else if (h->nBitCount == 16 || (h->nBitCount == 32 && h->nFileMode == kMode32BitGray))
    {
        // 32-bit grey has to be caught in this branch, as the next one would treat its bytes as
        // colour channels.
        const bool bSigned = h->bSigned != 0;
        int64_t lo, hi;
        PixelLimits(h->nBitCount, bSigned, lo, hi);
        // A range whose maximum lies below its minimum (no pixels were scanned) clamps nothing.
        int64_t m = h->nMinValue, M = h->nMaxValue;
        if (M < m) m = lo, M = hi;
        const RangeMap grey(m, M, lo, hi,
                            [&](int64_t v) -> int64_t
                            {
                                const int l = level(v, true);
                                // Inversion is part of the mapping, so the loop below only looks
                                // up the display colour.
                                return mono1 ? 255 - l : l;
                            });
        const uint32_t stride = h->nBitCount / 8;
        for (uint64_t k = 0; k < n; ++k, src += stride)
        {
            const int64_t v = stride == 2 ? Load16(src, bSigned) : Load32(src, bSigned);
            const tagINVRGBQUAD& e = map[grey(v)];
            putRGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
        }
    }
    else if (h->nBitCount == 24 || h->nBitCount == 32)
    {
        for (uint8_t& t : colour)
            t = mono1 ? uint8_t(255 - t) : t;
        // With 32-bit pixels the fourth byte is stepped over and not written.
        const uint32_t stride = h->nBitCount / 8;
        for (uint64_t k = 0; k < n; ++k, src += stride)
            putRGB(colour[src[0]], colour[src[1]], colour[src[2]]);
    }
    return true;
}
