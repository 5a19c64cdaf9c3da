/*
 * The constructor collects the roots and labels of drives with a disc, and OnInitDialog turns them
 * into list entries in the same order. A list index is therefore also an index into m_szDrives,
 * which is how m_nSelected leads to a root folder.
 */
#include "MCDlgOpenCDRom.h"

#include "DiscDrives.h"

MCDlgOpenCDRom::MCDlgOpenCDRom() : MCDialogEx(4425, nullptr, true)
{
    // A drive counts when it holds a medium: a disc file system that answers and is not empty.
    for (const DiscVolume& volume : CDiscDrives::Drives().Volumes())
    {
        // The arrays have kMaxDrives slots; later volumes are ignored.
        if (m_nDrives >= kMaxDrives) break;
        if (!CDiscDrives::HoldsDisc(volume)) continue;
        m_szDrives[size_t(m_nDrives)] = CString::FromUtf8(volume.rootPath);
        m_szLabels[size_t(m_nDrives)] = CString::FromUtf8(volume.label);
        ++m_nDrives;
    }
}

void MCDlgOpenCDRom::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3052, m_comboDrives);
    DDX_CBIndex(pDX, 3052, m_nSelected);
}

BOOL MCDlgOpenCDRom::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    for (int i = 0; i < m_nDrives; ++i)
    {
        const size_t k = size_t(i);
        // A drive without a readable label is listed by its root alone.
        if (m_szLabels[k].IsEmpty())
            m_comboDrives.AddString(m_szDrives[k]);
        else
        {
            CString entry;
            entry.Format(u"%s [%s]", m_szDrives[k].GetString(), m_szLabels[k].GetString());
            m_comboDrives.AddString(entry);
        }
    }
    // With no drives m_nSelected keeps its -1.
    if (m_nDrives > 0)
    {
        m_nSelected = 0;
        m_comboDrives.SetCurSel(0);
    }
    return TRUE;
}

BOOL MCDlgOpenCDRom::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    if (LOWORD(wParam) == 3052 && (code == CBN_SELCHANGE || code == CBN_CLOSEUP))
    {
        m_nSelected = m_comboDrives.GetCurSel();
        // The focus leaves the list once a choice is made.
        SetFocus();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}
