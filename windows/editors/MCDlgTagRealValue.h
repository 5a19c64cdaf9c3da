// The common part of the two floating point editors (FL and FD): the decimal box, its text in the C
// locale to the type's precision, and OK on the shown text unchanged keeping the exact stored value.
#pragma once

#include "MCDlgTagBinaryValue.h"
#include "MCEditDecimalString.h"

#include <string>

class MCDlgTagRealValue : public MCDlgTagBinaryValue
{
  public:
    MCEditDecimalString m_editValue;

  protected:
    // nDigits: significant digits shown; bSingle: the typed number must fit a float.
    MCDlgTagRealValue(UINT templateId, CWnd* parent, int nDigits, bool bSingle);

    CEdit& ValueEdit() override { return m_editValue; }
    CString ValueText() const override;
    bool ReadValue(const std::string& text) override;

    virtual double GetReal() const = 0;
    virtual void SetReal(double value) = 0;

  private:
    int m_nDigits;
    bool m_bSingle;
    // The text the box was given, so that OK on it unchanged keeps the exact value.
    mutable std::string m_strShown;
};
