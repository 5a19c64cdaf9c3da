// The appearance the user chose: dark when the user default "AppleInterfaceStyle" is "Dark". Views ask
// at every redraw, so a change shows at the next one.
#pragma once

#include "NSUserDefaults.h"

class NSAppearance
{
  public:
    static NSString interfaceStyle()
    {
        return NSUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("AppleInterfaceStyle"));
    }
    static bool isDark() { return interfaceStyle() == QLatin1String("Dark"); }
};
