// The hex grid: sixteen bytes a line with offsets, hexadecimal cells and characters under a column
// header, a caret, drag selection, caret keys and, in edit mode, typing into the host's bytes.
#pragma once

#include "CFont.h"
#include "CWnd.h"

#include <QPointer>
#include <QScrollBar>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

class QPainter;

class MCWndHexEditor : public CWnd
{
  public:
    // An unset position: all ones in 64 bits.
    static constexpr uint64_t kNone = ~uint64_t(0);
    static constexpr UINT kCaretMoved = 31001;
    static constexpr UINT kMouseReleased = 31002;
    // Ctrl+Z in edit mode: the host takes back its last change of the bytes.
    static constexpr UINT kUndo = 31003;

    MCWndHexEditor();
    ~MCWndHexEditor() override;

    // Makes the grid's window, of the "MyHexEditor" kind, as a visible child of parent with that id.
    BOOL Create(CWnd* parent, UINT id, const CRect& rect = CRect());

    // Shows the bytes without copying them (keepCopy also keeps a private copy for reloading);
    // null, 0 clears the window.
    void SetData(unsigned char* data, uint64_t size, bool keepCopy);
    void RecalcLayout();
    CString GetSelectedText() const;
    // The byte under the point, or kNone; the point moves to the hit cell's top left.
    uint64_t HitTest(CPoint& point);
    bool SetCaretFromPoint(CPoint point);
    bool EnsureCaretVisible();
    // The scroll bar's requests (SB_ codes) and its position.
    void OnVScroll(UINT code, UINT position);
    uint64_t GetScrollPosition() const { return m_nScrollPos; }
    bool IsScrollBarShown() const;
    void ShowScrollBar(bool show);
    int VisibleRows() const;
    uint64_t FirstShownLine() const;
    // Height of the column header strip above the rows.
    int HeaderHeight() const { return m_nLineHeight + 2; }

    // Drawing of the rows and of the header strip.
    void Paint(QPainter& painter);
    void PaintHeader(QPainter& painter);

    unsigned char* m_pData = nullptr;
    uint64_t m_nSize = 0;
    uint64_t m_nLines = 0;
    uint64_t m_nCaret = kNone;
    uint64_t m_nCaretLine = kNone;
    uint64_t m_nPrevCaret = kNone;
    uint64_t m_nPrevCaretLine = kNone;
    bool m_bCharColumn = false;
    CFont m_font;
    CSize m_sizeOffset, m_sizeHex, m_sizeChar;
    CRect m_rectHeader;
    int m_nLineHeight = 0;
    std::pair<int, int> m_colOffset{0, 0};
    std::array<std::pair<int, int>, 16> m_colHex{};
    std::array<std::pair<int, int>, 16> m_colChar{};
    unsigned char* m_pReloadCopy = nullptr;
    uint64_t m_nReloadSize = 0;
    bool m_bLowNibble = false;
    uint64_t m_nSelStart = kNone;
    uint64_t m_nSelEnd = kNone;
    uint64_t m_nAnchor = kNone;
    uint64_t m_nDragEnd = kNone;
    bool m_bCapturing = false;
    bool m_bDragging = false;
    bool m_bEditable = false;
    // Called in edit mode before a typed key changes a byte, so that the host can keep what it was.
    std::function<void()> m_fnBeforeEdit;

  protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

  private:
    void Notify(UINT id);
    void SetScrollPosition(uint64_t position);
    // The selection while dragging to the point.
    void DragTo(CPoint point);
    bool HasSelection() const { return m_nSelStart != kNone && m_nSelEnd != kNone; }
    int ClientWidth() const;
    int ClientHeight() const;
    // Widget coordinates to the rows' coordinates (below the header strip).
    CPoint ToRows(CPoint point) const { return CPoint(point.x, point.y - HeaderHeight()); }

    uint64_t m_nScrollPos = 0;
    // Goes with the window, which the dialog may destroy before this object.
    QPointer<QScrollBar> m_pScrollBar;
};
