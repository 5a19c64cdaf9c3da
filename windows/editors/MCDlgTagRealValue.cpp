#include "MCDlgTagRealValue.h"

#include "NumberText.h"

#include <cstdio>

MCDlgTagRealValue::MCDlgTagRealValue(UINT templateId, CWnd* parent, int nDigits, bool bSingle)
    : MCDlgTagBinaryValue(templateId, parent), m_nDigits(nDigits), m_bSingle(bSingle)
{
}

CString MCDlgTagRealValue::ValueText() const
{
    // "%.*g" in the C locale, whatever the user's locale is.
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", m_nDigits, GetReal());
    m_strShown = text;
    return CString::FromUtf8(text);
}

bool MCDlgTagRealValue::ReadValue(const std::string& text)
{
    // The box shows the value rounded; taken back unchanged it stays the value it was.
    if (text == m_strShown) return true;
    double d = 0;
    if (NumberText::ReadReal(text, m_bSingle, d) != NumberText::Result::Ok)
    {
        Prompt(u"Enter a number.");
        return false;
    }
    SetReal(d);
    return true;
}
