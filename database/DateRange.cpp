#include "DateRange.h"

namespace
{
CStringA Trimmed(const CStringA& text)
{
    CStringA out(text);
    out.Trim();
    return out;
}
} // namespace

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
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

DateRange DateRange::Parse(const CStringA& text)
{
    const CStringA value = Trimmed(text);
    if (value.IsEmpty()) return DateRange();
    const int dash = value.Find('-');
    CStringA from, to;
    if (dash < 0)
    {
        from = to = value;
    }
    else
    {
        if (value.Find('-', dash + 1) >= 0) return Nothing();
        from = Trimmed(value.Left(dash));
        to = Trimmed(value.Mid(dash + 1));
        if (from.IsEmpty() && to.IsEmpty()) return Nothing();
    }
    if ((!from.IsEmpty() && !IsDate(from)) || (!to.IsEmpty() && !IsDate(to))) return Nothing();
    DateRange range;
    range.m_kind = Kind::Range;
    range.m_from = from;
    range.m_to = to;
    return range;
}

bool DateRange::Contains(const CStringA& date) const
{
    if (m_kind == Kind::Any) return true;
    if (m_kind == Kind::Nothing || date.IsEmpty()) return false;
    if (!m_from.IsEmpty() && date < m_from) return false;
    if (!m_to.IsEmpty() && date > m_to) return false;
    return true;
}
