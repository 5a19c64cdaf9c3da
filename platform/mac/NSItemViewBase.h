// What the table and the outline view share over the Qt view each stands on (QTableView, QTreeView):
// the columns and their lookups, the .ui file's column properties, row selection by index, the
// clicked row and column, and the mouse handling that sends the single- and double-click actions.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSTableColumn.h"

#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QEvent;
class QMouseEvent;
class QWidget;

// How the models of both views answer for a column's cells and its header.
struct NSItemCells
{
    // The display and check-state roles carry a cell's object; the background and foreground roles
    // the colours the delegate gives it.
    static bool IsValueRole(int role) { return role == Qt::DisplayRole || role == Qt::CheckStateRole; }
    static bool IsColourRole(int role) { return role == Qt::BackgroundRole || role == Qt::ForegroundRole; }
    // The object as the column shows it: text, or the check box on for a non-zero number; nothing for
    // the role the column does not show, for which the data source is not asked.
    static QVariant ShownValue(const NSTableColumn& column, int role,
                               const std::function<QVariant()>& object);
    static QVariant Colour(const NSCellAppearance& cell, int role);
    // A check box clicked to the given state: the number the data source is handed (1 on, 0 off).
    static int CheckedNumber(const QVariant& state) { return state.toInt() == Qt::Checked ? 1 : 0; }
    static Qt::ItemFlags Flags(const NSTableColumn* column);
    // The header shows the title in the interface language; data sources keep picking cells by the
    // title as the .ui file gives it.
    static QVariant HeaderTitle(const NSTableColumn* column, Qt::Orientation orientation, int role);
};

// DataSource and Delegate: the view's own protocols, which its model asks.
template <class View, class DataSource, class Delegate> class NSItemViewBase : public View
{
  public:
    // A .ui file gives the columns as string-list properties (see NSTableColumnList):
    // "columnIdentifiers", "columnTitles", "checkBoxColumns"; also "allowsMultipleSelection".
    explicit NSItemViewBase(QWidget* parent);

    // Neither is owned; both must outlive the view or be reset first. A new data source is asked at once.
    void setDataSource(DataSource* dataSource);
    DataSource* dataSource() const { return m_dataSource; }
    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    Delegate* delegate() const { return m_delegate; }
    // Asks the data source again; the selected rows that still exist stay selected.
    virtual void reloadData() = 0;

    // Columns, in display order; the view owns them.
    std::vector<NSTableColumn*> tableColumns() const { return m_columns.all(); }
    NSInteger numberOfColumns() const { return m_columns.count(); }
    NSTableColumn* tableColumnWithIdentifier(const NSString& identifier) const;
    NSInteger columnWithIdentifier(const NSString& identifier) const;
    NSTableColumn* tableColumnWithTitle(const NSString& title) const;
    NSInteger columnWithTitle(const NSString& title) const;
    // Takes the column over.
    void addTableColumn(NSTableColumn* column);
    void removeTableColumn(NSTableColumn* column);

    virtual NSIndexSet selectedRowIndexes() const = 0;
    // The last selected row (the highest when several are), -1 when none.
    NSInteger selectedRow() const;
    NSInteger numberOfSelectedRows() const { return NSInteger(selectedRowIndexes().count()); }
    // Rows outside the view are ignored; without multiple selection only the last index counts.
    virtual void selectRowIndexes_byExtendingSelection(const NSIndexSet& rows, bool extend) = 0;
    void deselectRow(NSInteger row);
    void deselectAll();
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool allow);

    void scrollRowToVisible(NSInteger row);
    // Places in the viewport's coordinates (null rectangles outside the rows and columns).
    QRect rectOfRow(NSInteger row) const;
    QRect frameOfCellAtColumn_row(NSInteger column, NSInteger row) const;
    virtual NSInteger rowAtPoint(QPoint point) const = 0;
    NSInteger columnAtPoint(QPoint point) const;
    // The row and column of the click being handled, -1 outside one.
    NSInteger clickedRow() const { return m_clickedRow; }
    NSInteger clickedColumn() const { return m_clickedColumn; }

    // Target-action: a click and a double click on a row; each selection change.
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setDoubleAction(std::function<void()> action) { m_doubleAction = std::move(action); }
    void setSelectionDidChangeAction(std::function<void()> action) { m_selectionAction = std::move(action); }

    // The cell's text as shown (empty for check boxes).
    NSString textAtColumn_row(NSInteger column, NSInteger row) const;

    QStringList columnIdentifiers() const { return m_columns.identifiers(); }
    void setColumnIdentifiers(const QStringList& v);
    QStringList columnTitles() const { return m_columns.titles(); }
    void setColumnTitles(const QStringList& v);
    QStringList checkBoxColumns() const { return m_columns.checkBoxIdentifiers(); }
    void setCheckBoxColumns(const QStringList& v);

    // Where a check-box cell's box is drawn, in the viewport's coordinates (for synthetic clicks).
    QRect checkBoxFrameAtColumn_row(NSInteger column, NSInteger row) const;

  protected:
    bool event(QEvent* event) override;
    // A property a .ui file set on the view: the column lists and "allowsMultipleSelection" here.
    virtual void PropertyChanged(const QByteArray& name, const QVariant& value);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // The model's first cell of a shown row; invalid outside the rows.
    virtual QModelIndex RowIndex(NSInteger row) const = 0;
    // Invalid outside the rows and columns.
    QModelIndex CellIndex(NSInteger column, NSInteger row) const;
    // The model's reset around a change of the column list.
    virtual void ResetModel(const std::function<void()>& change) = 0;
    // After the columns or their settings changed: the view's own widths and markings.
    virtual void ColumnsChanged() = 0;
    // Selects the rows given by their first cells, in ascending order; without multiple selection only
    // the last one.
    void SelectRowCells(std::vector<QModelIndex> rows, bool extend);

    NSTableColumnList m_columns;
    DataSource* m_dataSource = nullptr;
    Delegate* m_delegate = nullptr;
    NSInteger m_clickedRow = -1;
    NSInteger m_clickedColumn = -1;
    bool m_reloading = false;
    std::function<void()> m_action, m_doubleAction, m_selectionAction;

  private:
    void ChangeColumns(const std::function<void()>& change);
};
