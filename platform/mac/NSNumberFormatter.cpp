/*
 * Converts numbers to text and back with the formatter's own separator, not the locale's. Scan
 * checks the shape and counts digits for both numberFromString and isPartialStringValid, which
 * then apply the limits; the first demands a finished number, the second a text that may still
 * become one.
 */
#include "NSNumberFormatter.h"

#include <cmath>

namespace
{
struct Parsed
{
    bool negative = false;
    qsizetype intDigits = 0;
    qsizetype fracDigits = 0;
    bool separator = false;
};

// Splits sign, whole digits, separator and fraction digits; false on any other character.
bool Scan(const QString& text, const QString& separator, Parsed& out)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-')
    {
        out.negative = true;
        ++i;
    }
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
    {
        ++out.intDigits;
        ++i;
    }
    if (!separator.isEmpty() && text.mid(i, separator.size()) == separator)
    {
        out.separator = true;
        i += separator.size();
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        {
            ++out.fracDigits;
            ++i;
        }
    }
    // The empty text and a lone "-" also pass, so callers look at the digit counts. "1a" stops at
    // the 'a' and fails.
    return i == text.size();
}

// Expects text that Scan accepted. With a comma as separator, "12," becomes "12." and then "12".
double ToDouble(QString text, const QString& separator)
{
    if (separator != QStringLiteral(".")) text.replace(separator, QStringLiteral("."));
    if (text.endsWith(u'.')) text.chop(1);
    return text.toDouble();
}
} // namespace

NSString NSNumberFormatter::stringFromNumber(double number) const
{
    if (!std::isfinite(number)) return QString();
    if (!allowsFloats())
    {
        const double r = std::round(number);
        // -0.4 rounds to negative zero, which would print as "-0".
        return QString::number(r == 0 ? 0.0 : r, 'f', 0);
    }
    QString text = QString::number(number, 'f', int(m_maxFraction));
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
    {
        qsizetype keep = text.size();
        // With a minimum of 0 and a maximum of 3, "2.500" is cut to "2.5" and "2.000" to "2".
        while (keep > dot + 1 + qsizetype(m_minFraction) && text[keep - 1] == u'0')
            --keep;
        if (keep == dot + 1) keep = dot; // no fraction digits left: no separator either
        text.truncate(keep);
        if (text == QStringLiteral("-0")) text = QStringLiteral("0");
        if (dot < text.size()) text.replace(dot, 1, m_separator);
    }
    return text;
}

std::optional<double> NSNumberFormatter::numberFromString(const NSString& raw) const
{
    const QString text = raw.trimmed();
    Parsed p;
    if (!Scan(text, m_separator, p) || p.intDigits + p.fracDigits == 0) return std::nullopt;
    if (p.separator && (!allowsFloats() || m_maxFraction == 0 || p.fracDigits > qsizetype(m_maxFraction)))
        return std::nullopt;
    const double value = ToDouble(text, m_separator);
    if (m_minimum && value < *m_minimum) return std::nullopt;
    if (m_maximum && value > *m_maximum) return std::nullopt;
    return value;
}

bool NSNumberFormatter::isPartialStringValid(const NSString& text) const
{
    Parsed p;
    if (!Scan(text, m_separator, p)) return false;
    if (p.negative && m_minimum && *m_minimum >= 0) return false;
    if (p.separator && (!allowsFloats() || m_maxFraction == 0 || p.fracDigits > qsizetype(m_maxFraction)))
        return false;
    // The minimum is not tested here: with a minimum of 10, "1" must stand on the way to "12".
    // numberFromString enforces it.
    if (m_maximum && p.intDigits + p.fracDigits > 0 && ToDouble(text, m_separator) > *m_maximum) return false;
    return true;
}
