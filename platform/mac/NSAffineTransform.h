// A 2D affine transform of drawing coordinates: translations, turns and scales composed in the order
// they are sent, applied to points and concatenated onto the current graphics context.
#pragma once

#include "MacTypes.h"

struct NSAffineTransformStruct
{
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
    bool operator==(const NSAffineTransformStruct&) const = default;
};

class NSAffineTransform
{
  public:
    // The identity.
    static NSAffineTransform transform() { return NSAffineTransform(); }

    // Each step acts before the ones already held: the last step sent is applied to a point first.
    void translateXBy_yBy(double dx, double dy);
    // Turns by degrees from the x axis towards the y axis (clockwise on the screen of a flipped view).
    void rotateByDegrees(double degrees);
    void scaleBy(double factor) { scaleXBy_yBy(factor, factor); }
    void scaleXBy_yBy(double sx, double sy);
    // This transform followed by the other one.
    void appendTransform(const NSAffineTransform& other);
    // The other one followed by this transform.
    void prependTransform(const NSAffineTransform& other);

    NSPoint transformPoint(const NSPoint& point) const;
    NSSize transformSize(const NSSize& size) const;
    const NSAffineTransformStruct& transformStruct() const { return m_t; }
    void setTransformStruct(const NSAffineTransformStruct& t) { m_t = t; }
    // No turn and no scale: points only move.
    bool isTranslation() const { return m_t.m11 == 1 && m_t.m12 == 0 && m_t.m21 == 0 && m_t.m22 == 1; }
    // The turn of the x axis, in degrees towards the y axis.
    double rotationDegrees() const;

    // Onto the current graphics context's transform (nothing without a context).
    void concat() const;
    // Replaces the current graphics context's transform.
    void set() const;

    bool operator==(const NSAffineTransform&) const = default;

  private:
    NSAffineTransformStruct m_t;
};
