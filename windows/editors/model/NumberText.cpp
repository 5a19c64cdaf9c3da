/*
 * Parses the start of a text as an integer or a real number. Both readers skip blanks, settle the
 * sign and ignore what follows the number. They write value only when they return Ok, so a
 * caller's old number survives a refusal.
 */
#include "NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
std::string_view SkipBlanks(std::string_view text)
{
    size_t i = 0;
    // The cast matters because isspace is undefined for negative char values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(i);
}
} // namespace

NumberText::Result NumberText::ReadInteger(std::string_view text, int64_t minimum, int64_t maximum,
                                           int64_t& value)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // A sign without a digit straight after it is no number.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return Result::NoNumber;
    // Digits beyond what 64 bits hold are still one number, just out of every range asked for.
    uint64_t magnitude = 0;
    bool overflow = false;
    for (size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tests before multiplying, so the product cannot wrap: after 1844674407370955161 a digit
        // 5 still fits and a 6 does not.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    // The negative side reaches one further than the positive: 2^63 is allowed only with a minus
    // sign.
    constexpr uint64_t kLimit = uint64_t(1) << 63;
    if (overflow || magnitude > (negative ? kLimit : kLimit - 1)) return Result::OutOfRange;
    // Negated while unsigned, because the magnitude 2^63 has no positive int64_t form.
    const int64_t n = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (n < minimum || n > maximum) return Result::OutOfRange;
    value = n;
    return Result::Ok;
}

NumberText::Result NumberText::ReadReal(std::string_view text, bool singlePrecision, double& value)
{
    text = SkipBlanks(text);
    // from_chars takes no plus sign; the platform's reader does.
    if (!text.empty() && text[0] == '+')
    {
        text.remove_prefix(1);
        // Once the plus is gone from_chars would accept a minus, so "+-5" has to be refused here.
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) return Result::NoNumber;
    }
    double d = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (error == std::errc::invalid_argument) return Result::NoNumber;
    // from_chars also reads "inf" and "nan", hence the finite test. Unlike in ReadInteger, a
    // number too large counts as NoNumber.
    if (error == std::errc::result_out_of_range || !std::isfinite(d)) return Result::NoNumber;
    // Compared as double, before any narrowing: 1e39 is refused for single precision and accepted
    // otherwise.
    if (singlePrecision && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Result::NoNumber;
    value = d;
    return Result::Ok;
}
