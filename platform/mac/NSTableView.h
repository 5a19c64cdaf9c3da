// A table view that asks its data source for rows and cells: columns picked by identifier or title,
// single or multiple row selection, check-box columns, and the single- and double-click actions.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSTableColumn.h"

#include <QTableView>
#include <QVariant>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <vector>

class NSTableView;

class NSTableViewDataSource
{
  public:
    virtual ~NSTableViewDataSource() = default;
    virtual NSInteger numberOfRowsInTableView(NSTableView* tableView) = 0;
    // The cell's object: a text, a number (check boxes read it as on or off), or nothing.
    virtual QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                             NSInteger row) = 0;
    // A check box was clicked: the new state as a number (1 on, 0 off).
    virtual void tableView_setObjectValue_forTableColumn_row(NSTableView*, const QVariant&, NSTableColumn*,
                                                             NSInteger)
    {
    }
};

class NSTableViewDelegate
{
  public:
    virtual ~NSTableViewDelegate() = default;
    virtual void tableViewSelectionDidChange(NSTableView*) {}
    virtual void tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance&, NSTableColumn*,
                                                              NSInteger)
    {
    }
};

class NSTableView : public QTableView
{

  public:
    // A .ui file gives the columns as string-list properties (see NSTableColumnList):
    // "columnIdentifiers", "columnTitles", "checkBoxColumns", "editableColumns" (text cells edited in
    // place, the edit handed to the data source); also "allowsMultipleSelection" and, for outlines,
    // "outlineColumn" (the identifier of the column that shows the hierarchy).
    explicit NSTableView(QWidget* parent = nullptr);
    ~NSTableView() override;

    // Neither is owned; both must outlive the view or be reset first.
    void setDataSource(NSTableViewDataSource* dataSource);
    NSTableViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(NSTableViewDelegate* delegate) { m_delegate = delegate; }
    NSTableViewDelegate* delegate() const { return m_delegate; }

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

    // Asks the data source again; the selected rows that still exist stay selected.
    void reloadData();
    // Widens each column whose header title (translated after the columns were made) does not fit.
    void sizeColumnsToFitTitles();
    // Gives each column the width its title and shown values need where the table has room, the last
    // column the rest; short of room, the widest of the other columns give way first (never below their
    // titles) so that the last column keeps what it needs as long as it can.
    void sizeColumnsToFitContents();
    // Sizes the columns so on every reload and whenever the table's width changes.
    void setSizesColumnsToFitContents(bool sizes);
    bool sizesColumnsToFitContents() const { return m_sizesToContents; }
    NSInteger numberOfRows() const { return m_rows; }

    // The last selected row (the highest when several are), -1 when none.
    NSInteger selectedRow() const;
    NSIndexSet selectedRowIndexes() const;
    NSInteger numberOfSelectedRows() const { return NSInteger(selectedRowIndexes().count()); }
    bool isRowSelected(NSInteger row) const;
    // Rows outside the table are ignored; without multiple selection only the last index counts.
    void selectRowIndexes_byExtendingSelection(const NSIndexSet& rows, bool extend);
    void deselectRow(NSInteger row);
    void deselectAll();
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool allow);

    void scrollRowToVisible(NSInteger row);
    // The point of the rows' whole extent shown at the visible area's top left (the clip view's bounds
    // origin); the view scrolls by pixels, so any point can be asked for.
    QPoint boundsOrigin() const;
    // Scrolls there, animated over a short time; the scroll bars clamp the point to the rows' extent.
    void animateBoundsOrigin(QPoint origin);
    bool isScrollAnimating() const;
    // Brings the row to the vertical middle of the visible area, animated, or as near as the top
    // allows; the horizontal position goes to the row's left edge. Rows outside the table are ignored.
    void scrollRowToMiddle(NSInteger row);
    // Places in the viewport's coordinates (null rectangles outside the table).
    QRect rectOfRow(NSInteger row) const;
    QRect frameOfCellAtColumn_row(NSInteger column, NSInteger row) const;
    NSInteger rowAtPoint(QPoint point) const;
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
    // Taking the keyboard focus selects nothing: only clicks, keys and the program select rows.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    class Model;
    friend class Model;
    void ColumnsChanged();
    void SelectionChanged();

    NSTableColumnList m_columns;
    std::unique_ptr<Model> m_model;
    NSTableViewDataSource* m_dataSource = nullptr;
    NSTableViewDelegate* m_delegate = nullptr;
    NSInteger m_rows = 0;
    NSInteger m_clickedRow = -1;
    NSInteger m_clickedColumn = -1;
    bool m_reloading = false;
    bool m_sizesToContents = false;
    std::function<void()> m_action, m_doubleAction, m_selectionAction;
    std::unique_ptr<QVariantAnimation> m_scrollAnimation;
};
