/*
 * Draws a vertical and a horizontal centimetre ruler along the left and bottom edges of a frame's
 * bitmap. LayOutRulers works out the length, position, font and label texts from the pixel
 * spacing, and both GetRulerLabelRects and BurnRulers start from its result, so the reported
 * rectangles belong to the labels drawn. When it finds no usable spacing or no room, the one
 * returns an empty list and the other draws nothing. The font size comes from GetRulerFontSize,
 * which fits the overlay text to the image width.
 */
#include "BitmapRulers.h"

#include "BurnStyle.h"
#include "CDicomHeader.h"
#include "FontFitting.h"
#include "ICanvas.h"
#include "OverlayTextModel.h"
#include "PixelShape.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr GfxColor kRuler{255, 64, 64, 255};
constexpr GfxColor kRulerShadow{128, 32, 32, 255};

// Digits are ASCII, so widening them char by char is enough.
std::u16string Number(unsigned n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

int Rounded(double v)
{
    return static_cast<int>(v + 0.5);
}
} // namespace

int GetRulerFontSize(ICanvas& canvas, CDicomHeader* header, int frame)
{
    if (!header) return 0;
    const unsigned columns = static_cast<unsigned>(std::max(0, header->m_nColumns));
    // Without columns there is no width to fit to, so a fixed size is returned.
    if (columns == 0) return 12;
    const FontFitStyle style = GetFontFitOptions().annotation;
    // The factor is a percentage of the image width: 50 with 512 columns allows lines of 256
    // pixels.
    const unsigned limit = static_cast<unsigned>(style.factor) * columns / 100;
    std::vector<std::u16string> lines;
    OverlayTextModel::GetOverlaySampleLines(header, frame, lines);
    int n = 144;
    // Steps down from 144 until the widest sample line fits. Size 1 is returned untested, and
    // without sample lines the first size already passes.
    while (n > 1)
    {
        const GfxFont font =
            BurnStyle::Font(canvas, style.face, n, style.weight, style.italic, style.underline);
        const bool fits =
            std::all_of(lines.begin(), lines.end(),
                        [&](const std::u16string& line)
                        { return canvas.MeasureText(line, font).cx <= static_cast<long long>(limit); });
        if (fits) break;
        --n;
    }
    return n;
}

namespace
{
// Where the rulers and their labels go on the frame's bitmap; valid false when there are none.
struct RulerLayout
{
    bool valid = false;
    unsigned n = 0, lx = 0, ly = 0;
    int x0 = 0, xE = 0, y0 = 0, yE = 0, h = 0, yB = 0;
    GfxFont font;
    std::u16string length, number;
    int th = 0, th2 = 0;
};

RulerLayout LayOutRulers(ICanvas& canvas, int frame, CDicomHeader* header)
{
    RulerLayout r;
    if (!header) return r;
    double sx = 0, sy = 0;
    // A negative frame number is read as frame 0.
    if (!header->GetPixelSpacing(static_cast<unsigned long>(std::max(frame, 0)), sx, sy)) return r;
    // One spacing missing: the pixels are taken as square.
    if (!(sx > 0)) sx = sy;
    // Relies on the line above: sx has already taken sy if it was missing, so only when both are
    // missing does the next test stop.
    if (!(sy > 0)) sy = sx;
    if (!(sx > 0)) return r;
    // The bitmap shows the image after its pixel shape correction: larger, with smaller pixels along the
    // axis it stretched, so the rulers count those pixels.
    const PixelShape shape = PixelShape::Of(*header);
    unsigned W = static_cast<unsigned>(std::max(0, header->m_nColumns)),
             H = static_cast<unsigned>(std::max(0, header->m_nRows));
    shape.DisplayedSize(W, H);
    // Millimetres per shown pixel: a spacing of 0.5 on an axis stretched by 2 becomes 0.25.
    const double px = sx / shape.ScaleX(), py = sy / shape.ScaleY();

    unsigned n = 10;
    unsigned lx = static_cast<unsigned>(100 / px), ly = static_cast<unsigned>(100 / py);
    // Starts at 10 cm and drops 1 cm at a time until both rulers fill at most half their side. At
    // 0.5 mm per pixel in a 320 by 320 image, 200 and 180 pixels are too long and 160 fits, so n =
    // 8.
    for (int i = 0; i < 10 && !(lx <= W / 2 && ly <= H / 2); ++i)
    {
        --n;
        lx = static_cast<unsigned>(10 * n / px);
        ly = static_cast<unsigned>(10 * n / py);
    }
    // A ruler below 2 cm is not drawn.
    if (n < 2 || lx > W / 2 || ly > H / 2) return r;
    r.n = n, r.lx = lx, r.ly = ly;
    r.y0 = static_cast<int>((H - ly) / 2), r.yE = r.y0 + static_cast<int>(ly);
    r.x0 = static_cast<int>((W - lx) / 2), r.xE = r.x0 + static_cast<int>(lx);
    r.h = static_cast<int>(H), r.yB = r.h - 1;
    // The fitted size is capped at 10, so large images do not get larger ruler labels.
    r.font = BurnStyle::Font(canvas, u"Verdana", std::min(GetRulerFontSize(canvas, header, frame), 10), 400,
                             false, false);
    r.length = Number(n) + u"cm";
    r.th = Rounded(canvas.MeasureText(r.length, r.font).cy);
    r.number = Number(n);
    r.th2 = Rounded(canvas.MeasureText(r.number, r.font).cy);
    r.valid = true;
    return r;
}
} // namespace

std::vector<CRect> GetRulerLabelRects(ICanvas& canvas, int frame, CDicomHeader* header)
{
    const RulerLayout r = LayOutRulers(canvas, frame, header);
    if (!r.valid) return {};
    // Each label with the pixel its shadow adds to the right and below.
    const auto at = [&](const std::u16string& s, int x, int y)
    {
        const CSize z = canvas.MeasureText(s, r.font);
        return CRect(x, y, x + z.cx + 1, y + z.cy + 1);
    };
    // These positions repeat those of the coloured labels in BurnRulers; change both together.
    return {at(r.length, r.xE + 3, r.yB - r.th + 2), at(r.number, -1, r.yE + 3),
            at(u"cm", -1, r.yE + r.th2 - 1)};
}

void BurnRulers(ICanvas& canvas, int frame, CDicomHeader* header, bool shadow)
{
    const RulerLayout r = LayOutRulers(canvas, frame, header);
    if (!r.valid) return;
    const unsigned n = r.n, lx = r.lx, ly = r.ly;
    const int x0 = r.x0, xE = r.xE, y0 = r.y0, yE = r.yE, h = r.h, yB = r.yB;
    // Multiplies before dividing, so rounding does not add up and the last tick meets the ruler's
    // end: with ly = 164 and n = 8, tick 3 lies at 61, not at 3 * 20 = 60.
    auto tickY = [&](unsigned j) { return y0 + static_cast<int>(ly * j / n); };
    auto tickX = [&](unsigned j) { return x0 + static_cast<int>(lx * j / n); };
    if (shadow)
    {
        // The vertical shadow takes column 0, beside the ruler in column 1; the horizontal one
        // takes the last row, below the ruler in row h - 2.
        canvas.Line(CPoint(0, y0), CPoint(0, yE + 1), kRulerShadow, 1);
        for (unsigned j = 0; j <= n; ++j)
            canvas.Line(CPoint(0, tickY(j) + 1), CPoint(6, tickY(j) + 1), kRulerShadow, 1);
        canvas.Line(CPoint(x0, yB), CPoint(xE + 1, yB), kRulerShadow, 1);
        for (unsigned j = 0; j <= n; ++j)
            canvas.Line(CPoint(tickX(j) + 1, h - 7), CPoint(tickX(j) + 1, h - 1), kRulerShadow, 1);
    }
    canvas.Line(CPoint(1, y0), CPoint(1, yE), kRuler, 1);
    for (unsigned j = 0; j <= n; ++j)
        canvas.Line(CPoint(1, tickY(j)), CPoint(6, tickY(j)), kRuler, 1);
    canvas.Line(CPoint(x0, h - 2), CPoint(xE, h - 2), kRuler, 1);
    for (unsigned j = 0; j <= n; ++j)
        canvas.Line(CPoint(tickX(j), h - 7), CPoint(tickX(j), h - 2), kRuler, 1);

    auto text = [&](const std::u16string& s, int x, int y, GfxColor color) {
        canvas.DrawTextAt(s, GfxPointF{double(x), double(y)}, r.font, color, 0);
    };
    // Each shadow goes before its own label, so the bright text stays on top.
    if (shadow) text(r.length, xE + 4, yB - r.th + 3, kRulerShadow);
    text(r.length, xE + 3, yB - r.th + 2, kRuler);
    if (shadow) text(r.number, -2, yE + 4, kRulerShadow);
    text(r.number, -1, yE + 3, kRuler);
    if (shadow) text(u"cm", -2, yE + r.th2, kRulerShadow);
    text(u"cm", -1, yE + r.th2 - 1, kRuler);
}
