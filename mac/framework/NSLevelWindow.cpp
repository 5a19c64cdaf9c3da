/*
 * Stores a level/window preset under three named keys and reads it back; both methods must use the
 * same key names, or saved presets lose a value.
 */
#include "NSLevelWindow.h"

#include "NSCoder.h"

void NSLevelWindow::encodeWithCoder(NSCoder& coder) const
{
    coder.encodeObject_forKey(title, QStringLiteral("Title"));
    coder.encodeInteger_forKey(level, QStringLiteral("Level"));
    coder.encodeInteger_forKey(window, QStringLiteral("Window"));
}

void NSLevelWindow::initWithCoder(NSCoder& coder)
{
    title = coder.decodeObjectForKey(QStringLiteral("Title"));
    level = coder.decodeIntegerForKey(QStringLiteral("Level"));
    window = coder.decodeIntegerForKey(QStringLiteral("Window"));
}
