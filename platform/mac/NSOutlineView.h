// An outline view that asks its data source for the children of each item (null is the invisible
// top): rows are the shown items in order, a chosen column carries the disclosure triangles, and
// check-box columns and multiple selection work as in the table view.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSObject.h"
#include "NSTableColumn.h"

#include <QTreeView>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class NSOutlineView;

class NSOutlineViewDataSource
{
  public:
    virtual ~NSOutlineViewDataSource() = default;
    // item null: the top level.
    virtual NSInteger outlineView_numberOfChildrenOfItem(NSOutlineView* view, NSObject* item) = 0;
    virtual NSObject* outlineView_child_ofItem(NSOutlineView* view, NSInteger index, NSObject* item) = 0;
    virtual bool outlineView_isItemExpandable(NSOutlineView* view, NSObject* item) = 0;
    virtual QVariant outlineView_objectValueForTableColumn_byItem(NSOutlineView* view, NSTableColumn* column,
                                                                  NSObject* item) = 0;
    // A check box was clicked: the new state as a number (1 on, 0 off).
    virtual void outlineView_setObjectValue_forTableColumn_byItem(NSOutlineView*, const QVariant&,
                                                                  NSTableColumn*, NSObject*)
    {
    }
};

class NSOutlineViewDelegate
{
  public:
    virtual ~NSOutlineViewDelegate() = default;
    virtual void outlineViewSelectionDidChange(NSOutlineView*) {}
    virtual void outlineView_willDisplayCell_forTableColumn_item(NSOutlineView*, NSCellAppearance&,
                                                                 NSTableColumn*, NSObject*)
    {
    }
};

class NSOutlineView : public QTreeView
{

  public:
    // A .ui file gives the columns as string-list properties (see NSTableColumnList):
    // "columnIdentifiers", "columnTitles", "checkBoxColumns"; also "allowsMultipleSelection" and, for
    // outlines, "outlineColumn" (the identifier of the column that shows the hierarchy).
    explicit NSOutlineView(QWidget* parent = nullptr);
    ~NSOutlineView() override;

    // Neither is owned.
    void setDataSource(NSOutlineViewDataSource* dataSource);
    NSOutlineViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(NSOutlineViewDelegate* delegate) { m_delegate = delegate; }
    NSOutlineViewDelegate* delegate() const { return m_delegate; }

    std::vector<NSTableColumn*> tableColumns() const { return m_columns.all(); }
    NSInteger numberOfColumns() const { return m_columns.count(); }
    NSTableColumn* tableColumnWithIdentifier(const NSString& identifier) const;
    NSInteger columnWithIdentifier(const NSString& identifier) const;
    NSTableColumn* tableColumnWithTitle(const NSString& title) const;
    NSInteger columnWithTitle(const NSString& title) const;
    void addTableColumn(NSTableColumn* column);
    void removeTableColumn(NSTableColumn* column);
    NSTableColumn* outlineTableColumn() const;
    void setOutlineTableColumn(NSTableColumn* column);

    // Asks the data source for the whole tree again. Items still present keep their expanded state;
    // the selected rows that still exist stay selected.
    void reloadData();

    // Rows are the items shown, top to bottom (children of collapsed items are not rows).
    NSInteger numberOfRows() const;
    // Null outside the rows (and for a row whose item is null).
    NSObject* itemAtRow(NSInteger row) const;
    // -1 when the item is not shown.
    NSInteger rowForItem(const NSObject* item) const;
    // 0 for the top level's items; -1 outside.
    NSInteger levelForRow(NSInteger row) const;
    NSInteger levelForItem(const NSObject* item) const;
    NSObject* parentForItem(const NSObject* item) const;

    bool isExpandable(const NSObject* item) const;
    bool isItemExpanded(const NSObject* item) const;
    // Null expands (or collapses) every item of the top level.
    void expandItem(const NSObject* item, bool expandChildren = false);
    void collapseItem(const NSObject* item, bool collapseChildren = false);

    NSInteger selectedRow() const;
    NSIndexSet selectedRowIndexes() const;
    NSInteger numberOfSelectedRows() const { return NSInteger(selectedRowIndexes().count()); }
    bool isRowSelected(NSInteger row) const;
    void selectRowIndexes_byExtendingSelection(const NSIndexSet& rows, bool extend);
    void deselectRow(NSInteger row);
    void deselectAll();
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool allow);

    void scrollRowToVisible(NSInteger row);
    QRect rectOfRow(NSInteger row) const;
    QRect frameOfCellAtColumn_row(NSInteger column, NSInteger row) const;
    NSInteger rowAtPoint(QPoint point) const;
    NSInteger columnAtPoint(QPoint point) const;
    NSInteger clickedRow() const { return m_clickedRow; }
    NSInteger clickedColumn() const { return m_clickedColumn; }

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setDoubleAction(std::function<void()> action) { m_doubleAction = std::move(action); }
    void setSelectionDidChangeAction(std::function<void()> action) { m_selectionAction = std::move(action); }

    // The cell's text as shown (empty for check boxes); the check box's state (-1 for other cells).
    NSString textAtColumn_row(NSInteger column, NSInteger row) const;
    int checkStateAtColumn_row(NSInteger column, NSInteger row) const;

    QStringList columnIdentifiers() const { return m_columns.identifiers(); }
    void setColumnIdentifiers(const QStringList& v);
    QStringList columnTitles() const { return m_columns.titles(); }
    void setColumnTitles(const QStringList& v);
    QStringList checkBoxColumns() const { return m_columns.checkBoxIdentifiers(); }
    void setCheckBoxColumns(const QStringList& v);
    QString outlineColumn() const { return m_outlineIdentifier; }
    void setOutlineColumn(const QString& identifier);

    // Where a check-box cell's box is drawn, in the viewport's coordinates (for synthetic clicks).
    QRect checkBoxFrameAtColumn_row(NSInteger column, NSInteger row) const;

  protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    class Model;
    friend class Model;
    void ColumnsChanged();
    void SelectionChanged();
    // The shown rows' model indexes, top to bottom.
    std::vector<QModelIndex> Rows() const;
    QModelIndex IndexOfItem(const NSObject* item) const;

    NSTableColumnList m_columns;
    QString m_outlineIdentifier;
    std::unique_ptr<Model> m_model;
    NSOutlineViewDataSource* m_dataSource = nullptr;
    NSOutlineViewDelegate* m_delegate = nullptr;
    NSInteger m_clickedRow = -1;
    NSInteger m_clickedColumn = -1;
    bool m_reloading = false;
    std::function<void()> m_action, m_doubleAction, m_selectionAction;
};
