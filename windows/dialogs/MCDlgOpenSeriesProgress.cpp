/*
 * Cancelling does not close the dialog: it raises m_bCancel, and the window stays until its owner
 * acts on the flag. While open, the dialog is registered with the message pump as a busy window.
 */
#include "MCDlgOpenSeriesProgress.h"

#include "CMessagePump.h"

MCDlgOpenSeriesProgress::MCDlgOpenSeriesProgress() : MCDialogEx(118, nullptr, true)
{
    MapCommand(IDCANCEL, [this]() { OnCancelButton(); });
}

MCDlgOpenSeriesProgress::~MCDlgOpenSeriesProgress()
{
    // Covers a dialog that goes away without OnDestroy, so the pump keeps no pointer to it.
    CMessagePump::UnregisterBusyWindow(this);
}

BOOL MCDlgOpenSeriesProgress::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    CMessagePump::RegisterBusyWindow(this, IDCANCEL);
    return TRUE;
}

void MCDlgOpenSeriesProgress::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2402, m_progress);
    DDX_Text(pDX, 3113, m_strText);
}

void MCDlgOpenSeriesProgress::OnCancelButton()
{
    m_bCancel = true;
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->EnableWindow(FALSE);
    PumpMessages();
}

void MCDlgOpenSeriesProgress::OnDestroy()
{
    CMessagePump::UnregisterBusyWindow(this);
}
