/*
 * Builds colours with components clamped to 0 to 1 and hands them to the current graphics context
 * as its fill or stroke colour; without a context, setting a colour does nothing.
 */
#include "NSColor.h"

#include "NSGraphicsContext.h"

#include <algorithm>

NSColor NSColor::colorWithCalibratedRed_green_blue_alpha(double red, double green, double blue, double alpha)
{
    NSColor c;
    // Out-of-range input is pulled to the nearest end: 1.5 becomes 1 and -0.2 becomes 0.
    c.m_red = std::clamp(red, 0.0, 1.0);
    c.m_green = std::clamp(green, 0.0, 1.0);
    c.m_blue = std::clamp(blue, 0.0, 1.0);
    c.m_alpha = std::clamp(alpha, 0.0, 1.0);
    return c;
}

void NSColor::setFill() const
{
    if (NSGraphicsContext* c = NSGraphicsContext::currentContext()) c->setFillColor(*this);
}

void NSColor::setStroke() const
{
    if (NSGraphicsContext* c = NSGraphicsContext::currentContext()) c->setStrokeColor(*this);
}

void NSColor::set() const
{
    setFill();
    setStroke();
}
