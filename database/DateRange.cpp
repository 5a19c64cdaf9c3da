/*
 * Adds the eight-digit date form to the range logic shared through TextRange, which does the
 * reading and comparing.
 */
#include "DateRange.h"

DateRange DateRange::Nothing()
{
    DateRange range;
    range.m_kind = Kind::Nothing;
    return range;
}

bool DateRange::IsDate(const CStringA& text)
{
    if (text.GetLength() != 8) return false;
    for (int i = 0; i < 8; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    const int month = (text[4] - '0') * 10 + (text[5] - '0');
    const int day = (text[6] - '0') * 10 + (text[7] - '0');
    // The day is not measured against its month: 20240231 passes, 20241301 does not.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

DateRange DateRange::Parse(const CStringA& text)
{
    DateRange range;
    range.Read(text, [](const CStringA& date) { return IsDate(date) ? date : CStringA(); });
    return range;
}

bool DateRange::Contains(const CStringA& date) const
{
    return Holds(date);
}
