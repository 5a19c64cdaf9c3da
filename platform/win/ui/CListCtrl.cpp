/*
 * Runs a report list on a QTreeWidget in which a top-level item is a row, and the row's data,
 * state bits and check mark sit in item roles of column 0. Methods look the widget up through Tree
 * and, when there is none, return FALSE, 0, -1 or an empty string. The widget property qm_columns
 * holds the logical column count, which can be 0 while the Qt tree still has one column. Column
 * edits rewrite headings, widths and row texts together and record the new count last.
 */
#include "CListCtrl.h"

#include "QtConvert.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

namespace
{
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
constexpr int kCheckRole = Qt::UserRole + 3;

QTreeWidget* Tree(const CWnd* w)
{
    return qobject_cast<QTreeWidget*>(w->GetWidget());
}

// The range check here lets callers pass a row index unchecked and treat null as "no such row".
QTreeWidgetItem* Item(const CWnd* w, int index)
{
    QTreeWidget* t = Tree(w);
    return t && index >= 0 && index < t->topLevelItemCount() ? t->topLevelItem(index) : nullptr;
}

// An unset property converts to 0, so a fresh widget counts as having no columns even though Qt
// gives it one.
int Columns(const QTreeWidget* t)
{
    return t->property("qm_columns").toInt();
}
} // namespace

int CHeaderCtrl::GetItemCount() const
{
    return m_list.GetColumnCount();
}

int CHeaderCtrl::GetHeight() const
{
    QTreeWidget* t = Tree(&m_list);
    return t && !t->isHeaderHidden() ? t->header()->height() : 0;
}

void CListCtrl::PreSubclassWindow()
{
    // A count already on the widget is kept, so attaching to a tree that has columns does not
    // forget them.
    if (QTreeWidget* t = Tree(this))
        if (!t->property("qm_columns").isValid()) t->setProperty("qm_columns", 0);
}

int CListCtrl::GetColumnCount() const
{
    QTreeWidget* t = Tree(this);
    return t ? Columns(t) : 0;
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int, int width, int)
{
    QTreeWidget* t = Tree(this);
    if (!t || column < 0) return -1;
    const int n = Columns(t);
    // A position past the end appends: with 3 columns, 10 becomes 3.
    column = std::min(column, n);
    QStringList headings;
    std::vector<int> widths;
    // Headings and widths are saved while the old indices still hold, then written back as a whole
    // once the column count has changed.
    for (int c = 0; c < n; ++c)
    {
        headings << t->headerItem()->text(c);
        widths.push_back(t->columnWidth(c));
    }
    headings.insert(column, ToQString(heading));
    widths.insert(widths.begin() + column, width < 0 ? 100 : width);
    t->setColumnCount(n + 1);
    for (int i = 0; i < t->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* it = t->topLevelItem(i);
        // Works from the right so that no text is overwritten before it is copied: with n 3 and
        // column 1, text 2 goes to 3, then 1 to 2, and column 1 is blanked. Row data, state and
        // check stay in the roles of column 0 and do not move.
        for (int c = n; c > column; --c)
            it->setText(c, it->text(c - 1));
        it->setText(column, QString());
    }
    t->setHeaderLabels(headings);
    for (int c = 0; c <= n; ++c)
        t->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    t->setProperty("qm_columns", n + 1);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    QTreeWidget* t = Tree(this);
    if (!t) return FALSE;
    const int n = Columns(t);
    if (column < 0 || column >= n) return FALSE;
    QStringList headings;
    std::vector<int> widths;
    for (int c = 0; c < n; ++c)
        if (c != column)
        {
            headings << t->headerItem()->text(c);
            widths.push_back(t->columnWidth(c));
        }
    for (int i = 0; i < t->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* it = t->topLevelItem(i);
        // Works from the left, the opposite of InsertColumn: with n 3 and column 0, text 1 goes to
        // 0, then 2 to 1.
        for (int c = column; c + 1 < n; ++c)
            it->setText(c, it->text(c + 1));
    }
    // Removing the last logical column leaves the Qt tree one column with a blank heading, while
    // qm_columns drops to 0.
    t->setColumnCount(std::max(n - 1, 1));
    t->setHeaderLabels(headings.isEmpty() ? QStringList{QString()} : headings);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        t->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    t->setProperty("qm_columns", n - 1);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTreeWidget* t = Tree(this);
    // Checked against the logical count, so the column Qt keeps in an empty list reports width 0.
    return t && column >= 0 && column < Columns(t) ? t->columnWidth(column) : 0;
}

CString CListCtrl::GetColumnHeading(int column) const
{
    QTreeWidget* t = Tree(this);
    return t && column >= 0 && column < Columns(t) ? FromQString(t->headerItem()->text(column)) : CString();
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* t = Tree(this);
    return t ? t->topLevelItemCount() : 0;
}

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    QTreeWidget* t = Tree(this);
    if (!t) return -1;
    // An index out of range lands at the nearer end, so -3 becomes 0; the index returned is the
    // one really used.
    item = std::clamp(item, 0, t->topLevelItemCount());
    auto* it = new QTreeWidgetItem();
    it->setText(0, ToQString(text));
    // Replaces Qt's default flags and leaves out ItemIsUserCheckable, so the view does not toggle
    // a check box by itself on a click.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    t->insertTopLevelItem(item, it);
    return item;
}

BOOL CListCtrl::DeleteItem(int item)
{
    QTreeWidget* t = Tree(this);
    if (!Item(this, item)) return FALSE;
    // takeTopLevelItem hands ownership to the caller, so the row has to be deleted here. Rows
    // below it move up by one index.
    delete t->takeTopLevelItem(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    if (QTreeWidget* t = Tree(this))
    {
        t->clear();
        return TRUE;
    }
    return FALSE;
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    QTreeWidgetItem* it = Item(this, item);
    // Column 0 stays writable while the list has no columns, matching InsertItem, which puts its
    // text there.
    if (!it || subItem < 0 || subItem >= std::max(GetColumnCount(), 1)) return FALSE;
    it->setText(subItem, ToQString(text));
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    QTreeWidgetItem* it = Item(this, item);
    return it && subItem >= 0 ? FromQString(it->text(subItem)) : CString();
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    QTreeWidgetItem* it = Item(this, item);
    if (!it) return 0;
    // Qt decides what is selected, since the user can change it without going through
    // SetItemState. The stored bit may be stale, so it is cleared and set again from isSelected.
    UINT state = it->data(0, kStateRole).toUInt() & ~LVIS_SELECTED;
    if (it->isSelected()) state |= LVIS_SELECTED;
    return state & mask;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    QTreeWidget* t = Tree(this);
    if (!t) return FALSE;
    auto apply = [&](QTreeWidgetItem* it)
    {
        const UINT old = it->data(0, kStateRole).toUInt();
        // Bits outside the mask survive: old 0x1 with state 0x8 and mask 0x8 gives 0x9.
        it->setData(0, kStateRole, (old & ~mask) | (state & mask));
        if (mask & LVIS_SELECTED) it->setSelected(state & LVIS_SELECTED);
        // The drop highlight is painted cell by cell; the empty brush gives each cell its default
        // background back.
        if (mask & LVIS_DROPHILITED)
            for (int c = 0; c < std::max(GetColumnCount(), 1); ++c)
                it->setBackground(c, (state & LVIS_DROPHILITED) ? t->palette().highlight() : QBrush());
    };
    // Row -1 means all rows, and succeeds even when the list is empty.
    if (item == -1)
    {
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            apply(t->topLevelItem(i));
        return TRUE;
    }
    QTreeWidgetItem* it = Item(this, item);
    if (!it) return FALSE;
    apply(it);
    return TRUE;
}

UINT_PTR CListCtrl::GetItemData(int item) const
{
    QTreeWidgetItem* it = Item(this, item);
    // A result of 0 can mean no such row, no data set, or a stored 0.
    return it ? static_cast<UINT_PTR>(it->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CListCtrl::SetItemData(int item, UINT_PTR data)
{
    QTreeWidgetItem* it = Item(this, item);
    if (!it) return FALSE;
    it->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

BOOL CListCtrl::GetCheck(int item) const
{
    QTreeWidgetItem* it = Item(this, item);
    return it && it->data(0, kCheckRole).toBool();
}

BOOL CListCtrl::SetCheck(int item, BOOL check)
{
    QTreeWidgetItem* it = Item(this, item);
    if (!it) return FALSE;
    it->setData(0, kCheckRole, check != FALSE);
    // The role is written in either case and is what GetCheck reads; the visible box is touched
    // only under the check box style.
    if (GetExtendedStyle() & LVS_EX_CHECKBOXES) it->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    // The search starts after the given row, so -1 starts at the top and the last result continues
    // the walk. With rows 2 and 5 selected, -1 gives 2, 2 gives 5, and 5 gives -1. Without
    // LVNI_SELECTED the next row matches whatever its state.
    for (int i = start + 1; i < GetItemCount(); ++i)
        if (!(flags & LVNI_SELECTED) || GetItemState(i, LVIS_SELECTED)) return i;
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    UINT n = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        n += GetItemState(i, LVIS_SELECTED) ? 1 : 0;
    return n;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return GetWidget() ? GetWidget()->property("qm_lvex").toUInt() : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    QTreeWidget* t = Tree(this);
    if (!t) return 0;
    // Read before the property is overwritten, as the caller gets the former style back.
    const DWORD old = GetExtendedStyle();
    t->setProperty("qm_lvex", static_cast<uint>(style));
    t->setSelectionBehavior((style & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                           : QAbstractItemView::SelectItems);
    t->setStyleSheet((style & LVS_EX_GRIDLINES)
                         ? QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }")
                         : QString());
    return old;
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, CRect& rect) const
{
    QTreeWidget* t = Tree(this);
    QTreeWidgetItem* it = Item(this, item);
    if (!t || !it || subItem < 0 || subItem >= std::max(GetColumnCount(), 1)) return FALSE;
    QRect r = t->visualItemRect(it);
    // visualItemRect supplies the vertical extent; the horizontal one comes from the header, whose
    // viewport position already accounts for sideways scrolling. The left edge goes first because
    // setWidth measures from it.
    r.setLeft(t->header()->sectionViewportPosition(subItem));
    r.setWidth(t->columnWidth(subItem));
    // Qt gives viewport coordinates; adding the viewport's offset turns them into coordinates of
    // the whole control, header included. HitTest subtracts the same offset, so the two must
    // change together.
    r.translate(t->viewport()->pos());
    rect = FromQRect(r);
    return TRUE;
}

BOOL CListCtrl::GetItemRect(int item, CRect& rect) const
{
    QTreeWidget* t = Tree(this);
    QTreeWidgetItem* it = Item(this, item);
    if (!t || !it) return FALSE;
    rect = FromQRect(t->visualItemRect(it).translated(t->viewport()->pos()));
    return TRUE;
}

int CListCtrl::HitTest(CPoint point) const
{
    QTreeWidget* t = Tree(this);
    if (!t) return -1;
    const QPoint inViewport = QPoint(point.x, point.y) - t->viewport()->pos();
    QTreeWidgetItem* it = t->itemAt(inViewport);
    // A point that meets no row, such as the space below the last one, gives -1.
    return it ? t->indexOfTopLevelItem(it) : -1;
}

int CListCtrl::GetTopIndex() const
{
    QTreeWidget* t = Tree(this);
    if (!t) return 0;
    // Takes the row under a point just inside the viewport's top left corner; an empty list gives
    // 0, not -1.
    QTreeWidgetItem* it = t->itemAt(QPoint(1, 1));
    return it ? t->indexOfTopLevelItem(it) : 0;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    QTreeWidget* t = Tree(this);
    QTreeWidgetItem* it = Item(this, item);
    if (!t || !it) return FALSE;
    t->scrollToItem(it);
    return TRUE;
}

BOOL CListCtrl::Scroll(CSize size)
{
    QTreeWidget* t = Tree(this);
    if (!t) return FALSE;
    // Vertical amounts are in pixels; the list moves by whole rows.
    const int rowHeight =
        t->topLevelItemCount() ? std::max(1, t->visualItemRect(t->topLevelItem(0)).height()) : 1;
    QScrollBar* bar = t->verticalScrollBar();
    // Part rows round away from zero, so that a small amount still moves the list: with rows 20
    // high, 30 gives 2, -30 gives -2 and 40 gives 2.
    const int rows = size.cy / rowHeight + (size.cy % rowHeight != 0 ? (size.cy > 0 ? 1 : -1) : 0);
    // The scroll bar counts rows in ScrollPerItem mode and pixels otherwise, so the unit added has
    // to follow the mode.
    bar->setValue(bar->value() +
                  (t->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? rows : size.cy));
    t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->value() + size.cx);
    return TRUE;
}
