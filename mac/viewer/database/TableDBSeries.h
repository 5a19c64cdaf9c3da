// The series result table of the database windows: its own copies of series rows, shown column by
// column (by identifier), rows tinted by the appearance and their parity; a double click opens the
// selected series through the table's owner.
#pragma once

#include "MacTypes.h"
#include "NSDBSeries.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <functional>
#include <vector>

class TableDBSeries : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    // Feeds the view; a double click on a row runs openSelected (the owner's open command).
    void awakeFromNib(NSTableView* view, std::function<void()> openSelected = {});
    // Replaces the rows by copies, reloads and selects row 0 alone (nothing without rows).
    void setResults(const std::vector<NSDBSeries>* results);
    NSTableView* getTableView() const { return tableViewSeries; }
    // Selects that row alone when it exists.
    void selectItem(NSInteger row);
    const std::vector<NSDBSeries>& results() const { return vcResultsSeries; }

    NSInteger numberOfRowsInTableView(NSTableView*) override { return NSInteger(vcResultsSeries.size()); }
    // "#" as "%4ld" from 1, "Link" Yes or No, the series' and its study's and patient's texts, the date
    // with delimiters and the time without fraction; an empty text for another identifier.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* view, NSTableColumn* column,
                                                     NSInteger row) override;
    // Light: even rows (0.8, 0.9, 1.0), odd rows white; dark: even (0.14, 0.18, 0.28), odd (0.14, 0.16,
    // 0.18).
    void tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell, NSTableColumn*,
                                                      NSInteger row) override;

  private:
    std::vector<NSDBSeries> vcResultsSeries;
    NSTableView* tableViewSeries = nullptr;
};
