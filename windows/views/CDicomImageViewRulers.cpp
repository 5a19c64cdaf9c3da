// The frames view's ruler strips and grid, the centimetre rulers beside the image and the pixel readout.
#include "CDicomImageView.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "D2DDrawing.h"
#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "ImageInformation.h"
#include "MCImage.h"
#include "MouseTools.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr GfxColor kStripGrey{168, 168, 168, 255};
// Marks the ticks left of or above the image origin. Their numbers carry no minus sign, so the
// colour alone tells the two directions apart.
constexpr GfxColor kBeforeOrigin{168, 0, 0, 255};
constexpr GfxColor kBlack{0, 0, 0, 255};
constexpr GfxColor kGridLong{153, 153, 153, 255};
constexpr GfxColor kGridMedium{204, 204, 204, 255};
constexpr GfxColor kRuler{255, 64, 64, 255};
constexpr GfxColor kRulerShadow{128, 32, 32, 255};
constexpr GfxColor kReadout{255, 153, 51, 255};
constexpr GfxColor kReadoutShadow{64, 38, 13, 255};

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Widens byte by byte, which is right for ASCII only; the callers here pass digits and plain Latin
// letters.
std::u16string ToU16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Steps along one axis of the strips and the grid: every E units, E x t view pixels apart, counted
// from the image origin; every tenth step is long and every fifth (odd) one medium.
struct AxisSteps
{
    double origin = 0;
    double step = 1;
    int E = 5;

    // s is view pixels per image pixel and d is units per image pixel, so t is view pixels per
    // unit. E is a multiple of 10 that keeps steps about 10 pixels or more apart: s = 0.25 and d =
    // 0.5 give t = 0.5, E = 20 and a step of 10 pixels. A d of zero or less counts as 1, which
    // avoids dividing by zero.
    AxisSteps(int nOrigin, double s, double d) : origin(nOrigin)
    {
        const double t = s / (d > 0 ? d : 1.0);
        E = 10 * Trunc(1 / t + 0.5);
        // Once a unit is wider than 2 view pixels, E rounds to 0. A step of 0 would keep the
        // drawing loops from ever reaching their limits; with 5 and t = 8 the step is 40 pixels.
        if (E == 0) E = 5;
        step = E * t;
    }
    // Each position is worked out from the origin, not from the previous tick, so rounding errors
    // don't add up. nDirection is 1 or -1.
    int At(int k, int nDirection) const { return Trunc(origin + nDirection * k * step + 0.5); }
    static bool IsLong(int k) { return k % 10 == 0; }
    static bool IsMedium(int k) { return k % 5 == 0 && !IsLong(k); }
};
} // namespace

// Gives the size of one shown pixel in the series' unit, for the strips and the grid alike. With
// no series, or a unit other than 1 or 2, it leaves 1.0 on both axes, so the steps count image
// pixels.
void CDicomImageView::GetRulerSpacing(int nTile, double& sx, double& sy, int& nUnit)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    nUnit = pSeries ? pSeries->GetUnit() : 2;
    sx = sy = 1.0;
    if (!pSeries || (nUnit != 1 && nUnit != 2)) return;
    const int nFrame = GetTileFrame(nTile);
    // A tile without a frame has a negative number, which the cast would turn into a huge index;
    // frame 0 is asked for instead.
    pSeries->GetPixelSpacing(static_cast<unsigned long>(std::max(nFrame, 0)), sx, sy);
    // An axis with no spacing falls back to 1, because the spacing is later used as a divisor.
    if (sx == 0) sx = 1.0;
    if (sy == 0) sy = 1.0;
    // The strips measure shown pixels, which the pixel shape made smaller than the wider stored side.
    const PixelShape shape = GetTilePixelShape(nTile);
    // A stored pixel of 0.5 mm shown with a ScaleX of 2 covers two shown pixels of 0.25 mm each.
    sx /= shape.ScaleX();
    sy /= shape.ScaleY();
}

// Paints the two strips, then walks each axis twice from the image origin, once backwards and once
// forwards. AxisSteps supplies the positions, and the same steps drive DrawGrid.
void CDicomImageView::DrawRulers(ICanvas& canvas, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!g_DisplaySwitches.bShowRulers || !pTile) return;
    const GfxFont font = ViewFont(u"Arial", 9.0, 400);
    CRect A = pTile->m_rcTile;
    A.InflateRect(1, 2);
    const int L = A.left, T = A.top, R = A.right, B = A.bottom;
    const CSize layout = MeasureText(u"9999", A, font);
    // The strip is as thick as a line of digits plus 4 pixels: text 14 high gives 18. The 1.0
    // keeps it usable when nothing could be measured.
    const int g = Trunc(std::ceil(layout.cy > 0 ? layout.cy : 1.0) + 0.5) + 4;

    CRect rcClip = A;
    rcClip.DeflateRect(1, 1);
    // Ticks and numbers can fall outside the tile, and this clip cuts them off. It has to be
    // matched by the PopClip at the end, so no early return may be added in between.
    canvas.PushClip(rcClip);
    canvas.FillRect(CRect(L, T, R, T + g), kStripGrey);
    canvas.FillRect(CRect(L, T, L + g, B), kStripGrey);

    double sx = 1, sy = 1;
    int nUnit = 2;
    GetRulerSpacing(nTile, sx, sy, nUnit);
    const double s = pTile->GetScale();
    // Number n stands at step 10 * n, which is 10 * E * n units from the origin. With unit 2 that
    // is millimetres shown as centimetres, so E = 10 and n = 3 print 30; otherwise the 300 is
    // printed as it is.
    auto label = [&](int E, int n)
    { return ToU16(std::to_string(nUnit == 2 ? E * 100 * n / 100 : E * 100 * n / 10)); };

    // Left strip: the vertical axis, numbers turned to read upwards just below their ticks.
    const AxisSteps vert(pTile->GetImageOriginY(), s, sy);
    const int xr = L + g;
    auto leftTick = [&](int k, int y, GfxColor color, bool bNumber)
    {
        // Long ticks cross nearly the whole strip, medium ones about half and short ones about a
        // quarter. With g = 18 the last two start 10 and 5 pixels before the inner edge.
        const int x0 =
            AxisSteps::IsLong(k) ? L + 2 : (AxisSteps::IsMedium(k) ? xr - g / 2 - 1 : xr - g / 4 - 1);
        canvas.Line(CPoint(x0, y), CPoint(xr - 1, y), color, 1);
        if (AxisSteps::IsLong(k) && bNumber)
        {
            const std::u16string text = label(vert.E, k / 10);
            const CSize size = MeasureText(text, A, font);
            // Turned text runs upwards from its starting point, so it starts its own width below
            // the tick: a number 20 pixels wide starts at y + 22 and ends at y + 2.
            canvas.DrawTextAt(text, GfxPointF{double(L + 1), double(y + size.cx + 2)}, font, color, 270);
        }
    };
    const int nTopLimit = Trunc(T + g + 0.5);
    // The loop has no count of its own; it ends because the step is positive and y keeps falling.
    // If the origin is at or above the strip's edge, it stops at once.
    for (int k = 0;; ++k)
    {
        const int y = vert.At(k, -1);
        if (y <= nTopLimit) break;
        // Step 0 belongs to both loops. It gets no number here, and the next loop draws its tick
        // again in black with the 0.
        leftTick(k, y, kBeforeOrigin, k != 0);
    }
    for (int k = 0;; ++k)
    {
        const int y = vert.At(k, 1);
        if (y > B) break;
        leftTick(k, y, kBlack, true);
    }

    // Top strip: the horizontal axis.
    const AxisSteps horz(pTile->GetImageOriginX(), s, sx);
    const int yb = T + g;
    auto topTick = [&](int k, int x, GfxColor color, bool bNumber)
    {
        const int y0 =
            AxisSteps::IsLong(k) ? T + 2 : (AxisSteps::IsMedium(k) ? yb - g / 2 - 1 : yb - g / 4 - 1);
        canvas.Line(CPoint(x, y0), CPoint(x, yb - 1), color, 1);
        if (AxisSteps::IsLong(k) && bNumber)
            canvas.DrawTextAt(label(horz.E, k / 10), GfxPointF{double(x + 2), double(T + 1)}, font, color, 0);
    };
    // The same two walks as on the vertical axis, with the left strip's inner edge as the limit.
    const int nLeftLimit = Trunc(L + g + 0.5);
    for (int k = 0;; ++k)
    {
        const int x = horz.At(k, -1);
        if (x <= nLeftLimit) break;
        topTick(k, x, kBeforeOrigin, k != 0);
    }
    for (int k = 0;; ++k)
    {
        const int x = horz.At(k, 1);
        if (x > R) break;
        topTick(k, x, kBlack, true);
    }
    canvas.PopClip();
}

// Builds its steps from the same origin, scale and spacing as DrawRulers, so the lines meet the
// strips' long and medium ticks. A change to the steps in one place only would pull them apart.
void CDicomImageView::DrawGrid(ICanvas& canvas, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if ((!g_DisplaySwitches.bShowHorizontalGrid && !g_DisplaySwitches.bShowVerticalGrid) || !pTile ||
        !GetTileSeries(nTile))
        return;
    double sx = 1, sy = 1;
    int nUnit = 2;
    GetRulerSpacing(nTile, sx, sy, nUnit);
    const double s = pTile->GetScale();
    const CRect& rc = pTile->m_rcInner;
    // Short steps return null and get no line. With E = 10 in millimetres there is a medium line
    // at 50 mm and a long one at 100 mm.
    auto colorOf = [](int k) -> const GfxColor*
    {
        if (AxisSteps::IsLong(k)) return &kGridLong;
        return AxisSteps::IsMedium(k) ? &kGridMedium : nullptr;
    };
    if (g_DisplaySwitches.bShowHorizontalGrid)
    {
        const AxisSteps axis(pTile->GetImageOriginY(), s, sy);
        auto line = [&](int k, int y)
        {
            if (const GfxColor* c = colorOf(k)) canvas.Line(CPoint(rc.left, y), CPoint(rc.right, y), *c, 1);
        };
        for (int k = 0, y = axis.At(0, 1); y <= rc.bottom; y = axis.At(++k, 1))
            line(k, y);
        for (int k = 0, y = axis.At(0, -1); y > rc.top; y = axis.At(++k, -1))
            line(k, y);
    }
    if (g_DisplaySwitches.bShowVerticalGrid)
    {
        const AxisSteps axis(pTile->GetImageOriginX(), s, sx);
        auto line = [&](int k, int x)
        {
            if (const GfxColor* c = colorOf(k)) canvas.Line(CPoint(x, rc.top), CPoint(x, rc.bottom), *c, 1);
        };
        for (int k = 0, x = axis.At(0, 1); x <= rc.right; x = axis.At(++k, 1))
            line(k, x);
        for (int k = 0, x = axis.At(0, -1); x > rc.left; x = axis.At(++k, -1))
            line(k, x);
    }
}

// Asks for the corner texts' font size, so that the centimetre rulers can follow it; without a
// tile, file or measurer it answers 10.
int CDicomImageView::GetImageRulerFontSize(int nTile, int nFrame)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    ITextMeasurer* pMeasurer = GetTextMeasurer();
    if (!pTile || !pFile || !pMeasurer) return 10;
    return GetOverlayFontSizeD2D(*pMeasurer, pTile->m_rcTile, pFile, nFrame, 1.0);
}

void CDicomImageView::DrawCornerTexts(ICanvas& canvas, const CRect& /*rcSource*/, const CRect& rcBorder,
                                      int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (!g_DisplaySwitches.bShowAnnotations || !pTile || !pFile) return;
    // Frames keep their window in stored units; the texts show it as the rescale reads.
    double slope = 1, intercept = 0;
    pFrame->GetRescale(slope, intercept);
    // Shown to the nearest unit: truncating would show a slope such as 0.684 up to one unit low.
    const int nCentre = CDicomFile::DisplayValue(pFrame->GetWindowCenter() * slope + intercept);
    // The width is a difference of two values, so only the slope applies and the intercept cancels
    // out. With slope 1 and intercept -1024, a centre of 1064 reads 40 while a width of 400 stays
    // 400.
    const int nWidth = CDicomFile::DisplayValue(pFrame->GetWindowWidth() * slope);
    // The texts get a margin of 2 pixels on every side, hence the 4 taken off the width and
    // height.
    DrawImageInformationD2D(canvas, *pTile, nFrame, pFile, nCentre, nWidth, rcBorder.left + 2,
                            rcBorder.top + 2, rcBorder.Width() - 4, rcBorder.Height() - 4, pTile->GetScale(),
                            1.0, m_nFontIncrement);
}

// Finds one whole number of centimetres that fits both axes, then draws a vertical ruler at the
// left edge and a horizontal one at the bottom, each centred along its side.
void CDicomImageView::DrawImageRulers(ICanvas& canvas, const CRect& rc, int nFrame, int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CTile* pTile = GetTileRecord(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (!g_DisplaySwitches.bShowAnnotations || !pSeries || !pTile || !pImage || !pImage->GetImage() ||
        pImage->GetWidth() == 0 || pImage->GetHeight() == 0 || !pSeries->IsDicomFile() || !pFile)
        return;
    double h = 0, v = 0;
    pFile->GetPixelSpacing(static_cast<unsigned long>(pFrame->GetFrameNumber()), h, v);
    // With no spacing at all there is no true length to show, so no ruler is drawn. If just one
    // axis lacks it, that axis counts as 1 mm per pixel.
    if (h == 0 && v == 0) return;
    if (h == 0) h = 1;
    if (v == 0) v = 1;
    // A shown pixel is smaller than the stored one along the axis the pixel shape stretched.
    const PixelShape shape = GetTilePixelShape(nTile);
    h /= shape.ScaleX();
    v /= shape.ScaleY();

    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    const int Wr = R - L, Hr = B - T;
    const double s = pTile->GetScale();
    int n = 10;
    // n centimetres are 10 * n millimetres; dividing by millimetres per pixel and multiplying by
    // the scale gives view pixels. With s = 1 and h = 0.5, 10 cm take 200 pixels.
    int u = Trunc(10 * n * s / h), w = Trunc(10 * n * s / v);
    // Shortens both rulers by a centimetre at a time until each fits half its side: in a width of
    // 300, 200 pixels are too long, and n falls to 7 with 140. The unsigned comparison makes a
    // negative length look huge, so it counts as too long.
    for (int i = 0; i < 10 && n > 0 &&
                    (static_cast<unsigned>(u) > static_cast<unsigned>(Wr / 2) ||
                     static_cast<unsigned>(w) > static_cast<unsigned>(Hr / 2));
         ++i)
    {
        --n;
        u = Trunc(10 * n * s / h);
        w = Trunc(10 * n * s / v);
    }
    // This also keeps n from being 0 in the tick loops, which divide by it.
    if (n == 0 || static_cast<unsigned>(u) > static_cast<unsigned>(Wr / 2) ||
        static_cast<unsigned>(w) > static_cast<unsigned>(Hr / 2))
        return;
    const int y0 = T + (Hr - w) / 2, y1 = y0 + w;
    const int x0 = L + (Wr - u) / 2, x1 = x0 + u;

    // Shadow first, then the ruler one pixel right of and above it.
    canvas.Line(CPoint(L, y0), CPoint(L, y1), kRulerShadow, 2);
    for (int j = 0; j <= n; ++j)
    {
        // One tick per centimetre. Multiplying before dividing spreads the rounding over the ruler
        // and puts the last tick exactly on its end; adding each tick's width up would drift.
        const int y = y0 + (y1 - y0) * j / n + 1;
        canvas.Line(CPoint(L, y), CPoint(L + 6, y), kRulerShadow, 2);
    }
    canvas.Line(CPoint(x0, B - 1), CPoint(x1 + 1, B - 1), kRulerShadow, 2);
    for (int j = 0; j <= n; ++j)
    {
        const int x = x0 + (x1 - x0) * j / n + 1;
        canvas.Line(CPoint(x, B - 7), CPoint(x, B - 1), kRulerShadow, 2);
    }
    canvas.Line(CPoint(L + 1, y0), CPoint(L + 1, y1), kRuler, 2);
    for (int j = 0; j <= n; ++j)
    {
        const int y = y0 + (y1 - y0) * j / n;
        canvas.Line(CPoint(L + 1, y), CPoint(L + 6, y), kRuler, 2);
    }
    canvas.Line(CPoint(x0, B - 2), CPoint(x1, B - 2), kRuler, 2);
    for (int j = 0; j <= n; ++j)
    {
        const int x = x0 + (x1 - x0) * j / n;
        canvas.Line(CPoint(x, B - 7), CPoint(x, B - 2), kRuler, 2);
    }

    const GfxFont font = ViewFont(u"Arial", std::min(10, GetImageRulerFontSize(nTile, nFrame)), 600);
    const int W = static_cast<int>(pImage->GetWidth()), H = static_cast<int>(pImage->GetHeight());
    const std::u16string strLength = ToU16(std::to_string(n) + "cm");
    // The widest of the three texts is measured, and its box then serves for the bare number and
    // the "cm" as well.
    const CSize size = MeasureText(strLength, CRect(0, 0, W - 1, H - 1), font);
    const int tw = size.cx, th = size.cy, th2 = size.cy;
    auto text = [&](const std::u16string& s, int x, int y, GfxColor color)
    { canvas.DrawText(s, CRect(x, y, x + tw, y + th), GFX_NOPREFIX, font, color, std::nullopt); };
    text(strLength, x1 + 4, B - 1 - th2 + 3, kRulerShadow);
    text(strLength, x1 + 3, B - 1 - th2 + 2, kRuler);
    const std::u16string strNumber = ToU16(std::to_string(n));
    text(strNumber, L, y1 + 4, kRulerShadow);
    text(strNumber, L + 1, y1 + 3, kRuler);
    // Beside the vertical ruler there is no room for the whole text, so the unit goes on its own
    // row under the number.
    text(u"cm", L, y1 + th2, kRulerShadow);
    text(u"cm", L + 1, y1 + th2 - 1, kRuler);
}

void CDicomImageView::DrawPixelValue(ICanvas& canvas, int nFrame, int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CTile* pTile = GetTileRecord(nTile);
    if (g_nMouseTool != TOOL_INTENSITY_PICKER || !pSeries || !pTile || nFrame < 0) return;
    // The mouse handling keeps the last pointer position over an image.
    const CPoint c = m_ptGlobal;
    // IsPointInImage answers with the tile's number plus one, so only the tile under the pointer
    // shows a readout.
    if (IsPointInImage(nTile, c) != nTile + 1) return;
    CDicomFrame* pFrame = pSeries->GetFrame(static_cast<unsigned long>(nFrame));
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    if (!pImage || !pImage->GetImage()) return;
    // The value is read where the pointer is on the shown image; the position printed is the stored
    // pixel, the one the file and the other tools count in.
    CPoint shown = c, p = c;
    // The conversion changes the point in place, so each of the two pixel positions needs its own
    // copy of the pointer.
    ClientToImageClamped(nTile, &shown, false);
    ClientToImageClamped(nTile, &p, true);
    int value = 0;
    unsigned char r = 0, g = 0, b = 0;
    // The image's readout answers whether the pixel is a colour one.
    const bool bColour = pImage->GetPixelValue(shown.x, shown.y, value, r, g, b);

    const std::u16string text1 = ToU16("x:" + std::to_string(p.x) + " y:" + std::to_string(p.y));
    std::u16string text2;
    if (bColour)
        text2 = ToU16("r:" + std::to_string(r) + " g:" + std::to_string(g) + " b:" + std::to_string(b));
    else
    {
        // The frame's own file rescale, in full range: Hounsfield values and wide rescales need more
        // than 16 bits.
        long long nShown = value;
        double slope = 1, intercept = 0;
        // Only DICOM series with a rescale are converted; others show the raw value. With slope 1
        // and intercept -1024, a stored 1000 reads -24.
        if (pSeries->IsDicomFile() && pFrame->GetRescale(slope, intercept))
            nShown = std::llround(value * slope + intercept); // the nearest value, not up to 1 below
        text2 = ToU16("value:" + std::to_string(nShown));
    }

    // 12 points are 16 pixels at 96 dots per inch, times the desktop scale: at 1.5 the text is 24
    // high.
    const GfxFont font = ViewFont(u"Arial", 12 * m_dDesktopScale * 96 / 72, 400);
    const CSize s1 = MeasureText(text1, pTile->m_rcInner, font),
                s2 = MeasureText(text2, pTile->m_rcInner, font);
    const int tw = std::max(s1.cx, s2.cx), th = std::max(s1.cy, s2.cy);
    int W = static_cast<int>(pTile->m_nImageWidth), H = static_cast<int>(pTile->m_nImageHeight);
    // p is a stored pixel, so the shown size is turned into the stored one before its halves are
    // compared with p.
    const PixelShape shape = GetTilePixelShape(nTile);
    W = Trunc(W / shape.ScaleX());
    H = Trunc(H / shape.ScaleY());
    int dx, dy;
    // The readout goes to the side of the pointer that faces the image's middle, so it is less
    // likely to run off the edge: in the right half it ends left of the pointer, and in the lower
    // half it sits above it.
    if (p.x > W / 2)
    {
        dx = -tw - 1;
        dy = p.y > H / 2 ? -2 * th - 2 : th + 1;
    }
    else if (p.y > H / 2)
    {
        dx = 6;
        dy = -2 * th - 2;
    }
    else
    {
        dx = 12;
        dy = th + 1;
    }
    const int x = c.x + dx, y = c.y + dy;
    canvas.DrawText(text1, CRect(x + 1, y + 1, x + tw + 2, y + th + 2), GFX_NOPREFIX, font, kReadoutShadow,
                    std::nullopt);
    canvas.DrawText(text1, CRect(x, y, x + tw + 1, y + th + 1), GFX_NOPREFIX, font, kReadout, std::nullopt);
    // The second line starts 3 pixels below the first one's height; again the shadow comes first,
    // one pixel right and down.
    canvas.DrawText(text2, CRect(x + 1, y + th + 4, x + tw + 2, y + 2 * th + 5), GFX_NOPREFIX, font,
                    kReadoutShadow, std::nullopt);
    canvas.DrawText(text2, CRect(x, y + th + 3, x + tw + 1, y + 2 * th + 4), GFX_NOPREFIX, font, kReadout,
                    std::nullopt);
}

// The ROIs come second, so their outlines and labels lie over the readout where the two meet.
void CDicomImageView::DrawPixelValueAndROIs(ICanvas& canvas, int nFrame, int nTile)
{
    DrawPixelValue(canvas, nFrame, nTile);
    DrawROIs(canvas, nFrame, nTile);
}
