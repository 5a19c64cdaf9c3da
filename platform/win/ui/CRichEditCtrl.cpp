#include "CRichEditCtrl.h"

#include "CDialogBuilder.h"
#include "QtConvert.h"
#include "RtfWriter.h"
#include "WinServices.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace
{
class EventFilter : public QObject
{
  public:
    explicit EventFilter(std::function<bool(QObject*, QEvent*)> fn) : m_fn(std::move(fn)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_fn(watched, event); }

  private:
    std::function<bool(QObject*, QEvent*)> m_fn;
};

QTextEdit* Edit(QWidget* w)
{
    return qobject_cast<QTextEdit*>(w);
}
} // namespace

CRichEditCtrl::CRichEditCtrl()
{
    m_paragraphs.push_back({});
}

CRichEditCtrl::~CRichEditCtrl()
{
    if (m_filter && GetWidget()) GetWidget()->removeEventFilter(m_filter);
    delete m_filter;
}

BOOL CRichEditCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    QWidget* w = CDialogBuilder::CreateControl("RichEdit20W", style, 0, CString(), static_cast<int>(id),
                                               parent->GetWidget());
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    return SubclassWindow(w);
}

void CRichEditCtrl::PreSubclassWindow()
{
    if (!Edit(GetWidget()) || m_filter) return;
    // The box's own copy keys give the formatted copy, not the widget's HTML.
    m_filter = new EventFilter([this](QObject* o, QEvent* e) { return FilterWidgetEvent(o, e); });
    GetWidget()->installEventFilter(m_filter);
    ScheduleRender();
}

bool CRichEditCtrl::FilterWidgetEvent(QObject*, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Copy)) return false;
    if (event->type() == QEvent::KeyPress) SendMessage(WM_COPY);
    event->accept();
    return true;
}

LRESULT CRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPY)
    {
        Copy();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CRichEditCtrl::ParagraphAt(long position) const
{
    const auto end = m_text.begin() + std::clamp<long>(position, 0, GetTextLength());
    return int(std::count(m_text.begin(), end, u'\n'));
}

int CRichEditCtrl::FormatIndex(const RichTextCharFormat& format)
{
    const auto it = std::find(m_formats.begin(), m_formats.end(), format);
    if (it != m_formats.end()) return int(it - m_formats.begin());
    m_formats.push_back(format);
    return int(m_formats.size() - 1);
}

void CRichEditCtrl::SetSel(long start, long end)
{
    // The widget's own selection (the user's) is what is current once shown.
    const long length = GetTextLength();
    if (start < 0)
        start = end = length;
    else
    {
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
    }
    m_selStart = std::min(start, end);
    m_selEnd = std::max(start, end);
    if (QTextEdit* e = Edit(GetWidget()); e && !m_renderPending)
    {
        QTextCursor c = e->textCursor();
        c.setPosition(int(m_selStart));
        c.setPosition(int(m_selEnd), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    }
}

void CRichEditCtrl::GetSel(long& start, long& end) const
{
    if (QTextEdit* e = Edit(GetWidget()); e && !m_renderPending)
    {
        const QTextCursor c = e->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
        return;
    }
    start = m_selStart;
    end = m_selEnd;
}

void CRichEditCtrl::ReplaceSel(LPCTSTR text, BOOL)
{
    long start = 0, end = 0;
    GetSel(start, end);
    // The removed paragraphs' ends join the paragraphs around them; the first keeps its format.
    const int firstParagraph = ParagraphAt(start);
    const int removedBreaks = int(std::count(m_text.begin() + start, m_text.begin() + end, u'\n'));
    m_text.erase(size_t(start), size_t(end - start));
    m_charFormat.erase(m_charFormat.begin() + start, m_charFormat.begin() + end);
    m_paragraphs.erase(m_paragraphs.begin() + firstParagraph + 1,
                       m_paragraphs.begin() + firstParagraph + 1 + removedBreaks);

    std::u16string clean;
    for (const char16_t* p = text; p && *p; ++p)
    {
        if (*p == u'\r')
        {
            clean += u'\n';
            if (p[1] == u'\n') ++p;
        }
        else
            clean += *p;
    }
    const int format = FormatIndex(m_current);
    m_text.insert(size_t(start), clean);
    m_charFormat.insert(m_charFormat.begin() + start, clean.size(), format);
    // New paragraphs take the format of the one they were split from.
    const auto breaks = std::count(clean.begin(), clean.end(), u'\n');
    const RichTextParaFormat para = m_paragraphs[size_t(firstParagraph)];
    m_paragraphs.insert(m_paragraphs.begin() + firstParagraph + 1, size_t(breaks), para);
    m_selStart = m_selEnd = start + long(clean.size());
    ScheduleRender();
}

BOOL CRichEditCtrl::SetSelectionCharFormat(const RichTextCharFormat& format)
{
    m_current = format;
    return TRUE;
}

BOOL CRichEditCtrl::SetParaFormat(const RichTextParaFormat& format)
{
    long start = 0, end = 0;
    GetSel(start, end);
    for (int p = ParagraphAt(start); p <= ParagraphAt(end); ++p)
        m_paragraphs[size_t(p)] = format;
    ScheduleRender();
    return TRUE;
}

CString CRichEditCtrl::GetPlainText() const
{
    return RtfWriter::PlainText(GetRuns());
}

RichTextRuns CRichEditCtrl::GetRuns(long start, long end) const
{
    RichTextRuns runs;
    start = std::clamp<long>(start, 0, GetTextLength());
    end = std::clamp<long>(end, start, GetTextLength());
    int paragraph = ParagraphAt(start);
    for (long k = start; k < end; ++k)
    {
        const RichTextCharFormat& chars = m_formats[size_t(m_charFormat[size_t(k)])];
        const RichTextParaFormat& para = m_paragraphs[size_t(paragraph)];
        if (runs.empty() || !(runs.back().chars == chars) || !(runs.back().para == para))
            runs.push_back({CString(), chars, para});
        runs.back().text += m_text[size_t(k)];
        if (m_text[size_t(k)] == u'\n') ++paragraph;
    }
    return runs;
}

void CRichEditCtrl::Copy()
{
    long start = 0, end = 0;
    GetSel(start, end);
    if (start >= end) return;
    const RichTextRuns runs = GetRuns(start, end);
    CWinServices::Clipboard().SetRichText(RtfWriter::PlainText(runs), RtfWriter::Write(runs));
}

void CRichEditCtrl::ScheduleRender()
{
    if (m_renderPending || !Edit(GetWidget())) return;
    m_renderPending = true;
    QPointer<QWidget> widget = GetWidget();
    QTimer::singleShot(0, widget,
                       [this, widget]
                       {
                           if (widget && m_renderPending) Render();
                       });
}

void CRichEditCtrl::Render()
{
    m_renderPending = false;
    QTextEdit* e = Edit(GetWidget());
    if (!e) return;
    e->clear();
    QTextCursor c(e->document());
    int paragraph = 0;
    const auto blockFormat = [&](int p)
    {
        QTextBlockFormat f;
        f.setAlignment(m_paragraphs[size_t(p)].centred ? Qt::AlignHCenter : Qt::AlignLeft);
        f.setLineHeight(m_paragraphs[size_t(p)].lineSpacing20ths * 5, QTextBlockFormat::ProportionalHeight);
        return f;
    };
    c.setBlockFormat(blockFormat(0));
    for (const RichTextRun& r : GetRuns())
    {
        QTextCharFormat f;
        f.setFontWeight(r.chars.bold ? QFont::Bold : QFont::Normal);
        f.setFontPointSize(r.chars.heightTwips / 20.0);
        f.setForeground(
            QColor(GetRValue(r.chars.colour), GetGValue(r.chars.colour), GetBValue(r.chars.colour)));
        const std::u16string& s = r.text.str();
        size_t from = 0;
        for (size_t k = 0; k <= s.size(); ++k)
        {
            if (k < s.size() && s[k] != u'\n') continue;
            if (k > from) c.insertText(ToQString(CString(s.substr(from, k - from))), f);
            if (k < s.size())
            {
                ++paragraph;
                c.insertBlock(blockFormat(paragraph), f);
            }
            from = k + 1;
        }
    }
    SetSel(m_selStart, m_selEnd);
}
