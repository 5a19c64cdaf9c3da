// An inclusive range of times of day with either end open, as a query's TM key asks for it; times
// compare by their value, so "23", "2300" and "230000" are the same moment.
#pragma once

#include "TextRange.h"

class TimeRange : public TextRange
{
  public:
    // Every time: no condition.
    TimeRange() = default;

    // Reads "t" (that moment), "t-" (then and later), "-t" (up to then) and "t1-t2" (both ends
    // included); each time is HH, HHMM, HHMMSS or HHMMSS.F to six fraction digits, with or without
    // the colons of older writers. An empty text gives no condition; any other text gives a range that
    // matches nothing.
    static TimeRange Parse(const CStringA& text);

    // The ends (From, To) are in the normalised form "HHMMSS.ffffff".

    // A time in the normalised form, or empty when the text is no time.
    static CStringA Normalised(const CStringA& text);
    // Whether a stored time text falls in the range; an empty stored time falls only in "every time".
    bool Contains(const CStringA& time) const;
};
