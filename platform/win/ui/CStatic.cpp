#include "CStatic.h"

#include "CDialogBuilder.h"

BOOL CStatic::Create(LPCTSTR text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    QWidget* w = CDialogBuilder::CreateControl("Static", style, 0, CString(text), static_cast<int>(id),
                                               parent->GetWidget());
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(w);
    return TRUE;
}
