// Clear and fill: every selected pixel set to one colour or value.
#include "CImageProc.h"
#include "CImageProcDetail.h"

using namespace imageproc;

namespace
{
// Both Clear overloads branch on this one test and hand over to each other, so they must agree on
// it or they would call each other endlessly.
bool IsColour(Format f)
{
    return f == Format::Rgb24 || f == Format::Rgba32;
}
} // namespace

MCImage* CImageProc::Clear(unsigned char red, unsigned char green, unsigned char blue)
{
    if (!Handled(m_pImage)) return nullptr;
    // A single-channel image takes the red component alone; the cast to short selects the other
    // overload.
    if (!IsColour(FormatOf(m_pImage))) return Clear(short(red));
    const int colour[3] = {red, green, blue};
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       ForSelected(job,
                                   [&](int x, int y)
                                   {
                                       for (int c = 0; c < plane.kChannels; ++c)
                                           plane.Put(x, y, c, colour[c]);
                                   });
                   });
}

MCImage* CImageProc::Clear(short nValue)
{
    if (!Handled(m_pImage)) return nullptr;
    const Format f = FormatOf(m_pImage);
    if (IsColour(f))
    {
        // Saturates instead of wrapping: -5 becomes 0 and 300 becomes 255. Three equal components
        // then give a grey.
        const auto c = uint8_t(std::clamp<int>(nValue, 0, 255));
        return Clear(c, c, c);
    }
    // A 16-bit palette index must name an entry of the palette.
    const unsigned entries =
        m_pImage->GetImageBitCount() == 16 && m_pImage->IsPaletteColor() ? m_pImage->GetPaletteSize() : 0;
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       // The value is the same for the whole fill, so it is worked out once,
                       // before the pixel loop.
                       int64_t v;
                       if constexpr (P::kByte)
                           v = std::clamp<int64_t>(nValue, 0, 255);
                       else if (entries > 0)
                       {
                           // The value is read as unsigned, so -1 means 65535 and ends at the last
                           // entry. The entries > 0 test above keeps entries - 1 from wrapping.
                           const unsigned index = std::min<unsigned>(uint16_t(nValue), entries - 1);
                           // A signed plane stores the same 16 bits, so index 40000 is passed as
                           // -25536.
                           v = std::is_signed_v<typename P::Value> ? int64_t(int16_t(uint16_t(index)))
                                                                   : int64_t(index);
                       }
                       else
                           v = std::clamp<int64_t>(nValue, job.lo, job.hi);
                       ForSelected(job, [&](int x, int y) { plane.Put(x, y, 0, v); });
                   });
}

MCImage* CImageProc::ClearWithPixel(int x, int y)
{
    if (!Handled(m_pImage)) return nullptr;
    // Without this test the clamps below would get an upper bound of -1 under a lower bound of 0,
    // which std::clamp does not allow.
    if (m_pImage->GetWidth() == 0 || m_pImage->GetHeight() == 0) return CreateImageCopy();
    // Coordinates outside the image move to the nearest border pixel.
    x = std::clamp(x, 0, int(m_pImage->GetWidth()) - 1);
    y = std::clamp(y, 0, int(m_pImage->GetHeight()) - 1);
    const Format f = FormatOf(m_pImage);
    if (IsColour(f))
    {
        const unsigned char* p = m_pImage->GetImageBits() + size_t(y) * m_pImage->GetLineWidth() +
                                 size_t(x) * size_t(BytesPerPixel(f));
        return Clear(p[0], p[1], p[2]);
    }
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       // Read once before any pixel is written, so the whole selection gets one
                       // value.
                       int64_t v = plane.Get(x, y);
                       if constexpr (!P::kByte) v = std::clamp(v, job.lo, job.hi);
                       ForSelected(job, [&](int px, int py) { plane.Put(px, py, 0, v); });
                   });
}

MCImage* CImageProc::Clear()
{
    if (!Handled(m_pImage)) return nullptr;
    // An empty image yields -1 here, which ClearWithPixel never uses because it checks the size
    // first.
    return ClearWithPixel(int(m_pImage->GetWidth()) - 1, int(m_pImage->GetHeight()) - 1);
}

MCImage* CImageProc::Fill()
{
    if (!Handled(m_pImage)) return nullptr;
    // The corner of the selection's bounding rectangle, which need not be selected itself.
    const CRect r = m_pRegion ? m_pRegion->GetRegionRect() : CRect(0, 0, 0, 0);
    // Without a region this is the top left pixel.
    return ClearWithPixel(r.left, r.top);
}
