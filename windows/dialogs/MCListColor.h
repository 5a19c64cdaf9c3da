// A report list with a light grey background where it has no rows.
#pragma once

#include "CListCtrl.h"

class MCListColor : public CMFCListCtrl
{
  public:
    // Black text on RGB(224,224,224), the look of every report list.
    static void PaintGrey(CWnd& list);

  protected:
    void PreSubclassWindow() override;
};
