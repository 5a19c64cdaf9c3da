// A horizontal trackbar control: its range and position, set without telling the owner; the user's moves
// reach the owner as WM_HSCROLL, and letting go of the mouse as NM_RELEASEDCAPTURE.
#pragma once

#include "CWnd.h"

class CSliderCtrl : public CWnd
{
  public:
    // A trackbar made in code, outside a dialog template.
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int nPos);
    int GetPos() const;
    // The step of a page request (a click beside the thumb, Page Up/Down); 1 for the arrow keys.
    int SetPageSize(int nSize);
    // A tick mark every nFreq positions from the start of the range.
    void SetTicFreq(int nFreq);
};
