// An in-place edit box that takes only a DICOM group or element number: 1234, 1234H or 0x1234.
#pragma once

#include "MCEditValue.h"

class MCEditTag : public MCEditValue
{
  public:
    // Whether the character may follow the text (with any selection already taken out).
    static bool Accepts(const CString& text, char16_t c);
    // Typed characters as the filter sees them: X to x, a-f to A-F, h to H.
    static char16_t MapTyped(char16_t c);

  protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
};

// The number of a group or element text in any of the three forms; -1 when incomplete or unreadable.
int ParseHexNumber(const CString& text);
