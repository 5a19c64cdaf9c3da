// 3 x 3 edge detectors (Laplacian, Kirsch, Sobel, Prewitt) and the enhancements that blend them into the
// pixel.
#include "CImageProc.h"
#include "CImageProcDetail.h"

using namespace imageproc;

namespace
{
// The 3 x 3 neighbourhood of one channel; only read inside the rectangle's interior.
struct Neighbours
{
    // North is y - 1, as rows count downwards. The fields are 64-bit so that sums and differences
    // of several 32-bit pixels cannot overflow.
    int64_t nw, n, ne, w, c, e, sw, s, se;
};

template <typename P> Neighbours Around(const P& plane, int x, int y, int ch)
{
    // The initialiser is positional, so the reads must stay in the order the fields are declared:
    // row by row, left to right. Swapping two would compile and silently turn the operators. The
    // caller must keep x and y at least one pixel away from the rectangle's border.
    return {plane.Get(x - 1, y - 1, ch), plane.Get(x, y - 1, ch), plane.Get(x + 1, y - 1, ch),
            plane.Get(x - 1, y, ch),     plane.Get(x, y, ch),     plane.Get(x + 1, y, ch),
            plane.Get(x - 1, y + 1, ch), plane.Get(x, y + 1, ch), plane.Get(x + 1, y + 1, ch)};
}

// The largest compass response; opposite directions are negatives of each other.
int64_t KirschResponse(const Neighbours& p)
{
    // Four differences cover eight compass directions because the absolute value below stands for
    // the opposite one. With 10 in the top row and 0 elsewhere, north is 30, northEast 20, east 0
    // and southEast -20, so the response is 30.
    const int64_t north = (p.nw + p.n + p.ne) - (p.sw + p.s + p.se);
    const int64_t northEast = (p.n + p.ne + p.e) - (p.w + p.sw + p.s);
    const int64_t east = (p.ne + p.e + p.se) - (p.nw + p.w + p.sw);
    const int64_t southEast = (p.e + p.se + p.s) - (p.nw + p.n + p.w);
    return std::max({std::abs(north), std::abs(northEast), std::abs(east), std::abs(southEast)});
}

// Gradient components with centre weight w (2 Sobel, 1 Prewitt). Exact in 64 bits for 32-bit pixels.
void Gradient(const Neighbours& p, int64_t w, int64_t& gv, int64_t& gh)
{
    // gv compares the row above with the row below, gh the left column with the right. With 10 in
    // the left column and 0 elsewhere, gv is 0 and gh is 40 for w = 2, or 30 for w = 1.
    gv = (p.nw + w * p.n + p.ne) - (p.sw + w * p.s + p.se);
    gh = (p.nw + w * p.w + p.sw) - (p.ne + w * p.e + p.se);
}

double Magnitude(int64_t gv, int64_t gh)
{
    // The conversion comes before the squaring: a Sobel component of 32-bit pixels can approach
    // 2^34, whose square would overflow int64_t.
    return std::sqrt(double(gv) * double(gv) + double(gh) * double(gh));
}

// Laplacian response of the window clipped to the rectangle: window sum minus n times the centre.
template <typename P> int64_t LaplacianResponse(const Job& job, const P& plane, int x, int y, int ch)
{
    const CRect& R = job.rect;
    int64_t sum = 0, n = 0;
    // Both rectangle bounds are inclusive. The window holds 9 pixels inside, 6 on an edge and 4 in
    // a corner of a large enough rectangle, and n follows it, so a flat area gives 0 at the border
    // too. A centre of 10 among eight pixels of 12 gives 106 - 9 * 10 = 16.
    for (int v = std::max(R.top, y - 1); v <= std::min(R.bottom, y + 1); ++v)
        for (int u = std::max(R.left, x - 1); u <= std::min(R.right, x + 1); ++u)
            sum += plane.Get(u, v, ch), ++n;
    return sum - n * plane.Get(x, y, ch);
}

// Visits the pixels a 3 x 3 operator computes: the whole rectangle for the Laplacian, its interior for
// the others, selected pixels only.
template <typename At> void Visit(const Job& job, bool whole, At&& at)
{
    const CRect& R = job.rect;
    // The inset keeps every neighbour read by Around inside the rectangle. A rectangle less than 3
    // pixels wide or high then has no interior, and the loops do not run.
    const int inset = whole ? 0 : 1;
    for (int y = R.top + inset; y <= R.bottom - inset; ++y)
        for (int x = R.left + inset; x <= R.right - inset; ++x)
            if (job.Selected(x, y)) at(x, y);
}
} // namespace

// Replaces each visited pixel with its edge response, channel by channel. Pixels that Visit skips
// are not written here and keep what the result already holds.
MCImage* CImageProc::EdgeFilter(Edge kind)
{
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       Visit(
                           job, kind == Edge::Laplacian,
                           [&](int x, int y)
                           {
                               for (int c = 0; c < plane.kChannels; ++c)
                               {
                                   int64_t v;
                                   // The Laplacian is signed and no absolute value is taken, so
                                   // responses below job.lo end at job.lo. The Kirsch response is
                                   // never negative.
                                   if (kind == Edge::Laplacian)
                                       v = std::clamp(LaplacianResponse(job, plane, x, y, c), job.lo, job.hi);
                                   else if (kind == Edge::Kirsch)
                                       v = std::clamp(KirschResponse(Around(plane, x, y, c)), job.lo, job.hi);
                                   else
                                   {
                                       int64_t gv, gh;
                                       Gradient(Around(plane, x, y, c), kind == Edge::Sobel ? 2 : 1, gv, gh);
                                       v = TruncClamp(Magnitude(gv, gh), job.lo, job.hi);
                                   }
                                   plane.Put(x, y, c, v);
                               }
                           });
                   });
}

// Writes dPixelWeight * pixel + dEdgeWeight * response. The weights need not add up to 1, as the
// sum is limited to the job's range before it is stored.
MCImage* CImageProc::EdgeBlend(Edge kind, double dPixelWeight, double dEdgeWeight)
{
    return Process(
        m_pImage, m_pRegion, m_rect,
        [&](const Job& job, const auto& plane)
        {
            using P = std::decay_t<decltype(plane)>;
            const double lo = double(job.lo), hi = double(job.hi);
            Visit(job, kind == Edge::Laplacian,
                  [&](int x, int y)
                  {
                      for (int c = 0; c < P::kChannels; ++c)
                      {
                          const double pixel = double(plane.Get(x, y, c));
                          double e;
                          if (kind == Edge::Laplacian)
                          {
                              // The response enters half a step up and inside the range.
                              e = std::clamp(double(LaplacianResponse(job, plane, x, y, c)) + 0.5, lo, hi);
                          }
                          else if (kind == Edge::Kirsch)
                          {
                              // Kirsch enters unclamped, so strong edges keep their full weight.
                              // With weights 0.9 and 0.1, a pixel of 200 and a response of 600
                              // give 240; limiting the response to 255 first would give 205.5.
                              e = double(KirschResponse(Around(plane, x, y, c)));
                          }
                          else
                          {
                              int64_t gv, gh;
                              Gradient(Around(plane, x, y, c), kind == Edge::Sobel ? 2 : 1, gv, gh);
                              e = Magnitude(gv, gh);
                              // Byte images take small gradients' magnitudes clamped into the range;
                              // larger ones and wider pixels enter as they are.
                              if (P::kByte && std::abs(gv) <= 255 && std::abs(gh) <= 255)
                              {
                                  // With a range of 0 to 255, gv = gh = 200 has magnitude 282.8
                                  // and enters as 255, while gv = 300 with gh = 0 skips this
                                  // branch and enters as 300.
                                  e = std::clamp(e, lo, hi);
                                  // Grey Sobel alone drops the fraction before weighting, so 11.18
                                  // enters as 11; Prewitt and colour images keep it.
                                  if (kind == Edge::Sobel && !P::kColour) e = std::trunc(e);
                              }
                          }
                          plane.Put(x, y, c,
                                    TruncClamp(dPixelWeight * pixel + dEdgeWeight * e, job.lo, job.hi));
                      }
                  });
        });
}

MCImage* CImageProc::Laplacian()
{
    return EdgeFilter(Edge::Laplacian);
}

MCImage* CImageProc::Kirsch()
{
    return EdgeFilter(Edge::Kirsch);
}

MCImage* CImageProc::Sobel()
{
    return EdgeFilter(Edge::Sobel);
}

MCImage* CImageProc::Prewitt()
{
    return EdgeFilter(Edge::Prewitt);
}

MCImage* CImageProc::EdgeEnhancementLaplacian()
{
    return EdgeBlend(Edge::Laplacian, 0.9, 0.1);
}

MCImage* CImageProc::EdgeEnhancementKirsch()
{
    return EdgeBlend(Edge::Kirsch, 0.9, 0.1);
}

MCImage* CImageProc::EdgeEnhancementSobel()
{
    // Where the neighbourhood is flat the gradient is 0, so the pixel falls to nine tenths of its
    // value: 100 becomes 90.
    return EdgeBlend(Edge::Sobel, 0.9, 0.1);
}

MCImage* CImageProc::EdgeEnhancementPrewitt()
{
    return EdgeBlend(Edge::Prewitt, 0.9, 0.1);
}

MCImage* CImageProc::EdgeEnhancement(int nAmount)
{
    // nAmount is a percentage: 30 gives 0.7 of the pixel and 0.3 of the Prewitt magnitude. It is
    // not limited here, so values outside 0 to 100 make one weight negative.
    const double a = nAmount / 100.0;
    return EdgeBlend(Edge::Prewitt, 1 - a, a);
}
