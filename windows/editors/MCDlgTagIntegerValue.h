// The common part of the four integer editors (SS, US, SL, UL): the value box, the value's decimal text,
// and the typed text read within the range of the value representation's type.
#pragma once

#include "CDicomTag.h"
#include "CEdit.h"
#include "MCDlgTagBinaryValue.h"

#include <cstdint>
#include <limits>
#include <string>

// Wire: the type of the stored value, whose limits the typed number must keep; Value: the member's type.
template <class Wire, class Value = Wire> class MCDlgTagIntegerValue : public MCDlgTagBinaryValue
{
  public:
    CEdit m_editValue;
    Value m_nValue = 0;

  protected:
    // vr: the one value representation the editor takes; noNumber: the prompt for a text that is not a
    // number; help: the help text of the value representation.
    MCDlgTagIntegerValue(UINT templateId, CWnd* parent, const char* vr, const char16_t* noNumber,
                         const char16_t* help)
        : MCDlgTagBinaryValue(templateId, parent), m_vr(vr), m_noNumber(noNumber), m_help(help)
    {
    }

    CEdit& ValueEdit() override { return m_editValue; }
    bool TakesVR(const CStringA& vr) const override { return vr == m_vr; }
    void LoadValue(const CDicomTag& tag) override
    {
        if constexpr (std::numeric_limits<Wire>::is_signed)
            m_nValue = static_cast<Value>(static_cast<Wire>(tag.GetIntegerValue()));
        else
            m_nValue = static_cast<Value>(static_cast<Wire>(tag.GetUIntegerValue()));
    }
    CString ValueText() const override { return CString::FromUtf8(std::to_string(m_nValue)); }
    bool ReadValue(const std::string& text) override
    {
        int64_t n = 0;
        if (!ReadInteger(text, std::numeric_limits<Wire>::min(), std::numeric_limits<Wire>::max(), m_noNumber,
                         n))
            return false;
        m_nValue = static_cast<Value>(n);
        return true;
    }
    const char16_t* HelpText() const override { return m_help; }

  private:
    const char* m_vr;
    const char16_t* m_noNumber;
    const char16_t* m_help;
};
