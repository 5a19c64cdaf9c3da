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
    if (columns == 0) return 12;
    const FontFitStyle style = GetFontFitOptions().annotation;
    const unsigned limit = static_cast<unsigned>(style.factor) * columns / 100;
    std::vector<std::u16string> lines;
    OverlayTextModel::GetOverlaySampleLines(header, frame, lines);
    int n = 144;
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

void BurnRulers(ICanvas& canvas, int frame, CDicomHeader* header, bool shadow)
{
    if (!header) return;
    double sx = 0, sy = 0;
    if (!header->GetPixelSpacing(static_cast<unsigned long>(std::max(frame, 0)), sx, sy)) return;
    // One spacing missing: the pixels are taken as square.
    if (!(sx > 0)) sx = sy;
    if (!(sy > 0)) sy = sx;
    if (!(sx > 0)) return;
    // The bitmap shows the image after its pixel shape correction: larger, with smaller pixels along the
    // axis it stretched, so the rulers count those pixels.
    const PixelShape shape = PixelShape::Of(*header);
    unsigned W = static_cast<unsigned>(std::max(0, header->m_nColumns)),
             H = static_cast<unsigned>(std::max(0, header->m_nRows));
    shape.DisplayedSize(W, H);
    const double px = sx / shape.ScaleX(), py = sy / shape.ScaleY();

    unsigned n = 10;
    unsigned lx = static_cast<unsigned>(100 / px), ly = static_cast<unsigned>(100 / py);
    for (int i = 0; i < 10 && !(lx <= W / 2 && ly <= H / 2); ++i)
    {
        --n;
        lx = static_cast<unsigned>(10 * n / px);
        ly = static_cast<unsigned>(10 * n / py);
    }
    if (n < 2 || lx > W / 2 || ly > H / 2) return;

    const int y0 = static_cast<int>((H - ly) / 2), yE = y0 + static_cast<int>(ly);
    const int x0 = static_cast<int>((W - lx) / 2), xE = x0 + static_cast<int>(lx);
    const int h = static_cast<int>(H), yB = h - 1;
    auto tickY = [&](unsigned j) { return y0 + static_cast<int>(ly * j / n); };
    auto tickX = [&](unsigned j) { return x0 + static_cast<int>(lx * j / n); };
    if (shadow)
    {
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

    const GfxFont font = BurnStyle::Font(
        canvas, u"Verdana", std::min(GetRulerFontSize(canvas, header, frame), 10), 400, false, false);
    auto text = [&](const std::u16string& s, int x, int y, GfxColor color) {
        canvas.DrawTextAt(s, GfxPointF{double(x), double(y)}, font, color, 0);
    };
    const std::u16string length = Number(n) + u"cm";
    const int th = Rounded(canvas.MeasureText(length, font).cy);
    if (shadow) text(length, xE + 4, yB - th + 3, kRulerShadow);
    text(length, xE + 3, yB - th + 2, kRuler);
    const std::u16string number = Number(n);
    const int th2 = Rounded(canvas.MeasureText(number, font).cy);
    if (shadow) text(number, -2, yE + 4, kRulerShadow);
    text(number, -1, yE + 3, kRuler);
    if (shadow) text(u"cm", -2, yE + th2, kRulerShadow);
    text(u"cm", -1, yE + th2 - 1, kRuler);
}
