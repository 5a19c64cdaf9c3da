// An owner-drawn button that is a plain swatch of one colour.
#pragma once

#include "CButton.h"

class MCColorButton : public CButton
{
  public:
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    COLORREF m_crColor = 0;
};
