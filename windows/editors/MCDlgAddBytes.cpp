/*
 * Ties edit field 2716 to m_nBytes and opens with its text selected, so that typing replaces the
 * preset number at once.
 */
#include "MCDlgAddBytes.h"

#include <QLineEdit>

MCDlgAddBytes::MCDlgAddBytes(CWnd* parent) : MCDialogEx(4429, parent, true) {}

void MCDlgAddBytes::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2716, m_editBytes);
    DDX_Text(pDX, 2716, m_nBytes);
}

BOOL MCDlgAddBytes::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (auto* edit = qobject_cast<QLineEdit*>(m_editBytes.GetWidget())) edit->selectAll();
    m_editBytes.SetFocus();
    return FALSE;
}
