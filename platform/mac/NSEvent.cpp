/*
 * Builds events as plain values: each factory starts from a default NSEvent and sets just the
 * fields its kind carries. The rest keep their defaults, so a scroll event reports button 0 and 0
 * clicks. The modifier state shared by the whole process stands apart from the events.
 */
#include "NSEvent.h"

NSEvent NSEvent::mouseEvent(NSEventType type, const NSPoint& locationInWindow, NSInteger buttonNumber,
                            NSInteger clickCount, NSEventModifierFlags flags)
{
    NSEvent e;
    e.m_type = type;
    e.m_location = locationInWindow;
    e.m_button = buttonNumber;
    e.m_clicks = clickCount;
    e.m_flags = flags;
    return e;
}

NSEvent NSEvent::scrollEvent(const NSPoint& locationInWindow, double deltaX, double deltaY,
                             NSEventModifierFlags flags)
{
    NSEvent e;
    e.m_type = NSEventTypeScrollWheel;
    e.m_location = locationInWindow;
    e.m_deltaX = deltaX;
    e.m_deltaY = deltaY;
    e.m_flags = flags;
    return e;
}

NSEvent NSEvent::keyEvent(NSEventType type, const QString& characters, unsigned short keyCode,
                          NSEventModifierFlags flags)
{
    NSEvent e;
    e.m_type = type;
    e.m_characters = characters;
    e.m_keyCode = keyCode;
    e.m_flags = flags;
    return e;
}

namespace
{
// setCurrentModifierFlags alone changes this. Building a flagsChangedEvent leaves it as it was, so
// code that delivers such an event must store the flags itself.
NSEventModifierFlags g_modifierFlags = 0;
} // namespace

NSEvent NSEvent::flagsChangedEvent(NSEventModifierFlags flags)
{
    NSEvent e;
    e.m_type = NSEventTypeFlagsChanged;
    e.m_flags = flags;
    return e;
}

NSEventModifierFlags NSEvent::currentModifierFlags()
{
    return g_modifierFlags;
}

void NSEvent::setCurrentModifierFlags(NSEventModifierFlags flags)
{
    g_modifierFlags = flags;
}
