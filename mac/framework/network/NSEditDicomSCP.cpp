/*
 * Carries a stored node into the dialog's fields when the window loads and takes the fields back
 * on OK, so a cancelled edit leaves the stored values as they were.
 */
#include "NSEditDicomSCP.h"

#include "NSTextField.h"

#include <memory>

NSEditDicomSCP::NSEditDicomSCP(NSString nibName) : NSDicomNodePanel(std::move(nibName)) {}

void NSEditDicomSCP::insertServer_withIP_andPort(const NSString& title, const NSString& address,
                                                 NSInteger port)
{
    strAETitle = title;
    strIPAddress = address;
    nPort = port;
}

void NSEditDicomSCP::windowDidLoad()
{
    if (NSTextField* field = textPort())
    {
        // The formatter is set before the value, so the port is written through it: 11112 appears
        // as plain digits, without grouping.
        auto whole = std::make_shared<NSNumberFormatter>();
        whole->setNumberStyle(NSNumberFormatterNoStyle);
        whole->setAllowsFloats(false);
        field->setFormatter(std::move(whole));
        field->setIntegerValue(nPort);
    }
    if (NSTextField* field = textAETitle()) field->setStringValue(strAETitle);
    if (NSTextField* field = textIPAddress()) field->setStringValue(strIPAddress);
    setUseTLS(bTLS);
    NSDicomNodePanel::windowDidLoad();
}

void NSEditDicomSCP::buttonOK()
{
    // A refused entry keeps the dialog open and the stored node untouched.
    if (!isEntryValid()) return;
    strAETitle = aeTitle();
    strIPAddress = ipAddress();
    nPort = port();
    bTLS = useTLS();
    NSDicomNodePanel::buttonOK();
}
