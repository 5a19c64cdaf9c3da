#include "MCDlgTagUS.h"

#include "CDicomTag.h"
#include "NumberText.h"

#include <limits>

MCDlgTagUS::MCDlgTagUS(CWnd* parent) : MCDlgTagBinaryValue(4417, parent) {}

bool MCDlgTagUS::TakesVR(const CStringA& vr) const
{
    return vr == "US";
}

void MCDlgTagUS::LoadValue(const CDicomTag& tag)
{
    m_nValue = static_cast<int>(tag.GetUIntegerValue() & 0xFFFF);
}

CString MCDlgTagUS::ValueText() const
{
    return CString::FromUtf8(std::to_string(m_nValue));
}

bool MCDlgTagUS::ReadValue(const std::string& text)
{
    int64_t n = 0;
    switch (NumberText::ReadInteger(text, 0, 65535, n))
    {
    case NumberText::Result::NoNumber:
        Prompt(u"Enter an integer.");
        return false;
    case NumberText::Result::OutOfRange:
        PromptRange(0, 65535);
        return false;
    default:
        m_nValue = static_cast<int>(n);
        return true;
    }
}

const char16_t* MCDlgTagUS::HelpText() const
{
    return u"US Unsigned Short\r\n\r\nUnsigned binary integer 16 bits long.\r\nRepresents an integer, n, in "
           u"the range:\r\n0 <= n < 2^16.\r\n";
}
