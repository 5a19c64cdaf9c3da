/*
 * Reports each loss of focus to the parent as command 40005; Enter causes one by focusing the
 * parent.
 */
#include "MCEditValue.h"

void MCEditValue::OnKillFocus(CWnd*)
{
    Default();
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, 40005, 0);
}

void MCEditValue::OnKeyDown(UINT key, UINT, UINT)
{
    Default();
    if (key == VK_RETURN)
        if (CWnd* parent = GetParent()) parent->SetFocus();
}
