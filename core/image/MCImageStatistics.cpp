// Histograms, means and standard deviations over the whole image, a selection or a rectangle.
#include "MCImage.h"
#include "MCImageDetail.h"
#include "MCRegion.h"

using namespace mcimage;

namespace
{
// Which pixels a statistic visits: a selection (whole image when it selects nothing or everything) or a
// rectangle with exclusive right and bottom, clipped to the image so no caller can read past the rows.
struct Scope
{
    // A default scope has byRegion false and an empty rectangle, so it visits no pixel.
    MCRegion* region = nullptr;
    // Kept apart from the pointer because a null region with this flag set still means the whole
    // image. The flag also makes Histogram count grey luminosity one bin per value.
    bool byRegion = false;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

Scope RegionScope(MCRegion* lpRegion)
{
    Scope s;
    s.region = lpRegion;
    s.byRegion = true;
    return s;
}

Scope RectScope(const CRect& r)
{
    // The rectangle is stored as given, even if it is reversed or lies outside the image; Visit
    // does the clipping.
    Scope s;
    s.left = r.left, s.top = r.top, s.right = r.right, s.bottom = r.bottom;
    return s;
}

// Reads the header, so the image must not be null; the callers test that first. The result is a
// rectangle scope, so a grey luminosity histogram over it has 256 window bins, while a null region
// over the same pixels gives one bin per value.
Scope WholeScope(unsigned char* lpImage)
{
    Scope s;
    s.right = Hdr(lpImage)->nWidth, s.bottom = Hdr(lpImage)->nHeight;
    return s;
}

// Calls f(pixel) for every pixel of the scope.
template <class F> void Visit(unsigned char* lpImage, const Scope& scope, F f)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const int64_t W = h->nWidth, H = h->nHeight;
    const uint64_t bytes = h->nBitCount / 8u, line = LineWidth64(h);
    const unsigned char* bits = MCImage::GetImageBits(lpImage);
    if (scope.byRegion)
    {
        // A region that selects everything is dropped here, which spares the test of each pixel.
        MCRegion* r = scope.region && !scope.region->IsAllSelected() ? scope.region : nullptr;
        for (int64_t y = 0; y < H; ++y)
            for (int64_t x = 0; x < W; ++x)
                if (!r || r->IsInsideRegion(int(x), int(y)))
                    f(bits + uint64_t(y) * line + uint64_t(x) * bytes);
        return;
    }
    // On an image 10 pixels wide, a rectangle from -5 to 20 visits columns 0 to 9. A reversed
    // rectangle, or one wholly outside, leaves the loops empty.
    const int64_t l = std::max<int64_t>(scope.left, 0), t = std::max<int64_t>(scope.top, 0);
    const int64_t rr = std::min<int64_t>(scope.right, W), b = std::min<int64_t>(scope.bottom, H);
    for (int64_t y = t; y < b; ++y)
        for (int64_t x = l; x < rr; ++x)
            f(bits + uint64_t(y) * line + uint64_t(x) * bytes);
}

bool Counted(const _MIMAGEHEADER* h)
{
    return KindOf(h) != PixelKind::None;
}

bool IsGrey(PixelKind k)
{
    return k == PixelKind::Value16 || k == PixelKind::Value32;
}

int64_t GreyValue(PixelKind k, const unsigned char* p, bool bSigned)
{
    return k == PixelKind::Value16 ? Load16(p, bSigned) : Load32(p, bSigned);
}

uint8_t Channel(const tagINVRGBQUAD& e, int c)
{
    // 0 is red, 1 is green and any other number is blue, so a negative channel has to be handled
    // before this call.
    return c == 0 ? e.rgbRed : c == 1 ? e.rgbGreen : e.rgbBlue;
}

// Bin of a grey value through the buffer's own window.
struct WindowBins
{
    // Worked out once in the constructor, so the call for each pixel only has to place its value
    // between the two bounds. The result indexes a 256-bin histogram directly.
    Bounds b;
    explicit WindowBins(unsigned char* lpImage) : b(ConversionBounds(lpImage, Hdr(lpImage))) {}
    int operator()(int64_t v) const { return Level(v, b.low, b.high); }
};

// Luminosity (channel < 0) or channel histogram; byValue counts grey values one bin per value from the
// header minimum, otherwise through the window into 256 bins.
void Histogram(unsigned char* lpImage, const Scope& scope, int channel, int* lpHistogram)
{
    if (!lpHistogram) return;
    // Channel histograms have a fixed 256 bins and are cleared even without an image. The
    // luminosity histogram cannot be cleared yet, because its length depends on the pixel kind,
    // the scope and the header; with a null or unsupported image it stays untouched.
    if (channel >= 0) std::fill(lpHistogram, lpHistogram + 256, 0);
    if (!lpImage || !Counted(Hdr(lpImage))) return;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const PixelKind kind = KindOf(h);
    const bool bSigned = h->bSigned != 0;
    if (IsGrey(kind) && channel < 0 && scope.byRegion)
    {
        const int64_t m = h->nMinValue, M = h->nMaxValue;
        // With no valid range there is no bin count, so the caller's array is left as it was.
        if (M < m) return;
        // The caller's array must hold M - m + 1 entries. A header range of -100 to 300 needs 401,
        // with -100 in bin 0 and 300 in bin 400.
        std::fill(lpHistogram, lpHistogram + (M - m + 1), 0);
        Visit(lpImage, scope,
              [&](const unsigned char* p)
              {
                  const int64_t v = GreyValue(kind, p, bSigned);
                  // Values above the header maximum go into the last bin and values below the
                  // minimum are not counted, so the bins may add up to less than the number of
                  // pixels visited.
                  if (v >= m) ++lpHistogram[std::min(v, M) - m];
              });
        return;
    }
    if (channel < 0) std::fill(lpHistogram, lpHistogram + 256, 0);
    if (IsGrey(kind))
    {
        // The channel plays no part here, so the red, green and blue histograms of a grey image
        // all equal its windowed one.
        const WindowBins bins(lpImage);
        Visit(lpImage, scope,
              [&](const unsigned char* p) { ++lpHistogram[bins(GreyValue(kind, p, bSigned))]; });
    }
    else if (kind == PixelKind::Index8)
    {
        const tagINVRGBQUAD* pal = MCImage::GetImagePalette(lpImage);
        // Each palette entry is resolved to its bin once, so a pixel costs two lookups. Entries
        // that share a level share a bin.
        int bin[256];
        for (int i = 0; i < 256; ++i)
            bin[i] = channel < 0 ? TableGrey(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue)
                                 : Channel(pal[i], channel);
        Visit(lpImage, scope, [&](const unsigned char* p) { ++lpHistogram[bin[*p]]; });
    }
    else
        Visit(lpImage, scope,
              [&](const unsigned char* p)
              { ++lpHistogram[channel < 0 ? TableGrey(p[0], p[1], p[2]) : p[channel]]; });
}

// The sample the mean and deviation add up: the grey level (channel < 0) or one channel. Grey values
// below the header minimum count as the minimum. False when the kind has no such sample.
struct Sampler
{
    PixelKind kind;
    bool bSigned;
    int64_t floor;
    int channel;
    bool colourPalette = false;
    // Filled for Index8 only; the other kinds compute their sample straight from the pixel bytes.
    double table[256] = {};

    Sampler(unsigned char* lpImage, int c) : channel(c)
    {
        const _MIMAGEHEADER* h = Hdr(lpImage);
        kind = KindOf(h);
        bSigned = h->bSigned != 0;
        floor = h->nMinValue;
        if (kind == PixelKind::Index8)
        {
            const tagINVRGBQUAD* pal = MCImage::GetImagePalette(lpImage);
            colourPalette = MCImage::IsColorImage(lpImage);
            // Without a colour palette the index itself is the grey level, whatever the palette
            // holds: index 40 counts as 40.
            for (int i = 0; i < 256; ++i)
                table[i] = c >= 0          ? Channel(pal[i], c)
                           : colourPalette ? Luminance(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue)
                                           : i;
        }
    }
    // Grey kinds have no separate channels, so Mean and Deviation return 0 for red, green or blue
    // on them, although Histogram still fills its bins.
    bool Valid() const { return kind != PixelKind::None && !(channel >= 0 && IsGrey(kind)); }
    double operator()(const unsigned char* p) const
    {
        switch (kind)
        {
        case PixelKind::Index8:
            return table[*p];
        case PixelKind::Value16:
        case PixelKind::Value32:
            return double(std::max(GreyValue(kind, p, bSigned), floor));
        default:
            return channel >= 0 ? p[channel] : Luminance(p[0], p[1], p[2]);
        }
    }
};

double Mean(unsigned char* lpImage, const Scope& scope, int channel)
{
    if (!lpImage) return 0;
    const Sampler sample(lpImage, channel);
    if (!sample.Valid()) return 0;
    double sum = 0;
    uint64_t n = 0;
    Visit(lpImage, scope, [&](const unsigned char* p) { sum += sample(p), ++n; });
    // n counts the pixels actually visited, not width times height, so regions and clipped
    // rectangles average correctly. An empty scope gives 0 instead of a division by zero.
    return n ? sum / double(n) : 0.0;
}

double Deviation(unsigned char* lpImage, const Scope& scope, int channel)
{
    if (!lpImage) return 0;
    const Sampler sample(lpImage, channel);
    if (!sample.Valid()) return 0;
    // Needs a full pass of its own before the squares can be summed, so the image is visited
    // twice. Both passes must use the same scope and channel.
    const double m = Mean(lpImage, scope, channel);
    double sum = 0;
    uint64_t n = 0;
    Visit(lpImage, scope,
          [&](const unsigned char* p)
          {
              const double d = sample(p) - m;
              sum += d * d, ++n;
          });
    // Divides by n, not n - 1, since the scope is the whole population. Samples 2 and 4 have mean
    // 3 and squares 1 + 1, so the result is sqrt(2 / 2) = 1.
    return n ? std::sqrt(sum / double(n)) : 0.0;
}
} // namespace

// Generates the whole-image, region and rectangle overloads for one channel. The whole-image form
// handles null itself because WholeScope reads the header; it still calls Histogram, so that a
// channel histogram comes back zeroed.
#define MCIMAGE_HISTOGRAM(Name, channel)                                                                     \
    void MCImage::Name(unsigned char* lpImage, int* lpHistogram)                                             \
    {                                                                                                        \
        if (!lpImage)                                                                                        \
        {                                                                                                    \
            Histogram(nullptr, Scope{}, channel, lpHistogram);                                               \
            return;                                                                                          \
        }                                                                                                    \
        Histogram(lpImage, WholeScope(lpImage), channel, lpHistogram);                                       \
    }                                                                                                        \
    void MCImage::Name(unsigned char* lpImage, MCRegion* lpRegion, int* lpHistogram)                         \
    {                                                                                                        \
        Histogram(lpImage, RegionScope(lpRegion), channel, lpHistogram);                                     \
    }                                                                                                        \
    void MCImage::Name(unsigned char* lpImage, CRect rect, int* lpHistogram)                                 \
    {                                                                                                        \
        Histogram(lpImage, RectScope(rect), channel, lpHistogram);                                           \
    }
// Channel -1 asks for luminosity; 0, 1 and 2 are also the byte offsets of red, green and blue in a
// 24-bit pixel.
MCIMAGE_HISTOGRAM(GetLuminosity, -1)
MCIMAGE_HISTOGRAM(GetRedComponent, 0)
MCIMAGE_HISTOGRAM(GetGreenComponent, 1)
MCIMAGE_HISTOGRAM(GetBlueComponent, 2)
#undef MCIMAGE_HISTOGRAM

#define MCIMAGE_STATISTIC(Name, Function, channel)                                                           \
    double MCImage::Name(unsigned char* lpImage)                                                             \
    {                                                                                                        \
        return lpImage ? Function(lpImage, WholeScope(lpImage), channel) : 0.0;                              \
    }                                                                                                        \
    double MCImage::Name(unsigned char* lpImage, MCRegion* lpRegion)                                         \
    {                                                                                                        \
        return Function(lpImage, RegionScope(lpRegion), channel);                                            \
    }                                                                                                        \
    double MCImage::Name(unsigned char* lpImage, CRect rect)                                                 \
    {                                                                                                        \
        return Function(lpImage, RectScope(rect), channel);                                                  \
    }
MCIMAGE_STATISTIC(GetMeanValue, Mean, -1)
MCIMAGE_STATISTIC(GetMeanValueRed, Mean, 0)
MCIMAGE_STATISTIC(GetMeanValueGreen, Mean, 1)
MCIMAGE_STATISTIC(GetMeanValueBlue, Mean, 2)
MCIMAGE_STATISTIC(GetStdDeviation, Deviation, -1)
MCIMAGE_STATISTIC(GetStdDeviationRed, Deviation, 0)
MCIMAGE_STATISTIC(GetStdDeviationGreen, Deviation, 1)
MCIMAGE_STATISTIC(GetStdDeviationBlue, Deviation, 2)
#undef MCIMAGE_STATISTIC
