// Conversions between pixel depths and colour models, and the sample layouts handed to encoders.
#include "MCImage.h"
#include "MCImageDetail.h"

using namespace mcimage;

namespace
{
bool RequireDepth(unsigned char* lpImage, int nBitCount)
{
    const char* text = nBitCount == 8    ? "GetImageBitCount(lpImage) == 8"
                       : nBitCount == 16 ? "GetImageBitCount(lpImage) == 16"
                       : nBitCount == 24 ? "GetImageBitCount(lpImage) == 24"
                                         : "GetImageBitCount(lpImage) == 32";
    return Require(lpImage != nullptr, "lpImage") && Require(Hdr(lpImage)->nBitCount == nBitCount, text);
}

bool IsPaletteMode(const _MIMAGEHEADER* h)
{
    return (h->nFileMode & ~2u) == 1;
}

// Palette entry of a 16-bit index; indices past the palette take its last entry (black without one)
// rather than reading beyond the buffer.
tagINVRGBQUAD Entry16(unsigned char* lpImage, uint16_t index)
{
    const uint32_t count = Hdr(lpImage)->nPaletteSize;
    if (count == 0) return tagINVRGBQUAD{0, 0, 0, 0};
    return MCImage::GetImagePalette(lpImage)[std::min<uint32_t>(index, count - 1)];
}

// Calls f(pixelPointer, outIndex) for every pixel of a buffer with the given stride.
template <class F> void ForEachPixel(unsigned char* lpImage, uint32_t stride, F f)
{
    const unsigned char* p = MCImage::GetImageBits(lpImage);
    const uint64_t n = PixelCount(Hdr(lpImage));
    for (uint64_t k = 0; k < n; ++k, p += stride)
        f(p, k);
}

// Red, green and blue of each 16-bit palette index at Stride bytes a pixel of out; a fourth byte
// is left as it is.
template <int Stride> void PaletteIndicesToColour(unsigned char* lpImage, unsigned char* out)
{
    ForEachPixel(lpImage, 2,
                 [&](const unsigned char* p, uint64_t k)
                 {
                     const tagINVRGBQUAD e = Entry16(lpImage, LoadU16(p));
                     out[Stride * k] = e.rgbRed;
                     out[Stride * k + 1] = e.rgbGreen;
                     out[Stride * k + 2] = e.rgbBlue;
                 });
}

// The frame of a depth conversion: a source of nBitCount bits, an image of its size from make, its
// pixels written by fill(sourceHeader, outBits), then its value range taken.
template <class Fill>
unsigned char* Converted(unsigned char* lpImage, int nBitCount,
                         unsigned char* (*make)(unsigned int, unsigned int), Fill fill)
{
    if (!RequireDepth(lpImage, nBitCount)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = make(h->nWidth, h->nHeight);
    if (!lp) return nullptr;
    fill(h, MCImage::GetImageBits(lp));
    MCImage::CalculateMinMaxValues(lp);
    return lp;
}

// A 16-bit image of 8-bit grey levels, grey(pixel) for each source pixel, windowed to them.
template <class Grey> unsigned char* Grey16(unsigned char* lpImage, int nBitCount, Grey grey)
{
    if (!RequireDepth(lpImage, nBitCount)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = MCImage::Create16BitEmptyImage(h->nWidth, h->nHeight, 0);
    if (!lp) return nullptr;
    unsigned char* out = MCImage::GetImageBits(lp);
    ForEachPixel(lpImage, nBitCount / 8,
                 [&](const unsigned char* p, uint64_t k) { StoreU16(out + 2 * k, grey(p)); });
    Hdr(lp)->nWindowCenter = 127;
    Hdr(lp)->nWindowWidth = 256;
    Hdr(lp)->nMinValue = 0;
    Hdr(lp)->nMaxValue = 255;
    return lp;
}

// A layout buffer for an encoder: header of the source's size, room for the larger of the size
// rule and the data size, so neither a reader of the size rule nor the encoder runs past it.
unsigned char* MakeLayout(unsigned char* lpSource, uint8_t nBitCount, char bPlanar, uint64_t nDataSize)
{
    const _MIMAGEHEADER* s = Hdr(lpSource);
    const uint64_t rule = uint64_t(nBitCount / 8) * PixelCount(s);
    unsigned char* lp = AllocImage(kHeaderSize + std::max(rule, nDataSize), true);
    if (!lp) return nullptr;
    _MIMAGEHEADER* h = Hdr(lp);
    h->nWidth = s->nWidth;
    h->nHeight = s->nHeight;
    h->nBitCount = nBitCount;
    h->bPlanar = bPlanar ? 1 : 0;
    h->nDataSize = uint32_t(nDataSize);
    h->nWindowCenter = 128;
    h->nWindowWidth = 256;
    h->nMinValue = 0;
    h->nMaxValue = 255;
    return lp;
}

// Writes each pixel's samples (computed by f from red, green, blue, fourth byte) interleaved or in planes.
template <int Samples, class F>
unsigned char* Layout(unsigned char* lpImage, int nSourceBits, uint8_t nBitCount, char bPlanar, F f)
{
    // A source of another depth would be read past its end: the caller must convert first.
    if (!Require(lpImage != nullptr, "lpImage") ||
        !Require(Hdr(lpImage)->nBitCount == nSourceBits, "source depth"))
        return nullptr;
    const uint64_t n = PixelCount(Hdr(lpImage));
    unsigned char* lp = MakeLayout(lpImage, nBitCount, bPlanar, Samples * n);
    if (!lp) return nullptr;
    unsigned char* out = MCImage::GetImageBits(lp);
    ForEachPixel(lpImage, nSourceBits / 8,
                 [&](const unsigned char* p, uint64_t k)
                 {
                     uint8_t s[Samples];
                     f(p[0], p[1], p[2], nSourceBits == 32 ? p[3] : uint8_t(0), s);
                     for (int c = 0; c < Samples; ++c)
                         out[bPlanar ? c * n + k : Samples * k + c] = s[c];
                 });
    return lp;
}

uint8_t Byte(double d)
{
    return uint8_t(TruncClamp(d, 0, 255));
}

void YbrFull(uint8_t r, uint8_t g, uint8_t b, uint8_t* s)
{
    s[0] = Byte((0.299 * r + 0.587 * g) + 0.114 * b);
    s[1] = Byte((-0.1687 * r - 0.3313 * g) + 0.5 * b + 128);
    s[2] = Byte((0.5 * r - 0.4187 * g) - 0.0813 * b + 128);
}

void YbrPartial(uint8_t r, uint8_t g, uint8_t b, uint8_t* s)
{
    s[0] = Byte((0.2568 * r + 0.5041 * g) + 0.0979 * b + 16);
    s[1] = Byte((-0.1482 * r - 0.291 * g) + 0.4392 * b + 128);
    s[2] = Byte((0.4392 * r - 0.3678 * g) - 0.0714 * b + 128);
}

// 4:2:2: two luma samples per column pair, then the chroma of the pair's right column.
unsigned char* Layout422(unsigned char* lpImage, char bPlanar,
                         void (*ybr)(uint8_t, uint8_t, uint8_t, uint8_t*))
{
    if (!Require(lpImage != nullptr, "lpImage") || !Require(Hdr(lpImage)->nBitCount == 24, "source depth"))
        return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const uint64_t w = h->nWidth, n = PixelCount(h);
    const uint64_t f = n / 2 + ((n & 2) ? 1 : 0);
    unsigned char* lp = MakeLayout(lpImage, 24, bPlanar, n + 2 * f);
    if (!lp) return nullptr;
    unsigned char* out = MCImage::GetImageBits(lp);
    uint64_t chroma = 0;
    ForEachPixel(lpImage, 3,
                 [&](const unsigned char* p, uint64_t k)
                 {
                     uint8_t s[3];
                     ybr(p[0], p[1], p[2], s);
                     const uint64_t row = k / w, col = k % w;
                     if (!bPlanar)
                     {
                         const uint64_t pair = 2 * (w * row + (col & ~uint64_t(1)));
                         out[pair + (col & 1)] = s[0];
                         if (col & 1)
                         {
                             out[pair + 2] = s[1];
                             out[pair + 3] = s[2];
                         }
                     }
                     else
                     {
                         out[k] = s[0];
                         if (col & 1)
                         {
                             out[n + chroma] = s[1];
                             out[n + f + chroma] = s[2];
                             ++chroma;
                         }
                     }
                 });
    return lp;
}

// Grey of a colour for ConvertToMono: luminance or the caller's weights.
struct GreyRule
{
    bool weighted = false;
    double r = 0, g = 0, b = 0;
    uint8_t Pixel(uint8_t red, uint8_t green, uint8_t blue) const
    {
        return weighted ? Weighted(red, green, blue) : Luminance(red, green, blue);
    }
    uint8_t Entry(const tagINVRGBQUAD& e) const
    {
        return weighted ? Weighted(e.rgbRed, e.rgbGreen, e.rgbBlue)
                        : TableGrey(e.rgbRed, e.rgbGreen, e.rgbBlue);
    }
    uint8_t Weighted(uint8_t red, uint8_t green, uint8_t blue) const
    {
        return Byte(b * blue + (r * red + g * green) + 0.5);
    }
};

unsigned char* ToMono(unsigned char* lpImage, const GreyRule& rule)
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (h->nBitCount == 16 && MCImage::IsPaletteColor(lpImage))
    {
        unsigned char* lp = MCImage::Create8BitEmptyImage(h->nWidth, h->nHeight);
        if (!lp) return nullptr;
        unsigned char* out = MCImage::GetImageBits(lp);
        ForEachPixel(lpImage, 2,
                     [&](const unsigned char* p, uint64_t k)
                     { out[k] = rule.Entry(Entry16(lpImage, LoadU16(p))); });
        return lp;
    }
    unsigned char* lp = MCImage::CopyImage(lpImage);
    if (!lp) return nullptr;
    if (h->nBitCount == 8 && MCImage::IsColorImage(lpImage))
    {
        tagINVRGBQUAD* pal = MCImage::GetImagePalette(lp);
        uint8_t grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = rule.Entry(pal[i]);
        unsigned char* out = MCImage::GetImageBits(lp);
        for (uint64_t k = 0, n = PixelCount(h); k < n; ++k)
            out[k] = grey[out[k]];
        WriteGrayRamp(pal);
    }
    else if (MCImage::IsColorImage(lpImage) && (h->nBitCount == 24 || h->nBitCount == 32))
    {
        const uint32_t stride = h->nBitCount / 8;
        unsigned char* p = MCImage::GetImageBits(lp);
        for (uint64_t k = 0, n = PixelCount(h); k < n; ++k, p += stride)
            p[0] = p[1] = p[2] = rule.Pixel(p[0], p[1], p[2]);
    }
    return lp;
}
} // namespace

// ---- Dispatchers ---------------------------------------------------------------------------------

unsigned int MCImage::ConvertTo8Bit()
{
    switch (GetImageBitCount())
    {
    case 8:
        return m_nSize;
    case 16:
        return Replace(Convert16To8Bit(m_lpImage));
    case 24:
        return Replace(ConvertToMono(m_lpImage)); // stays 24-bit, grey
    case 32:
        return Replace(ColorToPalette(m_lpImage));
    default:
        return 0;
    }
}

unsigned char* MCImage::ConvertTo8Bit(unsigned char* lpImage) const
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    switch (GetImageBitCount(lpImage))
    {
    case 8:
        return CopyImage(lpImage);
    case 16:
        return Convert16To8Bit(lpImage);
    case 24:
    case 32:
        return ColorToPalette(lpImage);
    default:
        return nullptr;
    }
}

unsigned int MCImage::ConvertTo16Bit()
{
    switch (GetImageBitCount())
    {
    case 8:
        return Replace(Convert8To16Bit(m_lpImage));
    case 16:
        return m_nSize;
    case 24:
        return Replace(Convert24To16Bit(m_lpImage));
    case 32:
        return Replace(Convert32To16Bit(m_lpImage));
    default:
        return 0;
    }
}

unsigned char* MCImage::ConvertTo16Bit(unsigned char* lpImage) const
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    switch (GetImageBitCount(lpImage))
    {
    case 8:
        return Convert8To16Bit(lpImage);
    case 16:
        return IsPaletteColor(lpImage) ? Convert16BitPaletteTo16Bit(lpImage) : CopyImage(lpImage);
    case 24:
        return Convert24To16Bit(lpImage);
    case 32:
        return Convert32To16Bit(lpImage);
    default:
        return nullptr;
    }
}

int MCImage::ConvertTo16Bit(int nLow, int nHigh)
{
    if (!m_lpImage || !ConvertTo16Bit()) return 0;
    _MIMAGEHEADER* h = Hdr(m_lpImage);
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    const double scale = M == m ? 1.0 : double(int64_t(nHigh) - nLow) / double(M - m);
    const double offset = double(int64_t(double(nLow) - double(m) * scale));
    // Values are read as the signed flag says, so unsigned data above 32767 is not taken as negative.
    const bool bSigned = h->bSigned != 0;
    unsigned char* p = GetImageBits();
    for (uint64_t k = 0, n = PixelCount(h); k < n; ++k, p += 2)
    {
        const double v = double(Load16(p, bSigned)) * scale + offset;
        StoreU16(p, uint16_t(TruncClamp(v, INT32_MIN, INT32_MAX)));
    }
    CalculateMinMaxValues();
    return 1;
}

unsigned int MCImage::ConvertTo24Bit()
{
    switch (GetImageBitCount())
    {
    case 8:
        return Replace(Convert8To24Bit(m_lpImage));
    case 16:
        return Replace(Convert16To24Bit(m_lpImage));
    case 24:
        return m_nSize;
    case 32:
        return Replace(GetFileMode() == kMode32BitGray ? ConvertMono32To24Bit(m_lpImage)
                                                       : Convert32To24Bit(m_lpImage));
    default:
        return 0;
    }
}

unsigned char* MCImage::ConvertTo24Bit(unsigned char* lpImage) const
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    switch (GetImageBitCount(lpImage))
    {
    case 8:
        return Convert8To24Bit(lpImage);
    case 16:
        return Convert16To24Bit(lpImage);
    case 24:
        return CopyImage(lpImage);
    case 32:
        return Convert32To24Bit(lpImage);
    default:
        return nullptr;
    }
}

unsigned int MCImage::ConvertTo32Bit()
{
    if (GetImageBitCount() == 32) return m_nSize;
    return m_lpImage ? Replace(ConvertTo32Bit(m_lpImage)) : 0;
}

unsigned char* MCImage::ConvertTo32Bit(unsigned char* lpImage) const
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    switch (GetImageBitCount(lpImage))
    {
    case 8:
        return Convert8To32Bit(lpImage);
    case 16:
        return Convert16To32Bit(lpImage);
    case 24:
        return Convert24To32Bit(lpImage);
    case 32:
        return CopyImage(lpImage);
    default:
        return nullptr;
    }
}

// ---- Depth conversions ---------------------------------------------------------------------------

unsigned char* MCImage::Convert16To8Bit(unsigned char* lpImage) const
{
    return Converted(lpImage, 16, Create8BitEmptyImage,
                     [&](const _MIMAGEHEADER* h, unsigned char* out)
                     {
                         if (IsPaletteMode(h))
                             ForEachPixel(lpImage, 2,
                                          [&](const unsigned char* p, uint64_t k)
                                          {
                                              const tagINVRGBQUAD e = Entry16(lpImage, LoadU16(p));
                                              out[k] = TableGrey(e.rgbRed, e.rgbGreen, e.rgbBlue);
                                          });
                         else
                             MapLevels16(GetImageBits(lpImage), out, PixelCount(h), h->bSigned != 0,
                                         ConversionBounds(m_lpImage, h));
                     });
}

unsigned char* MCImage::Convert8To16Bit(unsigned char* lpImage)
{
    const tagINVRGBQUAD* pal = lpImage ? GetImagePalette(lpImage) : nullptr;
    return Grey16(lpImage, 8,
                  [pal](const unsigned char* p)
                  { return TableGrey(pal[*p].rgbRed, pal[*p].rgbGreen, pal[*p].rgbBlue); });
}

unsigned char* MCImage::Convert24To16Bit(unsigned char* lpImage)
{
    return Grey16(lpImage, 24, [](const unsigned char* p) { return TableGrey(p[0], p[1], p[2]); });
}

unsigned char* MCImage::Convert32To16Bit(unsigned char* lpImage)
{
    return Grey16(lpImage, 32, [](const unsigned char* p) { return TableGrey(p[0], p[1], p[2]); });
}

unsigned char* MCImage::Convert8To24Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 8, Create24BitEmptyImage,
                     [&](const _MIMAGEHEADER*, unsigned char* out)
                     {
                         const tagINVRGBQUAD* pal = GetImagePalette(lpImage);
                         ForEachPixel(lpImage, 1,
                                      [&](const unsigned char* p, uint64_t k)
                                      {
                                          out[3 * k] = pal[*p].rgbRed;
                                          out[3 * k + 1] = pal[*p].rgbGreen;
                                          out[3 * k + 2] = pal[*p].rgbBlue;
                                      });
                     });
}

unsigned char* MCImage::Convert16To24Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 16, Create24BitEmptyImage,
                     [&](const _MIMAGEHEADER* h, unsigned char* out)
                     {
                         if (IsPaletteMode(h))
                             PaletteIndicesToColour<3>(lpImage, out);
                         else
                             MapWords16<3>(GetImageBits(lpImage), out, PixelCount(h),
                                           CachedLevelTable16(h->bSigned != 0, StretchBounds(h)).data());
                     });
}

unsigned char* MCImage::Convert32To24Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 32, Create24BitEmptyImage,
                     [&](const _MIMAGEHEADER*, unsigned char* out) {
                         ForEachPixel(lpImage, 4,
                                      [&](const unsigned char* p, uint64_t k)
                                      { std::memcpy(out + 3 * k, p, 3); });
                     });
}

unsigned char* MCImage::ConvertMono32To24Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 32, Create24BitEmptyImage,
                     [&](const _MIMAGEHEADER* h, unsigned char* out)
                     {
                         const Bounds b = StretchBounds(h);
                         const bool bSigned = h->bSigned != 0;
                         ForEachPixel(lpImage, 4,
                                      [&](const unsigned char* p, uint64_t k) {
                                          out[3 * k] = out[3 * k + 1] = out[3 * k + 2] =
                                              uint8_t(Level(Load32(p, bSigned), b.low, b.high));
                                      });
                     });
}

unsigned char* MCImage::Convert8To32Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 8, Create32BitEmptyImage,
                     [&](const _MIMAGEHEADER*, unsigned char* out)
                     {
                         const tagINVRGBQUAD* pal = GetImagePalette(lpImage);
                         ForEachPixel(lpImage, 1,
                                      [&](const unsigned char* p, uint64_t k)
                                      { std::memcpy(out + 4 * k, &pal[*p], 4); });
                     });
}

unsigned char* MCImage::Convert16To32Bit(unsigned char* lpImage) const
{
    return Converted(lpImage, 16, Create32BitEmptyImage,
                     [&](const _MIMAGEHEADER* h, unsigned char* out)
                     {
                         if (IsPaletteMode(h))
                         {
                             PaletteIndicesToColour<4>(lpImage, out);
                             return;
                         }
                         const std::vector<uint8_t>& table =
                             CachedLevelTable16(h->bSigned != 0, ConversionBounds(m_lpImage, h));
                         ForEachPixel(lpImage, 2,
                                      [&](const unsigned char* p, uint64_t k)
                                      { out[4 * k] = out[4 * k + 1] = out[4 * k + 2] = table[LoadU16(p)]; });
                     });
}

unsigned char* MCImage::Convert24To32Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 24, Create32BitEmptyImage,
                     [&](const _MIMAGEHEADER*, unsigned char* out) {
                         ForEachPixel(lpImage, 3,
                                      [&](const unsigned char* p, uint64_t k)
                                      { std::memcpy(out + 4 * k, p, 3); });
                     });
}

unsigned char* MCImage::ConvertVideo32To24Bit(unsigned char* lpImage)
{
    return Converted(lpImage, 32, Create24BitEmptyImage,
                     [&](const _MIMAGEHEADER*, unsigned char* out)
                     {
                         ForEachPixel(lpImage, 4,
                                      [&](const unsigned char* p, uint64_t k)
                                      {
                                          out[3 * k] = p[2];
                                          out[3 * k + 1] = p[1];
                                          out[3 * k + 2] = p[0];
                                      });
                     });
}

unsigned int MCImage::ConvertVideoImage()
{
    return m_lpImage ? Replace(ConvertVideo32To24Bit(m_lpImage)) : 0;
}

// ---- Grey conversions ----------------------------------------------------------------------------

unsigned char* MCImage::ConvertToGrayscale(unsigned char* lpImage)
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = nullptr;
    if ((h->nBitCount == 24 || h->nBitCount == 32) && IsColorImage(lpImage))
    {
        lp = Create8BitEmptyImage(h->nWidth, h->nHeight);
        if (!lp) return nullptr;
        unsigned char* out = GetImageBits(lp);
        ForEachPixel(lpImage, h->nBitCount / 8,
                     [&](const unsigned char* p, uint64_t k) { out[k] = TableGrey(p[0], p[1], p[2]); });
    }
    else if (h->nBitCount == 8 || h->nBitCount == 16 || h->nBitCount == 32)
    {
        lp = CopyImage(lpImage);
        if (!lp) return nullptr;
        if (h->nBitCount == 8) WriteGrayRamp(GetImagePalette(lp));
    }
    else
        return nullptr;
    CalculateMinMaxValues(lp);
    return lp;
}

unsigned int MCImage::ConvertToGrayscale()
{
    return m_lpImage ? Replace(ConvertToGrayscale(m_lpImage)) : 0;
}

unsigned char* MCImage::ConvertToMono(unsigned char* lpImage)
{
    return ToMono(lpImage, GreyRule{});
}

bool MCImage::ConvertToMono()
{
    return m_lpImage && Replace(ConvertToMono(m_lpImage)) != 0;
}

unsigned char* MCImage::ConvertToMono(unsigned char* lpImage, double dRed, double dGreen, double dBlue)
{
    return ToMono(lpImage, GreyRule{true, dRed, dGreen, dBlue});
}

bool MCImage::ConvertToMono(double dRed, double dGreen, double dBlue)
{
    return m_lpImage && Replace(ConvertToMono(m_lpImage, dRed, dGreen, dBlue)) != 0;
}

// ---- DICOM sample layouts --------------------------------------------------------------------------

unsigned char* MCImage::ConvertToRGB(unsigned char* lpImage, char bPlanar)
{
    return Layout<3>(lpImage, 24, 24, bPlanar,
                     [](uint8_t r, uint8_t g, uint8_t b, uint8_t, uint8_t* s)
                     { s[0] = r, s[1] = g, s[2] = b; });
}

unsigned char* MCImage::ConvertToARGB(unsigned char* lpImage, char bPlanar)
{
    return Layout<4>(lpImage, 32, 32, bPlanar,
                     [](uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* s)
                     { s[0] = a, s[1] = r, s[2] = g, s[3] = b; });
}

unsigned char* MCImage::ConvertToRGBA(unsigned char* lpImage, char bPlanar)
{
    return Layout<4>(lpImage, 32, 32, bPlanar,
                     [](uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* s)
                     { s[0] = r, s[1] = g, s[2] = b, s[3] = a; });
}

unsigned char* MCImage::ConvertToCMYK(unsigned char* lpImage, char bPlanar)
{
    return Layout<4>(lpImage, 24, 32, bPlanar,
                     [](uint8_t r, uint8_t g, uint8_t b, uint8_t, uint8_t* s)
                     {
                         const uint8_t k = std::max({r, g, b});
                         s[0] = uint8_t(k - r), s[1] = uint8_t(k - g), s[2] = uint8_t(k - b),
                         s[3] = uint8_t(255 - k);
                     });
}

unsigned char* MCImage::ConvertToYBRFull(unsigned char* lpImage, char bPlanar)
{
    return Layout<3>(lpImage, 24, 24, bPlanar,
                     [](uint8_t r, uint8_t g, uint8_t b, uint8_t, uint8_t* s) { YbrFull(r, g, b, s); });
}

unsigned char* MCImage::ConvertToYBRICT(unsigned char* lpImage, char bPlanar)
{
    return ConvertToYBRFull(lpImage, bPlanar);
}

unsigned char* MCImage::ConvertToYBRFull422(unsigned char* lpImage, char bPlanar)
{
    return Layout422(lpImage, bPlanar, YbrFull);
}

unsigned char* MCImage::ConvertToYBRPartial422(unsigned char* lpImage, char bPlanar)
{
    return Layout422(lpImage, bPlanar, YbrPartial);
}

unsigned int MCImage::ConvertToRGB(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToRGB(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToARGB(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToARGB(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToRGBA(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToRGBA(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToCMYK(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToCMYK(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToYBRFull(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToYBRFull(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToYBRICT(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToYBRICT(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToYBRFull422(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToYBRFull422(m_lpImage, bPlanar)) : 0;
}
unsigned int MCImage::ConvertToYBRPartial422(char bPlanar)
{
    return m_lpImage ? Replace(ConvertToYBRPartial422(m_lpImage, bPlanar)) : 0;
}
