// The byte grid of the hex panels: an offset column, sixteen hex cells and sixteen character cells a
// line, a cursor placed by clicking, a range marked by Shift-click where editing is on, typed readouts
// at the cursor, and the byte edits. It scrolls by lines with 64-bit offsets, so a buffer of any size
// fits (a widget could never be as tall as its lines). The column header bar goes with it.
#pragma once

#include "HexGridLayout.h"
#include "HexGridState.h"
#include "MacTypes.h"
#include "NSNotification.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

class ICanvas;
class NSScrollView;

inline const NSString NSViewBoundsDidChangeNotification = QStringLiteral("NSViewBoundsDidChangeNotification");

// What the grid tells the panel that owns it: every mouse click.
class NSHexViewResponder
{
  public:
    virtual ~NSHexViewResponder() = default;
    virtual void hexValueChanged() = 0;
};

class NSHexView : public QAbstractScrollArea
{
  public:
    // The position of no byte (cursor, cursor line, range ends).
    static constexpr uint64_t kNone = HexGridState::kNone;

    explicit NSHexView(QWidget* parent = nullptr);

    // No data, no cursor or range, editing off, no parent or responder.
    void initialize();
    // The scroll view the grid fills; calculate installs it there. QWidget's own setParent stays.
    using QAbstractScrollArea::setParent;
    void setParent(NSScrollView* parent);
    // Not owned; told of every click.
    void setResponder(NSHexViewResponder* responder) { theResponder = responder; }
    void enableEditing(bool on) { m_state.EnableEditing(on); }

    // The buffer is the panel's (C heap) and is edited in place; deleteData and undo may reallocate or
    // release it, after which getEditorData_andSize hands back the current one. With updateOriginal the
    // grid keeps its own saved copy for undo.
    void setEditorData_ofSize_updateOriginal(unsigned char* data, uint64_t size, bool updateOriginal);
    void getEditorData_andSize(unsigned char** data, uint64_t* size) const;

    // Measures the columns in the grid's font and sizes the scrolling to the lines.
    void calculate();

    uint64_t getHighlightedChar() const { return m_state.Cursor(); }
    bool getHighlightedCharValue(unsigned char* value) const;
    void setHighlightedCharValue(unsigned char value);

    // Readouts at the cursor; a null string where there is none.
    NSString getHEXValue() const;
    NSString getChar() const;
    NSString getActualChar() const;
    NSString getSignedByte() const;
    NSString getUnsignedByte() const;
    NSString getSignedShort() const;
    NSString getUnsignedShort() const;
    NSString getSignedLong() const;
    NSString getUnsignedLong() const;
    NSString getFloat() const;
    NSString getDouble() const;
    NSString getString() const;
    NSString getPosition() const;

    // Restores the saved copy into a new working buffer.
    void undo();
    // The marked range, else the cursor byte; nothing when neither is there.
    void deleteData();
    bool canDelete() const { return m_state.CanDelete(); }

    uint64_t getValueLine(uint64_t index) const { return index / 16; }
    // The byte under a point of the grid's (scrolled) coordinates, or kNone.
    uint64_t getValueAtPoint(const NSPoint* point);
    void setSelectionStart_andEnd(uint64_t start, uint64_t end);

    uint64_t getLinesPerView() const;
    // The y of the top of the visible area, in points from the first line.
    uint64_t getScrollPosition() const;
    void setScrollPosition(uint64_t y);

    bool findPosition(NSPoint point);
    // The press at a point of the grid's coordinates, Shift held or not.
    void mouseDown(NSPoint point, bool shift);
    // One line per event: down for a negative delta, else up.
    void scrollWheel(double deltaY);
    // Only asks for a redraw.
    void boundsDidChange(const NSNotification& notification);

    // Draws the visible lines in the viewport's coordinates.
    void drawRect(ICanvas& canvas);

    bool isFlipped() const { return true; }
    bool acceptsFirstResponder() const { return true; }

    const HexGridState& state() const { return m_state; }
    const HexGridLayout& gridLayout() const { return m_layout; }
    // The appearance name read at the latest redraw.
    NSString osxMode;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void UpdateScrollBars();
    uint64_t MaxFirstLine() const;
    uint64_t FirstLine() const { return m_firstLine; }
    void SetFirstLine(uint64_t line);
    NSPoint ToGrid(const QPointF& viewportPoint) const;
    void Redraw();

    HexGridState m_state;
    HexGridLayout m_layout;
    uint64_t m_firstLine = 0;
    bool m_syncingBar = false;
    QPointer<NSScrollView> theParent;
    NSHexViewResponder* theResponder = nullptr;
};

// The bar over the grid that labels its sixteen hex and sixteen character columns 0 to F.
class NSHexViewHeader : public QWidget
{
  public:
    explicit NSHexViewHeader(QWidget* parent = nullptr);
    bool isFlipped() const { return true; }
    // Lays the labels out as the grid lays out its cells (the grid's font).
    void calculate();
    void drawRect(ICanvas& canvas);
    const HexGridLayout& gridLayout() const { return m_layout; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    HexGridLayout m_layout;
};
