// An inclusive range of 8-digit dates with either end open, as a query's date key or the database
// window's date box asks for it; a text that is no date or range matches nothing.
#pragma once

#include "TextRange.h"

class DateRange : public TextRange
{
  public:
    // Every date: no condition.
    DateRange() = default;

    // Reads "d" (that day), "d-" (that day and later), "-d" (up to that day) and "d1-d2" (both
    // ends included), each date eight digits YYYYMMDD; blanks around the parts are ignored. An empty
    // text gives no condition; any other text gives a range that matches nothing.
    static DateRange Parse(const CStringA& text);
    static DateRange Nothing();

    // The ends (From, To) are eight-digit texts.

    // Whether a stored date text falls in the range; an empty stored date falls only in "every date".
    bool Contains(const CStringA& date) const;

    // Eight digits that read as a calendar date (month 1-12, day 1-31).
    static bool IsDate(const CStringA& text);
};
