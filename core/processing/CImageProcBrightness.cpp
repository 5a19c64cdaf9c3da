// Brightness and contrast through one lookup table per call, with an optional histogram of the result.
#include "CImageProc.h"
#include "CImageProcDetail.h"

using namespace imageproc;

namespace
{
// The 8-bit grey table: a shift, then a compression toward the middle of 0..255 and, for a positive
// contrast, an expansion past both ends.
void GreyTable(double B, double C, int table[256])
{
    // B is a percentage of 255, so 20 shifts by 51 and the byte 230 becomes 281, held to 255.
    // Detail clamped away here is gone before the contrast step.
    const double o = B / 100.0 * 255.0;
    for (int v = 0; v < 256; ++v)
        table[v] = ByteOf(v + o);
    if (C == 0) return;
    // With C = 50, x is 64.25, so lo is 64 and hi is 190, and 0..255 is squeezed into 64..190. At
    // C = 100 the ends cross to 128 and 127, a falling slope that the expansion below turns back.
    const double x = 127.5 * std::fabs(C) / 100.0 + 0.5;
    const int64_t lo = Trunc(x), hi = Trunc(255.0 - x);
    for (int v = 0; v < 256; ++v)
        table[v] = ByteOf((table[v] - 255) * (double(hi - lo) / 255.0) + double(hi) + 0.5);
    if (C <= 0) return;
    const double m = C / 100.0 * 255.0;
    // The contrast is a whole number, so lo and hi never meet and the divisor is not zero: 99
    // gives 126 and 128, 100 gives 128 and 127. At C = 50 the value 64 goes to -127 and 190 to
    // 382, so both ends are clipped. At C = 100 shifted bytes up to 127 become 0 and the rest 255.
    const int64_t L = Trunc(0.5 - m), H = Trunc(255.0 - (0.5 - m));
    for (int v = 0; v < 256; ++v)
        table[v] = ByteOf((table[v] - hi) * (double(L - H) / double(lo - hi)) + double(H) + 0.5);
}

// The colour table: the same shift, then the contrast acts on the span mn..mx that the shifted bytes of
// the selected pixels actually cover.
void ColourTable(double C, int mn, int mx, int table[256])
{
    // A single shared value has no span to divide by. Contrast then changes nothing, and the
    // selected bytes keep their shifted value mx.
    if (mx == mn)
    {
        for (int v = 0; v < 256; ++v)
            table[v] = mx;
        return;
    }
    const double d = mx - mn;
    const double k = d / 2.0 * std::fabs(C) / 100.0;
    // For a span 50..150 and C = 50, k is 25 and the span shrinks to 74..125. The half units keep
    // hi above lo up to a contrast of 100, where a span 0..200 still gives 99 and 100, so the
    // expansion has a divisor.
    const int64_t lo = Trunc(mn + k - 0.5), hi = Trunc(mx + 0.5 - k);
    for (int v = 0; v < 256; ++v)
        table[v] = ByteOf((table[v] - mn) * (double(hi - lo) / d) + double(lo) + 0.5);
    if (C <= 0) return;
    const double e = d * C / 100.0 + 0.5;
    // In the same example e is 50.5, so 74 goes to 0 and 125 to 200: the span 50..150 ends as
    // 0..200.
    const int64_t L = Trunc(mn - e), H = Trunc(mx + e);
    for (int v = 0; v < 256; ++v)
        table[v] = ByteOf((table[v] - lo) * (double(H - L) / double(hi - lo)) + double(L) + 0.5);
}
} // namespace

// Process makes the copy, and the pixel type picks the branch: colour bytes, grey bytes or wider
// grey values. Brightness is applied before contrast in each branch. The percentages are not
// limited here; the clamps in the tables keep the results in range.
MCImage* CImageProc::BrightnessContrast(short nBrightness, short nContrast, int* pHistogram)
{
    if (!Handled(m_pImage)) return nullptr;
    // MONOCHROME1 shows low values bright, so brightening lowers the stored values.
    const double B = m_pImage->IsMonochrome1() ? -double(nBrightness) : double(nBrightness);
    const double C = nContrast;
    MCImage::GreateGrayArray();
    return Process(
        m_pImage, m_pRegion, m_rect,
        [&](const Job& job, const auto& plane)
        {
            using P = std::decay_t<decltype(plane)>;
            if constexpr (P::kColour)
            {
                int table[256];
                const double o = B / 100.0 * 255.0;
                for (int v = 0; v < 256; ++v)
                    table[v] = ByteOf(v + o);
                if (C != 0)
                {
                    // The scan reads shifted bytes, so it must come after the shift and before
                    // ColourTable overwrites the table. One span serves all three channels.
                    int mn = 255, mx = 0;
                    ForSelected(job,
                                [&](int x, int y)
                                {
                                    for (int c = 0; c < 3; ++c)
                                    {
                                        const int b = table[plane.Get(x, y, c)];
                                        mn = std::min(mn, b);
                                        mx = std::max(mx, b);
                                    }
                                });
                    ColourTable(C, mn, mx, table);
                }
                if (pHistogram) std::fill(pHistogram, pHistogram + 256, 0);
                ForSelected(job,
                            [&](int x, int y)
                            {
                                int b[3];
                                for (int c = 0; c < 3; ++c)
                                    plane.Put(x, y, c, b[c] = table[plane.Get(x, y, c)]);
                                // The new bytes form one 24-bit index with channel 0 highest: 10,
                                // 20, 30 reads entry 660510 of m_Gray, which names the bin.
                                if (pHistogram)
                                    ++pHistogram[MCImage::m_Gray[(b[0] << 16) | (b[1] << 8) | b[2]]];
                            });
            }
            else if constexpr (P::kByte)
            {
                int table[256];
                GreyTable(B, C, table);
                if (pHistogram) std::fill(pHistogram, pHistogram + 256, 0);
                ForSelected(job,
                            [&](int x, int y)
                            {
                                const int v = table[plane.Get(x, y)];
                                plane.Put(x, y, 0, v);
                                if (pHistogram) ++pHistogram[v];
                            });
            }
            else
            {
                const int64_t m = job.lo, M = job.hi, n = M - m;
                // The shift scales with the number of values: 25 percent of the range 0..4095 is
                // 1024.
                const double o = B / 100.0 * (double(n) + 1.0);
                // Compression and expansion constants; with max = min every value is max.
                const double k = double(n) / 2.0 * std::fabs(C) / 100.0;
                // For 0..4095 at C = 50, k is 1023.75 and the range shrinks to 1023..3071.
                const int64_t lo = Trunc(m + k - 0.5), hi = Trunc(M + 0.5 - k);
                const double e = double(n) * C / 100.0 + 0.5;
                const int64_t L = Trunc(m - e), H = Trunc(M + e);
                const auto clampRange = [=](double v) { return TruncClamp(v, m, M); };
                const RangeMap map(m, M,
                                   [=](int64_t i)
                                   {
                                       int64_t t = clampRange(double(m + i) + o);
                                       if (C == 0) return t;
                                       // The next step divides by n, which is zero in this case.
                                       if (M == m) return M;
                                       t = clampRange(double(t - m) * (double(hi - lo) / double(n)) +
                                                      double(lo) + 0.5);
                                       if (C < 0) return t;
                                       return clampRange(double(t - lo) * (double(H - L) / double(hi - lo)) +
                                                         double(L) + 0.5);
                                   });
                // The caller sized the histogram by the header's own range; nothing is counted past it.
                const int64_t hMin = job.headerMin, bins = job.headerMax - job.headerMin + 1;
                // An inverted header makes bins zero or negative; the mapping then still runs over
                // the type's range, but nothing is cleared or counted.
                if (pHistogram && bins > 0) std::fill(pHistogram, pHistogram + bins, 0);
                // Values outside the header range are no index: they pass through and are not counted.
                ForSelected(job,
                            [&](int x, int y)
                            {
                                const int64_t v = plane.Get(x, y);
                                if (v < m || v > M) return;
                                // AtIndex does not clamp its index, so it depends on the range
                                // test just above.
                                const int64_t t = map.AtIndex(v - m);
                                plane.Put(x, y, 0, t);
                                if (pHistogram && t - hMin >= 0 && t - hMin < bins) ++pHistogram[t - hMin];
                            });
            }
        });
}
