/*
 * Three boxes are compared with the header's three values, and the button that restores the header
 * values is enabled while at least one differs. Each edit is read into the members at once, so
 * they follow the boxes while the user types.
 */
#include "MCDlgPixelSpacingSliceThickness.h"

#include "CWinApp.h"

MCDlgPixelSpacingSliceThickness::MCDlgPixelSpacingSliceThickness(CWnd* parent)
    : MCDialogEx(4455, parent, true)
{
}

void MCDlgPixelSpacingSliceThickness::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, 2767, m_dSpacingX);
    DDX_Text(pDX, 2768, m_dSpacingY);
    DDX_Text(pDX, 2769, m_dThickness);
}

BOOL MCDlgPixelSpacingSliceThickness::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // Reads the boxes back before comparing, so the button is judged by the values as the boxes
    // hold them, not by digits their text may have dropped.
    UpdateData(TRUE);
    UpdateFromHeaderButton();
    return TRUE;
}

void MCDlgPixelSpacingSliceThickness::UpdateFromHeaderButton()
{
    GetDlgItem(3380)->EnableWindow(m_dSpacingX != m_dHeaderSpacingX || m_dSpacingY != m_dHeaderSpacingY ||
                                   m_dThickness != m_dHeaderThickness);
}

BOOL MCDlgPixelSpacingSliceThickness::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if ((id == 2767 || id == 2768 || id == 2769) && code == EN_CHANGE)
    {
        // A box that does not read yet (empty, a lone "-") leaves the button as it is.
        if (UpdateData(TRUE)) UpdateFromHeaderButton();
        return TRUE;
    }
    if (id == 3380 && code == BN_CLICKED)
    {
        // The members are replaced first, then UpdateData writes all three to the boxes together.
        m_dSpacingX = m_dHeaderSpacingX;
        m_dSpacingY = m_dHeaderSpacingY;
        m_dThickness = m_dHeaderThickness;
        UpdateData(FALSE);
        return TRUE;
    }
    if (id == 3361 && code == BN_CLICKED)
    {
        if (CWinApp* app = AfxGetApp()) app->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}
