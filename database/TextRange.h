// What a date range and a time range share: no condition, an inclusive range whose ends (either one
// open) are held in a form that compares as text, or a range that matches nothing; and the reading of
// "v" (that value), "v-" (it and later), "-v" (up to it) and "v1-v2" (both ends included).
#pragma once

#include "CStringA.h"

class TextRange
{
  public:
    bool IsAny() const { return m_kind == Kind::Any; }
    bool IsNothing() const { return m_kind == Kind::Nothing; }
    // The ends as held; empty for an open end.
    const CStringA& From() const { return m_from; }
    const CStringA& To() const { return m_to; }

  protected:
    enum class Kind
    {
        Any,
        Range,
        Nothing
    };

    // Reads a range text, blanks around its parts ignored: an empty text leaves no condition, and any
    // text that is no range, or whose end held(end) (empty when it is no value) refuses, matches nothing.
    template <class Held> void Read(const CStringA& text, Held held)
    {
        const CStringA value = Trimmed(text);
        m_kind = value.IsEmpty() ? Kind::Any : Kind::Nothing;
        if (value.IsEmpty()) return;
        const int dash = value.Find('-');
        CStringA from = value, to = value;
        if (dash >= 0)
        {
            if (value.Find('-', dash + 1) >= 0) return;
            from = Trimmed(value.Left(dash));
            to = Trimmed(value.Mid(dash + 1));
            if (from.IsEmpty() && to.IsEmpty()) return;
        }
        const CStringA low = from.IsEmpty() ? CStringA() : held(from);
        const CStringA high = to.IsEmpty() ? CStringA() : held(to);
        if ((!from.IsEmpty() && low.IsEmpty()) || (!to.IsEmpty() && high.IsEmpty())) return;
        m_kind = Kind::Range;
        m_from = low;
        m_to = high;
    }
    // Whether a value in the held form falls in the range; an empty one falls only in "no condition".
    bool Holds(const CStringA& value) const
    {
        if (m_kind == Kind::Any) return true;
        if (m_kind == Kind::Nothing || value.IsEmpty()) return false;
        if (!m_from.IsEmpty() && value < m_from) return false;
        if (!m_to.IsEmpty() && value > m_to) return false;
        return true;
    }
    static CStringA Trimmed(const CStringA& text)
    {
        CStringA out(text);
        out.Trim();
        return out;
    }

    Kind m_kind = Kind::Any;
    CStringA m_from, m_to;
};
