// Comma-separated text that spreadsheets and CSV readers take back as it was written: a field holding
// a comma, a double quote or a line break is quoted with its quotes doubled, and a text that a
// spreadsheet would run as a formula (starting with =, +, - or @) gets a leading apostrophe. Numbers
// are written as they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CsvWriter
{
  public:
    // The UTF-8 byte-order mark some spreadsheets need to read UTF-8.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // One field as it goes into a line.
    static std::string Field(std::string_view value);
    // The fields joined by commas, ended by the line end.
    static std::string Line(const std::vector<std::string>& fields, std::string_view lineEnd = "\n");
    // A decimal number: optional sign, digits with an optional fraction, an optional exponent.
    static bool IsNumber(std::string_view value);
};
