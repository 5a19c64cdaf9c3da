/*
 * Turns the views' integer rectangles and points into floating-point canvas calls, and prepares
 * the fonts, text sizes and 32-bit bitmaps that go with them. The draw and fill functions do
 * nothing on a null target, while the bitmap conversion never looks at its target at all.
 */
#include "D2DDrawing.h"

#include "ICanvas.h"
#include "ITextMeasurer.h"

#include <array>
#include <cmath>
#include <vector>

std::unique_ptr<GfxBitmap> CreateD2DBitmap(ICanvas* target, const GfxBitmap* bitmap)
{
    if (!bitmap || bitmap->IsNull()) return nullptr;
    return bitmap->ConvertTo(GfxBitmap::Format::Bgrx32);
}

GfxFont ViewFont(std::u16string_view face, double size, int weight, bool italic)
{
    GfxFont font;
    font.face = std::u16string(face);
    // A negative height asks for the em height, as in GDI. A size of 12.5 gives -13, and anything
    // below one still gives -1.
    font.height = -std::max(1, static_cast<int>(std::lround(size)));
    font.weight = weight;
    font.italic = italic;
    return font;
}

CSize MeasureText(std::u16string_view text, const CRect& box, const GfxFont& format)
{
    if (box.Width() < 0 || box.Height() < 0) return CSize(0, 0);
    ITextMeasurer& measurer = *GetTextMeasurer();
    // One height serves all lines, so a blank line counts as much as a full one: three lines of 16
    // give 48.
    const int lineHeight = measurer.MeasureText(u"", format).cy;
    int width = 0, height = 0;
    for (std::u16string_view line : WrapTextLines(text, box.Width(), format, measurer))
    {
        width = std::max(width, measurer.MeasureText(line, format).cx);
        height += lineHeight;
    }
    return CSize(width, height);
}

namespace
{
// The rectangle's integer middle (halves truncated toward zero) moved one pixel right and down.
GfxPointF EllipseCentre(const CRect& r)
{
    // For left 10 and right 15 the middle is 10 + 5 / 2 = 12, so the centre lands on 13.
    return {r.left + (r.right - r.left) / 2 + 1.0, r.top + (r.bottom - r.top) / 2 + 1.0};
}

std::array<GfxPointF, 3> ToPoints(std::span<const CPoint, 3> points)
{
    return {GfxPointF{double(points[0].x), double(points[0].y)},
            GfxPointF{double(points[1].x), double(points[1].y)},
            GfxPointF{double(points[2].x), double(points[2].y)}};
}
} // namespace

void DrawEllipseD2D(ICanvas* target, GfxColor brush, const CRect& rect, float width)
{
    if (!target) return;
    // The radii keep their halves although the centre is whole: a width of 5 gives 2.5.
    target->DrawEllipse(EllipseCentre(rect), (rect.right - rect.left) * 0.5, (rect.bottom - rect.top) * 0.5,
                        brush, width);
}

void FillEllipseD2D(ICanvas* target, GfxColor brush, const CRect& rect)
{
    if (!target) return;
    target->FillEllipse(EllipseCentre(rect), (rect.right - rect.left) * 0.5, (rect.bottom - rect.top) * 0.5,
                        brush);
}

void DrawTriangleD2D(ICanvas* target, GfxColor brush, std::span<const CPoint, 3> points)
{
    if (!target) return;
    const auto p = ToPoints(points);
    target->DrawPolygon(p, brush, 1.0);
}

void FillTriangleD2D(ICanvas* target, GfxColor brush, std::span<const CPoint, 3> points)
{
    if (!target) return;
    const auto p = ToPoints(points);
    target->FillPolygon(p, brush);
}

void DrawArcD2D(ICanvas* target, GfxColor brush, CPoint start, CPoint end, float radius,
                bool bCounterClockwise)
{
    if (!target) return;
    GfxArc arc;
    arc.start = {double(start.x), double(start.y)};
    arc.end = {double(end.x), double(end.y)};
    arc.radius = radius;
    // The canvas flag has the opposite sense to the parameter.
    arc.clockwise = !bCounterClockwise;
    // Two points and a radius fit two arcs in each direction; this picks the shorter.
    arc.smallArc = true;
    target->DrawArc(arc, brush, 1.0);
}
