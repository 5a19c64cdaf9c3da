/*
 * A list whose cells can be edited in place and whose selected rows can be dragged to another
 * position. A press is remembered, a long enough move starts the drag, further moves mark the
 * target row or start timed scrolling, and the release lets DropItems move the rows. The target is
 * marked by borrowing its selection state, so the state it had is kept and put back before another
 * row is marked or the rows are moved. Editing and dragging exclude each other: a move during a
 * drag ends the edit.
 */
#include "MCDragDropListCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <cstdio>

MCDragDropListCtrl::~MCDragDropListCtrl()
{
    // The box goes while the whole list is there to hear that editing ended.
    m_pEdit.reset();
}

void MCDragDropListCtrl::PreSubclassWindow()
{
    MCCellEditList::PreSubclassWindow();
    if (auto* view = qobject_cast<QAbstractItemView*>(GetWidget()))
    {
        // The view's own drag is off, so the mouse handlers here are in sole charge of it.
        view->setDragEnabled(false);
        // The edit box is placed from the cell's rectangle at opening time, so a sideways scroll
        // would leave it over the wrong cell.
        QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, view,
                         [this]() { EndEdit(); });
    }
}

void MCDragDropListCtrl::BeginEdit()
{
    EndEdit();
    if (m_nEditItem < 0 || m_nEditSubItem < 0) return;
    CRect cell;
    if (!GetSubItemRect(m_nEditItem, m_nEditSubItem, cell)) return;
    if (m_nEditSubItem == 0 && GetColumnCount() > 1)
    {
        CRect second;
        GetSubItemRect(m_nEditItem, 1, second);
        // Limits the box for column 0 to the space before column 1, whatever width its rectangle
        // reports.
        cell.right = second.left;
    }
    cell.InflateRect(0, 2);
    OpenEditBox(std::make_unique<MCEditValue>(), cell, 0x50801004, 512);
}

void MCDragDropListCtrl::OnEndEdit()
{
    if (!m_pEdit) return;
    const CString text = m_pEdit->GetWindowText().Left(512);
    // Copied first, so the row and column stay known after EndEdit.
    const int item = m_nEditItem;
    const int sub = m_nEditSubItem;
    // Emptying the first column removes the whole row; the box is closed before its row goes.
    if (text.IsEmpty() && sub == 0)
    {
        EndEdit();
        DeleteItem(item);
        return;
    }
    if (sub == 0)
        SetItemText(item, sub, text);
    else
    {
        int value = 0;
        const std::string ansi = text.ToAnsi();
        // Other columns hold whole numbers: "12abc" is stored as 12, "007" as 7, and "abc" or an
        // empty text as 0.
        if (std::sscanf(ansi.c_str(), "%d", &value) != 1) value = 0;
        CString cell;
        cell.Format(u"%d", value);
        SetItemText(item, sub, cell);
    }
    EndEdit();
}

void MCDragDropListCtrl::OnBeginDrag()
{
    // SendMessage returns after the parent has handled the command, so the selection is read as
    // the parent leaves it.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, 40007, 0);
    m_nPrevDropItem = -1;
    m_nDropItem = -1;
    m_vDragItems.clear();
    // Collected from top to bottom, which is what keeps the rows in order when DropItems inserts
    // them one after another.
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemState(i, LVIS_SELECTED)) m_vDragItems.push_back(static_cast<unsigned>(i));
    auto* view = qobject_cast<QAbstractItemView*>(GetWidget());
    if (view && view->selectionMode() == QAbstractItemView::SingleSelection)
    {
        // The target must be highlighted beside the dragged row, which single selection does not
        // allow. The added style bit makes the saved value nonzero, and that tells DropItems to
        // restore the mode.
        m_dwSavedStyle = GetStyle() | LVS_SINGLESEL;
        view->setSelectionMode(QAbstractItemView::MultiSelection);
    }
    if (m_vDragItems.empty()) return;
    // The rows' drag image is the list's own highlight; the mouse stays with the list.
    m_bDragging = true;
    // With the mouse grabbed, moves and the release arrive even outside the list, which scrolling
    // needs.
    if (GetWidget()) GetWidget()->grabMouse();
}

void MCDragDropListCtrl::SelectDropTarget(int row)
{
    // Blank space gives no row, so the last valid target stays.
    if (row < 0 || row >= GetItemCount()) return;
    // The old mark is undone before the new row's state is read. If both are the same row, reading
    // first would record the borrowed highlight as its own selection.
    if (m_nPrevDropItem >= 0)
        SetItemState(m_nPrevDropItem, m_bPrevDropSelected ? LVIS_SELECTED : 0,
                     LVIS_SELECTED | LVIS_DROPHILITED);
    m_nPrevDropItem = row;
    m_bPrevDropSelected = GetItemState(row, LVIS_SELECTED) != 0;
    SetItemState(row, LVIS_SELECTED | LVIS_DROPHILITED, LVIS_SELECTED | LVIS_DROPHILITED);
    m_nDropItem = row;
    UpdateWindow();
}

void MCDragDropListCtrl::OnLButtonDown(UINT, CPoint point)
{
    m_bPressed = true;
    m_ptPress = point;
    Default();
}

void MCDragDropListCtrl::StopScrollTimer()
{
    if (m_nScrollTimer) KillTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    m_nScrollDirection = 0;
}

void MCDragDropListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // The distance is the sum of both axes: with a threshold of 10, 6 across and 4 down start a
    // drag. The press must also have hit a selected row.
    if (!m_bDragging && m_bPressed && (flags & 0x1) &&
        (std::abs(point.x - m_ptPress.x) + std::abs(point.y - m_ptPress.y)) >=
            QApplication::startDragDistance() &&
        HitTest(m_ptPress) >= 0 && GetItemState(HitTest(m_ptPress), LVIS_SELECTED))
        OnBeginDrag();
    if (!m_bDragging)
    {
        StopScrollTimer();
        if (!(flags & 0x1)) m_bPressed = false;
        Default();
        return;
    }
    EndEdit();
    CRect client;
    GetClientRect(&client);
    if (point.y >= client.top && point.y < client.bottom && point.x >= client.left && point.x < client.right)
        SelectDropTarget(HitTest(CPoint(8, point.y)));
    const int headerBottom = client.top + GetHeaderCtrl()->GetHeight();
    if (point.y < headerBottom)
    {
        m_nScrollDirection = 1;
        // A running timer is left alone; restarting it on every move would keep putting off the
        // next tick.
        if (!m_nScrollTimer) m_nScrollTimer = SetTimer(1, 100);
    }
    else if (point.y > client.bottom)
    {
        m_nScrollDirection = 2;
        if (!m_nScrollTimer) m_nScrollTimer = SetTimer(1, 100);
    }
    else
        StopScrollTimer();
}

void MCDragDropListCtrl::OnTimer(UINT_PTR id)
{
    if (id != 1 || !m_bDragging || m_nScrollDirection == 0) return;
    // Each tick moves the target one row, up for direction 1 and down for 2, and stops changing it
    // at either end.
    const int target = m_nDropItem + (m_nScrollDirection == 1 ? -1 : 1);
    if (target < 0 || target >= GetItemCount()) return;
    EnsureVisible(target);
    SelectDropTarget(target);
}

void MCDragDropListCtrl::OnLButtonUp(UINT, CPoint)
{
    m_bPressed = false;
    if (!m_bDragging)
    {
        Default();
        return;
    }
    StopScrollTimer();
    if (GetWidget()) GetWidget()->releaseMouse();
    // Cleared before the rows move, so timer ticks and moves no longer count as part of a drag.
    m_bDragging = false;
    DropItems();
}

// Moves each row by inserting a copy and deleting the source, correcting the remaining indices
// after both steps. With A B C D, dragging A and B onto D starts at insert = 4. A is copied to 4
// and row 0 deleted, so B's index drops from 1 to 0 and insert stays 4; B follows the same way,
// giving C D A B.
void MCDragDropListCtrl::DropItems()
{
    if (m_nPrevDropItem >= 0 && m_nPrevDropItem < GetItemCount())
        SetItemState(m_nPrevDropItem, m_bPrevDropSelected ? LVIS_SELECTED : 0,
                     LVIS_SELECTED | LVIS_DROPHILITED);
    const int count = GetItemCount();
    int insert = m_nDropItem + 1;
    if (insert < 0 || insert > count) insert = count;
    const int columns = std::max(GetColumnCount(), 1);
    std::vector<int> positions(m_vDragItems.begin(), m_vDragItems.end());
    for (size_t k = 0; k < positions.size(); ++k)
    {
        int src = positions[k];
        if (src < 0 || src >= GetItemCount()) continue;
        const CString first = GetItemText(src, 0).Left(1023);
        const UINT_PTR data = GetItemData(src);
        // The moved row arrives unselected and without the drop mark.
        const UINT state = GetItemState(src, ~0u) & ~(LVIS_SELECTED | LVIS_DROPHILITED);
        const BOOL check = GetCheck(src);
        const int at = InsertItem(insert, first);
        SetItemData(at, data);
        SetItemState(at, state, ~0u);
        // Set after the full-mask state write, so that write cannot replace the check mark.
        SetCheck(at, check);
        // A copy placed at or above the source pushes the source down one row, and the text is
        // still read from there.
        if (at <= src) ++src;
        for (size_t j = k + 1; j < positions.size(); ++j)
            if (positions[j] >= at) ++positions[j];
        for (int c = 1; c < columns; ++c)
            SetItemText(at, c, GetItemText(src, c));
        DeleteItem(src);
        for (size_t j = k + 1; j < positions.size(); ++j)
            if (positions[j] > src) --positions[j];
        // The next row goes right below this one. Deleting a source above the copy moves the copy
        // up by one: src 0 and at 4 leave it at 3, so insert is 4.
        insert = (src < at ? at - 1 : at) + 1;
    }
    if (m_dwSavedStyle)
    {
        if (auto* view = qobject_cast<QAbstractItemView*>(GetWidget()))
            view->setSelectionMode(QAbstractItemView::SingleSelection);
        m_dwSavedStyle = 0;
    }
    m_vDragItems.clear();
    m_nDropItem = -1;
    m_nPrevDropItem = -1;
}
