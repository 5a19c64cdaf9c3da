// An in-place edit box of a list cell: it tells its list when editing ends.
#pragma once

#include "CEdit.h"

class MCEditValue : public CEdit
{
  protected:
    void OnKillFocus(CWnd* newWnd) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
};
