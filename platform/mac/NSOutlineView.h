// An outline view that asks its data source for the children of each item (null is the invisible
// top): rows are the shown items in order, a chosen column carries the disclosure triangles, and
// check-box columns and multiple selection work as in the table view.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSItemViewBase.h"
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

extern template class NSItemViewBase<QTreeView, NSOutlineViewDataSource, NSOutlineViewDelegate>;

class NSOutlineView : public NSItemViewBase<QTreeView, NSOutlineViewDataSource, NSOutlineViewDelegate>
{

  public:
    // Besides the column properties of NSItemViewBase, a .ui file may give "outlineColumn": the
    // identifier of the column that shows the hierarchy.
    explicit NSOutlineView(QWidget* parent = nullptr);
    ~NSOutlineView() override;

    // The data source, delegate, columns, selection, cell places, clicks and actions: see NSItemViewBase.
    NSTableColumn* outlineTableColumn() const;
    void setOutlineTableColumn(NSTableColumn* column);

    // Asks the data source for the whole tree again. Items still present keep their expanded state;
    // the selected rows that still exist stay selected.
    void reloadData() override;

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

    NSIndexSet selectedRowIndexes() const override;
    bool isRowSelected(NSInteger row) const;
    void selectRowIndexes_byExtendingSelection(const NSIndexSet& rows, bool extend) override;
    NSInteger rowAtPoint(QPoint point) const override;

    // The check box's state (-1 for other cells).
    int checkStateAtColumn_row(NSInteger column, NSInteger row) const;

    QString outlineColumn() const { return m_outlineIdentifier; }
    void setOutlineColumn(const QString& identifier);

  protected:
    void PropertyChanged(const QByteArray& name, const QVariant& value) override;
    QModelIndex RowIndex(NSInteger row) const override;
    void ResetModel(const std::function<void()>& change) override;
    void ColumnsChanged() override;

  private:
    class Model;
    friend class Model;
    void SelectionChanged();
    // The shown rows' model indexes, top to bottom.
    std::vector<QModelIndex> Rows() const;
    QModelIndex IndexOfItem(const NSObject* item) const;

    QString m_outlineIdentifier;
    std::unique_ptr<Model> m_model;
};
