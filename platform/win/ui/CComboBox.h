// A combo box control with the list members the dialogs use.
#pragma once

#include "CWnd.h"

constexpr int CB_ERR = -1;

class CComboBox : public CWnd
{
  public:
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    void GetLBText(int index, CString& text) const;
    int GetCurSel() const;
    int SetCurSel(int index);
};
