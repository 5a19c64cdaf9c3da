/*
 * Shows a given text in a read-only field and hands closeCode to the modal run when the window
 * closes.
 */
#include "NSFileInformation.h"

#include "NSApplication.h"

#include <QPlainTextEdit>
#include <QPushButton>

NSFileInformation::NSFileInformation(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSFileInformation::windowDidLoad()
{
    closeCode = 1;
    if (auto* text = outlet<QPlainTextEdit>("textViewInformation"))
    {
        text->setReadOnly(true);
        text->setPlainText(strFileInfo);
    }
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
}

void NSFileInformation::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSFileInformation::windowWillClose()
{
    // Tested first, so that closing this window cannot end the run of another one.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}
