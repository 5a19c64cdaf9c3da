// A tab control over a tab bar: the tabs' texts and the selected one. A change of selection by the
// user reaches the parent as a WM_COMMAND with the control's id and TCN_SELCHANGE.
#pragma once

#include "CWnd.h"

// The notification code in the high word of that WM_COMMAND.
constexpr UINT TCN_SELCHANGE = 0xFDD9;

class CTabCtrl : public CWnd
{
  public:
    int InsertItem(int item, LPCTSTR text);
    int GetItemCount() const;
    CString GetItemText(int item) const;
    BOOL DeleteAllItems();
    int GetCurSel() const;
    // Selects without notifying the parent; -1 for an index out of range.
    int SetCurSel(int item);
};
