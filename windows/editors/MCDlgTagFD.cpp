#include "MCDlgTagFD.h"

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

MCDlgTagFD::MCDlgTagFD(CWnd* parent) : MCDlgTagBinaryValue(4413, parent) {}

bool MCDlgTagFD::TakesVR(const CStringA& vr) const
{
    return vr == "FD";
}

void MCDlgTagFD::LoadValue(const CDicomTag& tag)
{
    m_dValue = tag.GetDecimalValue();
}

CString MCDlgTagFD::ValueText() const
{
    const CString shown = FormatReal(m_dValue, 15);
    m_strShown = shown.ToUtf8();
    return shown;
}

bool MCDlgTagFD::ReadValue(const std::string& text)
{
    // The box shows the value rounded; taken back unchanged it stays the value it was.
    if (text == m_strShown) return true;
    double d = 0;
    if (NumberText::ReadReal(text, false, d) != NumberText::Result::Ok)
    {
        Prompt(u"Enter a number.");
        return false;
    }
    m_dValue = d;
    return true;
}

const char16_t* MCDlgTagFD::HelpText() const
{
    return u"Double precision binary floating point number represented in IEEE 754:1985 64-bit Floating "
           u"Point Number Format.\r\n";
}
