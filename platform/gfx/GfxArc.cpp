/*
 * Finds the circle's centre from the chord between the end points, then measures the angles from
 * it.
 */
#include "GfxArc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool GfxArc::ToCentreForm(CentreForm& out) const
{
    const double hx = (start.x - end.x) / 2, hy = (start.y - end.y) / 2;
    const double d2 = hx * hx + hy * hy;
    if (d2 == 0) return false;
    double r = std::fabs(radius);
    if (r * r < d2) r = std::sqrt(d2);
    // Distance of the centre from the chord's midpoint, on the side the direction and size choose.
    const double k = std::sqrt(std::max(0.0, (r * r - d2) / d2));
    // From (0,0) to (10,0) with radius √50, clockwise and small, k is 1 and the centre (5,5): the
    // sweep runs from -135 to -45 degrees.
    const double sign = (!smallArc) != clockwise ? 1.0 : -1.0;
    const double cx = sign * k * hy + (start.x + end.x) / 2;
    const double cy = sign * k * -hx + (start.y + end.y) / 2;
    const double a1 = std::atan2(start.y - cy, start.x - cx);
    const double a2 = std::atan2(end.y - cy, end.x - cx);
    double sweep = a2 - a1;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // The difference of two atan2 angles is within one turn, so one correction suffices.
    if (clockwise && sweep < 0) sweep += kTwoPi;
    if (!clockwise && sweep > 0) sweep -= kTwoPi;
    out.centre = {cx, cy};
    out.radius = r;
    out.startAngle = a1;
    out.sweep = sweep;
    return true;
}
