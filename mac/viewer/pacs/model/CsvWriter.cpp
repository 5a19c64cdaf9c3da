/*
 * Turns lists of texts into CSV lines: Line passes each value through Field, which asks IsNumber
 * whether a leading sign belongs to a number.
 */
#include "CsvWriter.h"

#include <cctype>

namespace
{
// Moves i past a run of digits; false when there was none.
bool Digits(std::string_view s, size_t& i)
{
    const size_t start = i;
    while (i < s.size() && std::isdigit((unsigned char)s[i])) ++i;
    return i > start;
}
} // namespace

bool CsvWriter::IsNumber(std::string_view value)
{
    size_t i = 0;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    bool digits = Digits(value, i);
    if (i < value.size() && value[i] == '.')
    {
        ++i;
        // Digits must be called first: with the operands swapped, "1.5" would leave i at the 5 and
        // fail the final test. "5." and ".5" both pass, "." does not.
        digits = Digits(value, i) || digits;
    }
    if (!digits) return false;
    if (i < value.size() && (value[i] == 'e' || value[i] == 'E'))
    {
        ++i;
        if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
        if (!Digits(value, i)) return false;
    }
    return i == value.size();
}

std::string CsvWriter::Field(std::string_view value)
{
    std::string text;
    // "-5" stays as it is, while "-5+A1" becomes "'-5+A1".
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@') &&
        !IsNumber(value))
        text.push_back('\'');
    text += value;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvWriter::Line(const std::vector<std::string>& fields, std::string_view lineEnd)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (i) line += ',';
        line += Field(fields[i]);
    }
    line += lineEnd;
    return line;
}
