// The value-by-value comparison of two numeric elements (US, SS, UL, SL, OF, FL, FD), each row
// coloured whole by its result.
#pragma once

#include "MacTypes.h"
#include "NSCompareItem.h"
#include "NSMutableArray.h"
#include "NSTableView.h"
#include "NSTreeController.h"

class CDicomTag;

class TableCompareNumbers : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    TableCompareNumbers() { awakeFromNib(); }
    void awakeFromNib();

    // The two elements (borrowed, either may be null); rebuilds the rows.
    void setTag1_and2(CDicomTag* tag1, CDicomTag* tag2);
    // The row object, null when the index is not below the row count.
    NSCompareItem* getSelectedItem(NSInteger row) const;

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "#": the row number from 1; "Left", "Right": the two values; nothing for others or a missing value.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    void tableView_willDisplayCell_forTableColumn_row(NSTableView* tableView, NSCellAppearance& cell,
                                                      NSTableColumn* column, NSInteger row) override;

  private:
    CDicomTag* pTag1 = nullptr;
    CDicomTag* pTag2 = nullptr;
    NSMutableArray<NSCompareItem> theArray = NSMutableArrayNew<NSCompareItem>();
};
