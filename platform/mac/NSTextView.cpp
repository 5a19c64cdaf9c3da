/*
 * textChanged arrives while setPlainText is still running, so a flag raised around that call keeps
 * the program's text from the handler.
 */
#include "NSTextView.h"

NSTextView::NSTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_programChange && m_changed) m_changed();
    });
}

void NSTextView::setString(const NSString& text)
{
    m_programChange = true;
    setPlainText(text);
    m_programChange = false;
}

void NSTextView::typeString(const NSString& text)
{
    setPlainText(text);
}
