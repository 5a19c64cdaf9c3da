// The presets table of the level/window presets window: one row per preset of the shared list
// (title, level, window, told apart by the columns' header titles) and the moves that reorder it.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSTableView.h"
#include "NSTreeController.h"

class TableLevelWindow : public NSTreeController, public NSTableViewDataSource
{
  public:
    // Becomes the view's data source, reloads it and selects row 0 when the list is not empty.
    void awakeFromNib(NSTableView* view);
    void reloadData();
    NSUInteger count() const;
    NSIndexSet selectedRowIndexes() const;
    void selectLastRow();
    // Row 0 when row is below 2, else the row above.
    void selectPreviousOfRow(NSInteger row);

    // Around the first selected row; nothing without one. The list keeps its objects and length: the
    // titles and numbers are exchanged between them.
    void moveSelectionFirst();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionLast();

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "Title" a copy of the title, "Level" and "Window" the number as "%ld"; nothing for another
    // column or a row outside the list.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    QVariant objectValueForTableColumn_row(NSTableColumn* column, NSInteger row);

    NSTableView* tableView = nullptr;

  private:
    NSInteger FirstSelected() const;
    void ReloadSelecting(NSInteger row);
};
