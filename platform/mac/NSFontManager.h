// The installed font families, as fontconfig lists them.
#pragma once

#include <QStringList>

class NSFontManager
{
  public:
    static NSFontManager& sharedFontManager();
    // Each family once, under its first (usually English) name, in code-point order; callers that
    // show the list sort it as they need.
    QStringList availableFontFamilies() const;
};
