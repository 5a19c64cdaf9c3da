// A button control; owner-drawn ones paint through DrawItem.
#pragma once

#include "CWnd.h"

class CButton : public CWnd
{
  public:
    BOOL Create(LPCTSTR text, DWORD style, const CRect& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
};
