#include "MCComboPrinters.h"

#include "CWinApp.h"

namespace
{
bool StartsWithNoCase(const CString& text, const CString& prefix)
{
    if (prefix.GetLength() > text.GetLength()) return false;
    return text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}
} // namespace

void MCComboPrinters::PreSubclassWindow()
{
    CComboBox::PreSubclassWindow();
    FillPrinters();
}

void MCComboPrinters::FillPrinters()
{
    // The printers keep the system's order.
    ModifyStyle(CBS_SORT, CBS_DROPDOWNLIST);
    ResetContent();
    for (int i = 0; i < m_enumPrinters.m_nCount; ++i)
        AddString(size_t(i) < m_enumPrinters.m_listNames.size() ? m_enumPrinters.m_listNames[size_t(i)]
                                                                : CString(u"Error"));
    const CString current = GetDefaultPrinterName();
    const int count = GetCount();
    for (int k = 1; k <= count; ++k)
    {
        const int i = k % count;
        CString entry;
        GetLBText(i, entry);
        if (StartsWithNoCase(entry, current))
        {
            SetCurSel(i);
            return;
        }
    }
    SetCurSel(-1);
}

void MCComboPrinters::OnCloseUp()
{
    const int selected = GetCurSel();
    if (selected >= 0) m_enumPrinters.GetPrinterName(AfxGetApp()->m_printer, selected);
    if (CWnd* parent = GetParent())
        parent->SetFocus();
    else if (CWnd* main = AfxGetApp()->GetMainWnd())
        main->SetFocus();
}

void EditPrinterProperties(CWnd* pOwner, const CString& strPrinter,
                           std::optional<PrinterSettings>& appPrinter)
{
    if (strPrinter.IsEmpty()) return;
    IPrinters& printers = CWinPrinters::Printers();
    PrinterSettings settings;
    if (!printers.GetPrinterSettings(strPrinter, settings)) return;
    // The application's settings are edited when they belong to that printer.
    if (appPrinter && appPrinter->strDevice == strPrinter) settings = *appPrinter;
    if (printers.PageSetup(pOwner, settings)) appPrinter = settings;
}
