// Connects a named button of a window controller's window to an action of that controller.
#pragma once

#include "NSWindowController.h"

#include <QAbstractButton>
#include <functional>

// Each click (a check box's or radio button's too) sends the action; a missing button does nothing.
inline void ConnectButton(NSWindowController& controller, const char* name, std::function<void()> action)
{
    if (auto* button = controller.outlet<QAbstractButton>(name))
        QObject::connect(button, &QAbstractButton::clicked, &controller,
                         [action = std::move(action)] { action(); });
}
