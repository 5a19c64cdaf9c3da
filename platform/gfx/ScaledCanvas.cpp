/*
 * Forwards each drawing call to another canvas after multiplying its geometry by one scale.
 * Integer rectangles are rounded to whole target pixels, while points, radii and line widths stay
 * fractional. Fonts go through TargetFont both for drawing and for measuring, so a text raised to
 * the smallest size is also measured at that size. Measured sizes are divided by the scale again,
 * which lets callers lay out in their own units. The target is borrowed and must outlive this
 * canvas.
 */
#include "ScaledCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
int Round(double v)
{
    return static_cast<int>(std::lround(v));
}
} // namespace

// A scale of 0 or less falls back to 1, which also keeps the division in MeasureText defined. A
// negative smallest text size counts as 0.
ScaledCanvas::ScaledCanvas(ICanvas& target, double scale, double minTextPixels)
    : m_target(target), m_scale(scale > 0 ? scale : 1.0), m_minText(std::max(0.0, minTextPixels))
{
}

// Edges are rounded, not sizes, so rectangles that share an edge still share it: at scale 1.5, the
// spans 0..1 and 1..2 become 0..2 and 2..3, with no gap or overlap.
CRect ScaledCanvas::R(const CRect& r) const
{
    return CRect(Round(r.left * m_scale), Round(r.top * m_scale), Round(r.right * m_scale),
                 Round(r.bottom * m_scale));
}

GfxFont ScaledCanvas::TargetFont(const GfxFont& font) const
{
    // Only the size changes, and it stays in the form it was given in. With pointSize10 90 at 96
    // dpi the text is 12 pixels high; at scale 1 and a floor of 15, k is 1.25 and pointSize10
    // becomes 113.
    GfxFont out = font;
    const double dpi = m_target.GetDpiX() > 0 ? m_target.GetDpiX() : 96;
    // The font's pixel size as given: points at the target's resolution, or a character height, or a
    // cell height (which holds the leading, a fifth of it).
    double px = 0;
    if (font.pointSize10 > 0)
        px = font.pointSize10 / 10.0 * dpi / 72;
    else if (font.height < 0)
        px = -font.height;
    else if (font.height > 0)
        px = font.height * 4.0 / 5;
    // A font that gives no size passes unchanged, which also avoids dividing by zero below.
    if (px <= 0) return out;
    const double wanted = std::max(px * m_scale, m_minText);
    const double k = wanted / px;
    // The lower bound of 1 matters because a size rounded to 0 would read as no size given. The
    // sign of height is kept, since it tells a character height from a cell height.
    if (font.pointSize10 > 0)
        out.pointSize10 = std::max(1, Round(font.pointSize10 * k));
    else
        out.height = font.height < 0 ? -std::max(1, Round(wanted)) : std::max(1, Round(font.height * k));
    return out;
}

void ScaledCanvas::FillRect(const CRect& rect, GfxColor color)
{
    m_target.FillRect(R(rect), color);
}

void ScaledCanvas::Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush)
{
    // A thin outline must not round away when the scale is below 1, so the pen keeps at least one
    // pixel.
    m_target.Rectangle(R(rect), pen, std::max(1, Round(penWidth * m_scale)), brush);
}

void ScaledCanvas::Line(const CPoint& from, const CPoint& to, GfxColor color, int width)
{
    // At scale 1 the call stays an integer Line, so the target draws it by its own rules for
    // those. Otherwise, at scale 2, a line at x = 3 of width 1 runs at 7 with width 2 and covers 6
    // to 8, just where pixel 3 lands.
    if (m_scale == 1.0)
    {
        m_target.Line(from, to, color, width);
        return;
    }
    // A line through pixel centres stays over the pixels it covered, its width grown alike.
    m_target.DrawLine(P(GfxPointF{from.x + 0.5, from.y + 0.5}), P(GfxPointF{to.x + 0.5, to.y + 0.5}), color,
                      W(width));
}

void ScaledCanvas::DrawText(std::u16string_view text, const CRect& box, unsigned format, const GfxFont& font,
                            GfxColor color, std::optional<GfxColor> background)
{
    m_target.DrawText(text, R(box), format, TargetFont(font), color, background);
}

void ScaledCanvas::DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width)
{
    m_target.DrawLine(P(from), P(to), color, W(width));
}

void ScaledCanvas::DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                              double angle)
{
    m_target.DrawTextAt(text, P(at), TargetFont(font), color, angle);
}

void ScaledCanvas::SetDash(const GfxDash& dash)
{
    // Dash lengths and phase are in canvas units like the coordinates, so they grow with the lines
    // they break up.
    GfxDash scaled = dash;
    for (double& d : scaled.pattern)
        d *= m_scale;
    scaled.phase *= m_scale;
    m_target.SetDash(scaled);
}

void ScaledCanvas::DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color, double width)
{
    m_target.DrawEllipse(P(centre), radiusX * m_scale, radiusY * m_scale, color, W(width));
}

void ScaledCanvas::FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color)
{
    m_target.FillEllipse(P(centre), radiusX * m_scale, radiusY * m_scale, color);
}

void ScaledCanvas::DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width)
{
    std::vector<GfxPointF> scaled;
    scaled.reserve(points.size());
    for (GfxPointF p : points)
        scaled.push_back(P(p));
    m_target.DrawPolygon(scaled, color, W(width));
}

void ScaledCanvas::FillPolygon(std::span<const GfxPointF> points, GfxColor color, GfxFillRule rule)
{
    std::vector<GfxPointF> scaled;
    scaled.reserve(points.size());
    for (GfxPointF p : points)
        scaled.push_back(P(p));
    m_target.FillPolygon(scaled, color, rule);
}

void ScaledCanvas::DrawArc(const GfxArc& arc, GfxColor color, double width)
{
    // The copy keeps the arc's other settings, which an equal scale in both directions does not
    // change.
    GfxArc scaled = arc;
    scaled.start = P(arc.start);
    scaled.end = P(arc.end);
    scaled.radius = arc.radius * m_scale;
    m_target.DrawArc(scaled, color, W(width));
}

void ScaledCanvas::DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                           double width)
{
    m_target.DrawArc(GfxRectF{box.x * m_scale, box.y * m_scale, box.width * m_scale, box.height * m_scale},
                     startAngle, sweepAngle, color, W(width));
}

void ScaledCanvas::SetSmoothing(bool on)
{
    m_target.SetSmoothing(on);
}

double ScaledCanvas::GetDpiX() const
{
    // The target's own resolution is reported, without the scale; TargetFont applies the scale to
    // fonts separately.
    return m_target.GetDpiX();
}

void ScaledCanvas::DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source)
{
    // The source rectangle counts pixels of the bitmap, so it is not scaled.
    m_target.DrawBitmap(bitmap, R(destination), source);
}

CSize ScaledCanvas::MeasureText(std::u16string_view text, const GfxFont& font)
{
    // A target width of 25 at scale 2 gives 12.5, reported as 13.
    const CSize z = m_target.MeasureText(text, TargetFont(font));
    return CSize(static_cast<int>(std::ceil(z.cx / m_scale)), static_cast<int>(std::ceil(z.cy / m_scale)));
}

void ScaledCanvas::PushClip(const CRect& rect)
{
    m_target.PushClip(R(rect));
}

void ScaledCanvas::PopClip()
{
    m_target.PopClip();
}
