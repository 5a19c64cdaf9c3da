#include "MCDlgInsertPassword.h"

#include <QLineEdit>

MCDlgInsertPassword::MCDlgInsertPassword(CWnd* parent) : MCDialogEx(168, parent, true) {}

MCDlgInsertPassword::~MCDlgInsertPassword()
{
    m_strPassword.SecureEmpty();
}

BOOL MCDlgInsertPassword::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    return TRUE;
}

void MCDlgInsertPassword::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 4503, m_staticNotice);
    DDX_Control(pDX, 4501, m_staticPrompt);
    DDX_Text(pDX, 4502, m_strPassword);
}

void MCDlgInsertPassword::WipeEditBox()
{
    if (CWnd* box = GetDlgItem(4502))
        if (auto* edit = qobject_cast<QLineEdit*>(box->GetWidget()))
        {
            edit->setText(QString(edit->text().size(), QChar(u'\0')));
            edit->clear();
        }
}

void MCDlgInsertPassword::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_strPassword.IsEmpty())
    {
        MessageBox(u"The password cannot be empty", nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    WipeEditBox();
    EndDialog(IDOK);
}

void MCDlgInsertPassword::OnCancel()
{
    WipeEditBox();
    m_strPassword.SecureEmpty();
    EndDialog(IDCANCEL);
}
