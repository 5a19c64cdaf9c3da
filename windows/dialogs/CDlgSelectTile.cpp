/*
 * Fills a combo with the tile numbers and reports each new choice to the view at once. The opener
 * sets m_nTileCount and m_pView before the dialog runs and reads m_nTile afterwards.
 */
#include "CDlgSelectTile.h"

#include "CDicomDocView.h"

CDlgSelectTile::CDlgSelectTile() : MCDialogEx(1027, nullptr, true) {}

void CDlgSelectTile::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 5004, m_comboTile);
    DDX_CBIndex(pDX, 5004, m_nTile);
}

BOOL CDlgSelectTile::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    m_comboTile.ResetContent();
    for (int i = 1; i <= m_nTileCount; ++i)
    {
        CString entry;
        entry.Format(u"%4d", i);
        m_comboTile.AddString(entry);
    }
    // Entry "1" is index 0, so m_nTile is one less than the number shown.
    m_comboTile.SetCurSel(0);
    return TRUE;
}

BOOL CDlgSelectTile::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 5004 && HIWORD(wParam) == CBN_SELCHANGE)
    {
        UpdateData(TRUE);
        if (m_pView) m_pView->SetTargetTile(m_nTile);
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void CDlgSelectTile::OnOK()
{
    // Fetches the final choice before the base class closes the dialog.
    UpdateData(TRUE);
    MCDialogEx::OnOK();
}
