/*
 * Runs the colour chooser service with the caller's settings and keeps its choice only on IDOK.
 */
#include "CColorDialog.h"

#include "WinServices.h"

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_pParent(parent)
{
    for (auto& c : m_ownCustom)
        c = RGB(255, 255, 255);
    m_cc.rgbResult = initial;
    m_cc.Flags = flags;
    // Points into this object, so a copied dialog would still refer to the original's array.
    m_cc.lpCustColors = m_ownCustom;
}

INT_PTR CColorDialog::DoModal()
{
    COLORREF chosen = m_cc.rgbResult;
    const int result =
        CWinServices::ColorChooser().Choose(m_pParent, m_cc.rgbResult, m_cc.lpCustColors, chosen);
    if (result == IDOK) m_cc.rgbResult = chosen;
    return result;
}
