/*
 * Collects a path as a list of figures, each either a run of points or an oval kept as its
 * rectangle, and draws them on the current graphics context's canvas. Building a path needs no
 * context; stroke and fill fetch it when called, take its colour, map the points through it and do
 * nothing without one. The default line width is shared by all paths and by the static line and
 * rectangle helpers.
 */
#include "NSBezierPath.h"

#include "ICanvas.h"
#include "NSGraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace
{
double g_defaultLineWidth = 1.0;

// The dash of a stroke, put back to solid when the stroke ends.
class DashScope
{
  public:
    // Tying the dash to a scope puts the canvas back to solid however stroke leaves, so later
    // drawing does not inherit the pattern.
    DashScope(ICanvas& canvas, const std::vector<double>& pattern, double phase) : m_canvas(canvas)
    {
        m_canvas.SetDash(GfxDash{pattern, phase});
    }
    ~DashScope() { m_canvas.SetDash(GfxDash{}); }
    DashScope(const DashScope&) = delete;
    DashScope& operator=(const DashScope&) = delete;

  private:
    ICanvas& m_canvas;
};
} // namespace

// The default width is copied when the path is made, so changing the default later leaves existing
// paths as they are.
NSBezierPath::NSBezierPath() : m_lineWidth(g_defaultLineWidth) {}

NSBezierPath NSBezierPath::bezierPathWithRect(const NSRect& rect)
{
    NSBezierPath path;
    path.appendBezierPathWithRect(rect);
    return path;
}

NSBezierPath NSBezierPath::bezierPathWithOvalInRect(const NSRect& rect)
{
    NSBezierPath path;
    path.appendBezierPathWithOvalInRect(rect);
    return path;
}

void NSBezierPath::moveToPoint(const NSPoint& point)
{
    m_figures.push_back(Figure{{point}, false, false, NSRect()});
}

void NSBezierPath::lineToPoint(const NSPoint& point)
{
    // With no open figure to extend, the point starts a new one, and no segment leads to it.
    if (m_figures.empty() || m_figures.back().closed || m_figures.back().oval)
        moveToPoint(point);
    else
        m_figures.back().points.push_back(point);
}

void NSBezierPath::closePath()
{
    if (!m_figures.empty() && !m_figures.back().oval) m_figures.back().closed = true;
}

void NSBezierPath::appendBezierPathWithRect(const NSRect& r)
{
    m_figures.push_back(
        Figure{{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true, false, NSRect()});
}

void NSBezierPath::appendBezierPathWithOvalInRect(const NSRect& rect)
{
    m_figures.push_back(Figure{{}, true, true, rect});
}

void NSBezierPath::appendBezierPathWithArcWithCenter_radius_startAngle_endAngle(const NSPoint& centre, double radius,
                                                                              double startAngle, double endAngle)
{
    while (endAngle < startAngle) endAngle += 360;
    // One step covers at most 5 degrees. An arc from 350 to 10 has its end raised to 370, so the
    // span is 20, giving 4 steps and 5 points. Equal angles still give one step, which avoids a
    // division by zero below.
    const int steps = std::max(1, int(std::ceil((endAngle - startAngle) / 5)));
    Figure arc;
    for (int k = 0; k <= steps; ++k)
    {
        const double t = (startAngle + (endAngle - startAngle) * k / steps) * M_PI / 180;
        arc.points.push_back(NSPoint(centre.x() + radius * std::cos(t), centre.y() + radius * std::sin(t)));
    }
    m_figures.push_back(arc);
}

void NSBezierPath::setLineDash_count_phase(const double* pattern, int count, double phase)
{
    // A null pattern or a count of zero or less empties the dash, which makes the stroke solid.
    m_dash.assign(pattern, pattern + (pattern && count > 0 ? count : 0));
    m_dashPhase = phase;
}

void NSBezierPath::stroke() const
{
    NSGraphicsContext* c = NSGraphicsContext::currentContext();
    if (!c) return;
    ICanvas& canvas = c->canvas();
    const GfxColor colour = NSGraphicsContext::toGfx(c->strokeColor());
    DashScope dash(canvas, m_dash, m_dashPhase);
    for (const Figure& f : m_figures)
    {
        if (f.oval)
        {
            const GfxPointF centre = c->map(f.ovalRect.center());
            canvas.DrawEllipse(centre, f.ovalRect.width() / 2, f.ovalRect.height() / 2, colour, m_lineWidth);
            continue;
        }
        std::vector<GfxPointF> points;
        for (const NSPoint& p : f.points)
            points.push_back(c->map(p));
        // A closed figure of three or more points goes out as one polygon, so the canvas draws the
        // closing edge too.
        if (f.closed && points.size() > 2)
        {
            canvas.DrawPolygon(points, colour, m_lineWidth);
            continue;
        }
        // The dash runs on round the corners of an open figure.
        double along = 0;
        for (size_t i = 1; i < points.size(); ++i)
        {
            // Each segment is a separate line whose dash would start afresh, so the phase moves on
            // by the length already drawn. With a pattern of 4 on and 2 off, a first segment of 10
            // makes the second start at phase 10, which is 4 into the pattern, where the gap
            // begins.
            if (!m_dash.empty()) canvas.SetDash(GfxDash{m_dash, m_dashPhase + along});
            canvas.DrawLine(points[i - 1], points[i], colour, m_lineWidth);
            along += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        }
        // Two points are too few for the polygon branch, so the closing edge is drawn here as a
        // line back to the start.
        if (f.closed && points.size() == 2) canvas.DrawLine(points[1], points[0], colour, m_lineWidth);
    }
}

void NSBezierPath::fill() const
{
    NSGraphicsContext* c = NSGraphicsContext::currentContext();
    if (!c) return;
    ICanvas& canvas = c->canvas();
    const GfxColor colour = NSGraphicsContext::toGfx(c->fillColor());
    for (const Figure& f : m_figures)
    {
        if (f.oval)
        {
            canvas.FillEllipse(c->map(f.ovalRect.center()), f.ovalRect.width() / 2, f.ovalRect.height() / 2,
                               colour);
            continue;
        }
        std::vector<GfxPointF> points;
        for (const NSPoint& p : f.points)
            points.push_back(c->map(p));
        // Open figures are filled as well as closed ones; those with fewer than three points
        // enclose no area and are skipped.
        if (points.size() > 2) canvas.FillPolygon(points, colour);
    }
}

double NSBezierPath::defaultLineWidth()
{
    return g_defaultLineWidth;
}

void NSBezierPath::setDefaultLineWidth(double width)
{
    g_defaultLineWidth = width;
}

void NSBezierPath::strokeLineFromPoint_toPoint(const NSPoint& from, const NSPoint& to)
{
    NSGraphicsContext* c = NSGraphicsContext::currentContext();
    if (!c) return;
    // The default width is read at the call, and no dash is set here, unlike in stroke.
    c->canvas().DrawLine(c->map(from), c->map(to), NSGraphicsContext::toGfx(c->strokeColor()),
                         g_defaultLineWidth);
}

void NSBezierPath::strokeRect(const NSRect& rect)
{
    // Going through a temporary path gives the outline the current default width and a solid line.
    bezierPathWithRect(rect).stroke();
}

void NSBezierPath::fillRect(const NSRect& rect)
{
    NSRectFill(rect);
}

void NSBezierPath::clipRect(const NSRect& rect)
{
    NSRectClip(rect);
}
