// The printer drop-down of the print preview: the installed printers in the system's order, the
// application's printer selected, and a choice made the application's printer.
#pragma once

#include "CComboBox.h"
#include "MCEnumPrinters.h"

class MCComboPrinters : public CComboBox
{
  public:
    MCComboPrinters() = default;

    // The printers' names ("Error" for a missing one); the first entry beginning with the application
    // printer's name is selected, searching after the first entry and then from the top.
    void FillPrinters();
    // The list closed: the selected printer becomes the application's printer; the focus goes back to the
    // parent (else the main window).
    void OnCloseUp();

    MCEnumPrinters m_enumPrinters;

  protected:
    void PreSubclassWindow() override;
};

// The page setup of the named printer on the application's printer settings, which take the result when
// it is accepted; nothing without a name or when the printer cannot be opened.
void EditPrinterProperties(CWnd* pOwner, const CString& strPrinter,
                           std::optional<PrinterSettings>& appPrinter);
