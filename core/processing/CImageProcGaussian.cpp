// Separable Gaussian blur with the kernel renormalised wherever the processing rectangle cuts it.
#include "CImageProc.h"
#include "CImageProcDetail.h"

#include <vector>

using namespace imageproc;

MCImage* CImageProc::Gaussian(double dSigma)
{
    return Process(
        m_pImage, m_pRegion, m_rect,
        [&](const Job& job, const auto& plane)
        {
            using P = std::decay_t<decltype(plane)>;
            constexpr int N = P::kChannels;
            // Neither a zero, negative nor undefined width blurs anything.
            if (!(dSigma > 0)) return;
            // Taps past the rectangle are dropped anyway, so the radius never needs to exceed the image.
            const double reach = std::min(dSigma * 2, double(std::max(job.width, job.height)));
            const int r = int(reach);
            // The constant factor of the density cancels in the normalisation and is left out. The base
            // is the system's 2.718, kept so results match earlier versions.
            std::vector<double> weight(size_t(2 * r + 1));
            for (int m = 0; m <= 2 * r; ++m)
            {
                const double d = m - r;
                weight[size_t(m)] = std::pow(2.718, -(d * d) / (2 * dSigma * dSigma));
            }
            // Byte pixels (grey and colour) are held to 0..255, wider grey values to the header range.
            const int64_t lo = P::kByte ? 0 : job.lo, hi = P::kByte ? 255 : job.hi;
            const CRect& R = job.rect;

            auto pass = [&](const P& in, bool vertical)
            {
                for (int y = R.top; y <= R.bottom; ++y)
                    for (int x = R.left; x <= R.right; ++x)
                    {
                        if (!job.Selected(x, y)) continue;
                        const int at = vertical ? y : x;
                        const int first = vertical ? R.top : R.left, last = vertical ? R.bottom : R.right;
                        const int m0 = std::max(0, first - (at - r)), m1 = std::min(2 * r, last - (at - r));
                        double sum[N] = {}, total = 0;
                        for (int m = m0; m <= m1; ++m)
                        {
                            const int u = vertical ? x : at - r + m, v = vertical ? at - r + m : y;
                            for (int c = 0; c < N; ++c)
                                sum[c] += weight[size_t(m)] * double(in.Get(u, v, c));
                            total += weight[size_t(m)];
                        }
                        if (!(total > 0)) continue;
                        for (int c = 0; c < N; ++c)
                            plane.Put(x, y, c, RoundClamp(sum[c] / total, lo, hi));
                    }
            };
            // Horizontal from the source; vertical from a copy of the horizontally blurred result, which
            // holds the source values at unselected pixels.
            const size_t bytes = size_t(job.result->GetImageSize()) - job.result->GetImageInfoSize();
            std::vector<unsigned char> temp(bytes);
            pass(plane, false);
            std::memcpy(temp.data(), plane.dst, bytes);
            P blurred = plane;
            blurred.src = temp.data();
            pass(blurred, true);
        });
}
