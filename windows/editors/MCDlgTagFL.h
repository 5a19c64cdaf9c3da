// The editor of one single precision value (FL, or one of an OF element).
#pragma once

#include "MCDlgTagRealValue.h"

class MCDlgTagFL : public MCDlgTagRealValue
{
  public:
    explicit MCDlgTagFL(CWnd* parent = nullptr);

    float m_fValue = 0;

  protected:
    bool TakesVR(const CStringA& vr) const override;
    void LoadValue(const CDicomTag& tag) override;
    const char16_t* HelpText() const override;
    double GetReal() const override { return m_fValue; }
    void SetReal(double value) override { m_fValue = static_cast<float>(value); }
};
