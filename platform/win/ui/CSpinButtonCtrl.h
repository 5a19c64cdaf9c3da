// An up-down control: two arrow buttons beside its buddy box. A click asks its owner through UDN_DELTAPOS
// (the upper arrow steps towards the range's upper end, which by default lies below the lower one); the
// owner's non-zero answer keeps the position.
#pragma once

#include "CWnd.h"

class CSpinButtonCtrl : public CWnd
{
  public:
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange32(int& nLower, int& nUpper) const;
    int SetPos(int nPos);
    int GetPos() const;
    CWnd* GetBuddy() const;

    // What a click on an arrow does: asks the owner, then moves the position unless it refused.
    // Also the arrows' own handler.
    static void Step(QWidget* control, bool upper);
};
