// An owner-drawn button that is a coloured bar with a text: the title band of every dialog.
#pragma once

#include "CButton.h"
#include "GfxTypes.h"

class MCButtonColor : public CButton
{
  public:
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // The band's font: 9-point bold "MS Shell Dlg" at the screen's resolution.
    static GfxFont BandFont();

    COLORREF m_crBack = RGB(0, 0x87, 0xB9);
    COLORREF m_crText = RGB(255, 255, 255);
    CString m_strText;
    int m_bCenter = 1;
};
