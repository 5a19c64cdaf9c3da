#include "MCEditDecimalString.h"

bool MCEditDecimalString::Accepts(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'E' || c == u'e' || c == u'+' || c == u'-' ||
           c == u'\\' || c == VK_BACK;
}

void MCEditDecimalString::OnChar(UINT ch, UINT, UINT)
{
    // Ctrl keeps the clipboard and selection shortcuts working.
    if ((GetKeyState(VK_CONTROL) & 0x8000) || Accepts(static_cast<char16_t>(ch))) Default();
}
