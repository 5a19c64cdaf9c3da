// The editor of one double precision (FD) value.
#pragma once

#include "MCEditDecimalString.h"
#include "MCDlgTagBinaryValue.h"

#include <cstdint>
#include <string>

class MCDlgTagFD : public MCDlgTagBinaryValue
{
  public:
    explicit MCDlgTagFD(CWnd* parent = nullptr);

    MCEditDecimalString m_editValue;
    double m_dValue = 0;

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
