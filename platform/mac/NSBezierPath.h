// A drawing path of straight segments, rectangles and ovals, stroked in the current stroke colour and
// filled in the current fill colour of the graphics context. The default line width is one setting
// for the whole class: whoever changes it leaves it changed for every later stroke.
#pragma once

#include "MacTypes.h"

#include <vector>

class NSBezierPath
{
  public:
    // A new path takes the class's default line width current at that moment.
    NSBezierPath();
    static NSBezierPath bezierPath() { return NSBezierPath(); }
    static NSBezierPath bezierPathWithRect(const NSRect& rect);
    static NSBezierPath bezierPathWithOvalInRect(const NSRect& rect);

    void moveToPoint(const NSPoint& point);
    void lineToPoint(const NSPoint& point);
    void closePath();
    void appendBezierPathWithRect(const NSRect& rect);
    void appendBezierPathWithOvalInRect(const NSRect& rect);
    // An arc about the centre from the start to the end angle (degrees, growing from the x axis towards
    // the y axis), as short segments; an end below the start goes on past 360.
    void appendBezierPathWithArcWithCenter_radius_startAngle_endAngle(const NSPoint& centre, double radius,
                                                                   double startAngle, double endAngle);
    bool isEmpty() const { return m_figures.empty(); }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    // Dashes and gaps in points, shifted back by the phase; a count of 0 strokes solid.
    void setLineDash_count_phase(const double* pattern, int count, double phase);

    void stroke() const;
    void fill() const;

    static double defaultLineWidth();
    static void setDefaultLineWidth(double width);
    // One segment in the stroke colour at the default line width.
    static void strokeLineFromPoint_toPoint(const NSPoint& from, const NSPoint& to);
    static void strokeRect(const NSRect& rect);
    static void fillRect(const NSRect& rect);
    static void clipRect(const NSRect& rect);

  private:
    struct Figure
    {
        std::vector<NSPoint> points;
        bool closed = false;
        bool oval = false;
        NSRect ovalRect;
    };
    std::vector<Figure> m_figures;
    double m_lineWidth;
    std::vector<double> m_dash;
    double m_dashPhase = 0;
};
