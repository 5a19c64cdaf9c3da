// Turns numbers into text and back for text fields, and tells which partial texts a field may hold
// while the user types: whole numbers only, or decimals with a limit on fraction digits.
#pragma once

#include "MacTypes.h"

#include <optional>

enum NSNumberFormatterStyle
{
    NSNumberFormatterNoStyle = 0, // whole numbers
    NSNumberFormatterDecimalStyle = 1,
};

class NSNumberFormatter
{
  public:
    void setNumberStyle(NSNumberFormatterStyle style) { m_style = style; }
    NSNumberFormatterStyle numberStyle() const { return m_style; }
    // Off: whole numbers only, whatever the style.
    void setAllowsFloats(bool allows) { m_allowsFloats = allows; }
    bool allowsFloats() const { return m_allowsFloats && m_style != NSNumberFormatterNoStyle; }
    void setMaximumFractionDigits(NSUInteger digits) { m_maxFraction = digits; }
    NSUInteger maximumFractionDigits() const { return m_maxFraction; }
    void setMinimumFractionDigits(NSUInteger digits) { m_minFraction = digits; }
    NSUInteger minimumFractionDigits() const { return m_minFraction; }
    void setDecimalSeparator(const NSString& separator) { m_separator = separator; }
    const NSString& decimalSeparator() const { return m_separator; }
    // Bounds the accepted values; unset by default. A minimum of 0 or more refuses the minus sign.
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }
    std::optional<double> minimum() const { return m_minimum; }
    std::optional<double> maximum() const { return m_maximum; }

    // The text of a number: rounded to a whole number, or to the fraction digit limit without
    // trailing zeros beyond the minimum; no grouping.
    NSString stringFromNumber(double number) const;
    // The number a complete text stands for (surrounding blanks allowed); nullopt when the text is
    // not a number of this formatter or lies outside its bounds.
    std::optional<double> numberFromString(const NSString& text) const;
    // Whether a field may hold the text while the user is still typing: the empty text, a lone minus
    // sign and a trailing separator are accepted on the way to a number; too many fraction digits, a
    // fraction where none is allowed, letters, or a value past the maximum are refused.
    bool isPartialStringValid(const NSString& text) const;

  private:
    NSNumberFormatterStyle m_style = NSNumberFormatterNoStyle;
    bool m_allowsFloats = true;
    NSUInteger m_maxFraction = 3; // the decimal style's own default
    NSUInteger m_minFraction = 0;
    NSString m_separator = QStringLiteral(".");
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
};
