// Two-image operations: rescaled subtraction of a shifted mask, plain difference, and the annotation merge.
#include "CImageProc.h"
#include "CImageProcDetail.h"

using namespace imageproc;

namespace
{
// The second image is read with the source's rows and element size, so it must match it in size and in
// the format the processor tells apart (depth, grey or colour, signedness).
bool SameShape(MCImage* source, MCImage* other)
{
    return other && other->GetImage() && other->GetWidth() == source->GetWidth() &&
           other->GetHeight() == source->GetHeight() && FormatOf(other) == FormatOf(source);
}

// Colour and palette colour sources come back unchanged from the two-image operations.
bool Unchanged(MCImage* source)
{
    const Format f = FormatOf(source);
    if (f == Format::Rgb24 || f == Format::Rgba32) return true;
    return (f == Format::Grey8 || f == Format::Signed16 || f == Format::Unsigned16) && source->IsColorImage();
}

// Typed reads of the second image's pixels.
template <typename T> struct Other
{
    const unsigned char* bits;
    size_t width;
    int64_t operator()(int64_t x, int64_t y) const
    {
        T v;
        std::memcpy(&v, bits + (size_t(y) * width + size_t(x)) * sizeof(T), sizeof(T));
        return int64_t(v);
    }
};
} // namespace

MCImage* CImageProc::Subtraction(MCImage* pMask, int nOffsetX, int nOffsetY, bool bInvert)
{
    if (!Handled(m_pImage) || !SameShape(m_pImage, pMask)) return nullptr;
    if (Unchanged(m_pImage)) return CreateImageCopy();
    // The selection plays no part: every pixel of the rectangle is computed.
    return Process(m_pImage, nullptr, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (!P::kColour)
                       {
                           const Other<typename P::Value> mask{pMask->GetImageBits(), size_t(job.width)};
                           const CRect& R = job.rect;
                           // The partner of (x, y) is the mask pixel (x - dx, y - dy), inside the rectangle.
                           const auto paired = [&](int x, int y, int64_t& mx, int64_t& my)
                           {
                               mx = int64_t(x) - nOffsetX, my = int64_t(y) - nOffsetY;
                               return mx >= R.left && mx <= R.right && my >= R.top && my <= R.bottom;
                           };
                           double D = 0;
                           for (int y = R.top; y <= R.bottom; ++y)
                               for (int x = R.left; x <= R.right; ++x)
                               {
                                   int64_t mx, my;
                                   if (paired(x, y, mx, my))
                                       D = std::max(D, std::fabs(double(plane.Get(x, y) - mask(mx, my))));
                               }
                           double middle, amplitude;
                           int64_t lo, hi, mid;
                           if constexpr (P::kByte)
                               lo = 0, hi = 255, mid = 127, middle = 127.0, amplitude = 101.4;
                           else
                           {
                               // 0.4 of the range on either side of its middle, signed or unsigned alike.
                               lo = job.lo, hi = job.hi;
                               const int64_t range = hi - lo + 1;
                               mid = lo + range / 2;
                               middle = double(mid);
                               amplitude = 0.4 * double(range);
                           }
                           const double scale = D > 0 ? amplitude / D : 1.0;
                           for (int y = R.top; y <= R.bottom; ++y)
                               for (int x = R.left; x <= R.right; ++x)
                               {
                                   int64_t mx, my;
                                   if (!paired(x, y, mx, my))
                                   {
                                       plane.Put(x, y, 0, mid);
                                       continue;
                                   }
                                   const int64_t d = bInvert ? mask(mx, my) - plane.Get(x, y)
                                                             : plane.Get(x, y) - mask(mx, my);
                                   plane.Put(x, y, 0, TruncClamp(double(d) * scale + middle, lo, hi));
                               }
                       }
                   });
}

MCImage* CImageProc::Difference(MCImage* pOther)
{
    if (!Handled(m_pImage) || !SameShape(m_pImage, pOther)) return nullptr;
    if (Unchanged(m_pImage)) return CreateImageCopy();
    return Process(m_pImage, nullptr, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (!P::kColour)
                       {
                           const Other<typename P::Value> other{pOther->GetImageBits(), size_t(job.width)};
                           const int64_t lo = P::kByte ? 0 : job.lo, hi = P::kByte ? 255 : job.hi;
                           for (int y = job.rect.top; y <= job.rect.bottom; ++y)
                               for (int x = job.rect.left; x <= job.rect.right; ++x)
                                   plane.Put(x, y, 0, std::clamp(plane.Get(x, y) - other(x, y), lo, hi));
                       }
                   });
}

MCImage* CImageProc::MergeAnnotated(MCImage* pLayer)
{
    if (!pLayer) return nullptr;
    MCImage* result = CreateImageCopy();
    if (!result) return nullptr;
    // The image keeps its buffer when it refuses a layer; that copy is no merge and must not pass for one.
    if (!result->MergeAnnotated(pLayer))
    {
        delete result;
        return nullptr;
    }
    return result;
}
