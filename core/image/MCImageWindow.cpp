// Window storage, in-place windowing and the value extremes inside a selection.
#include "MCImage.h"
#include "MCImageDetail.h"
#include "MCRegion.h"

using namespace mcimage;

namespace
{
// Values beyond the int range stick at the nearest limit instead of wrapping, so 3000000000
// becomes 2147483647.
int SaturateInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// Twice the value span plus one: a range of 0 to 4095 gives 8191, and without an image the answer
// is 1. The subtraction runs in 64 bits because the distance between two int values can exceed an
// int.
int MCImage::GetMaxWindowWidth() const
{
    if (!m_lpImage) return 1;
    return SaturateInt(2 * (int64_t(GetMaxValue()) - GetMinValue()) + 1);
}

void MCImage::SetWindow(unsigned char* lpImage, int nCenter, unsigned int nWidth)
{
    if (!lpImage) return;
    Hdr(lpImage)->nWindowCenter = nCenter;
    Hdr(lpImage)->nWindowWidth = int32_t(nWidth);
}

int MCImage::GetWindowCenter(unsigned char* lpImage)
{
    return lpImage ? Hdr(lpImage)->nWindowCenter : 0;
}

unsigned int MCImage::GetWindowWidth(unsigned char* lpImage)
{
    return lpImage ? uint32_t(Hdr(lpImage)->nWindowWidth) : 0;
}

// The window is derived from the header's extremes, so CalculateMinMaxValues has to run before
// they are read. For 0 to 4095 the centre is 0 + 2047 + 1 = 2048 and the width is 4096, counting
// both ends.
void MCImage::CalculateWindow(unsigned char* lpImage)
{
    if (!lpImage) return;
    CalculateMinMaxValues(lpImage);
    _MIMAGEHEADER* h = Hdr(lpImage);
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    h->nWindowCenter = SaturateInt(m + (M - m) / 2 + 1);
    h->nWindowWidth = SaturateInt((M - m) + 1);
}

void MCImage::ApplyWindow(unsigned char* lpImage) const
{
    if (!lpImage) return;
    _MIMAGEHEADER* h = Hdr(lpImage);
    // Eight-bit colour pixels are palette indices; remapping them would pick other palette entries
    // rather than change the contrast.
    if (h->nBitCount < 24 && IsColorImage(lpImage)) return;
    const Bounds b = InPlaceBounds(m_lpImage, h);
    const int64_t m = h->nMinValue, M = h->nMaxValue;
    const bool bytes =
        h->nBitCount == 8 || h->nBitCount == 24 || (h->nBitCount == 32 && h->nFileMode != kMode32BitGray);
    if (bytes)
    {
        // A stale maximum above 255 must not wrap a level into a low byte.
        const int64_t top = std::clamp<int64_t>(M, 0, 255);
        // With bounds 50 and 150, level 100 gives 0.5 * 255 + 0.5 = 128. Equal bounds keep each
        // level as it is, which also avoids a division by zero; the cap at top applies in both
        // cases.
        uint8_t table[256];
        for (int i = 0; i < 256; ++i)
        {
            int64_t t = i;
            if (b.high != b.low)
            {
                const float q = float(i - b.low) / float(b.high - b.low);
                t = TruncClamp(double(q * 255.0f) + 0.5, INT32_MIN, INT32_MAX);
            }
            table[i] = uint8_t(std::clamp<int64_t>(t, 0, top));
        }
        unsigned char* p = GetImageBits(lpImage);
        // Whole lines are covered, so in 24-bit and 32-bit pixels each channel byte goes through
        // the same table.
        const uint64_t n = LineWidth64(h) * h->nHeight;
        for (uint64_t k = 0; k < n; ++k)
            p[k] = table[p[k]];
        return;
    }
    if ((h->nBitCount != 16 && h->nBitCount != 32) || M < m) return;
    // Maps the stored range onto low..high; values outside the header's range are clamped into it
    // first, so a stale range never indexes past the table.
    const double span = double(M - m);
    // Linear from m..M to b.low..b.high, rounded to nearest: mapping 0..1000 onto 0..255 turns 500
    // into 127.5 + 0.5 = 128. A range of a single value has no span to divide by and yields 0,
    // moved to the nearer bound.
    const auto entry = [&](int64_t v) -> int64_t
    {
        if (M == m) return std::clamp<int64_t>(0, b.low, b.high);
        const float q = float(v - m) / float(span) * float(b.high - b.low);
        return std::clamp<int64_t>(b.low + TruncClamp(double(q) + 0.5, INT32_MIN, INT32_MAX), b.low, b.high);
    };
    const bool bSigned = h->bSigned != 0;
    int64_t lo, hi;
    PixelLimits(h->nBitCount, bSigned, lo, hi);
    const RangeMap map(m, M, lo, hi, entry);
    unsigned char* p = GetImageBits(lpImage);
    const uint64_t n = PixelCount(h);
    if (h->nBitCount == 16)
        for (uint64_t k = 0; k < n; ++k, p += 2)
            StoreU16(p, uint16_t(map(Load16(p, bSigned))));
    else
        for (uint64_t k = 0; k < n; ++k, p += 4)
            StoreU32(p, uint32_t(map(Load32(p, bSigned))));
}

namespace
{
// Smallest and largest value of the selected pixels; false when no pixel is examined.
bool SelectionExtremes(unsigned char* lpImage, unsigned char* lpOwn, MCRegion* lpRegion, int64_t& lo,
                       int64_t& hi)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const bool bSigned = h->bSigned != 0;
    // Grey samples of 16 and 32 bits are raised to this limit before comparing: with a stored
    // minimum of -1024, a pixel of -2000 counts as -1024. Without an own image, negative samples
    // count as 0.
    const int64_t floor = lpOwn ? Hdr(lpOwn)->nMinValue : 0;
    const bool all = !lpRegion || lpRegion->IsAllSelected();
    const tagINVRGBQUAD* pal = h->nBitCount == 8 ? MCImage::GetImagePalette(lpImage) : nullptr;
    const bool colourPalette = h->nBitCount == 8 && MCImage::IsColorImage(lpImage);
    const bool grey32 = h->nBitCount == 32 && h->nFileMode == MCImage::kMode32BitGray;
    if (h->nBitCount != 8 && h->nBitCount != 16 && h->nBitCount != 24 && h->nBitCount != 32) return false;
    const uint32_t bytes = h->nBitCount / 8;
    const unsigned char* row = MCImage::GetImageBits(lpImage);
    bool any = false;
    for (uint32_t y = 0; y < h->nHeight; ++y, row += LineWidth64(h))
        for (uint32_t x = 0; x < h->nWidth; ++x)
        {
            if (!all && !lpRegion->IsInsideRegion(int(x), int(y))) continue;
            const unsigned char* p = row + uint64_t(x) * bytes;
            int64_t v;
            if (h->nBitCount == 8)
                v = colourPalette ? Luminance(pal[*p].rgbRed, pal[*p].rgbGreen, pal[*p].rgbBlue) : *p;
            else if (h->nBitCount == 16)
                v = std::max(Load16(p, bSigned), floor);
            else if (grey32)
                v = std::max(Load32(p, bSigned), floor);
            else
                v = Luminance(p[0], p[1], p[2]);
            // The first examined pixel sets both extremes; until then lo and hi hold nothing, so
            // callers may read them only after a true result.
            if (!any) lo = hi = v, any = true;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return any;
}
} // namespace

// When no pixel is examined this gives 32767 and GetMaxValue gives -32768, an inverted pair that
// measured pixels cannot produce. A null image gives 0 from both.
int MCImage::GetMinValue(unsigned char* lpImage, MCRegion* lpRegion) const
{
    if (!lpImage) return 0;
    int64_t lo, hi;
    return SelectionExtremes(lpImage, m_lpImage, lpRegion, lo, hi) ? SaturateInt(lo) : 32767;
}

int MCImage::GetMaxValue(unsigned char* lpImage, MCRegion* lpRegion) const
{
    if (!lpImage) return 0;
    int64_t lo, hi;
    return SelectionExtremes(lpImage, m_lpImage, lpRegion, lo, hi) ? SaturateInt(hi) : -32768;
}
