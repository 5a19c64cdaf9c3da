/*
 * Turns time texts into one fixed-width form, so that comparing them as text orders them by time.
 * Parse normalises the ends of a range and Contains the stored value, and both must use the same
 * form.
 */
#include "TimeRange.h"

namespace
{
bool Digits(const CStringA& text, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (i >= text.GetLength() || text[i] < '0' || text[i] > '9') return false;
    return true;
}

int Two(const CStringA& text, int at)
{
    // Reads two characters unchecked; Digits must have passed them first.
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}
} // namespace

CStringA TimeRange::Normalised(const CStringA& text)
{
    CStringA t = Trimmed(text);
    // Older writers put colons (or, once cleaned, blanks) between hours, minutes and seconds.
    t.Remove(':');
    t.Remove(' ');
    const int dot = t.Find('.');
    const CStringA whole = dot < 0 ? t : t.Left(dot);
    const CStringA fraction = dot < 0 ? CStringA() : t.Mid(dot + 1);
    const int n = whole.GetLength();
    if ((n != 2 && n != 4 && n != 6) || !Digits(whole, 0, n)) return CStringA();
    if (dot >= 0 && (n != 6 || fraction.IsEmpty() || fraction.GetLength() > 6 ||
                     !Digits(fraction, 0, fraction.GetLength())))
        return CStringA();
    // Second 60 is let through for leap seconds.
    if (Two(whole, 0) > 23 || (n >= 4 && Two(whole, 2) > 59) || (n == 6 && Two(whole, 4) > 60))
        return CStringA();
    CStringA out = whole;
    // Missing parts become zeros: "0930" gives "093000.000000", 13 characters. So "10-11" ends at
    // 11:00:00 exactly and leaves out 11:30.
    while (out.GetLength() < 6)
        out += '0';
    out += '.';
    out += fraction;
    while (out.GetLength() < 13)
        out += '0';
    return out;
}

TimeRange TimeRange::Parse(const CStringA& text)
{
    TimeRange range;
    range.Read(text, Normalised);
    return range;
}

bool TimeRange::Contains(const CStringA& time) const
{
    return Holds(Normalised(time));
}
