// Thresholded masks for the selection tools: one byte per pixel, 255 where the pixel passes a test.
#include "MCImage.h"
#include "MCImageDetail.h"
#include "MCRegion.h"

using namespace mcimage;

namespace
{
// Inclusive bounds: one pair for grey values, one per channel for palette and colour pixels.
struct Test
{
    // The defaults are empty ranges, low above high, so bounds left unset pass nothing.
    int64_t lo = 0, hi = -1;
    int64_t clo[3] = {0, 0, 0}, chi[3] = {-1, -1, -1};
};

// For palette images the byte is an index and the test sees the colour it stands for, so two
// indices with equal entries pass or fail together. Grey kinds go through ValueOf instead.
void ChannelsOf(unsigned char* lpImage, const unsigned char* p, int64_t out[3])
{
    if (KindOf(Hdr(lpImage)) == PixelKind::Index8)
    {
        const tagINVRGBQUAD& e = MCImage::GetImagePalette(lpImage)[*p];
        out[0] = e.rgbRed, out[1] = e.rgbGreen, out[2] = e.rgbBlue;
    }
    else
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

// The sign flag changes the result: the 16-bit word 0xFC18 is 64536 unsigned but -1000 signed. Bit
// counts other than 16 are read as 32 bits, so callers test IsGreyKind first.
int64_t ValueOf(const _MIMAGEHEADER* h, const unsigned char* p)
{
    return h->nBitCount == 16 ? Load16(p, h->bSigned != 0) : Load32(p, h->bSigned != 0);
}

bool IsGreyKind(PixelKind k)
{
    return k == PixelKind::Value16 || k == PixelKind::Value32;
}

// Calls f(x, y, pixel) for every pixel in rows top to bottom.
template <class F> void EachPixel(unsigned char* lpImage, F f)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const uint64_t bytes = h->nBitCount / 8u, line = LineWidth64(h);
    const unsigned char* bits = MCImage::GetImageBits(lpImage);
    for (uint32_t y = 0; y < h->nHeight; ++y)
        for (uint32_t x = 0; x < h->nWidth; ++x)
            f(x, y, bits + uint64_t(y) * line + uint64_t(x) * bytes);
}

unsigned char* BuildMask(unsigned char* lpImage, const Test& t)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const PixelKind kind = KindOf(h);
    // The mask has width times height bytes without row padding, and the receiver releases it with
    // std::free. At least 1 byte is requested, so an empty image still gives a buffer and null
    // means failure.
    auto* mask = static_cast<unsigned char*>(std::calloc(std::max<uint64_t>(PixelCount(h), 1), 1));
    if (!mask) return nullptr;
    // Moves on one byte per call and so relies on EachPixel going row by row; pixel (x, y) ends up
    // at y * width + x.
    unsigned char* out = mask;
    EachPixel(lpImage,
              [&](uint32_t, uint32_t, const unsigned char* p)
              {
                  bool pass;
                  if (IsGreyKind(kind))
                  {
                      const int64_t v = ValueOf(h, p);
                      pass = v >= t.lo && v <= t.hi;
                  }
                  else
                  {
                      int64_t c[3];
                      ChannelsOf(lpImage, p, c);
                      pass = true;
                      for (int k = 0; k < 3; ++k)
                          pass = pass && c[k] >= t.clo[k] && c[k] <= t.chi[k];
                  }
                  *out++ = pass ? 255 : 0;
              });
    return mask;
}

bool Maskable(unsigned char* lpImage)
{
    return lpImage && KindOf(Hdr(lpImage)) != PixelKind::None;
}

// Grey 100 with tolerance 10 gives 90 to 110; a channel of 250 gives 240 to 255. The sums are
// 64-bit, so values near the int limits do not wrap. A negative tolerance puts low above high and
// passes nothing.
Test Around(int64_t value, const int64_t channels[3], int64_t tolerance)
{
    Test t;
    t.lo = value - tolerance, t.hi = value + tolerance;
    for (int k = 0; k < 3; ++k)
        t.clo[k] = std::max<int64_t>(channels[k] - tolerance, 0),
        t.chi[k] = std::min<int64_t>(channels[k] + tolerance, 255);
    return t;
}

// The same limits serve grey values as given and each channel after clamping: -50 to 300 becomes 0
// to 255 for colour. A low above high matches no pixel.
Test Range(int64_t low, int64_t high)
{
    Test t;
    t.lo = low, t.hi = high;
    for (int k = 0; k < 3; ++k)
        t.clo[k] = std::max<int64_t>(low, 0), t.chi[k] = std::min<int64_t>(high, 255);
    return t;
}

// Clears marked pixels whose 8 x 8 neighbourhood varies more than twice the reference deviation; the
// outer four pixels of every side are never cleared. The blocks are read from the image, not the mask.
void DeviationFilter(unsigned char* lpImage, unsigned char* mask, double reference)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const int64_t W = h->nWidth, H = h->nHeight;
    // On a side shorter than 9, no pixel has four others on both sides, and the mask stays as it
    // is.
    if (W < 9 || H < 9) return;
    for (int64_t y = 4; y <= H - 5; ++y)
        for (int64_t x = 4; x <= W - 5; ++x)
        {
            unsigned char& m = mask[uint64_t(y) * uint64_t(W) + uint64_t(x)];
            // Skipping unmarked pixels saves a deviation over a whole block for each of them.
            if (!m) continue;
            const double d =
                MCImage::GetStdDeviation(lpImage, CRect(int(x - 4), int(y - 4), int(x + 4), int(y + 4)));
            // As a deviation is not negative, this amounts to d > 2 * reference: with reference 5,
            // d 12 clears the pixel while d 10 or 0 keeps it. With reference 0, any variation
            // clears it.
            if (std::fabs(reference - d) > reference) m = 0;
        }
}
} // namespace

// Grey images are tested against nValue, the others against red, green and blue. Both sets of
// bounds are built, and BuildMask picks by kind.
unsigned char* MCImage::GetThresholdedRawData(unsigned char* lpImage, int nValue, unsigned char red,
                                              unsigned char green, unsigned char blue, int nTolerance)
{
    if (!Maskable(lpImage)) return nullptr;
    const int64_t channels[3] = {red, green, blue};
    return BuildMask(lpImage, Around(nValue, channels, nTolerance));
}

unsigned char* MCImage::GetThresholdedRawData(unsigned char* lpImage, CPoint point, int nTolerance)
{
    if (!Maskable(lpImage)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (point.x < 0 || point.y < 0 || uint32_t(point.x) >= h->nWidth || uint32_t(point.y) >= h->nHeight)
        return nullptr;
    const unsigned char* p =
        GetImageBits(lpImage) + uint64_t(point.y) * LineWidth64(h) + uint64_t(point.x) * (h->nBitCount / 8u);
    int64_t channels[3] = {0, 0, 0};
    int64_t value = 0;
    if (IsGreyKind(KindOf(h)))
        value = ValueOf(h, p);
    else
        ChannelsOf(lpImage, p, channels);
    unsigned char* mask = BuildMask(lpImage, Around(value, channels, nTolerance));
    // The clicked pixel is always part of its own selection.
    if (mask) mask[uint64_t(point.y) * h->nWidth + uint64_t(point.x)] = 255;
    return mask;
}

unsigned char* MCImage::GetThresholdedRawData(unsigned char* lpImage, int nLow, int nHigh)
{
    if (!Maskable(lpImage)) return nullptr;
    return BuildMask(lpImage, Range(nLow, nHigh));
}

unsigned char* MCImage::GetThresholdedRawData(unsigned char* lpImage, MCRegion* lpRegion, CPoint& seed) const
{
    // Set before the first return, so a refused image leaves no stale position in seed.
    seed = CPoint(-1, -1);
    if (!Maskable(lpImage)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const PixelKind kind = KindOf(h);
    // A selection with nothing in it stands for the whole image.
    MCRegion* region = lpRegion && lpRegion->Exists() ? lpRegion : nullptr;
    const auto inside = [region](int64_t x, int64_t y)
    { return !region || region->IsInsideRegion(int(x), int(y)); };

    Test t;
    if (IsGreyKind(kind))
    {
        // The caller's pointer is passed on here, not region, so an empty selection is left to
        // GetMinValue and GetMaxValue.
        t.lo = lpRegion ? GetMinValue(lpImage, lpRegion) : h->nMinValue;
        t.hi = lpRegion ? GetMaxValue(lpImage, lpRegion) : h->nMaxValue;
    }
    else
    {
        // Starts inverted so that the first selected pixel sets both ends; if none is selected,
        // the range stays empty.
        for (int k = 0; k < 3; ++k)
            t.clo[k] = 255, t.chi[k] = 0;
        EachPixel(lpImage,
                  [&](uint32_t x, uint32_t y, const unsigned char* p)
                  {
                      if (!inside(x, y)) return;
                      int64_t c[3];
                      ChannelsOf(lpImage, p, c);
                      for (int k = 0; k < 3; ++k)
                          t.clo[k] = std::min(t.clo[k], c[k]), t.chi[k] = std::max(t.chi[k], c[k]);
                  });
    }

    // The seed: the first selected pixel whose whole 3 x 3 neighbourhood is selected and which lies off
    // the border; failing one, the last selected pixel.
    const int64_t W = h->nWidth, H = h->nHeight;
    // For the whole image there is no search, and the bottom right pixel becomes the seed.
    if (!region)
        seed = W > 0 && H > 0 ? CPoint(int(W - 1), int(H - 1)) : CPoint(-1, -1);
    else
    {
        bool found = false;
        for (int64_t y = 0; y < H && !found; ++y)
            for (int64_t x = 0; x < W && !found; ++x)
            {
                if (!region->IsInsideRegion(int(x), int(y))) continue;
                // Overwritten at each selected pixel until one qualifies, which is how the
                // fallback comes about.
                seed = CPoint(int(x), int(y));
                // Keeps the nine probes below inside the image.
                if (x < 1 || y < 1 || x > W - 2 || y > H - 2) continue;
                bool all = true;
                for (int dy = -1; dy <= 1 && all; ++dy)
                    for (int dx = -1; dx <= 1 && all; ++dx)
                        all = region->IsInsideRegion(int(x + dx), int(y + dy));
                found = all;
            }
    }
    // The region sets the bounds but not the extent: pixels outside it whose values lie within the
    // bounds are marked too.
    return BuildMask(lpImage, t);
}

unsigned char* MCImage::GetSDThresholdedRawData(unsigned char* lpImage, MCRegion* lpRegion, CPoint& seed,
                                                double& dDeviation) const
{
    if (!lpRegion || !Maskable(lpImage)) return nullptr;
    unsigned char* mask = GetThresholdedRawData(lpImage, lpRegion, seed);
    if (!mask) return nullptr;
    const PixelKind kind = KindOf(Hdr(lpImage));
    // Colour images get the plain mask, and dDeviation keeps the caller's value.
    if (kind == PixelKind::Rgb24 || kind == PixelKind::Rgba32) return mask;
    // Has to follow the mask call, which sets seed. The deviation around the seed is the reference
    // for the filter and goes back to the caller, who can pass it to the overload below.
    dDeviation = GetStdDeviation(lpImage, CRect(seed.x - 4, seed.y - 4, seed.x + 4, seed.y + 4));
    DeviationFilter(lpImage, mask, dDeviation);
    return mask;
}

unsigned char* MCImage::GetSDThresholdedRawData(unsigned char* lpImage, int nLow, int nHigh,
                                                double dDeviation)
{
    unsigned char* mask = GetThresholdedRawData(lpImage, nLow, nHigh);
    // This overload has no seed to measure around, so the reference comes from the caller.
    if (mask) DeviationFilter(lpImage, mask, dDeviation);
    return mask;
}
