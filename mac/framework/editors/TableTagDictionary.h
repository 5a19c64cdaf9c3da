// The dictionary browser's table: the entries of the built-in data dictionary, all of them or one
// group's, with their group, element, description and VR.
#pragma once

#include "DictionaryRows.h"
#include "NSIndexSet.h"
#include "NSTableView.h"
#include "NSTreeController.h"

class TableTagDictionary : public NSTreeController, public NSTableViewDataSource
{
  public:
    TableTagDictionary();
    // Lists every group again.
    void awakeFromNib() { rows.setGroup(-1); }

    // The view is not owned; this object becomes its data source.
    void setTableView(NSTableView* view);
    NSTableView* getTableView() const { return tableView; }
    // A group number, or -1 for all; the view reloads.
    void setGroup(long group);
    long getGroup() const { return rows.group(); }

    NSIndexSet selectedRowIndexes() const;
    // The rows the view shows (0 without a view).
    unsigned long count() const;
    // Scrolls so that the row stands in the middle of the visible rows.
    void ensureVisibleRow(unsigned long row);
    QVariant objectValueForTableColumn_row(NSTableColumn* column, long row);

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By identifier: "Group", "Element" ("0x%04X"), "Description", "VR"; nothing for others.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

    // The search over the listed rows' descriptions the browser's Find buttons use.
    const DictionaryRows& dictionaryRows() const { return rows; }

  private:
    DictionaryRows rows;
    NSTableView* tableView = nullptr;
};
