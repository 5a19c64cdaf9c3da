#include "MCDlgTagSS.h"

#include "CDicomTag.h"
#include "NumberText.h"

#include <limits>

MCDlgTagSS::MCDlgTagSS(CWnd* parent) : MCDlgTagBinaryValue(4415, parent) {}

bool MCDlgTagSS::TakesVR(const CStringA& vr) const
{
    return vr == "SS";
}

void MCDlgTagSS::LoadValue(const CDicomTag& tag)
{
    m_nValue = static_cast<short>(tag.GetIntegerValue());
}

CString MCDlgTagSS::ValueText() const
{
    return CString::FromUtf8(std::to_string(m_nValue));
}

bool MCDlgTagSS::ReadValue(const std::string& text)
{
    int64_t n = 0;
    switch (NumberText::ReadInteger(text, -32768, 32767, n))
    {
    case NumberText::Result::NoNumber:
        Prompt(u"Enter an integer.");
        return false;
    case NumberText::Result::OutOfRange:
        PromptRange(-32768, 32767);
        return false;
    default:
        m_nValue = static_cast<short>(n);
        return true;
    }
}

const char16_t* MCDlgTagSS::HelpText() const
{
    return u"SS Signed Short\r\n\r\nSigned binary integer 16 bits long in 2\'s complement "
           u"form.\r\nRepresents an integer, n, in the range:\r\n- 2^15 <= n <= (2^15 - 1).\r\n";
}
