// The wiring every value panel of the header editors shares: a button's click to its action, the modal
// run of the panel's window and its end with the close code.
#pragma once

#include "NSAlert.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSUserOptions.h"
#include "NSWindowController.h"

#include <QAbstractButton>
#include <functional>

namespace EditorPanel
{
inline void Wire(NSWindowController& owner, const char* name, std::function<void()> action)
{
    if (auto* b = owner.outlet<QAbstractButton>(name)) QObject::connect(b, &QAbstractButton::clicked, &owner, action);
}

// Stops the modal run only when it is this panel's window that runs.
inline void EndRun(NSWindowController& owner, long code)
{
    if (NSApp->modalWindow() == owner.window()) NSApp->stopModalWithCode(code);
}

inline NSModalResponse Run(NSWindowController& owner)
{
    QWidget* w = owner.window();
    return w ? NSApp->runModalForWindow(w) : 0;
}

// The editors' confirmation: an alert titled with the application's name, "YES" then "NO"; true
// unless the second button answered.
inline bool Confirm(const NSString& message)
{
    NSAlert alert;
    alert.setWindowTitle(g_nsApplication);
    alert.setAlertStyle(NSAlertStyleInformational);
    alert.setMessageText(message);
    alert.addButtonWithTitle(QStringLiteral("YES"));
    alert.addButtonWithTitle(QStringLiteral("NO"));
    return alert.runModal() != NSAlertSecondButtonReturn;
}

// A choice list: the user picks an entry, typed text never becomes the answer.
inline void ChoiceOnly(NSComboBox* combo)
{
    if (combo) combo->setEditable(false);
}
} // namespace EditorPanel
