// Resampling to a new size (nearest neighbour, bilinear, bicubic) and the resampled copies built on it.
#include "MCImage.h"
#include "MCImageDetail.h"

#include <new>

using namespace mcimage;

namespace
{
// Sizes the resamplers accept: the grid maps corner to corner, so both sides need two pixels.
bool Resamplable(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight)
{
    // The target limit matters as much as the source one: Grid divides by the target size minus 1,
    // which is 0 for a side of one pixel.
    if (!lpImage || nWidth < 2 || nHeight < 2) return false;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    return h->nWidth >= 2 && h->nHeight >= 2 && KindOf(h) != PixelKind::None;
}

// Holds the source distance covered by one target pixel on each axis. From 100 to 199 pixels the
// step is 99 / 198 = 0.5, so target pixel 198 lands exactly on source pixel 99. Both target sides
// must be at least 2, which Resamplable checks beforehand.
struct Grid
{
    double sx, sy;
    Grid(const _MIMAGEHEADER* h, unsigned int w, unsigned int hh)
        : sx(double(h->nWidth - 1) / double(w - 1)), sy(double(h->nHeight - 1) / double(hh - 1))
    {
    }
};

// 8-bit grey images are resampled as colour through their palette and turned back into grey.
unsigned char* ThroughColour(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                             unsigned char* (*resample)(unsigned char*, unsigned int, unsigned int))
{
    unsigned char* colour = MCImage::Convert8To24Bit(lpImage);
    if (!colour) return nullptr;
    unsigned char* scaled = resample(colour, nWidth, nHeight);
    std::free(colour);
    if (!scaled) return nullptr;
    unsigned char* grey = MCImage::ConvertToGrayscale(scaled);
    std::free(scaled);
    if (!grey) return nullptr;
    // The header was built during the conversions, so the sign flag is cleared and the window
    // centre and width are carried over from the source image here.
    Hdr(grey)->bSigned = 0;
    MCImage::SetWindow(grey, Hdr(lpImage)->nWindowCenter, uint32_t(Hdr(lpImage)->nWindowWidth));
    return grey;
}

// The frame of a resampling: an image like the source at the target size, its pixels written by fill(bits);
// the per-axis tables fill makes are the only other allocations, so running out of memory there fails
// the call.
template <class Fill>
unsigned char* Resampled(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight, Fill fill)
{
    unsigned char* lp = NewLike(lpImage, nWidth, nHeight);
    if (!lp) return nullptr;
    try
    {
        // fill receives the start of the new pixel area and has to write all rows itself. If one
        // of its tables cannot be allocated, the half-written image is freed and the caller gets
        // nullptr.
        fill(MCImage::GetImageBits(lp));
    }
    catch (const std::bad_alloc&)
    {
        std::free(lp);
        return nullptr;
    }
    // Runs only once the pixels are complete. The returned block then belongs to the caller, and
    // this code releases such blocks with std::free.
    FinishLike(lp, lpImage);
    return lp;
}

// Per-axis B-spline taps of one target column or row, renormalised over the taps inside the source.
// Taps outside keep weight 0 and an index clamped into the source, so they are read harmlessly.
struct Taps
{
    int64_t index[4];
    double w[4];
};

std::vector<Taps> MakeTaps(uint32_t nTarget, double scale, int64_t nSource)
{
    std::vector<Taps> taps(nTarget);
    for (uint32_t j = 0; j < nTarget; ++j)
    {
        const double x = j * scale;
        const int64_t x0 = int64_t(x);
        const double dx = x - double(x0);
        Taps& t = taps[j];
        double sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            const int64_t c = x0 + k - 1;
            t.w[k] = c >= 0 && c < nSource ? BSpline(double(k - 1) - dx) : 0.0;
            t.index[k] = std::clamp<int64_t>(c, 0, nSource - 1);
            sum += t.w[k];
        }
        // Near a border some taps drop out and the rest add up to less than 1. Dividing by their
        // sum keeps a flat area at its own level instead of darkening it towards the edge.
        for (double& w : t.w)
            w /= sum;
    }
    return taps;
}

// Bilinear neighbours and fraction of one target column or row.
struct Pair
{
    int64_t i0, i1;
    double f;
};

// Position 2.25 becomes {2, 3, 0.25}, meaning three quarters of pixel 2 and one quarter of pixel
// 3.
std::vector<Pair> MakePairs(uint32_t nTarget, double scale, int64_t nSource)
{
    std::vector<Pair> pairs(nTarget);
    for (uint32_t j = 0; j < nTarget; ++j)
    {
        // The product can round to slightly more than the last source position, so it is capped
        // there. At that position i1 repeats the last pixel and f is 0, which keeps the second
        // neighbour inside the source.
        const double x = std::min(j * scale, double(nSource - 1));
        const int64_t x0 = int64_t(x);
        pairs[j] = {x0, x0 + 1 >= nSource ? nSource - 1 : x0 + 1, x - double(x0)};
    }
    return pairs;
}
} // namespace

// Copies whole pixels and does no arithmetic on them, so it suits any pixel layout, including
// palette indices. The interpolating methods rely on this for 16-bit palette images.
unsigned char* MCImage::NearestNeighbour(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight)
{
    if (!Resamplable(lpImage, nWidth, nHeight)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    return Resampled(lpImage, nWidth, nHeight,
                     [&](unsigned char* dst)
                     {
                         const Grid g(h, nWidth, nHeight);
                         const uint32_t bytes = h->nBitCount / 8u;
                         const uint64_t line = LineWidth64(h);
                         // The byte offset of each target column is the same in all rows, so it is
                         // worked out once. Adding 0.5 before truncating rounds to the nearest
                         // pixel: with a step of 0.5, column 1 maps to source pixel 1, which is
                         // offset 3 at three bytes per pixel.
                         std::vector<uint64_t> column(nWidth);
                         for (uint32_t j = 0; j < nWidth; ++j)
                             column[j] = std::min<uint64_t>(uint64_t(j * g.sx + 0.5), h->nWidth - 1) * bytes;
                         const unsigned char* src = GetImageBits(lpImage);
                         for (uint32_t i = 0; i < nHeight; ++i)
                         {
                             const unsigned char* row =
                                 src + std::min<uint64_t>(uint64_t(i * g.sy + 0.5), h->nHeight - 1) * line;
                             // dst runs on from row to row without a jump, so the target rows must
                             // lie back to back. The source rows are found through their line
                             // width instead.
                             for (uint32_t j = 0; j < nWidth; ++j, dst += bytes)
                                 std::memcpy(dst, row + column[j], bytes);
                         }
                     });
}

unsigned char* MCImage::BilinearInterpolation(unsigned char* lpImage, unsigned int nWidth,
                                              unsigned int nHeight)
{
    // Palette indices are labels, not brightness: a value halfway between two indices may be an
    // unrelated colour. Such images therefore take the nearest pixel.
    if (IsPaletteColor(lpImage)) return NearestNeighbour(lpImage, nWidth, nHeight);
    if (!Resamplable(lpImage, nWidth, nHeight)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    // 8-bit pixels may also be palette indices, so they are blended as colours. ThroughColour
    // calls this method again with the converted image.
    if (h->nBitCount == 8) return ThroughColour(lpImage, nWidth, nHeight, BilinearInterpolation);
    return Resampled(
        lpImage, nWidth, nHeight,
        [&](unsigned char* dst)
        {
            const Grid g(h, nWidth, nHeight);
            const SampleSource s(lpImage);
            const std::vector<Pair> px = MakePairs(nWidth, g.sx, s.width),
                                    py = MakePairs(nHeight, g.sy, s.height);
            // The pixel kind is chosen once, outside the loops. Inside, K is a compile-time
            // constant, so the sample access for each pixel needs no switch.
            DispatchKind(
                KindOf(h),
                [&]<PixelKind K>()
                {
                    constexpr int kBytes = Px<K>::kBytes;
                    for (const Pair& r : py)
                    {
                        // Both source rows are fixed for the whole target row, so they are looked
                        // up once here. The inner loop only adds the column offsets.
                        const unsigned char* row0 = s.At(0, r.i0, kBytes);
                        const unsigned char* row1 = s.At(0, r.i1, kBytes);
                        const double fy = r.f;
                        for (const Pair& c : px)
                        {
                            const double fx = c.f;
                            for (int ch = 0; ch < Px<K>::kChannels; ++ch)
                            {
                                // The four weights add up to 1. With fx = 0.25 and fy = 0.5 they
                                // are 0.375 and 0.125 for the upper row and the same again for the
                                // lower one.
                                const double v =
                                    double(Px<K>::Get(row0 + c.i0 * kBytes, ch, s.bSigned)) * (1 - fy) *
                                        (1 - fx) +
                                    double(Px<K>::Get(row0 + c.i1 * kBytes, ch, s.bSigned)) * (1 - fy) * fx +
                                    double(Px<K>::Get(row1 + c.i0 * kBytes, ch, s.bSigned)) * fy * (1 - fx) +
                                    double(Px<K>::Get(row1 + c.i1 * kBytes, ch, s.bSigned)) * fy * fx;
                                Px<K>::Put(dst, ch, TruncClamp(Settle(v), s.lo, s.hi));
                            }
                            dst += kBytes;
                        }
                    }
                });
        });
}

// Works in two passes: source rows are first summed horizontally at the target width, then four of
// those rows are combined vertically. A target sample thus costs four products per pass instead of
// sixteen for the full 4 by 4 neighbourhood. 16-bit palette and 8-bit images take the same detours
// as in BilinearInterpolation.
unsigned char* MCImage::BicubicInterpolation(unsigned char* lpImage, unsigned int nWidth,
                                             unsigned int nHeight)
{
    if (IsPaletteColor(lpImage)) return NearestNeighbour(lpImage, nWidth, nHeight);
    if (!Resamplable(lpImage, nWidth, nHeight)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (h->nBitCount == 8) return ThroughColour(lpImage, nWidth, nHeight, BicubicInterpolation);
    return Resampled(
        lpImage, nWidth, nHeight,
        [&](unsigned char* dst)
        {
            const Grid g(h, nWidth, nHeight);
            const SampleSource s(lpImage);
            // The weights depend on the column or the row alone, so they are worked out once per axis.
            const std::vector<Taps> tx = MakeTaps(nWidth, g.sx, s.width);
            const std::vector<Taps> ty = MakeTaps(nHeight, g.sy, s.height);
            DispatchKind(
                KindOf(h),
                [&]<PixelKind K>()
                {
                    constexpr int kBytes = Px<K>::kBytes, kChannels = Px<K>::kChannels;
                    // Horizontal sums of the source rows in use, four at a time: each target row needs four
                    // consecutive source rows and the rows only move down, so slot (row & 3) never clashes.
                    const size_t rowValues = size_t(nWidth) * kChannels;
                    // Holds four rows of intermediate sums as doubles, so nothing is rounded
                    // between the passes. It is allocated inside fill, so Resampled turns a
                    // failure here into nullptr.
                    std::vector<double> cache(4 * rowValues);
                    // -1 marks an empty slot; it cannot match a request, as the row indices in
                    // Taps are clamped to 0 or more.
                    int64_t cached[4] = {-1, -1, -1, -1};
                    // Returns the horizontal sums of source row y and computes them only if the
                    // slot holds another row. The pointer stays good until a row with the same y &
                    // 3 is requested: row 4 overwrites row 0.
                    const auto sums = [&](int64_t y) -> const double*
                    {
                        double* out = cache.data() + size_t(y & 3) * rowValues;
                        if (cached[y & 3] == y) return out;
                        cached[y & 3] = y;
                        const unsigned char* row = s.At(0, y, kBytes);
                        for (const Taps& c : tx)
                            for (int ch = 0; ch < kChannels; ++ch)
                            {
                                double v = 0;
                                for (int n = 0; n < 4; ++n)
                                    v +=
                                        double(Px<K>::Get(row + c.index[n] * kBytes, ch, s.bSigned)) * c.w[n];
                                *out++ = v;
                            }
                        // out has moved past the end of the row while writing, so it is set back
                        // to the start of the slot.
                        return out - rowValues;
                    };
                    for (const Taps& r : ty)
                    {
                        const double* rows[4];
                        // At the borders clamped taps repeat a row: target row 0 asks for rows 0,
                        // 0, 1 and 2. The repeats share one slot and one result, so all four
                        // pointers are valid together.
                        for (int m = 0; m < 4; ++m)
                            rows[m] = sums(r.index[m]);
                        for (size_t k = 0; k < rowValues; ++k)
                        {
                            double v = 0;
                            for (int m = 0; m < 4; ++m)
                                v += rows[m][k] * r.w[m];
                            // k counts channels across the whole row. With three channels, k = 7
                            // is channel 1 of pixel 2.
                            Px<K>::Put(
                                dst + (k / kChannels) * kBytes, int(k % kChannels),
                                TruncClamp(std::clamp(Settle(v), double(s.lo), double(s.hi)), s.lo, s.hi));
                        }
                        dst += size_t(nWidth) * kBytes;
                    }
                });
        });
}

// 0 selects the nearest pixel, 1 bilinear and 2 bicubic. An unknown code gives nullptr, just like
// a size the resamplers refuse, so callers need only one failure test.
unsigned char* MCImage::Resize(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                               int nInterpolation)
{
    switch (nInterpolation)
    {
    case 0:
        return NearestNeighbour(lpImage, nWidth, nHeight);
    case 1:
        return BilinearInterpolation(lpImage, nWidth, nHeight);
    case 2:
        return BicubicInterpolation(lpImage, nWidth, nHeight);
    default:
        return nullptr;
    }
}

bool MCImage::Resize(unsigned int nWidth, unsigned int nHeight, int nInterpolation)
{
    // The new image is a separate block, finished before Replace receives it, so m_lpImage stays
    // intact as the source during resampling.
    return Replace(Resize(m_lpImage, nWidth, nHeight, nInterpolation)) != 0;
}

// ---- Resampled copies ----------------------------------------------------------------------------

unsigned int MCImage::CreateImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                  int nInterpolation)
{
    return Replace(Resize(lpImage, nWidth, nHeight, nInterpolation));
}

unsigned int MCImage::CreateColorImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                       int nInterpolation)
{
    return Replace(GetColorImage(lpImage, nWidth, nHeight, nInterpolation));
}

unsigned int MCImage::CreateMonoImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                      int nInterpolation)
{
    return Replace(GetMonoImage(lpImage, nWidth, nHeight, nInterpolation));
}

unsigned char* MCImage::GetColorImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                      int nInterpolation) const
{
    if (!lpImage) return nullptr;
    // Conversion comes before scaling so that Resize blends real colours and not palette indices.
    // This needs a temporary copy at the full source size.
    unsigned char* colour = ConvertTo24Bit(lpImage);
    if (!colour) return nullptr;
    unsigned char* lp = Resize(colour, nWidth, nHeight, nInterpolation);
    // The temporary copy is freed whether or not Resize succeeded. The caller owns only the
    // result, which is nullptr on failure.
    std::free(colour);
    return lp;
}

// Follows the same steps as GetColorImage, but converts to grey first, so the interpolation works
// on grey values and not on the source's colours.
unsigned char* MCImage::GetMonoImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                     int nInterpolation)
{
    if (!lpImage) return nullptr;
    unsigned char* grey = ConvertToMono(lpImage);
    if (!grey) return nullptr;
    unsigned char* lp = Resize(grey, nWidth, nHeight, nInterpolation);
    std::free(grey);
    return lp;
}

// Keeps the pixel format of the source, as there is no conversion step. The caller owns the
// returned copy.
unsigned char* MCImage::GetImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                 int nInterpolation)
{
    return Resize(lpImage, nWidth, nHeight, nInterpolation);
}
