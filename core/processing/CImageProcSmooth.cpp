// Box-window filters: blur, local averaging, sharpening and unsharp masking.
#include "CImageProc.h"
#include "CImageProcDetail.h"

#include <vector>

using namespace imageproc;

namespace
{
// Calls at(x, y, sums, count) for every pixel of the rectangle with the per-channel sums of its window,
// the square of radius r clipped to the rectangle. Column sums follow the rows down, so each pixel costs
// a constant number of additions whatever the radius. Sums are 64-bit: 32-bit values overflow anything
// narrower.
template <typename P, typename At> void BoxSweep(const Job& job, const P& plane, int r, At&& at)
{
    constexpr int N = P::kChannels;
    const CRect& R = job.rect;
    const int w = job.RectWidth();
    std::vector<int64_t> column(size_t(w) * N, 0);
    auto addRow = [&](int y, int sign)
    {
        for (int x = R.left; x <= R.right; ++x)
            for (int c = 0; c < N; ++c)
                column[size_t(x - R.left) * N + c] += sign * plane.Get(x, y, c);
    };
    for (int y = R.top; y <= std::min(R.bottom, R.top + r); ++y)
        addRow(y, 1);
    for (int y = R.top; y <= R.bottom; ++y)
    {
        if (y > R.top)
        {
            // The window's rows move down by one.
            if (int64_t(y) - r - 1 >= R.top) addRow(y - r - 1, -1);
            if (int64_t(y) + r <= R.bottom) addRow(y + r, 1);
        }
        const int64_t rows =
            std::min<int64_t>(R.bottom, int64_t(y) + r) - std::max<int64_t>(R.top, int64_t(y) - r) + 1;
        int64_t sum[N] = {};
        for (int x = R.left; x <= std::min<int64_t>(R.right, int64_t(R.left) + r); ++x)
            for (int c = 0; c < N; ++c)
                sum[c] += column[size_t(x - R.left) * N + c];
        for (int x = R.left; x <= R.right; ++x)
        {
            if (x > R.left)
            {
                if (int64_t(x) - r - 1 >= R.left)
                    for (int c = 0; c < N; ++c)
                        sum[c] -= column[size_t(x - r - 1 - R.left) * N + c];
                if (int64_t(x) + r <= R.right)
                    for (int c = 0; c < N; ++c)
                        sum[c] += column[size_t(x + r - R.left) * N + c];
            }
            const int64_t cols =
                std::min<int64_t>(R.right, int64_t(x) + r) - std::max<int64_t>(R.left, int64_t(x) - r) + 1;
            at(x, y, sum, rows * cols);
        }
    }
}

// A radius larger than the image changes nothing further, and keeps x + r inside int.
int Radius(const Job& job, int r)
{
    return std::min(r, std::max(job.width, job.height));
}

// Process over the selected pixels, each handed to at(job, plane, x, y, sums, count) with its window of
// radius r (BoxSweep); a negative radius changes nothing.
template <typename At>
MCImage* SweepSelected(MCImage* image, MCRegion* region, const CRect& rect, int r, At&& at)
{
    return Process(image, region, rect,
                   [&](const Job& job, const auto& plane)
                   {
                       if (r < 0) return;
                       BoxSweep(job, plane, Radius(job, r),
                                [&](int x, int y, const int64_t* sum, int64_t n)
                                {
                                    if (job.Selected(x, y)) at(job, plane, x, y, sum, n);
                                });
                   });
}
} // namespace

MCImage* CImageProc::Blur(int nRadius)
{
    return SweepSelected(m_pImage, m_pRegion, m_rect, nRadius,
                         [](const Job& job, const auto& plane, int x, int y, const int64_t* sum, int64_t n)
                         {
                             for (int c = 0; c < plane.kChannels; ++c)
                                 plane.Put(x, y, c, RoundClamp(double(sum[c]) / double(n), job.lo, job.hi));
                         });
}

MCImage* CImageProc::LocalAveraging(int nRadius, int nThreshold)
{
    return SweepSelected(m_pImage, m_pRegion, m_rect, nRadius,
                         [&](const Job& job, const auto& plane, int x, int y, const int64_t* sum, int64_t n)
                         {
                             constexpr int N = std::decay_t<decltype(plane)>::kChannels;
                             // A lone pixel has no neighbours to average.
                             if (n < 2) return;
                             int64_t mean[N];
                             for (int c = 0; c < N; ++c)
                             {
                                 const int64_t v = plane.Get(x, y, c);
                                 mean[c] = RoundClamp(double(sum[c] - v) / double(n - 1), job.lo, job.hi);
                                 // Every channel must be close to its neighbours' mean.
                                 if (!(std::abs(mean[c] - v) < int64_t(nThreshold))) return;
                             }
                             for (int c = 0; c < N; ++c)
                                 plane.Put(x, y, c, mean[c]);
                         });
}

MCImage* CImageProc::Sharpen(int nRadius)
{
    return SweepSelected(m_pImage, m_pRegion, m_rect, nRadius,
                         [](const Job& job, const auto& plane, int x, int y, const int64_t* sum, int64_t n)
                         {
                             for (int c = 0; c < plane.kChannels; ++c)
                             {
                                 // Centre weight n, every neighbour -1: the weights sum to 1.
                                 const int64_t v = plane.Get(x, y, c);
                                 const double s = double(n) * double(v) - double(sum[c] - v);
                                 plane.Put(x, y, c, RoundClamp(s, job.lo, job.hi));
                             }
                         });
}

MCImage* CImageProc::Unsharp(int nRadius, int nAmount, int nThreshold)
{
    const double p = nAmount / 100.0;
    return SweepSelected(m_pImage, m_pRegion, m_rect, nRadius,
                         [&](const Job& job, const auto& plane, int x, int y, const int64_t* sum, int64_t n)
                         {
                             for (int c = 0; c < plane.kChannels; ++c)
                             {
                                 const int64_t v = plane.Get(x, y, c);
                                 const double mean = double(sum[c]) / double(n);
                                 const int64_t u = TruncClamp(double(v) * (1 + p) - mean * p, job.lo, job.hi);
                                 if (std::abs(u - v) > int64_t(nThreshold)) plane.Put(x, y, c, u);
                             }
                         });
}
