// Resampling to a new size (nearest neighbour, bilinear, bicubic) and the resampled copies built on it.
#include "MCImage.h"
#include "MCImageDetail.h"

using namespace mcimage;

namespace
{
// Sizes the resamplers accept: the grid maps corner to corner, so both sides need two pixels.
bool Resamplable(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight)
{
    if (!lpImage || nWidth < 2 || nHeight < 2) return false;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    return h->nWidth >= 2 && h->nHeight >= 2 && KindOf(h) != PixelKind::None;
}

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
    Hdr(grey)->bSigned = 0;
    MCImage::SetWindow(grey, Hdr(lpImage)->nWindowCenter, uint32_t(Hdr(lpImage)->nWindowWidth));
    return grey;
}

// Per-axis B-spline taps of one target column or row, renormalised over the taps inside the source.
struct Taps
{
    int64_t first;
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
        t.first = x0 - 1;
        double sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            const int64_t c = x0 + k - 1;
            t.w[k] = c >= 0 && c < nSource ? BSpline(double(k - 1) - dx) : 0.0;
            sum += t.w[k];
        }
        for (double& w : t.w)
            w /= sum;
    }
    return taps;
}
} // namespace

unsigned char* MCImage::NearestNeighbour(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight)
{
    if (!Resamplable(lpImage, nWidth, nHeight)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = NewLike(lpImage, nWidth, nHeight);
    if (!lp) return nullptr;
    const Grid g(h, nWidth, nHeight);
    const uint32_t bytes = h->nBitCount / 8u;
    const uint64_t line = LineWidth64(h);
    std::vector<uint64_t> column(nWidth);
    for (uint32_t j = 0; j < nWidth; ++j)
        column[j] = std::min<uint64_t>(uint64_t(j * g.sx + 0.5), h->nWidth - 1) * bytes;
    const unsigned char* src = GetImageBits(lpImage);
    unsigned char* dst = GetImageBits(lp);
    for (uint32_t i = 0; i < nHeight; ++i)
    {
        const unsigned char* row = src + std::min<uint64_t>(uint64_t(i * g.sy + 0.5), h->nHeight - 1) * line;
        for (uint32_t j = 0; j < nWidth; ++j, dst += bytes)
            std::memcpy(dst, row + column[j], bytes);
    }
    FinishLike(lp, lpImage);
    return lp;
}

unsigned char* MCImage::BilinearInterpolation(unsigned char* lpImage, unsigned int nWidth,
                                              unsigned int nHeight)
{
    if (IsPaletteColor(lpImage)) return NearestNeighbour(lpImage, nWidth, nHeight);
    if (!Resamplable(lpImage, nWidth, nHeight)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (h->nBitCount == 8) return ThroughColour(lpImage, nWidth, nHeight, BilinearInterpolation);
    unsigned char* lp = NewLike(lpImage, nWidth, nHeight);
    if (!lp) return nullptr;
    const Grid g(h, nWidth, nHeight);
    const SampleSource s(lpImage);
    unsigned char* dst = GetImageBits(lp);
    DispatchKind(KindOf(h),
                 [&]<PixelKind K>()
                 {
                     for (uint32_t i = 0; i < nHeight; ++i)
                         for (uint32_t j = 0; j < nWidth; ++j, dst += Px<K>::kBytes)
                             BilinearAt<K>(s, std::min(j * g.sx, double(s.width - 1)),
                                           std::min(i * g.sy, double(s.height - 1)), dst);
                 });
    FinishLike(lp, lpImage);
    return lp;
}

unsigned char* MCImage::BicubicInterpolation(unsigned char* lpImage, unsigned int nWidth,
                                             unsigned int nHeight)
{
    if (IsPaletteColor(lpImage)) return NearestNeighbour(lpImage, nWidth, nHeight);
    if (!Resamplable(lpImage, nWidth, nHeight)) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (h->nBitCount == 8) return ThroughColour(lpImage, nWidth, nHeight, BicubicInterpolation);
    unsigned char* lp = NewLike(lpImage, nWidth, nHeight);
    if (!lp) return nullptr;
    const Grid g(h, nWidth, nHeight);
    const SampleSource s(lpImage);
    // The weights depend on the column or the row alone, so they are worked out once per axis.
    const std::vector<Taps> tx = MakeTaps(nWidth, g.sx, s.width);
    const std::vector<Taps> ty = MakeTaps(nHeight, g.sy, s.height);
    unsigned char* dst = GetImageBits(lp);
    DispatchKind(
        KindOf(h),
        [&]<PixelKind K>()
        {
            for (uint32_t i = 0; i < nHeight; ++i)
            {
                const Taps& r = ty[i];
                for (uint32_t j = 0; j < nWidth; ++j, dst += Px<K>::kBytes)
                {
                    const Taps& c = tx[j];
                    for (int ch = 0; ch < Px<K>::kChannels; ++ch)
                    {
                        double sum = 0;
                        for (int m = 0; m < 4; ++m)
                        {
                            if (r.w[m] == 0) continue;
                            double row = 0;
                            for (int n = 0; n < 4; ++n)
                                if (c.w[n] != 0)
                                    row += double(Px<K>::Get(s.At(c.first + n, r.first + m, Px<K>::kBytes),
                                                             ch, s.bSigned)) *
                                           c.w[n];
                            sum += row * r.w[m];
                        }
                        Px<K>::Put(dst, ch,
                                   TruncClamp(std::clamp(Settle(sum), double(s.lo), double(s.hi)), s.lo, s.hi));
                    }
                }
            }
        });
    FinishLike(lp, lpImage);
    return lp;
}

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
    unsigned char* colour = ConvertTo24Bit(lpImage);
    if (!colour) return nullptr;
    unsigned char* lp = Resize(colour, nWidth, nHeight, nInterpolation);
    std::free(colour);
    return lp;
}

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

unsigned char* MCImage::GetImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                 int nInterpolation)
{
    return Resize(lpImage, nWidth, nHeight, nInterpolation);
}
