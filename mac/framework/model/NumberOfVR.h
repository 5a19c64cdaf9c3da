// Whether a typed number can be written as one value of a binary number VR (SS, US, SL, UL, FL, FD),
// so that a panel refuses it on OK instead of letting it wrap, lose its sign or become 0.
#pragma once

#include <string>

class NumberOfVR
{
  public:
    // True when the VR is one of the six binary number VRs.
    static bool isNumberVR(const std::string& vr);
    // True when the text, spaces around it allowed, is one number the VR holds: a whole number within
    // the range of SS, US, SL or UL, or a finite number within the range of FL (after rounding to single
    // precision) or FD. False for any other VR.
    static bool fits(const std::string& vr, const std::string& text);
    // The message a panel shows when the text does not fit: which numbers the VR holds.
    static std::string rangeMessage(const std::string& vr);
};
