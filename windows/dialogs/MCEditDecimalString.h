// An edit box for decimal numbers: it lets through the digits, ".", "E", "e", "+", "-", "\" and backspace,
// swallows every other typed character, and lets everything through while Ctrl is held.
#pragma once

#include "CEdit.h"

class MCEditDecimalString : public CEdit
{
  public:
    static bool Accepts(char16_t c);

  protected:
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
};
