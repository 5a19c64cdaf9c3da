// A multi-line text view: the program sets and reads the whole text; typing reaches the owner through
// an optional change handler. Usable from .ui files under its class name.
#pragma once

#include "MacTypes.h"

#include <QPlainTextEdit>
#include <functional>

class NSTextView : public QPlainTextEdit
{
  public:
    explicit NSTextView(QWidget* parent = nullptr);

    NSString string() const { return toPlainText(); }
    // The program's text: the change handler hears nothing of it.
    void setString(const NSString& text);
    // Replaces the whole text as the user's typing would: the change handler hears of it.
    void typeString(const NSString& text);

    void setEditable(bool editable) { setReadOnly(!editable); }
    bool isEditable() const { return !isReadOnly(); }

    // Called after each change the user makes.
    void setTextDidChange(std::function<void()> handler) { m_changed = std::move(handler); }

  private:
    std::function<void()> m_changed;
    bool m_programChange = false;
};
