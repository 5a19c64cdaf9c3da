// The system colour chooser, run through the colour-chooser service.
#pragma once

#include "CWnd.h"

// The chooser opens with its custom-colour part shown.
constexpr DWORD CC_FULLOPEN = 0x2;

struct CHOOSECOLOR
{
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
};

class CColorDialog
{
  public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;
    // IDOK with the chosen colour in GetColor(), or IDCANCEL. The custom colours
    // the chooser was given are edited in place either way.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLOR m_cc;

  private:
    CWnd* m_pParent;
    COLORREF m_ownCustom[16];
};
