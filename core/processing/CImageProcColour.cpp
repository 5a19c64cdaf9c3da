// Curves, hue/saturation/value, and the whole-image colour mode conversions.
#include "CImageProc.h"
#include "CImageProcDetail.h"

using namespace imageproc;

namespace
{
// An 8-bit curve table: fractions of 255, truncated. Entries below 0 give 0 rather than a wrapped byte.
void CurveTable(const double* curve, int table[256])
{
    // All 256 entries are read whatever the image holds, so the curve must have that many. A
    // fraction of 0.5 gives 127.5 and is stored as 127; 1.2 is held to 255.
    for (int v = 0; v < 256; ++v)
        table[v] = ByteOf(255.0 * curve[v]);
}

// The colour rule of HueSaturationValue for one pixel.
void TurnColour(int hue, int saturation, int value, unsigned char rgb[3])
{
    double h, s, v;
    MCImage::RGBtoHSV(rgb[0], rgb[1], rgb[2], h, s, v);
    h += hue;
    // One step of 360 is added or removed, which covers sums from -360 up to just below 720: a hue
    // of 300 turned by 90 gives 390 and then 30.
    if (h < 0) h += 360;
    if (h >= 360) h -= 360;
    // The change is relative to the current saturation: 0.4 with +50 becomes 0.6, and 0.8 with +50
    // stops at 1. A saturation of 0 stays 0, so greys pick up no tint.
    s = std::clamp(s + s * saturation / 100.0, 0.0, 1.0);
    v = std::clamp(v + v * value / 100.0, 0.0, 1.0);
    MCImage::HSVtoRGB(h, s, v, rgb[0], rgb[1], rgb[2]);
}

// A copy of the source converted by the given member; a failed conversion leaves the copy as it was.
template <typename Convert> MCImage* Converted(MCImage* source, Convert convert)
{
    if (!source || !source->GetImage()) return nullptr;
    MCImage* copy = new (std::nothrow) MCImage(source);
    if (!copy) return nullptr;
    // The nothrow new covers only the object itself; a copy without pixels shows up as a null
    // GetImage and has to be deleted here.
    if (!copy->GetImage())
    {
        delete copy;
        return nullptr;
    }
    // The conversion runs on the copy directly, not through Process, so neither selection nor
    // rectangle limits it.
    convert(*copy);
    return copy;
}
} // namespace

MCImage* CImageProc::CurveAdjustment(double* pCurve)
{
    if (!Handled(m_pImage) || !pCurve) return nullptr;
    const Format f = FormatOf(m_pImage);
    // The two forms call each other but on different formats: colour goes to the three-curve form,
    // grey comes back here, so the calls cannot loop.
    if ((f == Format::Grey8 && m_pImage->IsColorImage()) || f == Format::Rgb24 || f == Format::Rgba32)
        return CurveAdjustment(pCurve, pCurve, pCurve);
    // The body cannot return a result of its own, so this flag carries the refusal out. Without it
    // the unchanged copy from Process would look like a success.
    bool refused = false;
    MCImage* result =
        Process(m_pImage, m_pRegion, m_rect,
                [&](const Job& job, const auto& plane)
                {
                    using P = std::decay_t<decltype(plane)>;
                    if constexpr (P::kByte)
                    {
                        int table[256];
                        CurveTable(pCurve, table);
                        ForSelected(job, [&](int x, int y) { plane.Put(x, y, 0, table[plane.Get(x, y)]); });
                    }
                    else
                    {
                        // The caller's curve holds one entry per value of the header's own range, so
                        // that range bounds every index; an inverted header gives no usable length.
                        const int64_t m = job.headerMin, M = job.headerMax;
                        if (M < m)
                        {
                            refused = true;
                            return;
                        }
                        const double r = double(M - m);
                        const int64_t lo = job.lo, hi = job.hi;
                        // With a header of -1000..1000, a fraction of 0.25 gives 500 - 1000 =
                        // -500. Results are clamped to lo..hi and not to m..M, because the header
                        // range may be wider than the pixel type can hold. A range too long for a
                        // table reads the curve pixel by pixel.
                        const RangeMap map(
                            m, M, [=](int64_t d) { return TruncClamp(pCurve[d] * r + double(m), lo, hi); });
                        // The call operator brings a value outside the header range to the nearer
                        // end of the curve, unlike BrightnessContrast, which leaves such pixels
                        // alone.
                        ForSelected(job, [&](int x, int y) { plane.Put(x, y, 0, map(plane.Get(x, y))); });
                    }
                });
    if (refused)
    {
        delete result;
        return nullptr;
    }
    return result;
}

MCImage* CImageProc::CurveAdjustment(double* pCurve0, double* pCurve1, double* pCurve2)
{
    // Only the first curve is required at this point, because grey images use no other.
    if (!Handled(m_pImage) || !pCurve0) return nullptr;
    const Format f = FormatOf(m_pImage);
    // A palette byte is an index and not a brightness, so the curves run on a 24-bit copy. The
    // nested call then checks the other two curves.
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([&](CImageProc& p) { return p.CurveAdjustment(pCurve0, pCurve1, pCurve2); });
    if (f != Format::Rgb24 && f != Format::Rgba32) return CurveAdjustment(pCurve0);
    if (!pCurve1 || !pCurve2) return nullptr;
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       // Table c serves channel c in the order the bytes are stored. A fourth byte
                       // in 32-bit pixels is never written and keeps its copied value.
                       int table[3][256];
                       CurveTable(pCurve0, table[0]);
                       CurveTable(pCurve1, table[1]);
                       CurveTable(pCurve2, table[2]);
                       ForSelected(job,
                                   [&](int x, int y)
                                   {
                                       for (int c = 0; c < 3; ++c)
                                           plane.Put(x, y, c, table[c][plane.Get(x, y, c)]);
                                   });
                   });
}

MCImage* CImageProc::HueSaturationValue(int nHue, int nSaturation, int nValue)
{
    if (!Handled(m_pImage)) return nullptr;
    const Format f = FormatOf(m_pImage);
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([&](CImageProc& p) { return p.HueSaturationValue(nHue, nSaturation, nValue); });
    // Wider grey values come back as an unchanged copy, not as null.
    if (f != Format::Grey8 && f != Format::Rgb24 && f != Format::Rgba32) return CreateImageCopy();
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (P::kColour)
                           ForSelected(job,
                                       [&](int x, int y)
                                       {
                                           // All three bytes are gathered before the turn, since
                                           // each new byte depends on the whole colour.
                                           unsigned char rgb[3];
                                           for (int c = 0; c < 3; ++c)
                                               rgb[c] = uint8_t(plane.Get(x, y, c));
                                           TurnColour(nHue, nSaturation, nValue, rgb);
                                           for (int c = 0; c < 3; ++c)
                                               plane.Put(x, y, c, rgb[c]);
                                       });
                       else if constexpr (P::kByte)
                       {
                           // A grey has no hue or saturation: only the value change acts.
                           int table[256];
                           for (int i = 0; i < 256; ++i)
                           {
                               // Equal bytes have zero saturation, so the result is grey again and
                               // its first byte stands for all three. The table costs 256
                               // conversions instead of one per pixel.
                               unsigned char rgb[3] = {uint8_t(i), uint8_t(i), uint8_t(i)};
                               TurnColour(nHue, nSaturation, nValue, rgb);
                               table[i] = rgb[0];
                           }
                           ForSelected(job,
                                       [&](int x, int y) { plane.Put(x, y, 0, table[plane.Get(x, y)]); });
                       }
                   });
}

MCImage* CImageProc::ModePaletteColor()
{
    return Converted(m_pImage, [](MCImage& i) { i.ConvertToMono(); });
}

MCImage* CImageProc::ModeGrayscale()
{
    return Converted(m_pImage,
                     [](MCImage& i)
                     {
                         // Both conversions work on the same copy, the second on what the first
                         // left. ModePaletteColor stops after the first.
                         i.ConvertToMono();
                         i.ConvertToGrayscale();
                     });
}

MCImage* CImageProc::ModeRgbColor()
{
    return Converted(m_pImage, [](MCImage& i) { i.ConvertTo24Bit(); });
}

MCImage* CImageProc::Discoloration(double dRed, double dGreen, double dBlue)
{
    const double t = dRed + dGreen + dBlue;
    // The sum is taken before any weight changes, so all three are divided by the same number: 2,
    // 1, 1 becomes 0.5, 0.25, 0.25. Weights that sum to zero, such as 1, -1, 0, are passed on as
    // given, which avoids a division by zero.
    if (t != 0) dRed /= t, dGreen /= t, dBlue /= t;
    return Converted(m_pImage,
                     [&](MCImage& i)
                     {
                         i.ConvertToMono(dRed, dGreen, dBlue);
                         i.ConvertToGrayscale();
                     });
}
