/*
 * Holds the column, selection and click handling that the table and outline views have in common.
 * Column edits, from code or from a .ui file's dynamic properties, pass through ChangeColumns,
 * which resets the model around the edit and then lets the view adjust. Row numbers become model
 * indexes through the subclass's RowIndex, and selection, geometry and cell text are worked out
 * from those. Mouse handlers record the clicked cell before an action runs and clear it
 * afterwards, so actions can read it only while they run.
 */
#include "NSItemViewBase.h"

#include "NSBundle.h"
#include "NSOutlineView.h"
#include "NSTableView.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

// Expects one of the two value roles, since any role other than display ends in the check-state
// answer. A text column asked for its check state gets an empty value, so Qt draws no box there.
QVariant NSItemCells::ShownValue(const NSTableColumn& column, int role,
                                 const std::function<QVariant()>& object)
{
    if ((role == Qt::CheckStateRole) != column.hasCheckBoxCell()) return {};
    const QVariant value = object();
    if (role == Qt::DisplayRole) return value.toString();
    // The object is read as an integer: 1 and -1 show a checked box, while 0, an empty value or
    // text that is no number shows an unchecked one.
    return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
}

// An empty answer leaves the view to its own palette, so a cell without a valid colour looks like
// any ordinary one. A background also needs drawsBackground; a colour alone is not enough.
QVariant NSItemCells::Colour(const NSCellAppearance& cell, int role)
{
    if (role == Qt::BackgroundRole && cell.drawsBackground && cell.backgroundColor.isValid())
        return cell.backgroundColor;
    if (role == Qt::ForegroundRole && cell.textColor.isValid()) return cell.textColor;
    return {};
}

// A null column still gives an enabled, selectable cell, just without a check box.
Qt::ItemFlags NSItemCells::Flags(const NSTableColumn* column)
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column && column->hasCheckBoxCell()) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant NSItemCells::HeaderTitle(const NSTableColumn* column, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return column ? QVariant(NSBundle::localizedLabelForKey(column->title())) : QVariant();
}

template <class View, class DataSource, class Delegate>
NSItemViewBase<View, DataSource, Delegate>::NSItemViewBase(QWidget* parent) : View(parent)
{
}

template <class View, class DataSource, class Delegate>
NSTableColumn*
NSItemViewBase<View, DataSource, Delegate>::tableColumnWithIdentifier(const NSString& identifier) const
{
    return m_columns.at(m_columns.indexWithIdentifier(identifier));
}

template <class View, class DataSource, class Delegate>
NSInteger NSItemViewBase<View, DataSource, Delegate>::columnWithIdentifier(const NSString& identifier) const
{
    return m_columns.indexWithIdentifier(identifier);
}

template <class View, class DataSource, class Delegate>
NSTableColumn* NSItemViewBase<View, DataSource, Delegate>::tableColumnWithTitle(const NSString& title) const
{
    return m_columns.at(m_columns.indexWithTitle(title));
}

template <class View, class DataSource, class Delegate>
NSInteger NSItemViewBase<View, DataSource, Delegate>::columnWithTitle(const NSString& title) const
{
    return m_columns.indexWithTitle(title);
}

// The reload runs for null as well, so that rows of the previous source do not stay on show.
template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::setDataSource(DataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

// The change must run inside the reset, because the model's column count comes from the list being
// edited. ColumnsChanged comes last, as it works on the new columns.
template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::ChangeColumns(const std::function<void()>& change)
{
    ResetModel(change);
    ColumnsChanged();
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::addTableColumn(NSTableColumn* column)
{
    if (!column) return;
    // Ownership passes when the change runs, so ResetModel must call it exactly once: a second
    // call would give the same column two owners.
    ChangeColumns([&] { m_columns.add(std::unique_ptr<NSTableColumn>(column)); });
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::removeTableColumn(NSTableColumn* column)
{
    ChangeColumns([&] { m_columns.remove(column); });
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::setColumnIdentifiers(const QStringList& v)
{
    ChangeColumns([&] { m_columns.setIdentifiers(v); });
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::setColumnTitles(const QStringList& v)
{
    ChangeColumns([&] { m_columns.setTitles(v); });
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::setCheckBoxColumns(const QStringList& v)
{
    ChangeColumns([&] { m_columns.setCheckBoxIdentifiers(v); });
}

template <class View, class DataSource, class Delegate>
NSInteger NSItemViewBase<View, DataSource, Delegate>::selectedRow() const
{
    // With rows 2 and 5 selected this gives 5, whichever was clicked last.
    const NSIndexSet rows = selectedRowIndexes();
    return rows.count() ? NSInteger(rows.lastIndex()) : -1;
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::SelectRowCells(std::vector<QModelIndex> rows, bool extend)
{
    const bool multiple = allowsMultipleSelection();
    // Keeps the highest row: 2, 5 and 7 become just 7.
    if (!multiple && rows.size() > 1) rows.erase(rows.begin(), rows.end() - 1);
    // Each row is selected from its first cell to this column; with no columns the range stays at
    // column 0.
    const int last = std::max(0, int(m_columns.count()) - 1);
    QItemSelection selection;
    for (const QModelIndex& index : rows)
        selection.select(index, index.siblingAtColumn(last));
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // A single-selection view drops the old row even when asked to extend, otherwise two rows
    // would end up selected. An empty list without extend therefore clears the selection.
    if (!extend || !multiple) flags |= QItemSelectionModel::Clear;
    // Setting the current index can itself change the selection, so it comes before the select
    // call, which then settles the final rows. Extending leaves the current row where it was.
    if (!rows.empty() && !extend) this->setCurrentIndex(rows.back());
    this->selectionModel()->select(selection, flags);
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::deselectRow(NSInteger row)
{
    const QModelIndex index = RowIndex(row);
    if (!index.isValid()) return;
    // The Rows flag spreads the change from this one cell to the whole row.
    this->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::deselectAll()
{
    // Only the selection goes; Qt keeps the current index, so keyboard movement continues from the
    // same row.
    this->selectionModel()->clearSelection();
}

template <class View, class DataSource, class Delegate>
bool NSItemViewBase<View, DataSource, Delegate>::allowsMultipleSelection() const
{
    // Qt's selection mode is the only record of this setting; modes other than ExtendedSelection
    // count as single.
    return this->selectionMode() == QAbstractItemView::ExtendedSelection;
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::setAllowsMultipleSelection(bool allow)
{
    this->setSelectionMode(allow ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::scrollRowToVisible(NSInteger row)
{
    const QModelIndex index = RowIndex(row);
    if (index.isValid()) this->scrollTo(index);
}

// With three columns, 0 to 2 are accepted. The column is tested first, so a bad one never reaches
// RowIndex.
template <class View, class DataSource, class Delegate>
QModelIndex NSItemViewBase<View, DataSource, Delegate>::CellIndex(NSInteger column, NSInteger row) const
{
    if (column < 0 || column >= m_columns.count()) return {};
    const QModelIndex index = RowIndex(row);
    return index.isValid() ? index.siblingAtColumn(int(column)) : QModelIndex();
}

template <class View, class DataSource, class Delegate>
QRect NSItemViewBase<View, DataSource, Delegate>::rectOfRow(NSInteger row) const
{
    // Without columns there is no cell to measure, and the last column below would be -1.
    const QModelIndex index = m_columns.count() ? RowIndex(row) : QModelIndex();
    if (!index.isValid()) return {};
    // Joins the first and last cells: columns spanning 0-100 and 100-250 give a row 250 wide.
    return this->visualRect(index).united(
        this->visualRect(index.siblingAtColumn(int(m_columns.count()) - 1)));
}

template <class View, class DataSource, class Delegate>
QRect NSItemViewBase<View, DataSource, Delegate>::frameOfCellAtColumn_row(NSInteger column,
                                                                          NSInteger row) const
{
    const QModelIndex cell = CellIndex(column, row);
    return cell.isValid() ? this->visualRect(cell) : QRect();
}

template <class View, class DataSource, class Delegate>
NSInteger NSItemViewBase<View, DataSource, Delegate>::columnAtPoint(QPoint point) const
{
    // Both coordinates must hit a cell, so a point under a column but below the last row gives -1.
    const QModelIndex index = this->indexAt(point);
    return index.isValid() ? index.column() : -1;
}

template <class View, class DataSource, class Delegate>
NSString NSItemViewBase<View, DataSource, Delegate>::textAtColumn_row(NSInteger column, NSInteger row) const
{
    const QModelIndex cell = CellIndex(column, row);
    if (!cell.isValid()) return {};
    // Asks the model rather than the data source, so the text has passed through the same
    // conversion as on screen.
    return this->model()->data(cell, Qt::DisplayRole).toString();
}

template <class View, class DataSource, class Delegate>
QRect NSItemViewBase<View, DataSource, Delegate>::checkBoxFrameAtColumn_row(NSInteger column,
                                                                            NSInteger row) const
{
    const QModelIndex cell = CellIndex(column, row);
    if (!cell.isValid()) return {};
    QStyleOptionViewItem option;
    this->initViewItemOption(&option);
    option.rect = this->visualRect(cell);
    // The style reserves room for the box only when this feature is set. The column's own kind is
    // not checked, so a text cell also gets a rectangle.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return this->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::PropertyChanged(const QByteArray& name,
                                                                 const QVariant& value)
{
    if (name == "columnIdentifiers")
        setColumnIdentifiers(value.toStringList());
    else if (name == "columnTitles")
        setColumnTitles(value.toStringList());
    else if (name == "checkBoxColumns")
        setCheckBoxColumns(value.toStringList());
    else if (name == "allowsMultipleSelection")
        setAllowsMultipleSelection(value.toBool());
}

template <class View, class DataSource, class Delegate>
bool NSItemViewBase<View, DataSource, Delegate>::event(QEvent* event)
{
    // Qt sends this event after setProperty has stored a value under an undeclared name, so the
    // new value can be read back here. A removed property reads as invalid, which empties a column
    // list.
    if (event->type() == QEvent::DynamicPropertyChange)
    {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        PropertyChanged(name, this->property(name.constData()));
    }
    return View::event(event);
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::mousePressEvent(QMouseEvent* event)
{
    // Recorded before Qt handles the press, so that code reacting to the selection change can
    // already read the clicked cell.
    m_clickedRow = rowAtPoint(event->position().toPoint());
    m_clickedColumn = columnAtPoint(event->position().toPoint());
    // A click on a check box selects its row first, so the column's action reads that row; Qt's
    // own handling would give the press to the check box alone.
    if (NSTableColumn* column = m_columns.at(m_clickedColumn); column && column->hasCheckBoxCell())
        selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(m_clickedRow)}, false);
    View::mousePressEvent(event);
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt goes first, so a check box has toggled and the selection is final when the action runs.
    View::mouseReleaseEvent(event);
    // The row is the one pressed, even if the button is released elsewhere. No row is tested here,
    // so an action that needs one must check clickedRow. It must not delete the view, whose
    // members are written next.
    if (m_action && event->button() == Qt::LeftButton) m_action();
    m_clickedRow = m_clickedColumn = -1;
}

template <class View, class DataSource, class Delegate>
void NSItemViewBase<View, DataSource, Delegate>::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release of the first click has already cleared both fields, so they are looked up again
    // for the double-click action.
    m_clickedRow = rowAtPoint(event->position().toPoint());
    m_clickedColumn = columnAtPoint(event->position().toPoint());
    View::mouseDoubleClickEvent(event);
    if (m_doubleAction && event->button() == Qt::LeftButton) m_doubleAction();
    m_clickedRow = m_clickedColumn = -1;
}

// The member definitions live in this .cpp, so each view type needs its instantiation here; a
// further combination without one would fail to link.
template class NSItemViewBase<QTableView, NSTableViewDataSource, NSTableViewDelegate>;
template class NSItemViewBase<QTreeView, NSOutlineViewDataSource, NSOutlineViewDelegate>;
