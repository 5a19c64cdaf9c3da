/*
 * Draws a buffer as rows of sixteen bytes and turns mouse, keyboard and scroll input into a caret,
 * a selection and edits made directly in that buffer. SetData sets the bytes and line count,
 * RecalcLayout derives the cell columns from the font, and both HitTest and Paint rely on those
 * columns, so they must be current before either runs. m_nScrollPos is the one scroll position;
 * the scroll bar merely mirrors it. Hit testing and row drawing use coordinates that start below
 * the header strip, which ToRows and the painter's translation provide. Changes are reported to
 * the parent window through Notify.
 */
#include "MCWndHexEditor.h"

#include "HexInspector.h"
#include "ITextMeasurer.h"
#include "QtConvert.h"
#include "QtFonts.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// The grid's window: paints through the grid object and lays it out again when resized or moved.
class HexGridWidget : public QWidget
{
  public:
    HexGridWidget(MCWndHexEditor* grid, QWidget* parent) : QWidget(parent), m_grid(grid)
    {
        // Qt does not clear the background under this attribute, so Paint has to cover the whole
        // widget itself, which its white fill does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::IBeamCursor);
        // Key presses arrive only while the widget has the focus; this lets both a click and the
        // Tab key give it.
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, move events come only while a button is held, which is all that
        // dragging needs.
        setMouseTracking(false);
    }
    // Set to null by the grid's destructor; the event handlers test it because the widget can
    // outlive the grid.
    MCWndHexEditor* m_grid;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_grid) m_grid->Paint(painter);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (m_grid) m_grid->RecalcLayout();
    }
    void moveEvent(QMoveEvent*) override
    {
        if (m_grid) m_grid->RecalcLayout();
    }
};

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Grey fills the margins and the caret's cell in the column not being typed into, yellow marks the
// caret's row, and blue and cyan mark the selection in the active and the other column.
const QColor kGrey = Rgb(224, 224, 224);
const QColor kYellow = Rgb(224, 224, 64);
const QColor kBlue = Rgb(0, 0, 224);
const QColor kCyan = Rgb(164, 255, 255);
} // namespace

MCWndHexEditor::MCWndHexEditor() = default;

MCWndHexEditor::~MCWndHexEditor()
{
    // Cuts the widget's link to the grid, so that a later paint or resize event does not reach a
    // destroyed object.
    if (auto* w = static_cast<HexGridWidget*>(GetWidget())) w->m_grid = nullptr;
    std::free(m_pReloadCopy);
    m_font.DeleteObject();
}

BOOL MCWndHexEditor::Create(CWnd* parent, UINT id, const CRect& rect)
{
    // A grid has one window at a time, and the parent's window must already exist.
    if (GetWidget() || !parent || !parent->GetWidget()) return FALSE;
    auto* w = new HexGridWidget(this, parent->GetWidget());
    w->setObjectName(QString::number(id));
    w->setProperty("qm_id", int(id));
    w->setProperty("qm_class", QStringLiteral("MyHexEditor"));
    w->setProperty("qm_style", uint(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CAPTION | WS_VSCROLL));
    w->setProperty("qm_exstyle", uint(WS_EX_STATICEDGE | WS_EX_TOOLWINDOW));
    // The bar is a child of w and is deleted with it; m_pScrollBar, a QPointer, then becomes null,
    // hence the null tests elsewhere.
    m_pScrollBar = new QScrollBar(Qt::Vertical, w);
    m_pScrollBar->hide();
    // Qt emits actionTriggered before it applies the slider's new value. The handler therefore
    // moves the grid at once but queues the write-back to the bar, which then runs after Qt's own
    // update and overrides it.
    QObject::connect(m_pScrollBar, &QScrollBar::actionTriggered, w,
                     [this](int action)
                     {
                         switch (action)
                         {
                         case QAbstractSlider::SliderSingleStepAdd:
                             OnVScroll(SB_LINEDOWN, 0);
                             break;
                         case QAbstractSlider::SliderSingleStepSub:
                             OnVScroll(SB_LINEUP, 0);
                             break;
                         case QAbstractSlider::SliderPageStepAdd:
                             OnVScroll(SB_PAGEDOWN, 0);
                             break;
                         case QAbstractSlider::SliderPageStepSub:
                             OnVScroll(SB_PAGEUP, 0);
                             break;
                         case QAbstractSlider::SliderMove:
                             // sliderPosition() already holds the dragged position here, while
                             // value() would still give the old one.
                             OnVScroll(SB_THUMBTRACK, UINT(m_pScrollBar->sliderPosition()));
                             break;
                         case QAbstractSlider::SliderToMinimum:
                             OnVScroll(SB_TOP, 0);
                             break;
                         case QAbstractSlider::SliderToMaximum:
                             OnVScroll(SB_BOTTOM, 0);
                             break;
                         default:
                             break;
                         }
                         // The grid keeps the position; the bar only shows it.
                         QMetaObject::invokeMethod(
                             m_pScrollBar,
                             [this]()
                             { m_pScrollBar->setValue(int(std::min<uint64_t>(m_nScrollPos, INT_MAX))); },
                             Qt::QueuedConnection);
                     });
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(w);
    w->show();
    return TRUE;
}

void MCWndHexEditor::OnDestroy()
{
    KillTimer(1);
}

bool MCWndHexEditor::IsScrollBarShown() const
{
    // isHidden() tells whether the bar itself was hidden, so the answer is right even while the
    // parent window is not yet on screen.
    return m_pScrollBar && !m_pScrollBar->isHidden();
}

void MCWndHexEditor::ShowScrollBar(bool show)
{
    if (!m_pScrollBar) return;
    m_pScrollBar->setVisible(show);
    RecalcLayout();
}

int MCWndHexEditor::ClientWidth() const
{
    const int w = GetWidget() ? GetWidget()->width() : 0;
    return IsScrollBarShown() ? w - m_pScrollBar->sizeHint().width() : w;
}

int MCWndHexEditor::ClientHeight() const
{
    const int h = GetWidget() ? GetWidget()->height() : 0;
    // Excludes the header strip, and never goes below zero when the window is shorter than the
    // strip.
    return std::max(h - HeaderHeight(), 0);
}

void MCWndHexEditor::RecalcLayout()
{
    // The grid's own font wins, then the window's, then a default. Paint chooses in the same
    // order; a different choice there would make the text miss the measured cells.
    const GfxFont font = m_font.IsCreated() ? m_font.Spec() : (GetFont() ? GetFont()->Spec() : GfxFont());
    ITextMeasurer* measure = GetTextMeasurer();
    m_sizeOffset = measure->MeasureText(u"FFFFFFFFH: ", font);
    m_sizeOffset.cy += 4;
    m_nLineHeight = m_sizeOffset.cy;
    m_sizeHex = measure->MeasureText(u" 00 ", font);
    m_sizeHex.cy += 4;
    m_sizeChar = measure->MeasureText(u"0", font);
    m_sizeChar.cx += 2;
    m_sizeChar.cy += 4;
    // The next hexadecimal digit typed goes into the high half of the byte again.
    m_bLowNibble = false;
    m_rectHeader = CRect(0, 0, ClientWidth(), m_nLineHeight);
    const int w0 = m_sizeOffset.cx, wh = m_sizeHex.cx, wc = m_sizeChar.cx;
    // Columns are pixel ranges from the left edge: offsets, sixteen hex cells, a gap of 4, sixteen
    // character cells. With widths 80, 28 and 10, hex cell 1 spans 108 to 136 and the characters
    // start at 80 + 448 + 4 = 532.
    m_colOffset = {0, w0};
    for (int i = 0; i < 16; ++i)
    {
        m_colHex[size_t(i)] = {w0 + i * wh, w0 + (i + 1) * wh};
        m_colChar[size_t(i)] = {w0 + 16 * wh + 4 + i * wc, w0 + 16 * wh + 4 + (i + 1) * wc};
    }
    if (m_pScrollBar && GetWidget())
    {
        const int sb = m_pScrollBar->sizeHint().width();
        m_pScrollBar->setGeometry(GetWidget()->width() - sb, HeaderHeight(), sb, ClientHeight());
    }
    Invalidate(FALSE);
}

void MCWndHexEditor::SetData(unsigned char* data, uint64_t size, bool keepCopy)
{
    m_pData = data;
    m_nSize = data ? size : 0;
    // A partly filled last line counts as a line: 33 bytes give 2 + 1 = 3 lines.
    m_nLines = m_nSize / 16 + (m_nSize % 16 ? 1 : 0);
    m_nCaret = m_nCaretLine = m_nPrevCaret = m_nPrevCaretLine = kNone;
    if (keepCopy && data)
    {
        std::free(m_pReloadCopy);
        m_pReloadCopy = nullptr;
        m_nReloadSize = 0;
        // At least one byte is requested, because malloc(0) may return null and that would look
        // like a failure.
        m_pReloadCopy = static_cast<unsigned char*>(std::malloc(m_nSize ? m_nSize : 1));
        if (!m_pReloadCopy)
        {
            // If the copy cannot be made, the grid shows nothing rather than bytes it has no copy
            // of.
            m_pData = nullptr;
            m_nSize = m_nLines = 0;
        }
        else
        {
            if (m_nSize) std::memcpy(m_pReloadCopy, data, m_nSize);
            m_nReloadSize = m_nSize;
        }
    }
    if (m_pScrollBar)
    {
        // The bar works with int, so larger line counts are capped at INT_MAX; the grid's own
        // position stays 64-bit.
        m_pScrollBar->setRange(0, int(std::min<uint64_t>(m_nLines, INT_MAX)));
        m_pScrollBar->setVisible(m_nLines > 0);
    }
    m_nScrollPos = 0;
    if (m_pScrollBar) m_pScrollBar->setValue(0);
    // Comes after the bar is shown or hidden, since the header width computed there depends on it.
    RecalcLayout();
}

CString MCWndHexEditor::GetSelectedText() const
{
    return HexInspector::SelectionText(m_pData, m_nSize, m_nSelStart, m_nSelEnd);
}

int MCWndHexEditor::VisibleRows() const
{
    // Counts whole rows only; Paint draws one more for the part left at the bottom.
    return m_nLineHeight > 0 ? ClientHeight() / m_nLineHeight : 0;
}

uint64_t MCWndHexEditor::FirstShownLine() const
{
    return m_nLines ? std::min(m_nScrollPos, m_nLines - 1) : 0;
}

void MCWndHexEditor::SetScrollPosition(uint64_t position)
{
    m_nScrollPos = std::min(position, m_nLines);
    if (m_pScrollBar) m_pScrollBar->setValue(int(std::min<uint64_t>(m_nScrollPos, INT_MAX)));
    Invalidate(FALSE);
}

void MCWndHexEditor::Notify(UINT id)
{
    // SendMessage returns only after the parent has handled the command, so the parent sees the
    // caret and selection as they are at this moment.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKELONG(WORD(id), 0), 0);
}

uint64_t MCWndHexEditor::HitTest(CPoint& point)
{
    // Expects row coordinates, as ToRows gives them. The offset column never counts as a hit.
    if (!m_pData || !m_nSize || m_nLineHeight <= 0 || point.x <= m_colOffset.second) return kNone;
    const int y = std::max(point.y, 0);
    const uint64_t row = uint64_t(y / m_nLineHeight);
    const uint64_t line = FirstShownLine() + row;
    int cell = -1;
    int left = 0;
    if (point.x < m_colHex[15].second)
    {
        // Neighbouring cells share an edge, and the search stops at the first match, so the shared
        // pixel belongs to the left cell.
        for (int i = 0; i < 16 && cell < 0; ++i)
            if (point.x >= m_colHex[size_t(i)].first && point.x <= m_colHex[size_t(i)].second)
                cell = i, left = m_colHex[size_t(i)].first;
        // A hit also selects the column that typing goes to; a miss leaves that choice alone.
        if (cell >= 0) m_bCharColumn = false;
    }
    else if (point.x < m_colChar[15].second)
    {
        for (int i = 0; i < 16 && cell < 0; ++i)
            if (point.x >= m_colChar[size_t(i)].first && point.x <= m_colChar[size_t(i)].second)
                cell = i, left = m_colChar[size_t(i)].first;
        if (cell >= 0) m_bCharColumn = true;
    }
    if (cell < 0) return kNone;
    // One pixel right of the cell's left edge, so testing the returned point again finds this cell
    // and not its left neighbour.
    point = CPoint(left + 1, int(row) * m_nLineHeight + 2);
    return line * 16 + uint64_t(cell);
}

bool MCWndHexEditor::SetCaretFromPoint(CPoint point)
{
    m_nPrevCaret = m_nCaret;
    m_nPrevCaretLine = m_nCaretLine;
    m_nCaret = m_nCaretLine = kNone;
    if (m_pData && point.x > m_colOffset.second && m_nLineHeight > 0)
    {
        m_nCaretLine = FirstShownLine() + uint64_t(std::max(point.y, 0) / m_nLineHeight);
        m_nCaret = HitTest(point);
        // Byte and line are set or cleared together, so a click outside the data leaves no
        // highlighted row.
        if (m_nCaret == kNone || m_nCaret >= m_nSize) m_nCaret = m_nCaretLine = kNone;
    }
    Invalidate(FALSE);
    Notify(kCaretMoved);
    return m_nCaret != kNone;
}

bool MCWndHexEditor::EnsureCaretVisible()
{
    if (!m_pData || m_nCaret == kNone || m_nCaretLine == kNone) return false;
    const uint64_t first = FirstShownLine();
    const uint64_t rows = uint64_t(VisibleRows());
    const uint64_t caretLine = m_nCaret / 16;
    if (m_nCaret >= std::min(first + rows, m_nLines) * 16)
        SetScrollPosition(first + 1);
    else if (caretLine < first || caretLine > first + rows)
        SetScrollPosition(caretLine);
    // Callers may have advanced only m_nCaret, so the line is derived from it again.
    m_nCaretLine = caretLine;
    Invalidate(FALSE);
    Notify(kCaretMoved);
    return true;
}

void MCWndHexEditor::OnLButtonDown(UINT, CPoint widgetPoint)
{
    const CPoint point = ToRows(widgetPoint);
    if (!m_bEditable)
    {
        // View mode: the parent reads the byte under the pointer, then the caret goes again.
        CPoint hit = point;
        // HitTest moves the point it is given, so it gets a copy.
        m_nCaret = HitTest(hit);
        if (m_nCaret != kNone && m_nCaret >= m_nSize) m_nCaret = kNone;
        m_nCaretLine = kNone;
        m_nSelStart = m_nSelEnd = kNone;
        Notify(kCaretMoved);
        // Safe to clear only after Notify, during which the parent can read m_nCaret.
        m_nCaret = kNone;
        SetFocus();
        return;
    }
    m_bCapturing = true;
    if (m_pData)
    {
        m_bLowNibble = false;
        m_nCaret = m_nCaretLine = m_nSelStart = m_nSelEnd = m_nAnchor = m_nDragEnd = kNone;
        SetCaretFromPoint(point);
        Notify(kCaretMoved);
        CPoint hit = point;
        // The anchor is the fixed end of a drag. No selection end is set yet, so HasSelection
        // stays false until the pointer reaches another byte.
        m_nAnchor = HitTest(hit);
        m_bDragging = m_nAnchor != kNone && m_nAnchor < m_nSize;
        if (m_bDragging) m_nSelStart = m_nAnchor;
    }
    SetFocus();
}

void MCWndHexEditor::DragTo(CPoint point)
{
    CPoint hit = point;
    const uint64_t at = HitTest(hit);
    // Positions that fail these tests leave the last drag end as it was, so passing over a gap
    // does not lose the selection.
    if (m_nAnchor != kNone && at != kNone && at != m_nAnchor && at <= m_nSize)
    {
        // The position just past the data counts as the last byte: with 20 bytes, a hit at 20
        // selects up to 19.
        m_nDragEnd = at == m_nSize ? m_nSize - 1 : at;
        Invalidate(FALSE);
    }
    if (m_nDragEnd == kNone)
    {
        m_nSelStart = m_nAnchor;
        m_nSelEnd = kNone;
        return;
    }
    // Both ends are inclusive and ordered, whichever way the pointer went: anchor 20 and drag end
    // 5 give 5 to 20.
    m_nSelStart = std::min(m_nAnchor, m_nDragEnd);
    m_nSelEnd = std::max(m_nAnchor, m_nDragEnd);
}

void MCWndHexEditor::OnMouseMove(UINT, CPoint point)
{
    if (m_bEditable && m_bDragging) DragTo(ToRows(point));
}

void MCWndHexEditor::OnLButtonUp(UINT, CPoint widgetPoint)
{
    if (!m_bEditable || !m_bCapturing) return;
    m_bCapturing = false;
    if (!m_bDragging) return;
    m_bDragging = false;
    // The pointer never reached another byte, so this was a click: the selection is dropped and
    // the caret placed at the release point.
    if (!HasSelection())
    {
        m_nSelStart = m_nSelEnd = m_nDragEnd = kNone;
        SetCaretFromPoint(ToRows(widgetPoint));
    }
    Invalidate(FALSE);
    Notify(kMouseReleased);
}

void MCWndHexEditor::OnTimer(UINT_PTR id)
{
    if (id != 1 || !m_pData || !m_bDragging || !GetWidget()) return;
    const QPoint cursor = QCursor::pos();
    CRect window;
    GetWindowRect(&window);
    const uint64_t first = FirstShownLine();
    // Below the window, each pixel of distance adds a line per tick, so 5 pixels scroll 5 lines;
    // above it, the view moves one line per tick.
    if (cursor.y() > window.bottom && first < m_nLines)
        SetScrollPosition(std::min<uint64_t>(m_nScrollPos + uint64_t(cursor.y() - window.bottom), m_nLines));
    else if (cursor.y() < window.top && first > 0)
        SetScrollPosition(first - 1);
    CPoint point(cursor.x(), cursor.y());
    ScreenToClient(&point);
    point = ToRows(point);
    // Keeps the point within the rows' height, so the selection follows the edge while the pointer
    // is outside.
    point.y = std::clamp(point.y, 0, ClientHeight());
    DragTo(point);
}

void MCWndHexEditor::OnKeyDown(UINT key, UINT, UINT)
{
    if (!m_bEditable || !m_pData || !m_nSize)
    {
        Default();
        return;
    }
    if (key == 'Z' && (GetKeyState(VK_CONTROL) & 0x8000))
    {
        // The grid keeps no history; the parent restores the bytes.
        Notify(kUndo);
        return;
    }
    if (key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000))
    {
        // Selecting everything removes the caret, so the arrow and page keys do nothing until a
        // click, Home or End sets it again.
        m_nCaret = m_nCaretLine = kNone;
        m_nSelStart = 0;
        m_nSelEnd = m_nSize - 1;
        Invalidate(FALSE);
        return;
    }
    const uint64_t rows = uint64_t(std::max(VisibleRows(), 0));
    const bool caret = m_nCaret != kNone && m_nCaretLine != kNone;
    bool moved = true;
    switch (key)
    {
    case VK_HOME:
        m_nCaret = 0, m_nCaretLine = 0;
        break;
    case VK_END:
        m_nCaret = m_nSize - 1, m_nCaretLine = m_nLines - 1;
        break;
    case VK_LEFT:
        moved = caret && m_nCaret > 0;
        if (moved)
        {
            if (m_nCaret % 16 == 0 && m_nCaretLine > 0) --m_nCaretLine;
            --m_nCaret;
        }
        break;
    case VK_RIGHT:
        moved = caret && m_nCaret < m_nSize - 1;
        if (moved)
        {
            ++m_nCaret;
            if (m_nCaret % 16 == 0 && m_nCaretLine + 1 < m_nLines) ++m_nCaretLine;
        }
        break;
    case VK_UP:
        moved = caret && m_nCaretLine > 0 && m_nCaret >= 16;
        if (moved) m_nCaret -= 16, --m_nCaretLine;
        break;
    case VK_DOWN:
        moved = caret && m_nCaretLine + 1 < m_nLines;
        // A short last line stops the caret at its last byte: with 20 bytes, Down from byte 10
        // goes to 19, not 26.
        if (moved) m_nCaret = std::min(m_nCaret + 16, m_nSize - 1), ++m_nCaretLine;
        break;
    case VK_PRIOR:
        moved = caret;
        if (moved)
        {
            // The comparison comes first because the unsigned subtraction would wrap below zero.
            m_nCaret = m_nCaret > 16 * rows ? m_nCaret - 16 * rows : 0;
            m_nCaretLine = std::min(m_nCaret / 16, m_nLines - 1);
        }
        break;
    case VK_NEXT:
        moved = caret;
        if (moved)
        {
            m_nCaret = std::min(m_nCaret + 16 * rows, m_nSize - 1);
            m_nCaretLine = std::min(m_nCaret / 16, m_nLines - 1);
        }
        break;
    default:
        moved = false;
        break;
    }
    if (!moved)
    {
        Default();
        return;
    }
    // After each handled move the caret's line becomes the first line shown.
    SetScrollPosition(m_nCaretLine);
    Invalidate(FALSE);
    Notify(kCaretMoved);
}

void MCWndHexEditor::OnChar(UINT ch, UINT, UINT)
{
    if (!m_bEditable || !m_pData || m_nCaret == kNone || m_nCaret >= m_nSize)
    {
        Default();
        return;
    }
    // A reference into the host's buffer, so the assignments below change the host's bytes
    // directly.
    unsigned char& byte = m_pData[m_nCaret];
    if (!m_bCharColumn)
    {
        int digit = -1;
        if (ch >= '0' && ch <= '9') digit = int(ch - '0');
        if (ch >= 'a' && ch <= 'f') digit = int(ch - 'a' + 10);
        if (ch >= 'A' && ch <= 'F') digit = int(ch - 'A' + 10);
        if (digit < 0) return;
        // A byte is one step to take back, whichever nibble is typed first.
        if (!m_bLowNibble && m_fnBeforeEdit) m_fnBeforeEdit();
        // The first digit replaces the high half and the second the low half, then the caret
        // advances: on 3C, typing A gives AC and then 5 gives A5.
        if (!m_bLowNibble)
            byte = static_cast<unsigned char>((digit << 4) | (byte & 0x0F));
        else
        {
            byte = static_cast<unsigned char>((byte & 0xF0) | digit);
            // On the last byte the caret stays, so further typing overwrites that byte.
            if (m_nCaret < m_nSize - 1) ++m_nCaret;
        }
        m_bLowNibble = !m_bLowNibble;
    }
    else
    {
        if (ch < 32 || ch > 122) return;
        if (m_fnBeforeEdit) m_fnBeforeEdit();
        byte = static_cast<unsigned char>(ch);
        if (m_nCaret < m_nSize - 1) ++m_nCaret;
    }
    // Also brings m_nCaretLine up to date, repaints and tells the parent.
    EnsureCaretVisible();
}

BOOL MCWndHexEditor::OnMouseWheel(UINT, short delta, CPoint)
{
    if (delta < 0)
        SetScrollPosition(m_nScrollPos + 1);
    else if (delta > 0 && m_nScrollPos > 0)
        SetScrollPosition(m_nScrollPos - 1);
    return TRUE;
}

void MCWndHexEditor::OnVScroll(UINT code, UINT position)
{
    switch (code)
    {
    case SB_LINEUP:
        if (m_nScrollPos > 0) SetScrollPosition(m_nScrollPos - 1);
        break;
    case SB_LINEDOWN:
        if (m_nScrollPos < m_nLines) SetScrollPosition(m_nScrollPos + 1);
        break;
    case SB_PAGEUP:
        // A page is a fixed 10 lines, whatever the window's height; the test keeps the unsigned
        // value from wrapping.
        SetScrollPosition(m_nScrollPos > 10 ? m_nScrollPos - 10 : 0);
        break;
    case SB_PAGEDOWN:
        SetScrollPosition(std::min(m_nScrollPos + 10, m_nLines));
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (position <= m_nLines) SetScrollPosition(position);
        break;
    case SB_TOP:
        SetScrollPosition(0);
        break;
    case SB_BOTTOM:
        SetScrollPosition(m_nLines ? m_nLines - 1 : 0);
        break;
    default:
        break;
    }
}

void MCWndHexEditor::PaintHeader(QPainter& p)
{
    const int width = GetWidget() ? GetWidget()->width() : 0;
    // As high as HeaderHeight(), so the rows begin right below it. It is drawn in widget
    // coordinates, before Paint moves the origin.
    const QRect strip(0, 0, width, m_nLineHeight + 2);
    p.fillRect(strip, Rgb(238, 216, 128));
    p.setPen(Rgb(255, 245, 164));
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 0, 0, strip.bottom());
    const int bottom = m_nLineHeight + 2;
    p.setPen(Rgb(214, 194, 115));
    p.drawLine(1, bottom - 2, width - 1, bottom - 2);
    p.setPen(Rgb(190, 172, 102));
    p.drawLine(1, bottom - 1, width - 1, bottom - 1);
    p.setPen(Rgb(142, 129, 76));
    p.drawLine(1, bottom, width - 1, bottom);
    p.setPen(Qt::black);
    for (int i = 0; i < 16; ++i)
    {
        const QString digit = QString::number(i, 16).toUpper();
        for (const auto& cell : {m_colHex[size_t(i)], m_colChar[size_t(i)]})
        {
            p.drawText(QRect(cell.first, 2, cell.second - cell.first, m_nLineHeight - 2), Qt::AlignCenter,
                       digit);
            const int x = cell.first + (cell.second - cell.first) / 2;
            p.drawLine(x, m_nLineHeight - 2, x, m_nLineHeight);
        }
    }
}

void MCWndHexEditor::Paint(QPainter& p)
{
    QWidget* w = GetWidget();
    if (!w) return;
    const GfxFont font = m_font.IsCreated() ? m_font.Spec() : (GetFont() ? GetFont()->Spec() : GfxFont());
    p.setFont(QtFonts::ToQFont(font));
    p.fillRect(w->rect(), Qt::white);
    PaintHeader(p);
    // From here on y = 0 is the top of the first row, matching the coordinates HitTest expects.
    p.translate(0, HeaderHeight());
    const int height = ClientHeight();
    const int w0 = m_colOffset.second;
    const int contentEnd = m_colChar[15].second;
    p.fillRect(QRect(0, 0, w0, height), kGrey);
    p.fillRect(QRect(contentEnd, 0, std::max(ClientWidth() - contentEnd, 0), height), kGrey);
    p.setPen(kGrey);
    for (int i : {3, 7, 11})
        p.drawLine(m_colHex[size_t(i)].second, 0, m_colHex[size_t(i)].second, height);
    // Four adjacent lines fill the gap of 4 pixels that RecalcLayout leaves between the hex and
    // character cells.
    for (int k = 0; k < 4; ++k)
        p.drawLine(m_colHex[15].second + k, 0, m_colHex[15].second + k, height);
    // An empty grid still gets its header and empty columns.
    if (m_nLineHeight <= 0 || !m_nLines) return;
    const uint64_t first = FirstShownLine();
    const int rows = VisibleRows();
    const bool selection = HasSelection();
    // Includes the row after the last whole one, which may be partly visible.
    for (int r = 0; r <= rows; ++r)
    {
        const int y = r * m_nLineHeight;
        const uint64_t line = first + uint64_t(r);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y + 2, w0, m_sizeOffset.cy - 2), Qt::AlignLeft | Qt::AlignTop,
                   QString::asprintf("%08XH:", unsigned((line * 16) & 0xFFFFFFFFu)));
        if (line >= m_nLines) continue;
        const bool caretRow = m_bEditable && !selection && line == m_nCaretLine;
        if (caretRow) p.fillRect(QRect(w0, y, contentEnd - w0, m_nLineHeight), kYellow);
        for (int i = 0; i < 16; ++i)
        {
            const uint64_t at = line * 16 + uint64_t(i);
            if (at >= m_nSize) break;
            const bool selected = m_bEditable && selection && at >= m_nSelStart && at <= m_nSelEnd;
            const bool isCaret = m_bEditable && at == m_nCaret;
            for (int column = 0; column < 2; ++column)
            {
                // The active column is the one typing goes to, and it gets the stronger selection
                // colour.
                const bool active = (column == 1) == m_bCharColumn;
                const auto& cell = column == 0 ? m_colHex[size_t(i)] : m_colChar[size_t(i)];
                QColor back = caretRow ? kYellow : QColor(Qt::white);
                QColor text = isCaret ? QColor(255, 0, 0) : QColor(Qt::black);
                if (isCaret && !active) back = kGrey;
                // Comes last, so the selection's colours replace those of the caret.
                if (selected)
                {
                    back = active ? kBlue : kCyan;
                    if (active) text = Qt::white;
                }
                p.fillRect(QRect(cell.first, y, cell.second - cell.first, m_nLineHeight), back);
                p.setPen(text);
                const QString s = column == 0 ? QString::asprintf("%02X", unsigned(m_pData[at]))
                                              : QString(QChar(HexInspector::ByteChar(m_pData[at])));
                p.drawText(QRect(cell.first, y + 2, cell.second - cell.first, m_nLineHeight - 2),
                           Qt::AlignCenter, s);
            }
        }
    }
}
