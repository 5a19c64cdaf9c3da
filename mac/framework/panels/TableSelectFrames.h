// The rows of the frame marking table: one per frame of a file the series still shows, numbered in
// order, with "Selected" on the marked ones and "Hidden" on those Show/Hide Frames hid.
#pragma once

#include "NSTableView.h"

#include <vector>

class TableSelectFrames : public NSTableViewDataSource
{
  public:
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "#" and "Frame" the row, "Status" "Selected" on a marked row, "Hidden" on a hidden one (both:
    // "Selected, hidden"); empty otherwise.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

    // The table's own copy of the marks, one per frame of the file: 1 marked, 0 not.
    std::vector<signed char> vSelected;
    // The frame number each row shows the mark of; empty: row r is frame r of the file.
    std::vector<int> frames;
    // Per row, whether the frame is hidden from the views; empty: none is.
    std::vector<char> hidden;
};
