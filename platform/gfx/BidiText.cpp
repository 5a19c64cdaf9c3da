/*
 * Copies the text once from left to right, putting a mark before and after each number it finds. A
 * number grows over its digits, inner separators and sizes, then takes a short unit; everything
 * else is copied unchanged.
 */
#include "BidiText.h"

namespace
{
constexpr char16_t kLRM = u'\u200E';

bool IsDigit(char16_t c)
{
    // ASCII digits only: numbers in other scripts' digits pass as ordinary text.
    return c >= u'0' && c <= u'9';
}

bool IsSign(char16_t c)
{
    return c == u'-' || c == u'+' || c == u'\u2212';
}

// Between two digits of one number: separators, ranges and sizes ("1,024.5", "3-7", "512x512").
bool IsInner(char16_t c)
{
    return c == u'.' || c == u',' || c == u':' || c == u'/' || c == u'-' || c == u'x' || c == u'\u00D7';
}

// Letters and signs of units written after a number.
bool IsUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'%' || c == u'\u00B0' ||
           c == u'\u00B2' || c == u'\u00B3' || c == u'\u00B5';
}
} // namespace

std::u16string BidiText::IsolateNumbers(std::u16string_view text)
{
    std::u16string out;
    // Room for the two marks of four numbers before the string has to grow.
    out.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size())
    {
        // A sign counts only before a digit and not after one: in "5+3" the plus is copied as text
        // between two marked numbers.
        const bool signedNumber = IsSign(text[i]) && i + 1 < text.size() && IsDigit(text[i + 1]) &&
                                  (i == 0 || !IsDigit(text[i - 1]));
        if (!IsDigit(text[i]) && !signedNumber)
        {
            out.push_back(text[i++]);
            continue;
        }
        size_t end = i + 1;
        while (end < text.size())
        {
            // A separator needs a digit behind it, so the full stop in "size 5." stays outside the
            // marks.
            if (IsDigit(text[end]))
                ++end;
            else if (IsInner(text[end]) && end + 1 < text.size() && IsDigit(text[end + 1]))
                ++end;
            else if (text[end] == u' ' && end + 3 < text.size() && (text[end + 1] == u'x' || text[end + 1] == u'\u00D7') &&
                     text[end + 2] == u' ' && IsDigit(text[end + 3]))
                end += 3; // "512 x 512"
            else
                break;
        }
        // A unit after the number, with one space or none: "1.25 mm", "40%", "90°".
        size_t unit = end < text.size() && text[end] == u' ' ? end + 1 : end;
        size_t unitEnd = unit;
        while (unitEnd < text.size() && IsUnit(text[unitEnd]))
            ++unitEnd;
        // Longer words are not units: in "3 images" the number ends before the space. In "1.25 mm"
        // the unit runs from 5 to 7, so end moves from 4 to 7.
        if (unitEnd > unit && unitEnd - unit <= 4)
            end = unitEnd;
        out.push_back(kLRM);
        out.append(text.substr(i, end - i));
        out.push_back(kLRM);
        i = end;
    }
    return out;
}
