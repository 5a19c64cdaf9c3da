#include "MCDlgHelp.h"

MCDlgHelp::MCDlgHelp(CWnd* parent) : MCDialogEx(4418, parent, true) {}

void MCDlgHelp::DoDataExchange(CDataExchange* pDX)
{
    // Read-only: the text only goes out.
    if (!pDX->m_bSaveAndValidate) DDX_Text(pDX, 2780, m_strText);
}
