// Rank filters over a running histogram: minimum, maximum, median, dust and scratches, and the row-band
// median worker.
#include "CImageProc.h"
#include "CImageProcDetail.h"

#include <vector>

using namespace imageproc;

namespace
{
enum
{
    kMin,
    kMax,
    kMedian,
    kDust
};

// A histogram of value indices with a coarse level above the counters, so finding a rank costs about the
// square root of the table's size rather than the size itself.
class RankTable
{
  public:
    explicit RankTable(uint32_t size)
    {
        m_shift = 2;
        while ((uint64_t(1) << (2 * m_shift)) < size)
            ++m_shift;
        m_fine.assign(size, 0);
        m_coarse.assign((size_t(size) >> m_shift) + 1, 0);
    }
    void Add(uint32_t i)
    {
        ++m_fine[i];
        ++m_coarse[i >> m_shift];
    }
    void Remove(uint32_t i)
    {
        --m_fine[i];
        --m_coarse[i >> m_shift];
    }
    uint32_t Lowest() const
    {
        size_t b = 0;
        while (m_coarse[b] == 0)
            ++b;
        size_t i = b << m_shift;
        while (m_fine[i] == 0)
            ++i;
        return uint32_t(i);
    }
    uint32_t Highest() const
    {
        size_t b = m_coarse.size() - 1;
        while (m_coarse[b] == 0)
            --b;
        size_t i = std::min(m_fine.size() - 1, ((b + 1) << m_shift) - 1);
        while (m_fine[i] == 0)
            --i;
        return uint32_t(i);
    }
    // The value index of rank k (1-based, k <= count) in ascending order.
    uint32_t Rank(int64_t k) const
    {
        size_t b = 0;
        int64_t seen = 0;
        while (seen + m_coarse[b] < k)
            seen += m_coarse[b++];
        size_t i = b << m_shift;
        while (seen + m_fine[i] < k)
            seen += m_fine[i++];
        return uint32_t(i);
    }

  private:
    int m_shift = 2;
    std::vector<int32_t> m_fine;
    std::vector<int32_t> m_coarse;
};

// How pixel values become table indices. Bytes index themselves. Wider grey values are offsets from the
// smallest value counted, or, when their span is too wide for a table, ranks among the distinct values of
// the rectangle, so no table ever grows past the pixel count. Signed values below the header minimum are
// counted as the minimum.
template <typename P> class Indexer
{
  public:
    Indexer(const Job& job, const P& plane) : m_plane(plane)
    {
        if constexpr (P::kByte)
            m_size = 256;
        else
        {
            m_raise = job.format == Format::Signed16 || job.format == Format::Signed32;
            m_floor = job.headerMin;
            const CRect& R = job.rect;
            int64_t lo = INT64_MAX, hi = INT64_MIN;
            for (int y = R.top; y <= R.bottom; ++y)
                for (int x = R.left; x <= R.right; ++x)
                {
                    const int64_t v = Effective(plane.Get(x, y));
                    lo = std::min(lo, v), hi = std::max(hi, v);
                }
            m_base = lo;
            if (hi - lo < (int64_t(1) << 20))
                m_size = uint32_t(hi - lo + 1);
            else
            {
                // Distinct values of the rectangle, and each pixel's rank among them.
                m_values.reserve(size_t(job.RectWidth()) * size_t(job.RectHeight()));
                for (int y = R.top; y <= R.bottom; ++y)
                    for (int x = R.left; x <= R.right; ++x)
                        m_values.push_back(Effective(plane.Get(x, y)));
                std::sort(m_values.begin(), m_values.end());
                m_values.erase(std::unique(m_values.begin(), m_values.end()), m_values.end());
                m_size = uint32_t(m_values.size());
                m_left = R.left, m_top = R.top, m_stride = job.RectWidth();
                m_ranks.resize(size_t(job.RectWidth()) * size_t(job.RectHeight()));
                for (int y = R.top; y <= R.bottom; ++y)
                    for (int x = R.left; x <= R.right; ++x)
                        m_ranks[size_t(y - R.top) * m_stride + size_t(x - R.left)] = uint32_t(
                            std::lower_bound(m_values.begin(), m_values.end(), Effective(plane.Get(x, y))) -
                            m_values.begin());
            }
        }
    }
    uint32_t Size() const { return m_size; }
    uint32_t Index(int x, int y, int c) const
    {
        if constexpr (P::kByte)
            return uint32_t(m_plane.Get(x, y, c));
        else if (!m_ranks.empty())
            return m_ranks[size_t(y - m_top) * m_stride + size_t(x - m_left)];
        else
            return uint32_t(Effective(m_plane.Get(x, y)) - m_base);
    }
    int64_t Value(uint32_t i) const
    {
        if constexpr (P::kByte)
            return int64_t(i);
        else
            return m_values.empty() ? m_base + int64_t(i) : m_values[i];
    }

  private:
    int64_t Effective(int64_t v) const { return m_raise ? std::max(v, m_floor) : v; }

    const P& m_plane;
    uint32_t m_size = 0;
    bool m_raise = false;
    int64_t m_floor = 0, m_base = 0;
    std::vector<int64_t> m_values;
    std::vector<uint32_t> m_ranks;
    int m_left = 0, m_top = 0;
    size_t m_stride = 0;
};

// The sweep of every rank filter over the rows first..last of the rectangle: each row starts from the
// window of its first pixel and slides right, one column leaving and one entering; windows reach rows
// outside first..last (but never outside the rectangle), so bands computed apart fit together.
template <typename P, typename Radius>
void RankRows(const Job& job, const P& plane, int first, int last, Radius&& radius, int kind, int threshold)
{
    constexpr int N = P::kChannels;
    const CRect& R = job.rect;
    const Indexer<P> index(job, plane);
    std::vector<RankTable> tables(N, RankTable(index.Size()));
    auto column = [&](int x, int y0, int y1, bool add)
    {
        for (int y = y0; y <= y1; ++y)
            for (int c = 0; c < N; ++c)
                add ? tables[c].Add(index.Index(x, y, c)) : tables[c].Remove(index.Index(x, y, c));
    };
    for (int y = std::max(first, R.top); y <= std::min(last, R.bottom); ++y)
    {
        const int r = std::min(radius(), std::max(job.width, job.height));
        if (r < 0) continue;
        const int y0 = int(std::max<int64_t>(R.top, int64_t(y) - r));
        const int y1 = int(std::min<int64_t>(R.bottom, int64_t(y) + r));
        const int64_t rows = y1 - y0 + 1;
        int64_t n = 0;
        int xr = int(std::min<int64_t>(R.right, int64_t(R.left) + r));
        for (int x = R.left; x <= xr; ++x)
            column(x, y0, y1, true), n += rows;
        for (int x = R.left; x <= R.right; ++x)
        {
            if (int64_t(x) > int64_t(R.left) + r) column(x - r - 1, y0, y1, false), n -= rows;
            if (x > R.left && xr < R.right) column(++xr, y0, y1, true), n += rows;
            if (!job.Selected(x, y)) continue;
            int64_t value[N];
            bool replace = kind != kDust;
            for (int c = 0; c < N; ++c)
            {
                const RankTable& t = tables[c];
                // The median is the upper middle: rank n / 2 + 1, the 5th of 9.
                value[c] = index.Value(kind == kMin   ? t.Lowest()
                                       : kind == kMax ? t.Highest()
                                                      : t.Rank(n / 2 + 1));
                if (kind == kDust && std::abs(plane.Get(x, y, c) - value[c]) > int64_t(threshold))
                    replace = true;
            }
            if (replace)
                for (int c = 0; c < N; ++c)
                    plane.Put(x, y, c, value[c]);
        }
        // Empty the tables for the next row by taking out the columns still in the window.
        for (int x = int(std::max<int64_t>(R.left, int64_t(R.right) - r)); x <= xr; ++x)
            column(x, y0, y1, false);
    }
}
} // namespace

MCImage* CImageProc::Rank(int nRadius, int nKind, int nThreshold)
{
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       if (nRadius < 0) return;
                       RankRows(
                           job, plane, job.rect.top, job.rect.bottom, [&] { return nRadius; }, nKind,
                           nThreshold);
                   });
}

MCImage* CImageProc::Min(int nRadius)
{
    return Rank(nRadius, kMin, 0);
}

MCImage* CImageProc::Max(int nRadius)
{
    return Rank(nRadius, kMax, 0);
}

MCImage* CImageProc::Median(int nRadius)
{
    return Rank(nRadius, kMedian, 0);
}

MCImage* CImageProc::DustAndScratches(int nRadius, int nThreshold)
{
    return Rank(nRadius, kDust, nThreshold);
}

void MedianProc(tagPROCARGS* pArgs)
{
    // The record comes from outside the processor: only 8-bit images of one size are worked on, and the
    // rectangle is kept inside them.
    if (!pArgs || !pArgs->pSrcImage || !pArgs->pDstImage || !pArgs->pRadius) return;
    MCImage* src = pArgs->pSrcImage;
    MCImage* dst = pArgs->pDstImage;
    if (!src->GetImage() || !dst->GetImage() || src->GetImageBitCount() != 8 ||
        dst->GetImageBitCount() != 8 || src->GetWidth() != dst->GetWidth() ||
        src->GetHeight() != dst->GetHeight())
        return;
    Job job;
    job.source = src;
    job.result = dst;
    job.region = pArgs->pRegion && !pArgs->pRegion->IsAllSelected() ? pArgs->pRegion : nullptr;
    job.format = Format::Grey8;
    job.width = int(src->GetWidth());
    job.height = int(src->GetHeight());
    job.lo = 0, job.hi = 255;
    const CRect& r = pArgs->rect;
    job.rect = CRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, job.width - 1),
                     std::min(r.bottom, job.height - 1));
    if (job.Empty()) return;
    const Plane<uint8_t, 1> plane{src->GetImageBits(), dst->GetImageBits(), size_t(job.width), 1};
    // Unselected pixels of the band get the source value, as in the whole-image filter.
    for (int y = std::max(pArgs->nStartRow, job.rect.top); y <= std::min(pArgs->nEndRow, job.rect.bottom);
         ++y)
        for (int x = job.rect.left; x <= job.rect.right; ++x)
            plane.Put(x, y, 0, plane.Get(x, y));
    RankRows(
        job, plane, pArgs->nStartRow, pArgs->nEndRow, [&] { return *pArgs->pRadius; }, kMedian, 0);
}
