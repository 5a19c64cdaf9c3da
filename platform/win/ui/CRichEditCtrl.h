// A rich-text box: text inserted at the caret in the character and paragraph format set before it,
// shown formatted, and copied as RTF together with plain text. Users can select and copy, not edit.
#pragma once

#include "CWnd.h"
#include "RichTextRun.h"

#include <string>
#include <vector>

class QObject;
class QEvent;

// Asks a rich-text box to copy its selection.
constexpr UINT WM_COPY = 0x0301;

class CRichEditCtrl : public CWnd
{
  public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    // (0, -1) selects everything; a negative start removes the selection, leaving the caret at the end.
    void SetSel(long start, long end);
    void GetSel(long& start, long& end) const;
    // The selection gives way to the text, in the current character format; "\r\n", "\r" and "\n" end
    // paragraphs. Nothing is kept for undo.
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    // The format of the text inserted next.
    BOOL SetSelectionCharFormat(const RichTextCharFormat& format);
    // The format of the paragraphs the selection touches, and of the paragraphs that follow from them.
    BOOL SetParaFormat(const RichTextParaFormat& format);
    // The selection (nothing when it is empty) to the clipboard as RTF and as plain text.
    void Copy();

    long GetTextLength() const { return long(m_text.size()); }
    // Paragraphs end in "\r\n".
    CString GetPlainText() const;
    // Runs of the whole text or of [start, end).
    RichTextRuns GetRuns() const { return GetRuns(0, GetTextLength()); }
    RichTextRuns GetRuns(long start, long end) const;

  protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    int ParagraphAt(long position) const;
    int FormatIndex(const RichTextCharFormat& format);
    // The widget shows the text once the event loop turns after a change, not once per insertion.
    void ScheduleRender();
    void Render();
    bool FilterWidgetEvent(QObject* watched, QEvent* event);

    std::u16string m_text;                        // '\n' ends a paragraph
    std::vector<int> m_charFormat;                // index into m_formats, one per character
    std::vector<RichTextParaFormat> m_paragraphs; // one per paragraph: line feeds + 1
    std::vector<RichTextCharFormat> m_formats;
    RichTextCharFormat m_current;
    long m_selStart = 0;
    long m_selEnd = 0;
    bool m_renderPending = false;
    QObject* m_filter = nullptr;
};
