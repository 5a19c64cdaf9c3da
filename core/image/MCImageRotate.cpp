// Rotation by an arbitrary angle onto the bounding canvas, with a background colour in the corners.
#include "MCImage.h"
#include "MCImageDetail.h"

#include <numbers>

using namespace mcimage;

namespace
{
// The background colour as one pixel of the given kind.
void BackgroundPixel(PixelKind kind, MCOLOR colour, unsigned char* out)
{
    switch (kind)
    {
    case PixelKind::Index8:
        // For indexed pixels the low byte of the colour is taken as the palette index itself; no
        // matching entry is searched for.
        out[0] = uint8_t(colour);
        break;
    case PixelKind::Value16:
        StoreU16(out, uint16_t(colour));
        break;
    case PixelKind::Rgb24:
        out[0] = uint8_t(colour), out[1] = uint8_t(colour >> 8), out[2] = uint8_t(colour >> 16);
        break;
    default:
        StoreU32(out, colour);
        break;
    }
}

// One prepared turn. (tx, ty) is the target position that maps back to source (0, 0). The angle
// behind s and c is at most half a turn, so the flag carries the direction, not the sign of s.
struct Turn
{
    float s, c;
    bool clockwise;
    double tx, ty;
};

// Target pixel (j, i) to the source position it shows.
inline void ToSource(const Turn& t, double j, double i, double& x, double& y)
{
    const double u = j - t.tx, v = i - t.ty;
    if (t.clockwise)
        x = u * t.c + v * t.s, y = -u * t.s + v * t.c;
    else
        x = u * t.c - v * t.s, y = u * t.s + v * t.c;
}
} // namespace

unsigned char* MCImage::Rotate(unsigned char* lpImage, double dAngle, int nDirection, int nInterpolation,
                               MCOLOR background)
{
    // A NaN or infinite angle would come out of fmod as NaN and slip past the comparisons below.
    if (!lpImage || !std::isfinite(dAngle)) return nullptr;
    // Normalise to a turn of at most 180 degrees; a negative angle turns the other way.
    bool clockwise = nDirection == 1;
    double a = dAngle;
    if (a < 0) a = -a, clockwise = !clockwise;
    a = std::fmod(a, 360.0);
    // With direction 1, 270 degrees becomes 90 the other way; -30 has already become 30 the other
    // way.
    if (a > 180) a = 360 - a, clockwise = !clockwise;
    // Turns by 0, 90 and 180 degrees leave here without resampling and before the interpolation
    // mode is checked, so the mode has no effect on them.
    if (a == 0) return CopyImage(lpImage);
    if (a == 90) return Rotate90Degrees(lpImage, clockwise ? 1 : 0);
    if (a == 180) return Rotate180Degrees(lpImage);

    if (!Require(nInterpolation >= 0 && nInterpolation <= 2, "nInterpolation >= 0 && nInterpolation <= 2"))
        return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const PixelKind kind = KindOf(h);
    if (kind == PixelKind::None) return nullptr;
    // A blend of two palette indices would name an unrelated colour, so these images take the
    // nearest pixel.
    if (IsPaletteColor(lpImage)) nInterpolation = 0;
    if (kind == PixelKind::Index8 && nInterpolation != 0)
    {
        unsigned char* colour = Convert8To24Bit(lpImage);
        if (!colour) return nullptr;
        // Angle and direction are already resolved, so the nested call leaves them unchanged. It
        // reads the background as a 24-bit colour, not as an index.
        unsigned char* turned = Rotate(colour, a, clockwise ? 1 : 0, nInterpolation, background);
        std::free(colour);
        if (!turned) return nullptr;
        unsigned char* grey = ConvertToGrayscale(turned);
        std::free(turned);
        return grey;
    }

    Turn t;
    const float rad = float(a * std::numbers::pi / 180.0);
    t.s = std::sin(rad);
    t.c = std::cos(rad);
    t.clockwise = clockwise;
    const float W = float(h->nWidth), H = float(h->nHeight);
    // A 200 x 100 image turned by 30 degrees spans 173.2 + 50 = 223.2 by 86.6 + 100 = 186.6; the
    // added half and the cast below make that 223 x 187.
    const float wf = W * std::fabs(t.c) + H * t.s + 0.5f, hf = H * std::fabs(t.c) + W * t.s + 0.5f;
    // The negated comparison also catches NaN. Casting a float of 2^32 or more to uint32_t would
    // be undefined.
    if (!(wf < 4294967296.0f) || !(hf < 4294967296.0f)) return nullptr;
    const uint32_t w = uint32_t(wf), hh = uint32_t(hf);
    // Nonzero only past 90 degrees, where the image also reaches back across its own origin. For
    // 200 x 100 at 30 degrees clockwise it is 0, so tx = 50 and ty = 0.
    const double negC = std::max(0.0f, -t.c);
    if (clockwise)
        t.tx = double(H) * t.s + double(W) * negC, t.ty = double(H) * negC;
    else
        t.tx = double(W) * negC, t.ty = double(W) * t.s + double(H) * negC;

    unsigned char* lp = NewLike(lpImage, w, hh);
    if (!lp) return nullptr;
    const SampleSource s(lpImage);
    const uint32_t bytes = h->nBitCount / 8u;
    unsigned char bg[4] = {};
    BackgroundPixel(kind, background, bg);
    unsigned char* dst = GetImageBits(lp);
    const auto at = [&](uint32_t j, uint32_t i, double& px, double& py)
    {
        ToSource(t, j, i, px, py);
        px += 0.5, py += 0.5;
    };
    if (nInterpolation == 0)
    {
        for (uint32_t i = 0; i < hh; ++i)
            for (uint32_t j = 0; j < w; ++j, dst += bytes)
            {
                double px, py;
                // Positions between -1 and 0 truncate to row or column 0 and still show the image;
                // the background starts at -1.
                at(j, i, px, py);
                // Truncation toward zero, as the nearest pixel is chosen from the shifted position.
                if (px <= -1 || py <= -1 || px >= double(s.width) || py >= double(s.height))
                    std::memcpy(dst, bg, bytes);
                else
                    std::memcpy(dst, s.At(int64_t(px), int64_t(py), int(bytes)), bytes);
            }
    }
    else
    {
        // Bicubic corners hold the background clamped to the value range like every bicubic result.
        if (nInterpolation == 2 && (kind == PixelKind::Value16 || kind == PixelKind::Value32))
        {
            const int64_t v = kind == PixelKind::Value16 ? Load16(bg, s.bSigned) : Load32(bg, s.bSigned);
            if (kind == PixelKind::Value16)
                StoreU16(bg, uint16_t(std::clamp(v, s.lo, s.hi)));
            else
                StoreU32(bg, uint32_t(std::clamp(v, s.lo, s.hi)));
        }
        DispatchKind(kind,
                     [&]<PixelKind K>()
                     {
                         for (uint32_t i = 0; i < hh; ++i)
                             for (uint32_t j = 0; j < w; ++j, dst += Px<K>::kBytes)
                             {
                                 double px, py;
                                 at(j, i, px, py);
                                 // Stricter than the nearest-pixel test: here anything below 0 is
                                 // already background.
                                 if (px < 0 || py < 0 || px >= double(s.width) || py >= double(s.height))
                                     std::memcpy(dst, bg, Px<K>::kBytes);
                                 else if (nInterpolation == 1)
                                     BilinearAt<K>(s, px, py, dst);
                                 else
                                     BicubicAt<K>(s, px, py, dst);
                             }
                     });
    }
    // Background corners and interpolated values can change the range of the pixels, so the
    // header's minimum and maximum are computed again.
    CalculateMinMaxValues(lp);
    return lp;
}

bool MCImage::Rotate(double dAngle, int nDirection, int nInterpolation, MCOLOR background)
{
    return Replace(Rotate(m_lpImage, dAngle, nDirection, nInterpolation, background)) != 0;
}
