// An input event as the views receive it: its kind, the button and clicks, the modifier keys, the
// pointer in window coordinates (origin at the window's lower-left corner) and the wheel's deltas.
#pragma once

#include "MacTypes.h"

#include <QString>

using NSEventModifierFlags = unsigned long;
constexpr NSEventModifierFlags NSEventModifierFlagShift = 1ul << 17;
constexpr NSEventModifierFlags NSEventModifierFlagControl = 1ul << 18;
constexpr NSEventModifierFlags NSEventModifierFlagOption = 1ul << 19;
constexpr NSEventModifierFlags NSEventModifierFlagCommand = 1ul << 20;

enum NSEventType
{
    NSEventTypeLeftMouseDown = 1,
    NSEventTypeLeftMouseUp = 2,
    NSEventTypeRightMouseDown = 3,
    NSEventTypeRightMouseUp = 4,
    NSEventTypeMouseMoved = 5,
    NSEventTypeLeftMouseDragged = 6,
    NSEventTypeRightMouseDragged = 7,
    NSEventTypeMouseEntered = 8,
    NSEventTypeMouseExited = 9,
    NSEventTypeKeyDown = 10,
    NSEventTypeKeyUp = 11,
    NSEventTypeFlagsChanged = 12,
    NSEventTypeScrollWheel = 22,
    NSEventTypeOtherMouseDown = 25,
    NSEventTypeOtherMouseUp = 26,
    NSEventTypeOtherMouseDragged = 27,
};

class NSEvent
{
  public:
    NSEvent() = default;
    // A mouse event: button 0 left, 1 right, 2 middle.
    static NSEvent mouseEvent(NSEventType type, const NSPoint& locationInWindow, NSInteger buttonNumber,
                              NSInteger clickCount = 1, NSEventModifierFlags flags = 0);
    static NSEvent scrollEvent(const NSPoint& locationInWindow, double deltaX, double deltaY,
                               NSEventModifierFlags flags = 0);
    static NSEvent keyEvent(NSEventType type, const QString& characters, unsigned short keyCode,
                            NSEventModifierFlags flags = 0);
    // A change of the modifier keys held.
    static NSEvent flagsChangedEvent(NSEventModifierFlags flags);

    // The modifier keys held now, as the last key event (or a test) left them.
    static NSEventModifierFlags currentModifierFlags();
    static void setCurrentModifierFlags(NSEventModifierFlags flags);

    NSEventType type() const { return m_type; }
    NSInteger buttonNumber() const { return m_button; }
    NSInteger clickCount() const { return m_clicks; }
    NSEventModifierFlags modifierFlags() const { return m_flags; }
    NSPoint locationInWindow() const { return m_location; }
    // Wheel steps, in lines; positive y turns the wheel away from the user.
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    double scrollingDeltaX() const { return m_deltaX; }
    double scrollingDeltaY() const { return m_deltaY; }
    const QString& characters() const { return m_characters; }
    unsigned short keyCode() const { return m_keyCode; }

  private:
    NSEventType m_type = NSEventTypeMouseMoved;
    NSInteger m_button = 0;
    NSInteger m_clicks = 0;
    NSEventModifierFlags m_flags = 0;
    NSPoint m_location;
    double m_deltaX = 0, m_deltaY = 0;
    QString m_characters;
    unsigned short m_keyCode = 0;
};
