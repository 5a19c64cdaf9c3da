// Pixel readout, window mapping of single values, statistic functions, HSV conversions and inversion.
#include "MCImage.h"
#include "MCImageDetail.h"

#include <new>

using namespace mcimage;

namespace
{
// Row y starts LineWidth64 bytes after row y - 1, and a pixel takes nBitCount / 8 bytes, so x = 10
// in a 24-bit image lies 30 bytes into its row. The offset is worked out in 64 bits so that large
// images do not wrap. There is no range check here: the callers test the position with Inside or
// clip their loops to the image first.
const unsigned char* PixelAt(unsigned char* lpImage, int64_t x, int64_t y)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    return MCImage::GetImageBits(lpImage) + uint64_t(y) * LineWidth64(h) + uint64_t(x) * (h->nBitCount / 8u);
}

// The unsigned sizes are widened to int64_t so the comparison stays signed. Compared as unsigned
// 32-bit values, a coordinate of -1 would turn into a huge positive number.
bool Inside(const _MIMAGEHEADER* h, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < int64_t(h->nWidth) && y < int64_t(h->nHeight);
}

// Palette entry of a 16-bit palette index; indices past the palette read its last entry.
tagINVRGBQUAD Entry16(unsigned char* lpImage, int64_t& index)
{
    const uint32_t count = Hdr(lpImage)->nPaletteSize;
    // An empty palette has to leave early, because the clamp below would get an upper bound of -1
    // under its lower bound of 0, which std::clamp does not allow.
    if (count == 0)
    {
        index = 0;
        return tagINVRGBQUAD{0, 0, 0, 0};
    }
    index = std::clamp<int64_t>(index, 0, int64_t(count) - 1);
    return MCImage::GetImagePalette(lpImage)[index];
}

// Nearest integer, halves upwards. Truncating d + 0.5 toward zero would lift every negative whole
// result by one (a maximum of -3 would read -2).
int RoundStatistic(double d)
{
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined. 2.5 gives 3, -2.5 gives -2, and an unsigned 32-bit sample above INT32_MAX
    // saturates at 2147483647.
    return int(std::clamp(std::floor(d + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

// Reduces one channel's samples to a single number: 1 is the minimum, 2 the mean, 3 the median, 4
// the maximum, and other codes give the centre sample. v must not be empty for codes 1 to 4, since
// they read an element or divide by the count. The median reorders v, so the caller must not rely
// on its order afterwards.
double Reduce(std::vector<int64_t>& v, int nStatistic, int64_t centre)
{
    switch (nStatistic)
    {
    case 1:
        return double(*std::min_element(v.begin(), v.end()));
    case 2:
    {
        double sum = 0;
        for (int64_t x : v)
            sum += double(x);
        return sum / double(v.size());
    }
    case 3:
        // nth_element puts only the middle element in its sorted place, which is cheaper than a
        // full sort. For an even count this is the upper middle: 1, 2, 3, 4 gives 3. Even counts
        // do occur, as a radius of 1 at an image corner covers just four pixels.
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return double(v[v.size() / 2]);
    case 4:
        return double(*std::max_element(v.begin(), v.end()));
    default:
        return double(centre);
    }
}
} // namespace

// ---- Readout -------------------------------------------------------------------------------------

bool MCImage::GetPixelValue(int x, int y, int& nValue, unsigned char& red, unsigned char& green,
                            unsigned char& blue) const
{
    return m_lpImage && GetPixelValue(m_lpImage, x, y, nValue, red, green, blue);
}

// The result says whether the image is a colour image, not whether the readout worked. A position
// outside a colour image still returns true, with all outputs left at the zeros set first. For
// grey images the three colour outputs stay 0 and only nValue carries the sample.
bool MCImage::GetPixelValue(unsigned char* lpImage, int x, int y, int& nValue, unsigned char& red,
                            unsigned char& green, unsigned char& blue)
{
    nValue = 0, red = green = blue = 0;
    if (!lpImage) return false;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (Inside(h, x, y))
    {
        const unsigned char* p = PixelAt(lpImage, x, y);
        switch (KindOf(h))
        {
        case PixelKind::Index8:
            nValue = *p;
            if (IsColorImage(lpImage))
            {
                const tagINVRGBQUAD& e = GetImagePalette(lpImage)[*p];
                red = e.rgbRed, green = e.rgbGreen, blue = e.rgbBlue;
            }
            break;
        case PixelKind::Value16:
            if (IsPaletteColor(lpImage))
            {
                // Entry16 may correct index, so nValue is set after the call and matches the entry
                // the colours came from.
                int64_t index = LoadU16(p);
                const tagINVRGBQUAD e = Entry16(lpImage, index);
                nValue = int(index);
                red = e.rgbRed, green = e.rgbGreen, blue = e.rgbBlue;
            }
            else
                nValue = int(Load16(p, h->bSigned != 0));
            break;
        case PixelKind::Rgb24:
        case PixelKind::Rgba32:
            red = p[0], green = p[1], blue = p[2];
            nValue = Luminance(p[0], p[1], p[2]);
            break;
        case PixelKind::Value32:
            // The 32 bits are handed over unchanged in an int whatever bSigned says, so the
            // pattern 0xFFFFFFFF is reported as -1.
            nValue = int(LoadU32(p));
            break;
        default:
            break;
        }
    }
    return IsColorImage(lpImage);
}

bool MCImage::GetPixelValue(int x, int y, int nRadius, int nStatistic, int& nValue, unsigned char& red,
                            unsigned char& green, unsigned char& blue) const
{
    return m_lpImage && GetPixelValue(m_lpImage, x, y, nRadius, nStatistic, nValue, red, green, blue);
}

// Reads a square of side 2 * nRadius + 1 around the pixel, cut off at the image borders, and
// reduces it with nStatistic. Paletted images use the single-pixel readout whatever the radius,
// because a mean or median of palette indices would name an unrelated colour. As in that readout,
// the result tells colour from grey and not success from failure.
bool MCImage::GetPixelValue(unsigned char* lpImage, int x, int y, int nRadius, int nStatistic, int& nValue,
                            unsigned char& red, unsigned char& green, unsigned char& blue)
{
    if (nRadius == 0 || nStatistic == 0 || IsPalettedImage(lpImage))
        return GetPixelValue(lpImage, x, y, nValue, red, green, blue);
    nValue = 0, red = green = blue = 0;
    if (!lpImage) return false;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const PixelKind kind = KindOf(h);
    if (!Inside(h, x, y) || kind == PixelKind::None) return IsColorImage(lpImage);
    const bool colour = kind == PixelKind::Rgb24 || kind == PixelKind::Rgba32;
    const int channels = colour ? 3 : 1;
    // Widening to int64_t lets signed and unsigned samples of up to 32 bits share one path through
    // Reduce. The channel number c matters only for the colour kinds; the single-channel kinds
    // ignore it.
    const auto sample = [&](const unsigned char* p, int c) -> int64_t
    {
        switch (kind)
        {
        case PixelKind::Index8:
            return *p;
        case PixelKind::Value16:
        case PixelKind::Value32:
            return h->nBitCount == 16 ? Load16(p, h->bSigned != 0) : Load32(p, h->bSigned != 0);
        default:
            return p[c];
        }
    };
    // The radius is limited to the image, so a huge radius costs no more than the whole image.
    const int64_t r = std::min<int64_t>(nRadius, std::max(h->nWidth, h->nHeight));
    // Each channel is reduced on its own, so the result need not be a colour that occurs in the
    // window. The minimum of (10, 200, 0) and (50, 20, 0) is (10, 20, 0).
    int64_t result[3] = {0, 0, 0};
    const unsigned char* centre = PixelAt(lpImage, x, y);
    for (int c = 0; c < channels; ++c)
    {
        // A negative radius describes an empty window, and Reduce cannot work on an empty vector,
        // so the centre sample is taken as it is.
        if (r < 0)
        {
            result[c] = sample(centre, c);
            continue;
        }
        std::vector<int64_t> values;
        // Reserved whole up front, so the only allocation that can fail is here and fails the readout.
        try
        {
            // The count is the clipped width times the clipped height, using the same bounds as
            // the loops below. For pixel (0, 0) and radius 1 in a larger image that is 2 * 2 = 4.
            // The two must stay in step, or push_back could allocate outside the try block.
            values.reserve(
                size_t(std::min<int64_t>(x + r, h->nWidth - 1) - std::max<int64_t>(x - r, 0) + 1) *
                size_t(std::min<int64_t>(y + r, h->nHeight - 1) - std::max<int64_t>(y - r, 0) + 1));
        }
        catch (const std::bad_alloc&)
        {
            // The outputs are written only after all channels are done, so this exit leaves them
            // at zero.
            return IsColorImage(lpImage);
        }
        for (int64_t yy = std::max<int64_t>(y - r, 0); yy <= std::min<int64_t>(y + r, h->nHeight - 1); ++yy)
            for (int64_t xx = std::max<int64_t>(x - r, 0); xx <= std::min<int64_t>(x + r, h->nWidth - 1);
                 ++xx)
                values.push_back(sample(PixelAt(lpImage, xx, yy), c));
        result[c] = RoundStatistic(Reduce(values, nStatistic, sample(centre, c)));
    }
    if (colour)
    {
        red = uint8_t(std::clamp<int64_t>(result[0], 0, 255));
        green = uint8_t(std::clamp<int64_t>(result[1], 0, 255));
        blue = uint8_t(std::clamp<int64_t>(result[2], 0, 255));
        // Luminance is taken from the reduced channels, not reduced from the luminance of the
        // single pixels.
        nValue = Luminance(red, green, blue);
    }
    else
        nValue = int(kind == PixelKind::Index8 ? std::min<int64_t>(result[0], 255) : result[0]);
    return IsColorImage(lpImage);
}

// ---- Window mapping ------------------------------------------------------------------------------

MCOLOR MCImage::WindowOnColor(unsigned char* lpImage, int nValue, int nCenter, int nWidth, int nMinimum,
                              int nMaximum)
{
    if (!lpImage) return MCOLOR(nValue);
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const int64_t half = nWidth / 2;
    // Centre 40 and width 400 give the range -159 to 240. Widths 0 and 1 both give half = 0 and so
    // the narrowest range, from nCenter to nCenter + 1. The 64-bit sums cannot overflow at the
    // ends of the int range.
    const int64_t a = int64_t(nCenter) - half + 1, b = int64_t(nCenter) + half;
    // A negative width makes a larger than b, hence the ordering: centre 10 and width -4 give a =
    // 13 and b = 8, so the range is 8 to 13.
    int64_t low = std::min(a, b), high = std::max(a, b);
    // A window wholly above nMaximum is stretched down to start just below it: with nMaximum 100,
    // a lower end of 150 becomes 99. The test against nMinimum below does the same for the upper
    // end of a window that lies too low.
    if (low >= nMaximum) low = int64_t(nMaximum) - 1;
    if (high == low) high = low + 1;
    if (high <= nMinimum) high = int64_t(nMinimum) + 1;
    if (low == 0 && high == 0) low = h->nMinValue, high = h->nMaxValue;
    const auto level = [&](int64_t s) { return uint32_t(Level(s, low, high)); };
    // 65793 is 0x010101, so the product repeats the level in all three channels: 128 gives
    // 0x808080.
    const auto grey = [](uint32_t t) { return MCOLOR(t * 65793u); };
    const auto colour = [&](const tagINVRGBQUAD& e)
    { return MCOLOR(level(e.rgbRed) | level(e.rgbGreen) << 8 | level(e.rgbBlue) << 16); };
    switch (KindOf(h))
    {
    case PixelKind::Index8:
        // nValue comes from the caller and may lie outside the palette, so it is limited to 0..255
        // before it is used as an index.
        if (IsColorImage(lpImage)) return colour(GetImagePalette(lpImage)[std::clamp(nValue, 0, 255)]);
        return grey(level(nValue));
    case PixelKind::Value16:
        if (IsPaletteColor(lpImage))
        {
            int64_t index = nValue;
            return colour(Entry16(lpImage, index));
        }
        // Signed 16-bit values return here and skip the bMono1 reversal. Unsigned ones fall
        // through and share it with the 32-bit values, where a level of 200 becomes 55 if bMono1
        // is set.
        if (h->bSigned) return grey(level(nValue));
        [[fallthrough]];
    case PixelKind::Value32:
    {
        const uint32_t t = level(nValue);
        return grey(h->bMono1 ? 255 - t : t);
    }
    case PixelKind::Rgb24:
    case PixelKind::Rgba32:
    {
        const uint32_t v = uint32_t(nValue);
        return MCOLOR(level(v & 0xFF) | level((v >> 8) & 0xFF) << 8 | level((v >> 16) & 0xFF) << 16);
    }
    default:
        return MCOLOR(nValue);
    }
}

// ---- Statistic functions -------------------------------------------------------------------------

double MCImage::Minimum(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    return *std::min_element(lpValues, lpValues + nCount);
}

double MCImage::Maximum(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    return *std::max_element(lpValues, lpValues + nCount);
}

double MCImage::ArithmeticMean(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    // Summing in double keeps large values from overflowing an int.
    double sum = 0;
    for (int k = 0; k < nCount; ++k)
        sum += lpValues[k];
    return sum / nCount;
}

double MCImage::Median(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    // The values are the caller's; the median is taken on a copy (the upper middle for an even count).
    auto* copy = static_cast<int*>(std::malloc(size_t(nCount) * sizeof(int)));
    // A failed allocation also ends in 0, the same answer as for an empty list.
    if (!copy) return 0;
    std::memcpy(copy, lpValues, size_t(nCount) * sizeof(int));
    std::nth_element(copy, copy + nCount / 2, copy + nCount);
    const double m = copy[nCount / 2];
    std::free(copy);
    return m;
}

double MCImage::GeometricMean(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    double product = 1;
    for (int k = 0; k < nCount; ++k)
        product *= lpValues[k];
    // The nth root is taken as a power of 1 / nCount: 2 and 8 give the product 16 and the mean 4.
    // A zero among finite values makes the product, and so the result, 0.
    return std::pow(product, 1.0 / nCount);
}

double MCImage::HarmonicMean(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    double sum = 0;
    for (int k = 0; k < nCount; ++k)
    {
        // A zero value makes the reciprocal sum infinite and the mean 0.
        if (lpValues[k] == 0) return 0;
        sum += 1.0 / lpValues[k];
    }
    // Positive and negative reciprocals can cancel, as for 3 and -3, and the division is then
    // skipped in favour of 0. For 2 and 6 the sum is 2/3 and the mean 2 / (2/3) = 3.
    return sum == 0 ? 0 : nCount / sum;
}

double MCImage::VectorLength(int* lpValues, int nCount)
{
    if (!lpValues || nCount < 1) return 0;
    double sum = 0;
    for (int k = 0; k < nCount; ++k)
        sum += double(lpValues[k]) * lpValues[k];
    return std::sqrt(sum);
}

// ---- HSV -----------------------------------------------------------------------------------------

void MCImage::RGBtoHSV(unsigned char red, unsigned char green, unsigned char blue, double& dHue,
                       double& dSaturation, double& dValue)
{
    const double r = red, g = green, b = blue;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    dSaturation = max == 0 ? 0 : delta / max;
    // Greys have no hue and a delta of 0, so they get hue 0 here and the divisions by delta below
    // are not reached.
    if (dSaturation == 0)
        dHue = 0;
    else
    {
        if (r == max)
            dHue = (g - b) * 60 / delta;
        else if (g == max)
            dHue = (b - r) * 60 / delta + 120;
        else
            dHue = (r - g) * 60 / delta + 240;
        // Only the red branch can go negative, when blue exceeds green: (255, 0, 128) gives about
        // -30.1, which becomes 329.9.
        if (dHue < 0) dHue += 360;
    }
    dValue = max / 255;
}

void MCImage::HSVtoRGB(double dHue, double dSaturation, double dValue, unsigned char& red,
                       unsigned char& green, unsigned char& blue)
{
    // Components are limited to bytes, so values out of 0..1 cannot wrap; a hair of slack keeps
    // 16.9999999 from truncating to 16, so a colour taken to HSV and back stays the same colour.
    const auto byte = [](double v) { return uint8_t(std::clamp(std::trunc(v * 255 + 1e-9), 0.0, 255.0)); };
    // Without saturation the hue has no effect, so greys need no sector.
    if (dSaturation == 0)
    {
        red = green = blue = byte(dValue);
        return;
    }
    const double h = std::isfinite(dHue) ? dHue / 60 : 0;
    // The hue circle is cut into sectors of 60 degrees, and f is the position within one. Hue 20,
    // saturation 0.75 and value 200 / 255 give sector 0 and f = 1/3, so p, t and V come out as 50,
    // 100 and 200 in bytes. That is the colour (200, 100, 50) again.
    const double sector = std::floor(h), f = h - sector;
    const double p = (1 - dSaturation) * dValue, q = (1 - dSaturation * f) * dValue;
    const double t = (1 - dSaturation * (1 - f)) * dValue, V = dValue;
    double r, g, b;
    if (sector == 0)
        r = V, g = t, b = p;
    else if (sector == 1)
        r = q, g = V, b = p;
    else if (sector == 2)
        r = p, g = V, b = t;
    else if (sector == 3)
        r = p, g = q, b = V;
    else if (sector == 4)
        r = t, g = p, b = V;
    else
        r = V, g = p, b = q;
    red = byte(r), green = byte(g), blue = byte(b);
}

// ---- Inversion -----------------------------------------------------------------------------------

void MCImage::InvertColors()
{
    if (!m_lpImage) return;
    const _MIMAGEHEADER* h = Hdr(m_lpImage);
    unsigned char* p = GetImageBits(m_lpImage);
    const uint64_t n = PixelCount(h);
    const bool bSigned = h->bSigned != 0;
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    switch (KindOf(h))
    {
    case PixelKind::Index8:
        if (IsColorImage(m_lpImage))
            for (int i = 0; i < 256; ++i)
            {
                tagINVRGBQUAD& e = GetImagePalette()[i];
                e.rgbRed = uint8_t(255 - e.rgbRed), e.rgbGreen = uint8_t(255 - e.rgbGreen);
                e.rgbBlue = uint8_t(255 - e.rgbBlue);
            }
        else
            for (uint64_t k = 0; k < n; ++k)
                p[k] = uint8_t(255 - p[k]);
        break;
    case PixelKind::Rgb24:
    case PixelKind::Rgba32:
        // Only the first three bytes are inverted; in 32-bit pixels the fourth keeps its value.
        for (uint64_t k = 0, bytes = h->nBitCount / 8u; k < n; ++k, p += bytes)
            p[0] = uint8_t(255 - p[0]), p[1] = uint8_t(255 - p[1]), p[2] = uint8_t(255 - p[2]);
        break;
    case PixelKind::Value16:
        // std::clamp needs ordered bounds, so an image whose header has its maximum below its
        // minimum is left unchanged.
        if (M < m) break;
        // Samples are limited to m..M before they are subtracted from M. With m = 0 and M = 4095,
        // 100 becomes 3995, and a stray 5000 counts as 4095 and becomes 0.
        for (uint64_t k = 0; k < n; ++k, p += 2)
            StoreU16(p, uint16_t(M - std::clamp(Load16(p, bSigned), m, M)));
        break;
    case PixelKind::Value32:
        if (M < m) break;
        for (uint64_t k = 0; k < n; ++k, p += 4)
            StoreU32(p, uint32_t(M - std::clamp(Load32(p, bSigned), m, M)));
        break;
    default:
        break;
    }
}
