// The rows of the frame marking table: one per frame of a file, numbered, with "Selected" on the marked ones.
#pragma once

#include "NSTableView.h"

#include <vector>

class TableSelectFrames : public NSTableViewDataSource
{
  public:
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "#" and "Frame" the row, "Status" "Selected" on a marked row; empty otherwise.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

    // The table's own copy of the marks, one per row: 1 marked, 0 not.
    std::vector<signed char> vSelected;
};
