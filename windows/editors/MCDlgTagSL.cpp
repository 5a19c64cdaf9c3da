#include "MCDlgTagSL.h"

#include "CDicomTag.h"
#include "NumberText.h"

#include <limits>

MCDlgTagSL::MCDlgTagSL(CWnd* parent) : MCDlgTagBinaryValue(4414, parent) {}

bool MCDlgTagSL::TakesVR(const CStringA& vr) const
{
    return vr == "SL";
}

void MCDlgTagSL::LoadValue(const CDicomTag& tag)
{
    m_nValue = static_cast<int32_t>(tag.GetIntegerValue());
}

CString MCDlgTagSL::ValueText() const
{
    return CString::FromUtf8(std::to_string(m_nValue));
}

bool MCDlgTagSL::ReadValue(const std::string& text)
{
    int64_t n = 0;
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    switch (NumberText::ReadInteger(text, kMin, kMax, n))
    {
    case NumberText::Result::NoNumber:
        Prompt(u"Enter an integer.");
        return false;
    case NumberText::Result::OutOfRange:
        PromptRange(kMin, kMax);
        return false;
    default:
        m_nValue = static_cast<int32_t>(n);
        return true;
    }
}

const char16_t* MCDlgTagSL::HelpText() const
{
    return u"SL Signed Long\r\n\r\nSigned binary integer 32 bits long in 2\'s complement form.\r\nRepresents "
           u"an integer, n, in the range:\r\n- 2^31 <= n <= (2^31 - 1).\r\n";
}
