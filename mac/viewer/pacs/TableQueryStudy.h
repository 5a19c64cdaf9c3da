// The result tables of a query: one C-FIND answer per row, texts decoded with the answer's character
// set, rows tinted in alternating colours of the light or dark appearance.
#pragma once

#include "MCNetFieldArray.h"
#include "MacTypes.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <vector>

// What the study and series tables share: their copies of the answers, their view and the row tint.
class TableQueryResults : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    void awakeFromNib(NSTableView* view);
    // Replaces the rows by copies, reloads and selects row 0 (nothing without rows).
    void setResults(const std::vector<MCNetFieldArray>* results);
    NSTableView* getTableView() const { return tableView; }
    NSIndexSet selectedRowIndexes() const { return tableView ? tableView->selectedRowIndexes() : NSIndexSet(); }
    // The answer of the last selected row; null without one. Valid until the next setResults.
    const MCNetFieldArray* getSelectedItem() const;
    const std::vector<MCNetFieldArray>& results() const { return vcResults; }

    NSInteger numberOfRowsInTableView(NSTableView*) override { return NSInteger(vcResults.size()); }
    // Light: even rows (0.80, 1.00, 0.85), odd rows white; dark: even (0.14, 0.24, 0.18), odd
    // (0.14, 0.16, 0.18).
    void tableView_willDisplayCell_forTableColumn_row(NSTableView*, NSCellAppearance& cell, NSTableColumn*,
                                                      NSInteger row) override;

    // An element's value as 8-bit text of at most 511 bytes, ending at its first NUL; empty when missing.
    static CStringA ValueText(const MCNetFieldArray& answer, unsigned short group, unsigned short element);
    // The text decoded with the answer's Specific Character Set.
    static NSString Decoded(const MCNetFieldArray& answer, const CStringA& text, const char* vr);

  protected:
    std::vector<MCNetFieldArray> vcResults;
    NSTableView* tableView = nullptr;
};

// The studies a study-level query found: fourteen columns by identifier.
class TableQueryStudy : public TableQueryResults
{
  public:
    // "#" the row number as "%4ld"; "Study Date" with delimiters, "Study Time" as hours, minutes and
    // seconds; the other columns' values as they stand; nothing for another identifier or row.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* view, NSTableColumn* column, NSInteger row) override;
};

// The series of the selected study: seven columns by identifier, an empty text for another.
class TableQuerySeries : public TableQueryResults
{
  public:
    QVariant tableView_objectValueForTableColumn_row(NSTableView* view, NSTableColumn* column, NSInteger row) override;
};
