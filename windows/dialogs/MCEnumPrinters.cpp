/*
 * Copies the system's printer list into parallel vectors and turns an index into the application's
 * printer setting. SelectPrinter queries the printer first, and only then fills the caller's
 * setting and the saved profile. The names, shares, locations and ports are matched by position
 * alone, so they must stay the same length and order.
 */
#include "MCEnumPrinters.h"

#include "CWinApp.h"

MCEnumPrinters::MCEnumPrinters()
{
    for (const PrinterInfo& info : CWinPrinters::Printers().EnumPrinters())
    {
        m_listNames.push_back(info.strName);
        m_listShares.push_back(info.strShare);
        m_listLocations.push_back(info.strLocation);
        m_listPorts.push_back(info.strPort);
        ++m_nCount;
    }
}

CString MCEnumPrinters::At(const std::vector<CString>& list, int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= list.size()) return CString(u"Error");
    return list[size_t(nIndex)];
}

bool MCEnumPrinters::SelectPrinter(std::optional<PrinterSettings>& appPrinter, int nIndex)
{
    PrinterSettings chosen;
    chosen.strDevice = At(m_listNames, nIndex);
    chosen.strPort = At(m_listPorts, nIndex);
    // A name outside the list ("Error") is asked for like any other, so it fails as an unknown printer.
    PrinterSettings current;
    // This check precedes every write, so a failure leaves appPrinter and the profile as they
    // were.
    if (!CWinPrinters::Printers().GetPrinterSettings(chosen.strDevice, current)) return false;
    // Only the orientation comes from the printer's current settings; name and port come from the
    // lists.
    chosen.dmOrientation = current.dmOrientation;
    appPrinter = chosen;

    CWinApp* app = AfxGetApp();
    app->WriteProfileString(u"PrinterConfig", u"PrinterName", chosen.strDevice);
    app->WriteProfileString(u"PrinterConfig", u"Spooler", chosen.strDriver);
    app->WriteProfileString(u"PrinterConfig", u"Port", chosen.strPort);
    app->WriteProfileInt(u"PrinterConfig", u"Landscape", chosen.dmOrientation);
    return true;
}

CString MCEnumPrinters::GetPrinterName(std::optional<PrinterSettings>& appPrinter, int nIndex)
{
    // The result is ignored: the name is returned even when the selection failed.
    SelectPrinter(appPrinter, nIndex);
    return At(m_listNames, nIndex);
}

CString GetDefaultPrinterName()
{
    PrinterSettings settings;
    if (!AfxGetApp()->GetPrinterDeviceDefaults(settings)) return CString(u"Failed");
    return settings.strDevice;
}
