// User-defined convolution masks: kernels applied one after another, or all on the source and combined.
#include "CImageProc.h"
#include "CImageProcDetail.h"

#include <limits>
#include <vector>

using namespace imageproc;

namespace
{
// The cells of the 7 x 7 grid a size code uses: offsets lo..hi around the centre cell [3][3]. Code 0 is
// the 2 x 2 window reaching one pixel up and one left.
struct Window
{
    int lo, hi;
};

bool WindowOf(int code, Window& w)
{
    if (code < 0 || code > 3) return false;
    w = code == 0 ? Window{-1, 0} : Window{-code, code};
    return true;
}

// A list the processor can read safely: a known size code and arrays for every kernel it names.
bool Usable(const tagMASKLIST& list, Window& w)
{
    if (!WindowOf(list.nMaskSize, w) || list.nMaskNum < 1) return false;
    return list.Mask && list.nDivider && list.nOffset;
}

// Grid row dy + 3 weighs image row y + dy and grid column dx + 3 weighs column x + dx.
inline int Cell(const tagMASKLIST& list, int k, int dy, int dx)
{
    return list.Mask[k][3 + dy][3 + dx];
}

// The kernel's value at (x, y) for channel c of `in`: the weighted sum of the window clipped to the
// rectangle, divided by the divider scaled to the weight left in the window; a kernel whose weights cancel
// is used undivided. Products of 32-bit pixels and coefficients need more than 64 bits.
template <typename P>
double KernelValue(const Job& job, const P& in, const tagMASKLIST& list, const Window& w, int k, int64_t all,
                   int x, int y, int c)
{
    using Acc = std::conditional_t<sizeof(typename P::Value) == 4, __int128, int64_t>;
    const CRect& R = job.rect;
    Acc s = 0;
    int64_t weight = 0;
    const int dy0 = std::max(w.lo, R.top - y), dy1 = std::min(w.hi, R.bottom - y);
    const int dx0 = std::max(w.lo, R.left - x), dx1 = std::min(w.hi, R.right - x);
    for (int dy = dy0; dy <= dy1; ++dy)
        for (int dx = dx0; dx <= dx1; ++dx)
        {
            const int coefficient = Cell(list, k, dy, dx);
            s += Acc(coefficient) * Acc(in.Get(x + dx, y + dy, c));
            weight += coefficient;
        }
    const double divisor = all != 0 ? double(weight) * double(list.nDivider[k]) / double(all) : 0.0;
    const double sum = double(s);
    const double value = divisor > 0 ? std::round(sum / divisor) : sum;
    return value + double(list.nOffset[k]);
}

// Whether a pixel of input value u takes the computed value v under the list's threshold f.
inline bool Takes(const tagMASKLIST& list, int64_t f, int64_t v, int64_t u)
{
    if (f == 0) return true;
    if (list.nUseThreshold == 1) return v - u > f;
    if (list.nUseThreshold == 2) return v - u < f;
    return false;
}

int64_t ThresholdOf(const tagMASKLIST& list, const Job& job)
{
    if (list.nUseThreshold == 0) return 0;
    return int64_t(list.nThreshold / 100.0 * double(job.headerMax - job.headerMin) + 0.5);
}

int Saturate(double v)
{
    if (!(v > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(v);
}

double Statistic(int code, int* values, int count)
{
    switch (code)
    {
    case 1:
        return MCImage::ArithmeticMean(values, count);
    case 2:
        return MCImage::GeometricMean(values, count);
    case 3:
        return MCImage::HarmonicMean(values, count);
    case 4:
        return MCImage::Minimum(values, count);
    case 5:
        return MCImage::Median(values, count);
    case 6:
        return MCImage::Maximum(values, count);
    case 7:
        return MCImage::VectorLength(values, count);
    default:
        return 0;
    }
}

std::vector<int64_t> Weights(const tagMASKLIST& list, const Window& w)
{
    std::vector<int64_t> all(size_t(list.nMaskNum), 0);
    for (int k = 0; k < list.nMaskNum; ++k)
        for (int dy = w.lo; dy <= w.hi; ++dy)
            for (int dx = w.lo; dx <= w.hi; ++dx)
                all[size_t(k)] += Cell(list, k, dy, dx);
    return all;
}
} // namespace

MCImage* CImageProc::CustomMask(const tagMASKLIST& list)
{
    if (list.nApplyMode == 0) return CustomMaskBatchMode(list);
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       constexpr int N = std::decay_t<decltype(plane)>::kChannels;
                       Window w;
                       if (!Usable(list, w)) return;
                       const std::vector<int64_t> all = Weights(list, w);
                       const int64_t f = ThresholdOf(list, job);
                       std::vector<int> values(size_t(list.nMaskNum));
                       const CRect& R = job.rect;
                       for (int y = R.top; y <= R.bottom; ++y)
                           for (int x = R.left; x <= R.right; ++x)
                           {
                               if (!job.Selected(x, y)) continue;
                               for (int c = 0; c < N; ++c)
                               {
                                   for (int k = 0; k < list.nMaskNum; ++k)
                                       values[size_t(k)] = Saturate(
                                           KernelValue(job, plane, list, w, k, all[size_t(k)], x, y, c));
                                   const double s = Statistic(list.nApplyMode, values.data(), list.nMaskNum);
                                   // A statistic without a finite value gives the range's minimum.
                                   const int64_t v =
                                       std::isfinite(s) ? TruncClamp(s, job.lo, job.hi) : job.lo;
                                   const int64_t u = plane.Get(x, y, c);
                                   if (Takes(list, f, v, u)) plane.Put(x, y, c, v);
                               }
                           }
                   });
}

MCImage* CImageProc::CustomMaskBatchMode(const tagMASKLIST& list)
{
    if (list.nApplyMode != 0) return CustomMask(list);
    return Process(
        m_pImage, m_pRegion, m_rect,
        [&](const Job& job, const auto& plane)
        {
            using P = std::decay_t<decltype(plane)>;
            constexpr int N = P::kChannels;
            Window w;
            if (!Usable(list, w)) return;
            const std::vector<int64_t> all = Weights(list, w);
            const int64_t f = ThresholdOf(list, job);
            // Each kernel reads the previous kernel's output from this working copy.
            const size_t bytes = size_t(job.result->GetImageSize()) - job.result->GetImageInfoSize();
            std::vector<unsigned char> work(plane.src, plane.src + bytes);
            P in = plane;
            in.src = work.data();
            const CRect& R = job.rect;
            for (int k = 0; k < list.nMaskNum; ++k)
            {
                for (int y = R.top; y <= R.bottom; ++y)
                    for (int x = R.left; x <= R.right; ++x)
                        for (int c = 0; c < N; ++c)
                        {
                            const int64_t u = in.Get(x, y, c);
                            int64_t v = u;
                            if (job.Selected(x, y))
                            {
                                v = TruncClamp(KernelValue(job, in, list, w, k, all[size_t(k)], x, y, c),
                                               job.lo, job.hi);
                                if (!Takes(list, f, v, u)) v = u;
                            }
                            plane.Put(x, y, c, v);
                        }
                std::memcpy(work.data(), plane.dst, bytes);
            }
        });
}
