/*
 * Exchanges the name with its edit box and keeps the dialog open, with an error message, while the
 * name is empty.
 */
#include "CDlgTransferFunctionName.h"

#include "CLocale.h"

CDlgTransferFunctionName::CDlgTransferFunctionName(CWnd* pParent) : MCDialogEx(IDD, pParent, true) {}

BOOL CDlgTransferFunctionName::OnInitDialog()
{
    // The base class's first exchange attaches m_editName, so the limit can only be set
    // afterwards.
    MCDialogEx::OnInitDialog();
    // Longer names would not fit the function file's name field.
    m_editName.SetLimitText(kMaxNameLength);
    return TRUE;
}

void CDlgTransferFunctionName::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

void CDlgTransferFunctionName::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_strName.IsEmpty())
    {
        MessageBox(CString(CLocale::LoadText(u"Please enter a name")), nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}
