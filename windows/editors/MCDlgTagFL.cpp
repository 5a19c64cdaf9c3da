#include "MCDlgTagFL.h"

#include "CDicomTag.h"
#include "NumberText.h"

#include <cstdio>
#include <limits>

namespace
{
// "%.*g" in the C locale, whatever the user's locale is.
CString FormatReal(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return CString::FromUtf8(text);
}
} // namespace

MCDlgTagFL::MCDlgTagFL(CWnd* parent) : MCDlgTagBinaryValue(4412, parent) {}

bool MCDlgTagFL::TakesVR(const CStringA& vr) const
{
    return vr == "FL" || vr == "OF";
}

void MCDlgTagFL::LoadValue(const CDicomTag& tag)
{
    m_fValue = static_cast<float>(tag.GetDecimalValue());
}

CString MCDlgTagFL::ValueText() const
{
    const CString shown = FormatReal(m_fValue, 6);
    m_strShown = shown.ToUtf8();
    return shown;
}

bool MCDlgTagFL::ReadValue(const std::string& text)
{
    // The box shows the value rounded; taken back unchanged it stays the value it was.
    if (text == m_strShown) return true;
    double d = 0;
    if (NumberText::ReadReal(text, true, d) != NumberText::Result::Ok)
    {
        Prompt(u"Enter a number.");
        return false;
    }
    m_fValue = static_cast<float>(d);
    return true;
}

const char16_t* MCDlgTagFL::HelpText() const
{
    return u"Single precision binary floating point number represented in IEEE 754:1985 32-bit Floating "
           u"Point Number Format.\r\n";
}
