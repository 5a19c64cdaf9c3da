// An edit box: one line, or several when it scrolls vertically.
#pragma once

#include "CWnd.h"

class CEdit : public CWnd
{
  public:
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    // The most characters a one-line box takes from typing and pasting.
    void SetLimitText(UINT max);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void Copy();
};
