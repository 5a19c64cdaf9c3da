/*
 * Draws a buffer as lines of sixteen bytes and turns mouse, wheel and scroll bar input into
 * changes of cursor, range and first visible line. HexGridState holds the data, cursor, range and
 * edits, HexGridLayout holds the cell positions, and the view adds the scroll position and the
 * painting. Input is converted to grid coordinates, hit-tested by the layout and passed to the
 * state, after which the viewport is repainted. Changes to the buffer go through calculate,
 * because the scroll range depends on the line count. The header bar measures with the same
 * samples, so its labels stand over the grid's columns.
 */
#include "NSHexView.h"

#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "NSAppearance.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSNib.h"
#include "NSScrollView.h"
#include "NSStringDrawing.h"
#include "QPainterCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// The comma operator runs both registrations while static objects are initialised and leaves true
// as the value. They let a nib create these two views by class name.
const bool g_registered =
    (NSNib::registerClass(QStringLiteral("NSHexView"), [](QWidget* parent) { return new NSHexView(parent); }),
     NSNib::registerClass(QStringLiteral("NSHexViewHeader"),
                          [](QWidget* parent) { return new NSHexViewHeader(parent); }),
     true);

NSFont GridFont()
{
    return NSFont::fontWithName_size(QStringLiteral("Geneva"), 10);
}
// Text is drawn with this font, but the cells are measured with GridFont, so a change to one has
// to be made in the other as well.
const GfxFont& GridGfxFont()
{
    static const GfxFont font{u"Geneva", 0, 100};
    return font;
}

GfxColor Gfx(const NSColor& c)
{
    // Maps 0 to 1 onto 0 to 255 with rounding: 0.5 gives 127.5 and so 128.
    const auto v = [](double x) { return uint8_t(std::lround(x * 255)); };
    return {v(c.redComponent()), v(c.greenComponent()), v(c.blueComponent()), v(c.alphaComponent())};
}

NSColor Rgb(double r, double g, double b)
{
    return NSColor::colorWithCalibratedRed_green_blue_alpha(r, g, b, 1);
}

// The grid's colours for one appearance.
struct Palette
{
    GfxColor background, offsetPane, offsetText, valueText, cursorText, cursorLine;
    // The colours initialised here are the same in both appearances; the constructor sets those
    // declared above.
    GfxColor marked = Gfx(Rgb(0, 0, 224.0 / 255)), markedOther = Gfx(Rgb(0, 0.5, 0.7)),
             hexInCharRange = Gfx(Rgb(164.0 / 255, 1, 1)), hexTwin = Gfx(NSColor::lightGrayColor()),
             separator = Gfx(NSColor::grayColor()), white = Gfx(NSColor::whiteColor());

    explicit Palette(bool dark)
    {
        background = Gfx(dark ? Rgb(0.14, 0.16, 0.18) : NSColor::whiteColor());
        offsetPane = Gfx(dark ? Rgb(0.10, 0.12, 0.14) : NSColor::lightGrayColor());
        offsetText = Gfx(dark ? NSColor::lightGrayColor() : NSColor::blackColor());
        valueText = Gfx(dark ? NSColor::whiteColor() : NSColor::blackColor());
        cursorText = Gfx(NSColor::redColor());
        cursorLine = Gfx(dark ? Rgb(0.6, 0.6, 0.1) : Rgb(0.85, 0.85, 0.25));
    }
};

HexGridLayout::Size Measure(const char* text)
{
    const NSSize s = NSStringDrawing::sizeWithFont(QString::fromLatin1(text), GridFont());
    return {s.width(), s.height()};
}

void LayOut(HexGridLayout& layout)
{
    // The three samples become arSizes 0, 1 and 2: offset, hex cell and character cell. Grid and
    // header bar both come through here, which keeps their columns aligned.
    layout.Calculate(Measure("00000000H: "), Measure(" 00 "), Measure("0"));
}

// Latin-1 turns each byte into exactly one character, so values above 7F come through without
// being decoded.
NSString ToNS(const std::optional<std::string>& text)
{
    if (!text) return {};
    // An empty answer is a text, not nil.
    return text->empty() ? QStringLiteral("") : QString::fromLatin1(text->data(), qsizetype(text->size()));
}

std::u16string U16(const std::string& s)
{
    // Widens char by char, which is right for ASCII only; the callers pass hex digits, H and a
    // colon.
    return std::u16string(s.begin(), s.end());
}
} // namespace

NSHexView::NSHexView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    // drawRect fills the whole visible area itself, so Qt need not paint a background first.
    viewport()->setAutoFillBackground(false);
    initialize();
}

// Also forgets the scroll view and the responder, so setParent and setResponder have to be called
// after it. The scroll bars come last because they are computed from the state, layout and first
// line reset above.
void NSHexView::initialize()
{
    m_state.SetData(nullptr, 0, false);
    m_state.SetRightEdit(false);
    m_state.EnableEditing(false);
    m_layout = HexGridLayout();
    m_firstLine = 0;
    theParent = nullptr;
    theResponder = nullptr;
    UpdateScrollBars();
}

void NSHexView::setParent(NSScrollView* parent)
{
    // Held in a QPointer, which turns null when the scroll view is destroyed; the responder is a
    // plain pointer and has to be cleared by its owner.
    theParent = parent;
}

void NSHexView::setEditorData_ofSize_updateOriginal(unsigned char* data, uint64_t size, bool updateOriginal)
{
    m_state.SetData(data, size, updateOriginal);
    // Has to follow SetData, since the scroll range is taken from the new line count.
    calculate();
    Redraw();
}

void NSHexView::getEditorData_andSize(unsigned char** data, uint64_t* size) const
{
    if (data) *data = m_state.Data();
    if (size) *size = m_state.Size();
}

void NSHexView::calculate()
{
    LayOut(m_layout);
    // Wide enough for every column; the scroll view shows the rest by scrolling sideways.
    setMinimumHeight(int(m_layout.nLineHeight) + horizontalScrollBar()->sizeHint().height());
    // Installed only when it is not the document view yet, as calculate runs again after every
    // load, delete and undo.
    if (theParent && theParent->documentView() != this) theParent->setDocumentView(this);
    UpdateScrollBars();
}

bool NSHexView::getHighlightedCharValue(unsigned char* value) const
{
    unsigned char v = 0;
    if (!m_state.GetCursorValue(v)) return false;
    // A null pointer is allowed; the result then just tells whether the cursor is on a byte.
    if (value) *value = v;
    return true;
}

void NSHexView::setHighlightedCharValue(unsigned char value)
{
    if (m_state.SetCursorValue(value)) Redraw();
}

// This and the readouts below share one pattern: the state answers with an optional text, and ToNS
// makes a missing one a null string and an empty one an empty string.
NSString NSHexView::getHEXValue() const
{
    return ToNS(m_state.HexValue());
}
NSString NSHexView::getChar() const
{
    return ToNS(m_state.Char());
}
NSString NSHexView::getActualChar() const
{
    return ToNS(m_state.ActualChar());
}
NSString NSHexView::getSignedByte() const
{
    return ToNS(m_state.SignedByte());
}
NSString NSHexView::getUnsignedByte() const
{
    return ToNS(m_state.UnsignedByte());
}
NSString NSHexView::getSignedShort() const
{
    return ToNS(m_state.SignedShort());
}
NSString NSHexView::getUnsignedShort() const
{
    return ToNS(m_state.UnsignedShort());
}
NSString NSHexView::getSignedLong() const
{
    return ToNS(m_state.SignedLong());
}
NSString NSHexView::getUnsignedLong() const
{
    return ToNS(m_state.UnsignedLong());
}
NSString NSHexView::getFloat() const
{
    return ToNS(m_state.Float());
}
NSString NSHexView::getDouble() const
{
    return ToNS(m_state.Double());
}
NSString NSHexView::getString() const
{
    return ToNS(m_state.String());
}
NSString NSHexView::getPosition() const
{
    return ToNS(m_state.Position());
}

void NSHexView::undo()
{
    m_state.Undo();
    // The restored buffer may have another length than the edited one, so the scroll range is
    // computed anew before the repaint.
    calculate();
    Redraw();
}

void NSHexView::deleteData()
{
    if (!m_state.DeleteData()) return;
    calculate();
    Redraw();
}

uint64_t NSHexView::getValueAtPoint(const NSPoint* point)
{
    if (!point || !m_state.Data() || m_state.Size() == 0) return kNone;
    // floor keeps a point just above the grid negative: -0.5 becomes -1, where a plain cast would
    // give 0 and so the first line.
    const auto hit = m_layout.HitTest(point->x(), int64_t(std::floor(point->y())));
    // Asking for a point also changes state: a hit on a cell decides whether the hex or the
    // character side is the active one. A miss leaves the side as it was.
    if (hit.onCell) m_state.SetRightEdit(hit.rightEdit);
    return hit.index;
}

void NSHexView::setSelectionStart_andEnd(uint64_t start, uint64_t end)
{
    // A selection the state refuses changes neither the scroll position nor the picture.
    if (!m_state.SetSelection(start, end)) return;
    // With both ends cleared the view goes back to the top.
    if (HexGridState::IsNone(m_state.RangeStart()) && HexGridState::IsNone(m_state.RangeEnd()))
        setScrollPosition(0);
    else if (!HexGridState::IsNone(m_state.RangeStart()))
    {
        const uint64_t line = getValueLine(m_state.RangeStart());
        const uint64_t first = FirstLine();
        if (line < first || line > std::min(first + getLinesPerView(), m_state.LineCount()))
            setScrollPosition(line * uint64_t(m_layout.nLineHeight));
    }
    Redraw();
}

uint64_t NSHexView::getLinesPerView() const
{
    if (m_layout.nLineHeight <= 0) return 0;
    // Counts whole lines only: a viewport 200 high with lines of 13 holds 15. The test above
    // avoids a division by zero when no line height is known.
    return uint64_t(std::max(0, viewport()->height())) / uint64_t(m_layout.nLineHeight);
}

uint64_t NSHexView::getScrollPosition() const
{
    return m_layout.nLineHeight > 0 ? FirstLine() * uint64_t(m_layout.nLineHeight) : 0;
}

void NSHexView::setScrollPosition(uint64_t y)
{
    SetFirstLine(m_layout.nLineHeight > 0 ? y / uint64_t(m_layout.nLineHeight) : 0);
}

bool NSHexView::findPosition(NSPoint point)
{
    const bool set = m_state.FindPosition(getValueAtPoint(&point));
    Redraw();
    return set;
}

void NSHexView::mouseDown(NSPoint point, bool shift)
{
    // The hit test comes first because it also picks the side that the press acts on.
    const uint64_t hit = getValueAtPoint(&point);
    m_state.MouseDown(hit, shift);
    // Told after the state has changed, so the panel reads the new cursor, and also when the press
    // hit no byte.
    if (theResponder) theResponder->hexValueChanged();
    Redraw();
}

void NSHexView::scrollWheel(double deltaY)
{
    const uint64_t first = FirstLine();
    if (deltaY < 0)
        SetFirstLine(first + 1);
    else if (first > 0)
        SetFirstLine(first - 1);
}

void NSHexView::boundsDidChange(const NSNotification&)
{
    Redraw();
}

void NSHexView::Redraw()
{
    viewport()->update();
}

// ---- scrolling ------------------------------------------------------------------------------------------

uint64_t NSHexView::MaxFirstLine() const
{
    const uint64_t lines = m_state.LineCount(), perView = getLinesPerView();
    // 100 lines with 15 in view give 85. Comparing first keeps the unsigned subtraction from
    // wrapping when all lines fit.
    return lines > perView ? lines - perView : 0;
}

void NSHexView::SetFirstLine(uint64_t line)
{
    const uint64_t clamped = std::min(line, MaxFirstLine());
    // Wheel events at either end stop here, without a notification or a repaint.
    if (clamped == m_firstLine) return;
    m_firstLine = clamped;
    UpdateScrollBars();
    boundsDidChange(NSNotification(NSViewBoundsDidChangeNotification, viewport()));
}

void NSHexView::UpdateScrollBars()
{
    const uint64_t maxFirst = MaxFirstLine();
    // The data may have shrunk or the view grown since the line was set, so it is clamped again
    // before the bar is placed.
    m_firstLine = std::min(m_firstLine, maxFirst);
    // setRange and setValue can call scrollContentsBy at once. The flag stops it from deriving
    // m_firstLine from the bar's value, which is rounded for very long data.
    m_syncingBar = true;
    // The bar counts lines; past INT_MAX of them it stands for the same fraction of the lines.
    QScrollBar* bar = verticalScrollBar();
    const int barMax = int(std::min<uint64_t>(maxFirst, INT_MAX));
    bar->setRange(0, barMax);
    bar->setPageStep(int(std::clamp<uint64_t>(getLinesPerView(), 1, INT_MAX)));
    bar->setSingleStep(1);
    // The product can exceed 64 bits, hence the 128-bit type. A first line at half of maxFirst
    // puts the bar at 1073741823, half of INT_MAX rounded down.
    bar->setValue(maxFirst <= uint64_t(INT_MAX)
                      ? int(m_firstLine)
                      : int((unsigned __int128)m_firstLine * uint64_t(barMax) / maxFirst));
    QScrollBar* across = horizontalScrollBar();
    // A layout 700 wide in a viewport of 500 scrolls from 0 to 200; one that fits gets an empty
    // range.
    across->setRange(0, std::max(0, int(m_layout.Width()) - viewport()->width()));
    across->setPageStep(std::max(1, viewport()->width()));
    // One step sideways is the width of a hex cell.
    across->setSingleStep(std::max(1, int(m_layout.arSizes[1].width)));
    m_syncingBar = false;
}

// Called by Qt when either bar moves. The distances are ignored, because the position is read from
// the bar itself and the viewport is repainted as a whole.
void NSHexView::scrollContentsBy(int, int)
{
    if (!m_syncingBar)
    {
        const uint64_t maxFirst = MaxFirstLine();
        const auto value = uint64_t(std::max(0, verticalScrollBar()->value()));
        const auto barMax = uint64_t(std::max(1, verticalScrollBar()->maximum()));
        // The reverse of the scaling in UpdateScrollBars. Up to INT_MAX lines the bar's value is
        // the line number itself.
        m_firstLine = maxFirst <= uint64_t(INT_MAX) ? std::min(value, maxFirst)
                                                    : uint64_t((unsigned __int128)value * maxFirst / barMax);
    }
    boundsDidChange(NSNotification(NSViewBoundsDidChangeNotification, viewport()));
}

void NSHexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The new height changes how many lines fit, and with it the last allowed first line and the
    // page step.
    UpdateScrollBars();
}

NSPoint NSHexView::ToGrid(const QPointF& p) const
{
    return NSPoint(p.x() + horizontalScrollBar()->value(), p.y() + double(getScrollPosition()));
}

void NSHexView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    mouseDown(ToGrid(event->position()), event->modifiers().testFlag(Qt::ShiftModifier));
    event->accept();
}

void NSHexView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    scrollWheel(delta.y());
    event->accept();
}

void NSHexView::paintEvent(QPaintEvent*)
{
    // A scroll area receives its paint events for the viewport, so the painter has to be opened on
    // that and not on the view.
    QPainter painter(viewport());
    QPainterCanvas canvas(painter, *GetTextMeasurer());
    drawRect(canvas);
}

// ---- drawing --------------------------------------------------------------------------------------------

void NSHexView::drawRect(ICanvas& canvas)
{
    // Read at each redraw, so a changed appearance takes effect with the next paint.
    osxMode = NSAppearance::interfaceStyle();
    const Palette colours(osxMode == QLatin1String("Dark"));
    const GfxFont& font = GridGfxFont();
    const HexGridLayout& L = m_layout;
    const HexGridState& S = m_state;

    // The visible area in grid coordinates; drawing goes to the viewport, shifted by it.
    const int64_t visX = horizontalScrollBar()->value();
    const auto visY = int64_t(getScrollPosition());
    const int64_t visW = viewport()->width(), visH = viewport()->height();
    const auto box = [&](int64_t x, int64_t y, int64_t w, int64_t h)
    { return CRect(int(x - visX), int(y - visY), int(x - visX + w), int(y - visY + h)); };

    const int64_t lh = L.nLineHeight;
    const uint64_t first = lh > 0 ? uint64_t(visY) / uint64_t(lh) : 0;
    // One line more than fits whole, for the one cut off at the bottom: a height of 200 with lines
    // of 13 draws 16 lines. The line count caps it at the end of the data.
    const uint64_t end = std::min(first + getLinesPerView() + 1, S.LineCount());
    const int64_t rightEnd = L.arValPos[15].second;

    // Offset pane.
    canvas.FillRect(box(visX, visY, visW, visH), colours.background);
    // Placed in grid coordinates across but at the visible top, so the pane moves with sideways
    // scrolling and still covers the full height.
    canvas.FillRect(box(L.arCountPos.first, visY, L.arCountPos.second - L.arCountPos.first, visH),
                    colours.offsetPane);
    // Covers the space right of the last character cell, when there is any in view.
    if (visX + visW > rightEnd)
        canvas.FillRect(box(rightEnd, visY, visX + visW - rightEnd, visH), colours.offsetPane);
    for (uint64_t n = first; n < end; ++n)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%08llXH:", static_cast<unsigned long long>(n * 16));
        const auto top = int64_t(n) * lh;
        canvas.DrawText(U16(text),
                        box(L.arCountPos.first, top + 2, L.arCountPos.second - L.arCountPos.first + 1,
                            int64_t(L.arSizes[0].height) - 2),
                        GFX_LEFT | GFX_SINGLELINE | GFX_NOPREFIX, font, colours.offsetText, std::nullopt);
    }

    const bool hasData = S.Data() && S.Size() > 0;
    const bool ranged = S.HasRange();
    const bool right = S.RightEdit();
    if (hasData)
    {
        // Backgrounds.
        const auto lineBox = [&](uint64_t n)
        {
            const auto x = int64_t(L.arSizes[0].width);
            return box(x, int64_t(n) * lh, rightEnd - x + 1, lh);
        };
        const auto cellBox = [&](const HexGridLayout::Span& cell, uint64_t index)
        { return box(cell.first, int64_t(index / 16) * lh, cell.second - cell.first + 1, lh); };
        // The order of the fills matters: the previous cursor line is cleared first, so that the
        // current line's colour wins when both are the same line.
        const uint64_t prevLine = S.PreviousCursorLine(), line = S.CursorLine();
        if (!HexGridState::IsNone(prevLine) && prevLine >= first && prevLine <= end)
            canvas.FillRect(lineBox(prevLine), colours.background);
        if (!ranged && !HexGridState::IsNone(line) && line >= first && line <= end)
            canvas.FillRect(lineBox(line), colours.cursorLine);
        // The test for end keeps end * 16 - 1 from wrapping below zero.
        if (ranged && end > 0)
        {
            // Only the visible part of the range is walked, however long it is.
            const uint64_t from = std::max(S.RangeStart(), first * 16);
            const uint64_t to = std::min(S.RangeEnd(), end * 16 - 1);
            // The active side gets the strong marking and the other side the second colour.
            const auto& markedCells = right ? L.arValPos : L.arHexPos;
            const auto& otherCells = right ? L.arHexPos : L.arValPos;
            // The second condition ends the loop should i wrap round past the largest 64-bit
            // value.
            for (uint64_t i = from; i <= to && i >= from; ++i)
                canvas.FillRect(cellBox(markedCells[i % 16], i), colours.marked);
            for (uint64_t i = from; i <= to && i >= from; ++i)
                canvas.FillRect(cellBox(otherCells[i % 16], i), colours.markedOther);
        }

        // Values.
        const uint64_t cursor = S.Cursor();
        const unsigned char* data = S.Data();
        for (uint64_t n = first; n < end; ++n)
        {
            const int64_t top = int64_t(n) * lh;
            // With no cursor the line is kNone, which matches none of the drawn lines.
            const bool onCursorLine = n == line;
            for (uint64_t c = 0; c < 16; ++c)
            {
                const uint64_t i = n * 16 + c;
                if (i >= S.Size()) break;
                const bool isCursor = i == cursor;
                const bool inside = S.InRange(i);
                GfxColor fore = isCursor ? colours.cursorText : colours.valueText;
                // Text is drawn with its own background, so each cell has to repeat the colour
                // filled beneath it or it would cut a patch into the cursor line.
                const GfxColor plain = onCursorLine && !ranged ? colours.cursorLine : colours.background;

                GfxColor hexFore = fore, hexBack = plain;
                // Tested before the range, so while the character side is active the cursor's hex
                // cell stands out even inside a marked range.
                if (isCursor && right)
                    hexBack = colours.hexTwin;
                else if (ranged)
                {
                    hexBack = colours.background;
                    if (inside && right)
                        hexBack = colours.hexInCharRange;
                    else if (inside)
                    {
                        hexBack = colours.marked;
                        hexFore = colours.white;
                    }
                }
                char hex[4];
                // Two digits for every byte, so 10 is shown as 0A and the columns stay even.
                std::snprintf(hex, sizeof hex, "%02X", unsigned(data[i]));
                const auto& hc = L.arHexPos[c];
                canvas.DrawText(
                    U16(hex),
                    box(hc.first, top + 2, hc.second - hc.first + 1, int64_t(L.arSizes[1].height) - 2),
                    GFX_CENTER | GFX_SINGLELINE | GFX_NOPREFIX, font, hexFore, hexBack);

                GfxColor charFore = fore, charBack = plain;
                if (ranged)
                {
                    // Cells outside the range go back to the plain background, as the cursor line
                    // is not coloured while a range is marked.
                    charBack = colours.background;
                    if (inside && right)
                    {
                        charBack = colours.marked;
                        charFore = colours.white;
                    }
                    else if (inside)
                        charBack = colours.markedOther;
                }
                // CellChar picks the character shown for the byte; the view over it is one unit
                // long and leaves out the terminating zero.
                const char16_t ch[2] = {char16_t(HexGridState::CellChar(data[i])), 0};
                const auto& vc = L.arValPos[c];
                canvas.DrawText(
                    std::u16string_view(ch, 1),
                    box(vc.first, top + 2, vc.second - vc.first + 1, int64_t(L.arSizes[2].height) - 2),
                    GFX_CENTER | GFX_SINGLELINE | GFX_NOPREFIX, font, charFore, charBack);
            }
        }
    }

    // Separators: after hex cells 3, 7 and 11, and a 4-point band before the character column.
    const auto vline = [&](int64_t x)
    { canvas.Line(CPoint(int(x - visX), 0), CPoint(int(x - visX), int(visH)), colours.separator, 1); };
    // Drawn after the cells, whose fills and text backgrounds would otherwise cover the lines.
    for (int c : {3, 7, 11})
        vline(L.arHexPos[size_t(c)].second);
    // Four lines side by side, each one wide, form the band.
    for (int d = 0; d < 4; ++d)
        vline(L.arHexPos[15].second + d);
}

// ---- header bar -----------------------------------------------------------------------------------------

NSHexViewHeader::NSHexViewHeader(QWidget* parent) : QWidget(parent)
{
    calculate();
}

void NSHexViewHeader::calculate()
{
    // Has to use the same measuring as the grid; other samples or another font would shift the
    // labels off their columns.
    LayOut(m_layout);
    update();
}

void NSHexViewHeader::drawRect(ICanvas& canvas)
{
    const int w = width(), h = height();
    const auto c = [](double r, double g, double b) { return Gfx(Rgb(r / 255, g / 255, b / 255)); };
    canvas.FillRect(CRect(0, 0, w, h), c(238, 216, 128));
    canvas.Line(CPoint(0, 0), CPoint(w, 0), c(255, 245, 164), 1);
    canvas.Line(CPoint(0, 0), CPoint(0, h), c(255, 245, 164), 1);
    canvas.Line(CPoint(1, h - 2), CPoint(w, h - 2), c(214, 194, 115), 1);
    canvas.Line(CPoint(1, h - 1), CPoint(w, h - 1), c(190, 172, 102), 1);
    canvas.Line(CPoint(1, h), CPoint(w, h), c(142, 129, 76), 1);
    const GfxColor black = Gfx(NSColor::blackColor());
    const auto label = [&](const HexGridLayout::Span& cell, int u)
    {
        // Column 11 is 'A' + 1, so B; below ten the digit is counted from '0'.
        const char16_t digit[2] = {char16_t(u < 10 ? u'0' + u : u'A' + u - 10), 0};
        const auto left = int(cell.first), right = int(cell.second);
        // The right end of a cell is inclusive, hence the 1 added to the width, as in the grid's
        // own boxes.
        canvas.DrawText(std::u16string_view(digit, 1), CRect(left, 4, left + (right - left + 1), 4 + (h - 6)),
                        GFX_CENTER | GFX_SINGLELINE | GFX_NOPREFIX, GridGfxFont(), black, std::nullopt);
        // The tick stands under the label at the cell's middle: a cell from 100 to 121 gets it at
        // 110.
        const int middle = left + (right - left) / 2;
        canvas.Line(CPoint(middle, h - 6), CPoint(middle, h - 2), black, 1);
    };
    for (int u = 0; u < 16; ++u)
    {
        label(m_layout.arHexPos[size_t(u)], u);
        label(m_layout.arValPos[size_t(u)], u);
    }
}

void NSHexViewHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterCanvas canvas(painter, *GetTextMeasurer());
    drawRect(canvas);
}
