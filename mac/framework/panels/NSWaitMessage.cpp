/*
 * Shows a message, translated when it is put in the label, and can refresh it while the main
 * thread is busy.
 */
#include "NSWaitMessage.h"

#include "NSApplication.h"
#include "NSUserOptions.h"

#include <QLabel>

NSWaitMessage::NSWaitMessage(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSWaitMessage::updateMessageString(const NSString& message)
{
    strMessage = message;
    if (auto* label = outlet<QLabel>("textFieldMessage")) label->setText(LoadLocaleText(strMessage));
    // Without this the new text would wait until the caller returned to the event loop.
    NSApp->sendPendingEvents();
}

void NSWaitMessage::windowDidLoad()
{
    if (auto* label = outlet<QLabel>("textFieldMessage")) label->setText(LoadLocaleText(strMessage));
}
