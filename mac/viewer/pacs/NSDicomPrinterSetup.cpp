/*
 * Connects the shared node list window to the printer table and adds its own Echo and OK, where OK
 * saves the table and ends the modal run with 1.
 */
#include "NSDicomPrinterSetup.h"

#include "NSAlert.h"
#include "NSUserOptions.h"

#include <QPushButton>

NSDicomPrinterSetup::NSDicomPrinterSetup()
    : NSDicomNodeListWindow(QStringLiteral("NSDicomPrinterSetup"), "tableDICOMPrinters")
{
}

void NSDicomPrinterSetup::windowDidLoad()
{
    closeCode = 0;
    isWorking = false;
    m_printers.awakeFromNib(tableView(), [this] { editSelected(); });
    connectNodeList();
    if (auto* echo = outlet<QPushButton>("buttonEcho"))
        QObject::connect(echo, &QPushButton::clicked, this, [this] { buttonEcho(); });
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { buttonOK(); });
    // Comes last, once the table is set up, because the buttons depend on its selected row.
    enableButtons();
}

void NSDicomPrinterSetup::buttonEcho()
{
    NSString title, address;
    NSInteger port = 0;
    const std::optional<bool> verified = echoSelectedNode(title, address, port);
    // No value means that no echo took place, so no alert appears; false is a real failure and is
    // reported.
    if (verified) showEchoResult(*verified, title, address, port);
}

void NSDicomPrinterSetup::showEchoResult(bool verified, const NSString& title, const NSString& address, long long port)
{
    NSAlert alert;
    alert.setMessageText(verified ? QStringLiteral("Successful operation") : QStringLiteral("Failed operation"));
    alert.setInformativeText(
        LoadLocaleText(QStringLiteral("C-ECHO AE:%1 IP:%2 Port:%3")).arg(title, address).arg(port));
    alert.setAlertStyle(verified ? NSAlertStyleInformational : NSAlertStyleWarning);
    alert.runModal();
}

void NSDicomPrinterSetup::buttonOK()
{
    // Saved before closing; edits stay in the table until then.
    m_printers.savePrinters();
    closeCode = 1;
    close();
}
