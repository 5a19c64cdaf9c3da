/*
 * Lists frame numbers from 0, so the chosen list index is the frame number itself.
 */
#include "MCDlgSelectFrame.h"

MCDlgSelectFrame::MCDlgSelectFrame() : MCDialogEx(4441, nullptr, true) {}

void MCDlgSelectFrame::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3066, m_comboFrames);
    DDX_CBIndex(pDX, 3066, m_nFrame);
}

BOOL MCDlgSelectFrame::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    for (int i = 0; i < m_nFrameCount; ++i)
    {
        CString entry;
        entry.Format(u"%d", i);
        m_comboFrames.AddString(entry);
    }
    // The selection can only be set once the entries exist, hence the second exchange here.
    UpdateData(FALSE);
    return TRUE;
}
