/*
 * Shows the log that the network library keeps for serviceID and can break that service's
 * connection. The text is fetched when the window loads and again on refresh or copy, so a running
 * service's log does not grow in the view by itself. runModal blocks until windowWillClose ends
 * the modal loop.
 */
#include "NSSocketReport.h"

#include "DicomNetLib.h"
#include "NSApplication.h"
#include "NSPasteboard.h"
#include "NSTextView.h"
#include "NSUserOptions.h"

#include <QPushButton>

namespace
{
CStringA LogOf(unsigned int id)
{
    CStringA text;
    DNL_GetLogMessage(id, text);
    return text;
}

NSString Plain(const CStringA& text)
{
    return QString::fromLatin1(text.GetString());
}
} // namespace

NSTextView* NSSocketReport::textView() const
{
    return outlet<NSTextView>("textView");
}

QPushButton* NSSocketReport::buttonKillConnectionControl() const
{
    return outlet<QPushButton>("buttonKillConnection");
}

void NSSocketReport::windowDidLoad()
{
    const CStringA log = LogOf(serviceID);
    // The log is UTF-8 where its peer's texts were; other bytes are shown one character each.
    const QByteArray bytes(log.GetString());
    const NSString utf8 = QString::fromUtf8(bytes);
    // A byte that is not valid UTF-8 decodes to U+FFFD, which encodes back as EF BF BD: a lone E9
    // fails the comparison and the log is shown through Plain.
    const bool valid = utf8.toUtf8() == bytes && !utf8.contains(QChar::ReplacementCharacter);
    if (NSTextView* view = textView()) view->setString(valid ? utf8 : Plain(log));
    if (QWidget* w = window())
        w->setWindowTitle(LoadLocaleText(QStringLiteral("Network Log (Service ID:%1)")).arg(serviceID));
    const std::pair<const char*, void (NSSocketReport::*)()> buttons[] = {
        {"buttonRefresh", &NSSocketReport::buttonRefresh},
        {"buttonCopyToClipBoard", &NSSocketReport::buttonCopyToClipBoard},
        {"buttonKillConnection", &NSSocketReport::buttonKillConnection},
        {"buttonOK", &NSSocketReport::buttonOK},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    EnableKill();
}

// The state is taken only on load, on refresh and after a kill, so the button can lag behind a
// service that ends in between.
void NSSocketReport::EnableKill()
{
    if (QPushButton* kill = buttonKillConnectionControl()) kill->setEnabled(DNL_IsActiveService(serviceID));
}

void NSSocketReport::buttonRefresh()
{
    EnableKill();
    if (NSTextView* view = textView()) view->setString(Plain(LogOf(serviceID)));
}

// Reads the log anew, so the clipboard can hold more than the view shows.
void NSSocketReport::buttonCopyToClipBoard()
{
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    pasteboard.clearContents();
    pasteboard.writeObjects({Plain(LogOf(serviceID))});
}

void NSSocketReport::buttonKillConnection()
{
    // Asked again because the service may have finished since the button was enabled.
    if (DNL_IsActiveService(serviceID)) DNL_TerminateServiceConnection(serviceID);
    EnableKill();
}

void NSSocketReport::buttonOK()
{
    close();
}

void NSSocketReport::windowWillClose()
{
    // OK and the close box both answer 1; 0 comes only from runModal when there is no window.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSSocketReport::runModal()
{
    QWidget* w = window();
    return w ? NSApp->runModalForWindow(w) : 0;
}
