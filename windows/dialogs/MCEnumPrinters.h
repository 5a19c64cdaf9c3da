// The installed and connected printers, in the system's order, and the choice of one of them as the
// application's printer.
#pragma once

#include "CString.h"
#include "WinPrinters.h"

#include <optional>
#include <vector>

class MCEnumPrinters
{
  public:
    // Lists the printers.
    MCEnumPrinters();
    virtual ~MCEnumPrinters() = default;

    // Makes printer number nIndex the application's printer (appPrinter stands for the application's
    // device-mode and device-names blocks) and records it in "PrinterConfig". False, with nothing
    // changed, when the printer cannot be opened or its settings cannot be had.
    bool SelectPrinter(std::optional<PrinterSettings>& appPrinter, int nIndex);
    // SelectPrinter, then the printer's name; "Error" when the index is outside the list.
    CString GetPrinterName(std::optional<PrinterSettings>& appPrinter, int nIndex);

    std::vector<CString> m_listNames;
    std::vector<CString> m_listLocations;
    std::vector<CString> m_listShares;
    std::vector<CString> m_listPorts;
    int m_nCount = 0;

  private:
    static CString At(const std::vector<CString>& list, int nIndex);
};

// The device name of the application's printer (the system's default printer until one is chosen);
// "Failed" when there is no printer.
CString GetDefaultPrinterName();
