// Automatic tonal adjustments: level stretches, inversion, histogram equalisation and gamma correction.
#include "CImageProc.h"
#include "CImageProcDetail.h"

#include <algorithm>

using namespace imageproc;

namespace
{
// The 256-level stretch: the first and the last level whose count exceeds T go to 0 and 255. When no
// rising span is found (lo >= hi) the table would run downward and invert the levels; the identity is
// kept instead, so a thin histogram leaves the image as it was.
void LevelStretch(const int* h, double T, int table[256])
{
    // The starting values are crossed on purpose: if neither scan finds a level, lo stays above hi
    // and the identity is used. A single spike, say at level 100, gives lo = hi = 100 and ends the
    // same way.
    int lo = 255, hi = 0;
    for (int i = 0; i < 255; ++i)
        if (h[i] > T)
        {
            lo = i;
            break;
        }
    for (int i = 255; i >= 1; --i)
        if (h[i] > T)
        {
            hi = i;
            break;
        }
    for (int i = 0; i < 256; ++i)
    {
        if (lo >= hi)
        {
            table[i] = i;
            continue;
        }
        // With lo = 40 and hi = 200, level 120 gives 80 / 160 * 255 = 127.5, and the added half
        // makes it 128. Levels beyond lo or hi can fall outside 0..255 here and are left to
        // ByteOf.
        const float q = float(i - lo) / float(hi - lo) * 255.0f;
        table[i] = ByteOf(double(q) + 0.5);
    }
}

// The cumulative 8-bit equalisation table, capped at 255.
void Cumulative(const int64_t* h, double divisor, int table[256])
{
    // The divisor is the count an even histogram would have per level. With 25600 counted values
    // it is 100, so a level with 12800 values at or below it maps to 128. A divisor of zero gives
    // a table of zeros instead of a division by zero.
    int64_t c = 0;
    for (int i = 0; i < 256; ++i)
    {
        c += h[i];
        table[i] = divisor > 0 ? ByteOf(double(float(c)) / divisor + 0.5) : 0;
    }
}

// The callers pass 1 / gamma as the exponent. Black and white stay fixed, since 0 and 1 are
// unchanged by a positive power. For gamma 2 the exponent is 0.5, and level 64 becomes sqrt(64 /
// 255) * 255, about 128.
void GammaTable(double exponent, int table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = ByteOf(std::pow(i / 255.0, exponent) * 255.0 + 0.5);
}

// NaN is the one value that differs from itself; std::clamp would let it through, so it is
// replaced by the neutral 1.0. The lower limit of 0.2 also turns zero and negative input into
// something that can be inverted to an exponent.
double ClampGamma(double g)
{
    return g == g ? std::clamp(g, 0.2, 5.0) : 1.0;
}

// How many counted values lie at or below a bin: an array over the bins when the span is small, else the
// sorted bins themselves, searched.
class CumulativeCounts
{
  public:
    // An empty m_counts is what tells the other methods to use the sorted list. The calls have to
    // come in order: Add for all values, Finish once, then UpTo. A second Finish would accumulate
    // the array twice.
    explicit CumulativeCounts(uint64_t bins)
    {
        if (bins <= kMaxTableEntries) m_counts.assign(size_t(bins), 0);
    }
    // In array mode the bin is an unchecked index, so it must lie in 0..bins - 1. Equalize ensures
    // this by skipping values below the minimum and capping the rest at the maximum.
    void Add(int64_t bin)
    {
        if (m_counts.empty())
            m_sorted.push_back(bin);
        else
            ++m_counts[size_t(bin)];
    }
    // The running sum turns counts of 2, 0, 3 into 2, 2, 5, so that UpTo needs one read. In list
    // mode sorting is what makes the binary search valid.
    void Finish()
    {
        if (m_counts.empty())
            std::sort(m_sorted.begin(), m_sorted.end());
        else
            for (size_t j = 1; j < m_counts.size(); ++j)
                m_counts[j] += m_counts[j - 1];
    }
    // In list mode the position just past the last entry equal to the bin is the count wanted: for
    // the bins 4, 4, 9, UpTo(4) and UpTo(5) give 2 and UpTo(9) gives 3. An empty list gives 0.
    int64_t UpTo(int64_t bin) const
    {
        if (!m_counts.empty()) return m_counts[size_t(bin)];
        return std::upper_bound(m_sorted.begin(), m_sorted.end(), bin) - m_sorted.begin();
    }

  private:
    // Holds counts per bin until Finish and cumulative counts afterwards.
    std::vector<int64_t> m_counts;
    // Holds one entry per counted pixel, so its size follows the number of selected pixels and not
    // the width of the value range.
    std::vector<int64_t> m_sorted;
};
} // namespace

// n / sqrt(n) is the square root of the area, so a level in a 100 by 100 area must hold more than
// 100 pixels to count as occupied. With a region, the area is that of its rectangle, not its
// number of selected pixels. The corners are inclusive, hence the + 1, and an empty area gives 0
// instead of 0 / 0.
double CImageProc::LevelThreshold() const
{
    const CRect r = m_pRegion ? m_pRegion->GetRegionRect() : m_rect;
    const double n = double(int64_t(r.right) - r.left + 1) * double(int64_t(r.bottom) - r.top + 1);
    return n > 0 ? n / std::sqrt(n) : 0.0;
}

// Unlike LevelThreshold, this takes the region's actual pixel count. A region that reports 0
// pixels falls back to the area of m_rect, as does having no region at all.
double CImageProc::EqualizeCount() const
{
    if (m_pRegion && m_pRegion->GetPixels() != 0) return double(m_pRegion->GetPixels());
    return double(int64_t(m_rect.right) - m_rect.left + 1) * double(int64_t(m_rect.bottom) - m_rect.top + 1);
}

// Byte images are stretched between the levels that pass LevelThreshold, wider ones between the
// lowest and highest values found. Equalize and EqualizePerChannel also run this as their second
// pass, so a change here alters their results too.
MCImage* CImageProc::AutoLevels()
{
    if (!Handled(m_pImage)) return nullptr;
    if (m_pImage->GetImageBitCount() == 8 && m_pImage->IsColorImage())
        return ThroughColour([](CImageProc& p) { return p.AutoLevels(); });
    const double T = LevelThreshold();
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (P::kColour)
                       {
                           // The histograms are taken from the image and the region; m_rect is not
                           // passed to them. Each channel gets its own span, so the balance
                           // between the channels can shift, whereas AutoContrast uses one table
                           // for all of them.
                           int h[3][256], table[3][256];
                           m_pImage->GetRedComponent(m_pRegion, h[0]);
                           m_pImage->GetGreenComponent(m_pRegion, h[1]);
                           m_pImage->GetBlueComponent(m_pRegion, h[2]);
                           for (int c = 0; c < 3; ++c)
                               LevelStretch(h[c], T, table[c]);
                           ForSelected(job,
                                       [&](int x, int y)
                                       {
                                           for (int c = 0; c < 3; ++c)
                                               plane.Put(x, y, c, table[c][plane.Get(x, y, c)]);
                                       });
                       }
                       else if constexpr (P::kByte)
                       {
                           int h[256], table[256];
                           m_pImage->GetLuminosity(m_pRegion, h);
                           LevelStretch(h, T, table);
                           ForSelected(job,
                                       [&](int x, int y) { plane.Put(x, y, 0, table[plane.Get(x, y)]); });
                       }
                       else
                       {
                           // The lowest and highest occupied bins of the selected pixels of the whole image;
                           // no histogram is needed for that, however wide the range.
                           const int64_t m = job.lo, M = job.hi, r = M - m;
                           // The extreme starting values mark that nothing has been found yet. One
                           // pixel is enough to occupy a bin here; no count threshold applies as
                           // it does in LevelStretch.
                           int64_t lo = INT64_MAX, hi = INT64_MIN;
                           for (int y = 0; y < job.height; ++y)
                               for (int x = 0; x < job.width; ++x)
                               {
                                   if (!job.Selected(x, y)) continue;
                                   const int64_t v = plane.Get(x, y);
                                   if (v < m) continue;
                                   const int64_t bin = std::min(v, M) - m;
                                   // The top bin cannot become lo and bin 0 cannot become hi,
                                   // matching the ranges of the two scans in LevelStretch.
                                   if (bin <= r - 1) lo = std::min(lo, bin);
                                   if (bin >= 1) hi = std::max(hi, bin);
                               }
                           // If all counted pixels sit in the top bin, lo was never set and falls
                           // back to 0; if all sit in bin 0, the same goes for hi. A range of a
                           // single value sets both to 0.
                           if (lo == INT64_MAX || r < 1) lo = 0;
                           if (hi == INT64_MIN || r < 1) hi = 0;
                           // Keeps the divisor below at 1 or more when both ends fall on the same
                           // bin.
                           const int64_t hi2 = lo == hi ? hi + 1 : hi;
                           const RangeMap map(m, M,
                                              [=](int64_t j)
                                              {
                                                  // With a range of 0..4095, lo = 1000 and hi = 3000,
                                                  // offset 2000 gives 0.5 * 4095 = 2047.5 and becomes
                                                  // 2048.
                                                  const float q = float(j - lo) / float(hi2 - lo) * float(r);
                                                  return std::clamp(m + Trunc(double(q) + 0.5), m, M);
                                              });
                           ForSelected(job, [&](int x, int y) { plane.Put(x, y, 0, map(plane.Get(x, y))); });
                       }
                   });
}

// One table, taken from the luminosity histogram, is applied to all channels alike, so the
// channels are not stretched against each other. A grey image has a single channel, for which
// AutoLevels already does the job.
MCImage* CImageProc::AutoContrast()
{
    if (!Handled(m_pImage)) return nullptr;
    const Format f = FormatOf(m_pImage);
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([](CImageProc& p) { return p.AutoContrast(); });
    // The palette test has to come before this line. A palette image is Grey8 too, and AutoLevels
    // would stretch its channels separately.
    if (f != Format::Rgb24 && f != Format::Rgba32) return AutoLevels();
    const double T = LevelThreshold();
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       int h[256], table[256];
                       m_pImage->GetLuminosity(m_pRegion, h);
                       LevelStretch(h, T, table);
                       ForSelected(job,
                                   [&](int x, int y)
                                   {
                                       for (int c = 0; c < plane.kChannels; ++c)
                                           plane.Put(x, y, c, table[plane.Get(x, y, c)]);
                                   });
                   });
}

// Palette images are inverted through their palette and the rest through their pixels. The region
// and the rectangle therefore matter only in the second case, because a palette entry is shared by
// all pixels that hold its index.
MCImage* CImageProc::Invert()
{
    if (!Handled(m_pImage)) return nullptr;
    const unsigned bits = m_pImage->GetImageBitCount();
    if ((bits == 8 || bits == 16) && m_pImage->IsColorImage())
    {
        // Palette colour: the palette of the whole image is complemented, the indices stay.
        MCImage* copy = CreateImageCopy();
        if (!copy) return nullptr;
        // An 8-bit index can address 256 entries; for 16 bits the palette's own size has to be
        // asked for.
        const unsigned entries = bits == 8 ? 256u : copy->GetPaletteSize();
        tagINVRGBQUAD* pal = copy->GetImagePalette();
        for (unsigned i = 0; i < entries; ++i)
        {
            pal[i].rgbRed = uint8_t(255 - pal[i].rgbRed);
            pal[i].rgbGreen = uint8_t(255 - pal[i].rgbGreen);
            pal[i].rgbBlue = uint8_t(255 - pal[i].rgbBlue);
        }
        return copy;
    }
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (P::kByte)
                           ForSelected(job,
                                       [&](int x, int y)
                                       {
                                           for (int c = 0; c < P::kChannels; ++c)
                                               plane.Put(x, y, c, 255 - plane.Get(x, y, c));
                                       });
                       else
                       {
                           // min + max - v mirrors the header range; a value outside it mirrors past the
                           // other end and is held to what the pixel can hold rather than wrapped.
                           int64_t tlo, thi;
                           TypeLimits(job.format, tlo, thi);
                           // With a range of 0..1000 in an unsigned 16-bit image, 200 becomes 800.
                           // A stored 1500 gives -500 and is held at 0.
                           const int64_t sum = job.lo + job.hi;
                           ForSelected(job, [&](int x, int y)
                                       { plane.Put(x, y, 0, std::clamp(sum - plane.Get(x, y), tlo, thi)); });
                       }
                   });
}

// Equalisation takes two passes: values are first replaced by their scaled cumulative count, then
// the outcome is spread over the full range. Byte formats keep the first pass in a temporary image
// and let AutoLevels do the second; wider formats compute both passes per pixel without a
// temporary.
MCImage* CImageProc::Equalize()
{
    if (!Handled(m_pImage)) return nullptr;
    const Format f = FormatOf(m_pImage);
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([](CImageProc& p) { return p.Equalize(); });
    const double N = EqualizeCount();
    if (f == Format::Grey8 || f == Format::Rgb24 || f == Format::Rgba32)
    {
        MCImage* step = Process(m_pImage, m_pRegion, m_rect,
                                [&](const Job& job, const auto& plane)
                                {
                                    constexpr int C = std::decay_t<decltype(plane)>::kChannels;
                                    // All channels are pooled in one histogram and share one
                                    // table. Each pixel is counted C times, so the divisor below
                                    // carries the factor C: for three channels and N = 25600 it is
                                    // 300, not 100.
                                    int64_t h[256] = {};
                                    ForSelected(job,
                                                [&](int x, int y)
                                                {
                                                    for (int c = 0; c < C; ++c)
                                                        ++h[plane.Get(x, y, c)];
                                                });
                                    int table[256];
                                    Cumulative(h, C * N / 256.0, table);
                                    ForSelected(job,
                                                [&](int x, int y)
                                                {
                                                    for (int c = 0; c < C; ++c)
                                                        plane.Put(x, y, c, table[plane.Get(x, y, c)]);
                                                });
                                });
        if (!step) return nullptr;
        CImageProc levels(step, m_pRegion);
        // The second pass has to cover the same rectangle as the first, and the new processor is
        // given just the image and the region.
        levels.SetRect(m_rect);
        MCImage* result = levels.AutoLevels();
        // The intermediate image belongs to this method. It can go only after AutoLevels has read
        // it, and it is released even when that call returns null.
        delete step;
        return result;
    }
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (!P::kByte)
                       {
                           const int64_t m = job.lo, M = job.hi, r = M - m;
                           // Cumulative counts of the selected pixels of the whole image, one bin per value.
                           CumulativeCounts counts(uint64_t(r) + 1);
                           for (int y = 0; y < job.height; ++y)
                               for (int x = 0; x < job.width; ++x)
                                   if (job.Selected(x, y))
                                   {
                                       const int64_t v = plane.Get(x, y);
                                       if (v >= m) counts.Add(std::min(v, M) - m);
                                   }
                           counts.Finish();
                           // The average number of pixels per value. With N = 10000 and r = 4095
                           // it is about 2.44, so a value with 5000 pixels at or below it gets
                           // rank 2048, and the highest value gets 4096, one more than r.
                           const double per = N / (double(r) + 1.0);
                           // Ranks run from 0 to about r + 1; they stay 64-bit, since a pixel cannot always
                           // hold them.
                           const RangeMap rank(
                               m, M,
                               [&](int64_t j)
                               { return per > 0 ? Trunc(double(float(counts.UpTo(j))) / per + 0.5) : 0; });
                           // Gives the value a pixel would have after the first pass: its rank if
                           // it is selected and inside the rectangle, otherwise its stored value.
                           // The range scan and the final write both use it, so they agree on the
                           // ranked image.
                           const auto first = [&](int x, int y)
                           {
                               const int64_t v = plane.Get(x, y);
                               const bool mapped = x >= job.rect.left && x <= job.rect.right &&
                                                   y >= job.rect.top && y <= job.rect.bottom &&
                                                   job.Selected(x, y);
                               return mapped ? rank(v) : v;
                           };
                           // The range of the ranked image, as the header of a stored one would record it.
                           int64_t lo2 = INT64_MAX, hi2 = INT64_MIN;
                           // The scan covers the whole image, so pixels left unmapped also widen
                           // the range over which the ranks are spread.
                           for (int y = 0; y < job.height; ++y)
                               for (int x = 0; x < job.width; ++x)
                               {
                                   const int64_t u = first(x, y);
                                   lo2 = std::min(lo2, u);
                                   hi2 = std::max(hi2, u);
                               }
                           if (job.format == Format::Unsigned16 || job.format == Format::Unsigned32)
                           {
                               // An unsigned image whose highest value fits in a byte is treated
                               // as spanning 0..255. A ranked range of 10..180 becomes 0..255, so
                               // rank 180 ends at 180 / 255 of the range and not at its top.
                               if (hi2 < 255)
                                   lo2 = 0, hi2 = 255;
                               else if (hi2 == 255)
                                   lo2 = 0;
                           }
                           const int64_t span = hi2 - lo2;
                           const RangeMap spread(lo2, hi2,
                                                 [=](int64_t i)
                                                 {
                                                     // A ranked image of one value has no span to divide
                                                     // by, so that value is kept, held inside m..M.
                                                     if (span == 0) return std::clamp(lo2 + i, m, M);
                                                     // With lo2 = 0, hi2 = 4096 and an output range of
                                                     // 0..4095, rank 2048 gives 0.5 * 4095 = 2047.5 and
                                                     // becomes 2048.
                                                     const float q = float(i) / float(span) * float(r);
                                                     return std::clamp(m + Trunc(double(q) + 0.5), m, M);
                                                 });
                           ForSelected(job, [&](int x, int y) { plane.Put(x, y, 0, spread(first(x, y))); });
                           // This has to follow the last Put, since the range depends on the
                           // pixels just written.
                           job.result->CalculateMinMaxValues();
                       }
                   });
}

// Works in the same two passes as the byte branch of Equalize, but with a histogram and a table
// for each channel, so the colour balance can shift.
MCImage* CImageProc::EqualizePerChannel()
{
    if (!Handled(m_pImage)) return nullptr;
    const Format f = FormatOf(m_pImage);
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([](CImageProc& p) { return p.EqualizePerChannel(); });
    // With a single channel there is nothing to separate. Palette images must be diverted before
    // this line, or Equalize would pool their channels.
    if (f != Format::Rgb24 && f != Format::Rgba32) return Equalize();
    const double N = EqualizeCount();
    MCImage* step = Process(m_pImage, m_pRegion, m_rect,
                            [&](const Job& job, const auto& plane)
                            {
                                int64_t h[3][256] = {};
                                ForSelected(job,
                                            [&](int x, int y)
                                            {
                                                for (int c = 0; c < 3; ++c)
                                                    ++h[c][plane.Get(x, y, c)];
                                            });
                                int table[3][256];
                                // Each histogram counts a pixel once, so the divisor has no
                                // channel factor here.
                                for (int c = 0; c < 3; ++c)
                                    Cumulative(h[c], N / 256.0, table[c]);
                                ForSelected(job,
                                            [&](int x, int y)
                                            {
                                                for (int c = 0; c < 3; ++c)
                                                    plane.Put(x, y, c, table[c][plane.Get(x, y, c)]);
                                            });
                            });
    if (!step) return nullptr;
    CImageProc levels(step, m_pRegion);
    levels.SetRect(m_rect);
    MCImage* result = levels.AutoLevels();
    // The temporary image is released after the second pass has read it, whether or not that pass
    // gave a result.
    delete step;
    return result;
}

MCImage* CImageProc::GammaCorrection(double dGamma)
{
    if (!Handled(m_pImage)) return nullptr;
    const double g = ClampGamma(dGamma);
    // The 16-bit exception prevents endless recursion: the overload with three gammas sends 16-bit
    // formats back here. Clamping g again over there changes nothing.
    if (m_pImage->IsColorImage() && m_pImage->GetImageBitCount() != 16) return GammaCorrection(g, g, g);
    // Gamma above 1 gives an exponent below 1, which raises the middle values and so brightens the
    // image.
    const double p = 1.0 / g;
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (P::kByte)
                       {
                           int table[256];
                           GammaTable(p, table);
                           ForSelected(job,
                                       [&](int x, int y)
                                       {
                                           for (int c = 0; c < P::kChannels; ++c)
                                               plane.Put(x, y, c, table[plane.Get(x, y, c)]);
                                       });
                       }
                       else
                       {
                           const int64_t m = job.lo, M = job.hi;
                           const double r = double(M - m);
                           const RangeMap map(m, M,
                                              [=](int64_t j)
                                              {
                                                  // A range of one value would otherwise divide zero
                                                  // by zero.
                                                  if (r == 0) return m;
                                                  // The offset is scaled to 0..1, raised and scaled
                                                  // back. With a range of -1000..3000 and gamma 2, a
                                                  // pixel of 0 has j = 1000: sqrt(0.25) * 4000 - 1000
                                                  // = 1000. The fraction is cut off here, while the
                                                  // byte table rounds.
                                                  const double v = std::pow(double(j) / r, p) * r + double(m);
                                                  return std::clamp(Trunc(v), m, M);
                                              });
                           ForSelected(job, [&](int x, int y) { plane.Put(x, y, 0, map(plane.Get(x, y))); });
                       }
                   });
}

// Each gamma applies to the channel of the same index. Images without separate channels use
// dGamma0 and ignore the other two.
MCImage* CImageProc::GammaCorrection(double dGamma0, double dGamma1, double dGamma2)
{
    if (!Handled(m_pImage)) return nullptr;
    const double g[3] = {ClampGamma(dGamma0), ClampGamma(dGamma1), ClampGamma(dGamma2)};
    const Format f = FormatOf(m_pImage);
    // Palette images have to leave here, before the format test below, which would send them back
    // to the overload with one gamma.
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([&](CImageProc& p) { return p.GammaCorrection(g[0], g[1], g[2]); });
    if (f != Format::Rgb24 && f != Format::Rgba32) return GammaCorrection(g[0]);
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       int table[3][256];
                       for (int c = 0; c < 3; ++c)
                           GammaTable(1.0 / g[c], table[c]);
                       ForSelected(job,
                                   [&](int x, int y)
                                   {
                                       for (int c = 0; c < 3; ++c)
                                           plane.Put(x, y, c, table[c][plane.Get(x, y, c)]);
                                   });
                   });
}
