/*
 * Connects a line edit to its delegate, action and number formatter. Qt's textEdited signal comes
 * only from the user's edits, so text set by the program does not reach the delegate, and
 * typeStringValue makes that call by hand. The formatter works through a validator while the user
 * types, and directly when numbers are written or read.
 */
#include "NSTextField.h"

#include <QDynamicPropertyChangeEvent>
#include <QValidator>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// Lets the line edit refuse keystrokes the field's formatter refuses.
class FormatterValidator : public QValidator
{
  public:
    FormatterValidator(const NSNumberFormatter* formatter, QObject* parent)
        : QValidator(parent), m_formatter(formatter)
    {
    }
    State validate(QString& input, int&) const override
    {
        // Empty text is acceptable so that the field can be cleared. Intermediate text may be
        // typed, but QLineEdit does not emit returnPressed for it, so the action waits for a
        // complete number.
        if (input.isEmpty() || m_formatter->numberFromString(input)) return Acceptable;
        return m_formatter->isPartialStringValid(input) ? Intermediate : Invalid;
    }

  private:
    const NSNumberFormatter* m_formatter;
};

// The number at the start of the text, as the kit's scanners read it.
double LeadingNumber(const QString& text)
{
    // strtod stops at the first character it cannot use: "12 kg" gives 12, and text without a
    // leading number gives 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}
} // namespace

NSTextField::NSTextField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString&) { TextEdited(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { sendAction(); });
    connect(this, &QLineEdit::editingFinished, this,
            [this]
            {
                // Leaving the field can finish editing again after Return. The modified flag,
                // cleared below, limits the delegate to one call for each round of edits.
                if (m_delegate && isModified())
                    m_delegate->controlTextDidEndEditing(
                        NSNotification(NSControlTextDidEndEditingNotification, this));
                setModified(false);
            });
}

void NSTextField::setStringValue(const NSString& value)
{
    Setting setting(*this);
    setText(value);
}

void NSTextField::setIntegerValue(NSInteger value)
{
    setStringValue(m_formatter ? m_formatter->stringFromNumber(double(value)) : QString::number(value));
}

void NSTextField::setDoubleValue(double value)
{
    // Seventeen significant digits are enough for any double to read back as the same value.
    setStringValue(m_formatter ? m_formatter->stringFromNumber(value) : QString::number(value, 'g', 17));
}

double NSTextField::doubleValue() const
{
    if (m_formatter)
    {
        // When the formatter refuses the whole text, the leading number still counts. With a comma
        // as separator, "3,5 kg" becomes "3.5 kg" and gives 3.5.
        if (const auto number = m_formatter->numberFromString(text())) return *number;
        QString plain = text();
        if (m_formatter->decimalSeparator() != QStringLiteral("."))
            plain.replace(m_formatter->decimalSeparator(), QStringLiteral("."));
        return LeadingNumber(plain);
    }
    return LeadingNumber(text());
}

NSInteger NSTextField::integerValue() const
{
    const double v = std::trunc(doubleValue());
    // Where long has 64 bits, double(LONG_MAX) rounds up to 2^63, which no longer fits, hence >=
    // and not >. Infinities go to the limit on their side, and NaN, not being below 0, gives
    // LONG_MAX.
    if (!std::isfinite(v) || v >= double(LONG_MAX)) return v < 0 ? LONG_MIN : LONG_MAX;
    if (v <= double(LONG_MIN)) return LONG_MIN;
    return NSInteger(v);
}

int NSTextField::intValue() const
{
    const NSInteger v = integerValue();
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

void NSTextField::setFormatter(std::shared_ptr<NSNumberFormatter> formatter)
{
    m_formatter = std::move(formatter);
    // The validator only borrows the formatter that m_formatter keeps alive, so the two are
    // replaced together.
    setValidator(m_formatter ? new FormatterValidator(m_formatter.get(), this) : nullptr);
}

bool NSTextField::typeStringValue(const NSString& value)
{
    if (isReadOnly() || !isEnabled()) return false;
    if (m_formatter && !value.isEmpty() && !m_formatter->isPartialStringValid(value) &&
        !m_formatter->numberFromString(value))
        return false;
    setText(value);
    // setText clears the modified flag and emits no textEdited, so both effects of typing are
    // added after it.
    setModified(true);
    TextEdited();
    return true;
}

void NSTextField::TextEdited()
{
    if (m_delegate)
        m_delegate->controlTextDidChange(NSNotification(NSControlTextDidChangeNotification, this));
}

bool NSTextField::event(QEvent* e)
{
    // .ui files give a field its formatter by the properties "numberStyle" ("integer" or "decimal")
    // and "maximumFractionDigits".
    if (e->type() == QEvent::DynamicPropertyChange)
    {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        if (name == "numberStyle" || name == "maximumFractionDigits")
        {
            // An existing formatter is changed in place, which also affects other fields sharing
            // it; only a new one has to be installed. Both properties are read each time, so they
            // may arrive in either order.
            auto f = m_formatter ? m_formatter : std::make_shared<NSNumberFormatter>();
            const QString style = property("numberStyle").toString();
            if (style == QStringLiteral("decimal"))
                f->setNumberStyle(NSNumberFormatterDecimalStyle);
            else if (style == QStringLiteral("integer"))
                f->setNumberStyle(NSNumberFormatterNoStyle);
            const QVariant digits = property("maximumFractionDigits");
            if (digits.isValid()) f->setMaximumFractionDigits(NSUInteger(std::max(0, digits.toInt())));
            if (f != m_formatter) setFormatter(std::move(f));
        }
    }
    return QLineEdit::event(e);
}
