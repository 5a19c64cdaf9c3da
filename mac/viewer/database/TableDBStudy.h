// The study table of the database page: its own copy of the studies found (row i shows element i), the
// series lists that the page fills into the selected studies, and the row tint of the light or dark
// appearance.
#pragma once

#include "MacTypes.h"
#include "NSDBStudy.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <vector>

class TableDBStudy : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    void awakeFromNib(NSTableView* view);
    // Replaces the copy, reloads and selects row 0 alone (nothing without rows).
    void setResults(const std::vector<NSDBStudy>* results);
    NSTableView* getTableView() const { return tableViewStudy; }
    NSIndexSet selectedRowIndexes() const
    {
        return tableViewStudy ? tableViewStudy->selectedRowIndexes() : NSIndexSet();
    }
    std::vector<NSDBStudy>& results() { return vcResultsStudy; }
    const std::vector<NSDBStudy>& results() const { return vcResultsStudy; }

    NSInteger numberOfRowsInTableView(NSTableView*) override { return NSInteger(vcResultsStudy.size()); }
    QVariant tableView_objectValueForTableColumn_row(NSTableView* view, NSTableColumn* column,
                                                     NSInteger row) override;
    // Light: even rows (0.8, 0.9, 1.0), odd rows white; dark: even (0.14, 0.18, 0.28), odd
    // (0.14, 0.16, 0.18).
    void tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell, NSTableColumn*,
                                                      NSInteger row) override;

  private:
    std::vector<NSDBStudy> vcResultsStudy;
    NSTableView* tableViewStudy = nullptr;
};
