// The mac modifier flags of Qt's keyboard modifiers, for the kit's views and window controllers.
#pragma once

#include "NSEvent.h"

#include <Qt>

inline NSEventModifierFlags ModifierFlagsOf(Qt::KeyboardModifiers m)
{
    NSEventModifierFlags f = 0;
    if (m & Qt::ShiftModifier) f |= NSEventModifierFlagShift;
    if (m & Qt::ControlModifier) f |= NSEventModifierFlagControl;
    if (m & Qt::AltModifier) f |= NSEventModifierFlagOption;
    if (m & Qt::MetaModifier) f |= NSEventModifierFlagCommand;
    return f;
}
