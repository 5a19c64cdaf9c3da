/*
 * Shows a message and records a press of Cancel in a flag, without closing the window or stopping
 * anything itself.
 */
#include "NSWaitCancel.h"

#include "NSUserOptions.h"
#include <QLabel>
#include <QPushButton>

NSWaitCancel::NSWaitCancel(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSWaitCancel::setMessageString(const NSString& message)
{
    // Kept untranslated, so a message set before loading can be translated and shown by
    // windowDidLoad.
    strMessage = message;
    if (auto* label = outlet<QLabel>("textFieldMessage")) label->setText(LoadLocaleText(strMessage));
}

void NSWaitCancel::onButtonCancel()
{
    m_canceled = true;
    // One press is enough; the flag stays raised until the window loads again.
    if (auto* button = outlet<QPushButton>("buttonCancel")) button->setEnabled(false);
}

void NSWaitCancel::windowDidLoad()
{
    m_canceled = false;
    if (auto* label = outlet<QLabel>("textFieldMessage")) label->setText(LoadLocaleText(strMessage));
    if (auto* button = outlet<QPushButton>("buttonCancel"))
        QObject::connect(button, &QPushButton::clicked, this, [this] { onButtonCancel(); });
}
