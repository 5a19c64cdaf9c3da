/*
 * Creates a button widget through the dialog builder and reads or sets its check state; a widget
 * that is not a button reads as unchecked.
 */
#include "CButton.h"

#include "CDialogBuilder.h"

#include <QAbstractButton>

BOOL CButton::Create(LPCTSTR text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    // A second Create on the same object fails here, before another widget is made.
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    QWidget* w = CDialogBuilder::CreateControl("Button", style, 0, CString(text), static_cast<int>(id),
                                               parent->GetWidget());
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(w);
    return TRUE;
}

int CButton::GetCheck() const
{
    auto* b = qobject_cast<QAbstractButton*>(GetWidget());
    return b && b->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int check)
{
    if (auto* b = qobject_cast<QAbstractButton*>(GetWidget())) b->setChecked(check != 0);
}
