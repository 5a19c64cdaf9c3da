// A one-line text field: the program's value, the user's edits reported to a delegate on every
// change, an optional number formatter that refuses text it cannot hold, and the action on Return.
#pragma once

#include "NSControlAction.h"
#include "NSNotification.h"
#include "NSNumberFormatter.h"

#include <QLineEdit>
#include <memory>

class NSTextField : public QLineEdit, public NSControlAction
{
  public:
    explicit NSTextField(QWidget* parent = nullptr);

    // The program's value: the delegate hears nothing of it.
    NSString stringValue() const { return text(); }
    void setStringValue(const NSString& value);
    // Numbers are shown through the formatter when there is one.
    void setIntegerValue(NSInteger value);
    void setIntValue(int value) { setIntegerValue(value); }
    void setDoubleValue(double value);
    // The number at the start of the text (through the formatter when it accepts the whole text);
    // 0 when there is none. Whole values cut the fraction off.
    double doubleValue() const;
    NSInteger integerValue() const;
    int intValue() const;

    void setEditable(bool editable) { setReadOnly(!editable); }
    bool isEditable() const { return !isReadOnly(); }

    // Formatters are often shared by several fields.
    void setFormatter(std::shared_ptr<NSNumberFormatter> formatter);
    NSNumberFormatter* formatter() const { return m_formatter.get(); }

    void setDelegate(NSTextFieldDelegate* delegate) { m_delegate = delegate; }
    NSTextFieldDelegate* delegate() const { return m_delegate; }

    // Replaces the whole text as the user's typing would: refused (false, text kept) when the
    // formatter refuses it; otherwise the delegate hears of the change. For tests and scripts.
    bool typeStringValue(const NSString& value);

  protected:
    bool event(QEvent* event) override;

  private:
    void TextEdited();
    std::shared_ptr<NSNumberFormatter> m_formatter;
    NSTextFieldDelegate* m_delegate = nullptr;
};
