// A colour with red, green, blue and alpha components from 0 to 1.
#pragma once

#include <QColor>

// A plain value that is copied freely and has no setters for single components: a different colour
// is a new object from the factory, which keeps the components in range.
class NSColor
{
  public:
    // Gives opaque black, equal to blackColor(), not a transparent colour.
    NSColor() = default;
    static NSColor colorWithCalibratedRed_green_blue_alpha(double red, double green, double blue,
                                                           double alpha);
    static NSColor grayColor() { return colorWithCalibratedRed_green_blue_alpha(0.5, 0.5, 0.5, 1); }
    static NSColor whiteColor() { return colorWithCalibratedRed_green_blue_alpha(1, 1, 1, 1); }
    static NSColor blackColor() { return colorWithCalibratedRed_green_blue_alpha(0, 0, 0, 1); }
    static NSColor lightGrayColor()
    {
        // The 2.0 matters: 2 / 3 in integers would be 0 and the grey would turn black.
        return colorWithCalibratedRed_green_blue_alpha(2.0 / 3, 2.0 / 3, 2.0 / 3, 1);
    }
    static NSColor redColor() { return colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1); }
    // Black with alpha 0; it differs under == from a transparent white.
    static NSColor clearColor() { return colorWithCalibratedRed_green_blue_alpha(0, 0, 0, 0); }
    static NSColor magentaColor() { return colorWithCalibratedRed_green_blue_alpha(1, 0, 1, 1); }
    static NSColor darkGrayColor()
    {
        return colorWithCalibratedRed_green_blue_alpha(1.0 / 3, 1.0 / 3, 1.0 / 3, 1);
    }

    // The colour of later fills, strokes, or both, in the current graphics context (nothing without one).
    void setFill() const;
    void setStroke() const;
    void set() const;

    double redComponent() const { return m_red; }
    double greenComponent() const { return m_green; }
    double blueComponent() const { return m_blue; }
    double alphaComponent() const { return m_alpha; }
    QColor toQColor() const
    {
        // The components narrow from double to float here, so a colour read back from Qt need not
        // equal the original exactly.
        return QColor::fromRgbF(float(m_red), float(m_green), float(m_blue), float(m_alpha));
    }

    // Compares the four doubles exactly, with no tolerance for rounding.
    bool operator==(const NSColor&) const = default;

  private:
    double m_red = 0, m_green = 0, m_blue = 0, m_alpha = 1;
};
