/*
 * Drives an edit control whose widget is either a QLineEdit or a QPlainTextEdit; the methods cast
 * the attached widget to find out which. Selections are character offsets with the end exclusive.
 * With no such widget, GetSel gives 0 and 0, and SetReadOnly returns FALSE.
 */
#include "CEdit.h"

#include "CDialogBuilder.h"
#include "QtConvert.h"
#include "WinServices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    QWidget* w =
        CDialogBuilder::CreateControl("Edit", style, 0, CString(), static_cast<int>(id), parent->GetWidget());
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(w);
    return TRUE;
}

void CEdit::SetLimitText(UINT max)
{
    // 0 brings back 32767, the default maximum of a QLineEdit.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) e->setMaxLength(max ? static_cast<int>(max) : 32767);
}

void CEdit::SetSel(int start, int end, BOOL)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
    {
        const int len = static_cast<int>(e->text().size());
        // Must come before the clamp, which would turn -1 into 0 and select nothing.
        if (start == 0 && end == -1) end = len;
        if (start < 0)
        {
            e->deselect();
            return;
        }
        start = std::min(start, len);
        end = std::clamp(end, 0, len);
        // The length may be negative: 4 to 1 becomes setSelection(4, -3), which selects offsets 1
        // to 4 with the cursor at 1.
        e->setSelection(start, end - start);
    }
    else if (auto* p = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        QTextCursor c = p->textCursor();
        // characterCount includes the final paragraph separator, so an empty document counts 1 and
        // gives a length of 0.
        const int len = p->document()->characterCount() - 1;
        if (end < 0 || end > len) end = len;
        c.setPosition(std::clamp(start, 0, len));
        // The first setPosition sets the anchor, this one moves only the cursor. The cursor is a
        // copy, so nothing shows until setTextCursor.
        c.setPosition(end, QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
    {
        // Without a selection selectionStart is -1, so the cursor position stands for both ends.
        if (e->hasSelectedText())
        {
            start = e->selectionStart();
            end = e->selectionEnd();
        }
        else
            start = end = e->cursorPosition();
    }
    else if (auto* p = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        const QTextCursor c = p->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->insert(ToQString(text));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(GetWidget()))
        p->insertPlainText(ToQString(text));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->setReadOnly(readOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(GetWidget()))
        p->setReadOnly(readOnly);
    else
        return FALSE;
    // Keeps the window style in step with the widget; the first argument holds the bits to remove,
    // the second those to add.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return TRUE;
}

void CEdit::Copy()
{
    int start = 0, end = 0;
    GetSel(start, end);
    // An empty selection leaves the clipboard as it was.
    if (end > start) CWinServices::Clipboard().SetText(GetWindowText().Mid(start, end - start));
}
