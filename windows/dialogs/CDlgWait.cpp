/*
 * Shows the notice text and keeps the dialog registered with the message pump as a busy window
 * from its initialisation until it is destroyed.
 */
#include "CDlgWait.h"

#include "CMessagePump.h"
#include "DialogText.h"

CDlgWait::CDlgWait()
    : MCDialogEx(1006, nullptr, true), m_strText(DialogText::Load(CString(u"Please wait...")))
{
}

CDlgWait::~CDlgWait()
{
    // Repeats the call in OnDestroy for a dialog object that goes away without it.
    CMessagePump::UnregisterBusyWindow(this);
}

BOOL CDlgWait::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // No control of this dialog takes input while the operation runs.
    CMessagePump::RegisterBusyWindow(this, 0);
    return TRUE;
}

void CDlgWait::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, 2004, m_strText);
}

void CDlgWait::OnDestroy()
{
    CMessagePump::UnregisterBusyWindow(this);
}
