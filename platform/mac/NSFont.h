// A font family at a size in points; the mac face names resolve through the font aliases.
#pragma once

#include "GfxTypes.h"
#include "MacTypes.h"

#include <QFont>

class NSFont
{
  public:
    static NSFont fontWithName_size(const NSString& family, double pointSize);

    const NSString& familyName() const { return m_family; }
    double pointSize() const { return m_size; }
    // The bold face of the family (NSFontManager makes it); measurers that ignore faces measure it as
    // the regular one.
    bool isBold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }
    // The installed font that stands in for the family ("Geneva" and "Lucida Grande" have aliases).
    QFont toQFont() const;
    // The font as a canvas draws it: a point of a view or picture is one pixel, so the size is the
    // character height in pixels.
    GfxFont toGfxFont() const;

  private:
    NSString m_family;
    double m_size = 12;
    bool m_bold = false;
};
