// The editor of one single precision value (FL, or one of an OF element).
#pragma once

#include "MCEditDecimalString.h"
#include "MCDlgTagBinaryValue.h"

#include <cstdint>
#include <string>

class MCDlgTagFL : public MCDlgTagBinaryValue
{
  public:
    explicit MCDlgTagFL(CWnd* parent = nullptr);

    MCEditDecimalString m_editValue;
    float m_fValue = 0;

  protected:
    CEdit& ValueEdit() override { return m_editValue; }
    bool TakesVR(const CStringA& vr) const override;
    void LoadValue(const CDicomTag& tag) override;
    CString ValueText() const override;
    bool ReadValue(const std::string& text) override;
    const char16_t* HelpText() const override;

  private:
    // The text the box was given, so that OK on it unchanged keeps the exact value.
    mutable std::string m_strShown;
};
