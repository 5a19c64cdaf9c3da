// The editor of one double precision (FD) value.
#pragma once

#include "MCDlgTagRealValue.h"

class MCDlgTagFD : public MCDlgTagRealValue
{
  public:
    explicit MCDlgTagFD(CWnd* parent = nullptr);

    // The number being edited: LoadValue fills it from the element, and GetReal and SetReal give
    // the base class access without narrowing it.
    double m_dValue = 0;

  protected:
    bool TakesVR(const CStringA& vr) const override;
    void LoadValue(const CDicomTag& tag) override;
    const char16_t* HelpText() const override;
    double GetReal() const override { return m_dValue; }
    void SetReal(double value) override { m_dValue = value; }
};
