// The element comparison lists of two files and of two sequence items: rows of merged elements with
// both sides' lengths and values, each cell coloured by the row's result in the light or dark
// appearance. Subclasses say which element lists are merged; the numbers' list fills and colours
// its rows itself.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"
#include "NSCompareItem.h"
#include "NSMutableArray.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <vector>

class TableCompareRows : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    // The row object, null when the index is not below the row count.
    NSCompareItem* getSelectedItem(NSInteger row) const;

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By identifier: "Tag", "VR", "Description", "First Length", "First Value", "Second Length",
    // "Second Value"; nothing for any other identifier, a missing side or a row out of range.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    void tableView_willDisplayCell_forTableColumn_row(NSTableView* tableView, NSCellAppearance& cell,
                                                      NSTableColumn* column, NSInteger row) override;

    // The background of a comparison cell, with a text colour that stays readable on it.
    static void paintCell(NSCellAppearance& cell, int result, const NSString& column);

  protected:
    // Replaces the rows by merged element lists, each side's texts decoded with its character set.
    void setRows(const std::vector<TagMergeRow>& rows, const CStringA& charset1, const CStringA& charset2);
    void clearRows() { theArray = NSMutableArrayNew<NSCompareItem>(); }

    NSMutableArray<NSCompareItem> theArray = NSMutableArrayNew<NSCompareItem>();
};
