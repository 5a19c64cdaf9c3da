// A table view that asks its data source for rows and cells: columns picked by identifier or title,
// single or multiple row selection, check-box columns, and the single- and double-click actions.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSItemViewBase.h"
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

extern template class NSItemViewBase<QTableView, NSTableViewDataSource, NSTableViewDelegate>;

class NSTableView : public NSItemViewBase<QTableView, NSTableViewDataSource, NSTableViewDelegate>
{

  public:
    // Besides the column properties of NSItemViewBase, a .ui file may give "editableColumns": text
    // cells edited in place, the edit handed to the data source.
    explicit NSTableView(QWidget* parent = nullptr);
    ~NSTableView() override;

    // The data source, delegate, columns, selection, cell places, clicks and actions: see NSItemViewBase.
    void reloadData() override;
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

    NSIndexSet selectedRowIndexes() const override;
    bool isRowSelected(NSInteger row) const;
    void selectRowIndexes_byExtendingSelection(const NSIndexSet& rows, bool extend) override;

    // The point of the rows' whole extent shown at the visible area's top left (the clip view's bounds
    // origin); the view scrolls by pixels, so any point can be asked for.
    QPoint boundsOrigin() const;
    // Scrolls there, animated over a short time; the scroll bars clamp the point to the rows' extent.
    void animateBoundsOrigin(QPoint origin);
    bool isScrollAnimating() const;
    // Brings the row to the vertical middle of the visible area, animated, or as near as the top
    // allows; the horizontal position goes to the row's left edge. Rows outside the table are ignored.
    void scrollRowToMiddle(NSInteger row);
    NSInteger rowAtPoint(QPoint point) const override;

  protected:
    // Taking the keyboard focus selects nothing: only clicks, keys and the program select rows.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex RowIndex(NSInteger row) const override;
    void ResetModel(const std::function<void()>& change) override;
    void ColumnsChanged() override;

  private:
    class Model;
    friend class Model;
    void SelectionChanged();

    std::unique_ptr<Model> m_model;
    NSInteger m_rows = 0;
    bool m_sizesToContents = false;
    std::unique_ptr<QVariantAnimation> m_scrollAnimation;
};
