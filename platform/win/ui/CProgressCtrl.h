// A progress bar control.
#pragma once

#include "CWnd.h"

// Stores no range or position itself; both live in the attached Qt widget.
class CProgressCtrl : public CWnd
{
  public:
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
};
