#include "MCDlgFileInformation.h"

#include "CWinApp.h"

MCDlgFileInformation::MCDlgFileInformation() : MCDialogEx(4466, nullptr, true)
{
    MapCommand(3361, [this]() { OnHelp(); });
}

void MCDlgFileInformation::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2779, m_editText);
    DDX_Text(pDX, 2779, m_strText);
}

BOOL MCDlgFileInformation::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    UpdateData(FALSE);
    if (m_font.IsCreated()) m_editText.SetFont(&m_font, TRUE);
    return TRUE;
}

void MCDlgFileInformation::OnHelp()
{
    AfxGetApp()->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
}
