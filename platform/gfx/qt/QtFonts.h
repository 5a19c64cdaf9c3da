// Converts the Windows code's font descriptions into Qt fonts, through the font aliases.
#pragma once

#include "GfxTypes.h"

#include <QFont>

class QtFonts
{
  public:
    static QFont ToQFont(const GfxFont& font);
};
