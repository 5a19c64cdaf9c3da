/*
 * Runs a modal dialog that edits one DICOM node and can test it with a C-ECHO. Each text change
 * reaches UpdateButtons, which enables OK and Echo by isEntryValid and shows the message of
 * entryProblem. Both buttons check the entry again before they act. Every way of closing ends in
 * windowWillClose, which hands closeCode to the modal loop, so runModal returns 1 after OK and 0
 * otherwise.
 */
#include "NSDicomNodePanel.h"

#include "DicomNetLib.h"
#include "MCNetNodeValidator.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSTextField.h"
#include "NSUserOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace
{
CStringA Utf8(const NSString& text)
{
    return CStringA(text.toUtf8().constData());
}

// The port a field holds as a whole number, 0 for any other text: "104abc" or "1e3" is no port,
// even though the field's own reading would take their leading digits.
long long PortOf(const NSTextField* field)
{
    if (!field) return 0;
    const QString text = field->stringValue().trimmed();
    // At most nine digits, so the conversion cannot overflow. Leading zeros are allowed: "0104" is
    // 104.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text).hasMatch() ? text.toLongLong() : 0;
}
} // namespace

NSDicomNodePanel::NSDicomNodePanel(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTextField* NSDicomNodePanel::textAETitle() const
{
    return outlet<NSTextField>("textAETitle");
}

NSTextField* NSDicomNodePanel::textIPAddress() const
{
    return outlet<NSTextField>("textIPAddress");
}

NSTextField* NSDicomNodePanel::textPort() const
{
    return outlet<NSTextField>("textPort");
}

QPushButton* NSDicomNodePanel::buttonOKControl() const
{
    return outlet<QPushButton>("buttonOK");
}

QPushButton* NSDicomNodePanel::buttonEchoControl() const
{
    return outlet<QPushButton>("buttonEcho");
}

QCheckBox* NSDicomNodePanel::checkTLS() const
{
    return outlet<QCheckBox>("checkTLS");
}

// Without the offer the answer is false, whatever setUseTLS stored. Once the window is loaded the
// box decides, because a click on it does not update m_bTLS.
bool NSDicomNodePanel::useTLS() const
{
    if (!m_bOffersTLS) return false;
    const QCheckBox* box = isWindowLoaded() ? checkTLS() : nullptr;
    return box ? box->isChecked() : m_bTLS;
}

// Stores the value for a window that is not loaded yet, where windowDidLoad puts it into the box,
// and sets the box directly in one that is.
void NSDicomNodePanel::setUseTLS(bool tls)
{
    m_bTLS = tls;
    if (QCheckBox* box = isWindowLoaded() ? checkTLS() : nullptr) box->setChecked(tls);
}

NSString NSDicomNodePanel::aeTitle() const
{
    const NSTextField* field = textAETitle();
    return field ? field->stringValue() : NSString();
}

NSString NSDicomNodePanel::ipAddress() const
{
    const NSTextField* field = textIPAddress();
    return field ? field->stringValue() : NSString();
}

// The field's own reading, more lenient than PortOf. Rely on it after isEntryValid has accepted
// the text.
NSInteger NSDicomNodePanel::port() const
{
    const NSTextField* field = textPort();
    return field ? field->integerValue() : 0;
}

bool NSDicomNodePanel::isEntryValid() const
{
    return MCNetNodeValidator::IsValidNode(Utf8(aeTitle()), Utf8(ipAddress()), PortOf(textPort()));
}

QLabel* NSDicomNodePanel::labelEntryProblem() const
{
    return outlet<QLabel>("labelEntryProblem");
}

// Reports one problem at a time, in the order title, address, port. An empty field gives no
// message, so a form still being filled in shows no complaint about it.
NSString NSDicomNodePanel::entryProblem() const
{
    // The node list holds addresses only: the TLS check of a peer and the provider's test of a known
    // node compare addresses, so a host name is refused here rather than at the first echo.
    if (!aeTitle().isEmpty() && !MCNetNodeValidator::IsValidAETitle(Utf8(aeTitle())))
        return LoadLocaleText(
            QStringLiteral("The AE title must be 1 to 16 printable ASCII characters without a backslash"));
    if (!ipAddress().isEmpty() && !MCNetNodeValidator::IsValidHost(Utf8(ipAddress())))
        return LoadLocaleText(
            QStringLiteral("The IP address must be a dotted IPv4 address such as 192.168.1.20; host names "
                           "such as localhost are not taken"));
    // Tests the text before the number, because PortOf gives 0 for an empty field as well as for
    // "104abc", and only the latter deserves the message.
    const NSTextField* portField = textPort();
    if (portField && !portField->stringValue().trimmed().isEmpty() &&
        !MCNetNodeValidator::IsValidPort(PortOf(portField)))
        return LoadLocaleText(QStringLiteral("The port must be a whole number from 1 to 65535"));
    return NSString();
}

void NSDicomNodePanel::windowDidLoad()
{
    closeCode = 0;
    // Makes this object receive controlTextDidChange, without which the buttons would keep their
    // first state.
    for (NSTextField* field : {textAETitle(), textIPAddress(), textPort()})
        if (field) field->setDelegate(this);
    if (QCheckBox* box = checkTLS())
    {
        box->setChecked(m_bOffersTLS && m_bTLS);
        box->setVisible(m_bOffersTLS);
    }
    const std::pair<const char*, void (NSDicomNodePanel::*)()> buttons[] = {
        {"buttonOK", &NSDicomNodePanel::buttonOK},
        {"buttonCancel", &NSDicomNodePanel::buttonCancel},
        {"buttonEcho", &NSDicomNodePanel::buttonEcho},
    };
    // A button missing from the window is skipped. The handler is captured by an initializer
    // because C++17 does not let a lambda capture a structured binding by name.
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
    // Sets the first state, as no text change has been reported yet.
    UpdateButtons();
}

void NSDicomNodePanel::UpdateButtons()
{
    // Echo follows OK from the start: a node the validator refuses is neither stored nor called.
    const bool valid = isEntryValid();
    if (QPushButton* ok = buttonOKControl()) ok->setEnabled(valid);
    if (QPushButton* echo = buttonEchoControl()) echo->setEnabled(valid);
    if (QLabel* problem = labelEntryProblem()) problem->setText(entryProblem());
}

void NSDicomNodePanel::controlTextDidChange(const NSNotification&)
{
    UpdateButtons();
}

void NSDicomNodePanel::buttonEcho()
{
    if (!isEntryValid()) return;
    const NSString title = aeTitle();
    const NSString address = ipAddress();
    const NSInteger number = port();
    // The dialog waits: the services' connection and reply time-outs bound the verification.
    CStringA failure;
    // Blocks until the peer answers or the attempt fails. The entry was checked above, so the port
    // is in range for the cast.
    const bool verified = DNL_RequestCEcho(Utf8(title), Utf8(address), (unsigned int)number, useTLS(), &failure);
    NSAlert alert;
    alert.setMessageText(verified ? QStringLiteral("Successful C-ECHO request")
                                  : LoadLocaleText(QStringLiteral("Failed C-ECHO request")));
    // A failure says why, so that a refused port, a wrong address and a rejected title are told apart.
    NSString details =
        LoadLocaleText(QStringLiteral("AE Title: %1\nIP: %2\nPort: %3")).arg(title, address).arg(number);
    if (!verified && !failure.IsEmpty()) details += QStringLiteral("\n\n") + QString::fromUtf8(failure.GetString());
    alert.setInformativeText(details);
    alert.setAlertStyle(verified ? NSAlertStyleInformational : NSAlertStyleWarning);
    alert.beginSheetModalForWindow_completionHandler(window(), nullptr);
}

void NSDicomNodePanel::buttonOK()
{
    if (!isEntryValid()) return;
    // Must be set before close(), since windowWillClose passes it on.
    closeCode = 1;
    close();
}

void NSDicomNodePanel::buttonCancel()
{
    closeCode = 0;
    close();
}

void NSDicomNodePanel::windowWillClose()
{
    // Stops the loop only when it runs for this window; otherwise closing this panel would end
    // another window's modal session.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSDicomNodePanel::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Clears the result of an earlier run, so that closing the window without a button counts as
    // cancel.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
