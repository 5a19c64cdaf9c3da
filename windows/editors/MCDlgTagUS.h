// The editor of one Unsigned Short (US) value.
#pragma once

#include "CEdit.h"
#include "MCDlgTagBinaryValue.h"

#include <cstdint>
#include <string>

class MCDlgTagUS : public MCDlgTagBinaryValue
{
  public:
    explicit MCDlgTagUS(CWnd* parent = nullptr);

    CEdit m_editValue;
    int m_nValue = 0;

  protected:
    CEdit& ValueEdit() override { return m_editValue; }
    bool TakesVR(const CStringA& vr) const override;
    void LoadValue(const CDicomTag& tag) override;
    CString ValueText() const override;
    bool ReadValue(const std::string& text) override;
    const char16_t* HelpText() const override;
};
