// Numbers typed into the value dialogs, read the way the dialogs' data exchange reads them: leading blanks
// skipped, the first number in the text taken, whatever follows it ignored.
#pragma once

#include <cstdint>
#include <string_view>

class NumberText
{
  public:
    enum class Result
    {
        Ok,
        NoNumber,  // the text does not begin with a number
        OutOfRange // a number, but outside the limits asked for
    };

    // A decimal integer with an optional sign, within [minimum, maximum].
    static Result ReadInteger(std::string_view text, int64_t minimum, int64_t maximum, int64_t& value);
    // A decimal number in the C locale (point as separator, optional exponent); infinities and NaN are no
    // numbers. With singlePrecision the value must fit a 32-bit float.
    static Result ReadReal(std::string_view text, bool singlePrecision, double& value);
};
