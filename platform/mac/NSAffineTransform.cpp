/*
 * Builds a 2D affine matrix step by step and applies it to points, sizes and the graphics context.
 * Translations, turns, scales, append and prepend all reduce to one matrix product, whose argument
 * order decides which transform a point meets first. Sizes skip the translation, being lengths
 * rather than places.
 */
#include "NSAffineTransform.h"

#include "NSGraphicsContext.h"

#include <cmath>
#include <numbers>

namespace
{
// a after b: the point goes through b first.
NSAffineTransformStruct Compose(const NSAffineTransformStruct& a, const NSAffineTransformStruct& b)
{
    // Points are row vectors, so this is the matrix b times a. A translation by 10 followed by a
    // scale step of 2 takes x = 3 to 3 * 2 + 10 = 16, not to 26.
    NSAffineTransformStruct r;
    r.m11 = b.m11 * a.m11 + b.m12 * a.m21;
    r.m12 = b.m11 * a.m12 + b.m12 * a.m22;
    r.m21 = b.m21 * a.m11 + b.m22 * a.m21;
    r.m22 = b.m21 * a.m12 + b.m22 * a.m22;
    r.tX = b.tX * a.m11 + b.tY * a.m21 + a.tX;
    r.tY = b.tX * a.m12 + b.tY * a.m22 + a.tY;
    return r;
}
} // namespace

void NSAffineTransform::translateXBy_yBy(double dx, double dy)
{
    m_t = Compose(m_t, NSAffineTransformStruct{1, 0, 0, 1, dx, dy});
}

void NSAffineTransform::rotateByDegrees(double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    m_t = Compose(m_t, NSAffineTransformStruct{c, s, -s, c, 0, 0});
}

void NSAffineTransform::scaleXBy_yBy(double sx, double sy)
{
    m_t = Compose(m_t, NSAffineTransformStruct{sx, 0, 0, sy, 0, 0});
}

void NSAffineTransform::appendTransform(const NSAffineTransform& other)
{
    m_t = Compose(other.m_t, m_t);
}

void NSAffineTransform::prependTransform(const NSAffineTransform& other)
{
    m_t = Compose(m_t, other.m_t);
}

NSPoint NSAffineTransform::transformPoint(const NSPoint& p) const
{
    return NSPoint(p.x() * m_t.m11 + p.y() * m_t.m21 + m_t.tX, p.x() * m_t.m12 + p.y() * m_t.m22 + m_t.tY);
}

NSSize NSAffineTransform::transformSize(const NSSize& s) const
{
    return NSSize(s.width() * m_t.m11 + s.height() * m_t.m21, s.width() * m_t.m12 + s.height() * m_t.m22);
}

double NSAffineTransform::rotationDegrees() const
{
    // The result lies between -180 and 180, so a turn of 270 reads back as -90.
    return std::atan2(m_t.m12, m_t.m11) * 180.0 / std::numbers::pi;
}

void NSAffineTransform::concat() const
{
    if (NSGraphicsContext* context = NSGraphicsContext::currentContext())
    {
        NSAffineTransform t = context->transform();
        t.prependTransform(*this);
        context->setTransform(t);
    }
}

void NSAffineTransform::set() const
{
    if (NSGraphicsContext* context = NSGraphicsContext::currentContext()) context->setTransform(*this);
}
