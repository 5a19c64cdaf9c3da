#include "MCDlgTagUL.h"

#include "CDicomTag.h"
#include "NumberText.h"

#include <limits>

MCDlgTagUL::MCDlgTagUL(CWnd* parent) : MCDlgTagBinaryValue(4416, parent) {}

bool MCDlgTagUL::TakesVR(const CStringA& vr) const
{
    return vr == "UL";
}

void MCDlgTagUL::LoadValue(const CDicomTag& tag)
{
    m_nValue = static_cast<uint32_t>(tag.GetUIntegerValue());
}

CString MCDlgTagUL::ValueText() const
{
    return CString::FromUtf8(std::to_string(m_nValue));
}

bool MCDlgTagUL::ReadValue(const std::string& text)
{
    int64_t n = 0;
    constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
    switch (NumberText::ReadInteger(text, 0, kMax, n))
    {
    case NumberText::Result::NoNumber:
        Prompt(u"Enter a positive integer.");
        return false;
    case NumberText::Result::OutOfRange:
        PromptRange(0, kMax);
        return false;
    default:
        m_nValue = static_cast<uint32_t>(n);
        return true;
    }
}

const char16_t* MCDlgTagUL::HelpText() const
{
    return u"UL Unsigned Long\r\n\r\nUnsigned binary integer 32 bits long.\r\nRepresents an integer, n, in "
           u"the range: 0 <= n < 2^32.\r\n";
}
