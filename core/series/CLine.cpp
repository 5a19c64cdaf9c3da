/*
 * Turns two end points, or a centre and a radius, into a list of neighbouring pixels, and measures
 * angles and distances between points. The constructors and ModifyPoints set the ends and then
 * rebuild the list through ConnectPoints or BuildCircle, so the ends must be in place before
 * either runs. The angle and distance functions are static and use nothing but their arguments.
 */
#include "CLine.h"
#include "SamePoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

CLine::CLine() = default;

CLine::CLine(_POINT p1, _POINT p2, double sx, double sy)
    : m_ptFirst{int(p1.x * sx + 0.5), int(p1.y * sy + 0.5)}, m_ptLast{int(p2.x * sx + 0.5),
                                                                      int(p2.y * sy + 0.5)}
{
    ConnectPoints();
}

// The last point is the top of the circle, not clamped to the image. The radius is widened to 64
// bits first, so the subtraction is signed and can go below zero.
CLine::CLine(_POINT centre, unsigned radius, unsigned maxX, unsigned maxY)
    : m_bCircular(true), m_ptFirst(centre), m_ptLast{centre.x, int(centre.y - int64_t(radius))},
      m_nRadius(radius)
{
    BuildCircle(maxX, maxY);
}

CLine::CLine(const CLine* source)
{
    if (!source) return;
    m_ptFirst = source->m_ptFirst;
    m_ptLast = source->m_ptLast;
    m_bCircular = source->m_bCircular;
    m_nRadius = source->m_nRadius;
    m_nImageWidth = source->m_nImageWidth;
    m_nImageHeight = source->m_nImageHeight;
    m_dCountScale = source->m_dCountScale;
    m_nParentLine = source->m_nParentLine;
    // The pixels are copied rather than made again, because ConnectPoints would turn a circle into
    // the straight line from its centre to its top.
    if (!source->m_points.empty())
        m_points = source->m_points;
    else
        ConnectPoints();
}

void CLine::ConnectPoints()
{
    m_points.clear();
    const int x0 = m_ptFirst.x, y0 = m_ptFirst.y, x1 = m_ptLast.x, y1 = m_ptLast.y;
    // A coordinate of -1 marks an end that is not set; the pixel list then stays empty.
    if (x0 == -1 || y0 == -1 || x1 == -1 || y1 == -1) return;
    m_points.push_back(_POINT{x0, y0});
    const int dx = x1 - x0, dy = y1 - y0;
    if (std::abs(dx) < 2 && std::abs(dy) < 2) return; // adjacent or equal ends: the first point only
    // The longer axis advances one pixel per step, so the line has no gaps, and the shorter one is
    // rounded to the nearest pixel. From (0,0) to (5,2) the points are (0,0), (1,0), (2,1), (3,1),
    // (4,2), (5,2).
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int D = xMajor ? std::abs(dx) : std::abs(dy), d = xMajor ? std::abs(dy) : std::abs(dx);
    const int majorStep = xMajor ? Sign(dx) : Sign(dy), minorStep = xMajor ? Sign(dy) : Sign(dx);
    for (int i = 1; i < D; ++i)
    {
        const float ratio = float(i) / float(D);
        int m = int(double(ratio * float(d)) + 0.5);
        m = std::clamp(m, 0, d);
        const int major = i * majorStep, minor = m * minorStep;
        m_points.push_back(xMajor ? _POINT{x0 + major, y0 + minor} : _POINT{x0 + minor, y0 + major});
    }
    m_points.push_back(_POINT{x1, y1});
}

void CLine::BuildCircle(unsigned maxX, unsigned maxY)
{
    m_points.clear();
    const int64_t cx = m_ptFirst.x, cy = m_ptFirst.y, r = m_nRadius;
    auto h = [&](int64_t x)
    {
        const double q = double(r) * r - double(x - cx) * double(x - cx);
        return int64_t(std::sqrt(std::max(q, 0.0)));
    };
    auto clampX = [&](int64_t x) { return int(std::clamp<int64_t>(x, 0, maxX)); };
    auto clampY = [&](int64_t y) { return int(std::clamp<int64_t>(y, 0, maxY)); };
    auto add = [&](int x, int y)
    {
        // Drops a point equal to the one before it, as happens where quarters meet or where
        // clamping folds points together at the image edge.
        if (m_points.empty() || m_points.back().x != x || m_points.back().y != y)
            m_points.push_back(_POINT{x, y});
    };
    // One quarter: columns from x0 to x1 by step, rows from yOf; direction is where rows move.
    // Rows skipped between two columns are filled in the current column so consecutive points touch.
    auto quarter = [&](int64_t x0, int64_t x1, int step, auto yOf, int direction)
    {
        for (int64_t x = x0;; x += step)
        {
            const int px = clampX(x), py = clampY(yOf(x));
            add(px, py);
            if (x == x1) break;
            const int next = clampY(yOf(x + step));
            // With radius 5, the column 4 right of the centre lies 3 rows above it and the next
            // column 0 rows, so the rows 2 and 1 above are added here first.
            for (int row = py + direction; (next - row) * direction >= 1; row += direction)
                add(px, row);
        }
    };
    auto top = [&](int64_t x) { return cy - h(x); };
    auto bottom = [&](int64_t x) { return cy + h(x); };
    // The quarters run top, right, bottom, left and back to the top, each starting where the last
    // one ended. Unless all points fall on one pixel, the outline closes by repeating its first
    // point.
    quarter(cx, cx + r, 1, top, 1);
    quarter(cx + r, cx, -1, bottom, 1);
    quarter(cx, cx - r, -1, bottom, -1);
    quarter(cx - r, cx, 1, top, -1);
}

void CLine::ModifyPoints(_POINT first, _POINT last)
{
    m_ptFirst = first;
    m_ptLast = last;
    ConnectPoints();
}

void CLine::Delete()
{
    m_points.clear();
    m_ptFirst = m_ptLast = _POINT{-1, -1};
    m_nParentLine = -1;
    m_nImageWidth = m_nImageHeight = 0;
}

void CLine::GetSecondPoint(_POINT& p) const
{
    p = m_points.size() >= 2 ? m_points[1] : m_ptLast;
}

double CLine::CalculateAngle(int x1, int y1, int x2, int y2)
{
    return CAnnotation::CalculateAngle(x1, y1, x2, y2);
}

double CLine::CalculateAngle(CPoint a, CPoint b)
{
    return CAnnotation::CalculateAngle(a, b);
}

// The first argument is the vertex. The vector to c is turned by the direction of a to b, so u
// runs along that ray and v across it. If that direction is 0 and c lies straight above a (smaller
// y), then u is 0 and v positive, which gives 90.
double CLine::CalculateAngle(CPoint a, CPoint b, CPoint c)
{
    if (SamePoint(a, b) || SamePoint(a, c)) return 0;
    const double theta = CalculateAngle(a, b) * std::numbers::pi / 180.0;
    const double s = std::sin(theta), co = std::cos(theta);
    const double u = (double(c.x) - a.x) * co - (double(c.y) - a.y) * s;
    const double v = (a.x * s + a.y * co) - (c.x * s + c.y * co);
    if (u == 0) return v > 0 ? 90.0 : v < 0 ? 270.0 : 0.0;
    double angle = std::atan2(v, u) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which is folded back to 0.
    return angle >= 360.0 ? 0.0 : angle;
}

double CLine::CalculateDistance(int x1, int y1, int x2, int y2)
{
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    return double(int64_t(std::sqrt(dx * dx + dy * dy) + 0.5));
}

double CLine::CalculateDistance(CPoint a, CPoint b)
{
    return CalculateDistance(a.x, a.y, b.x, b.y);
}
