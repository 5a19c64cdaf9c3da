// The value-by-value comparison of two numeric elements (US, SS, UL, SL, OF, FL, FD), each row
// coloured whole by its result; the rows and their lookup are the comparison lists' own.
#pragma once

#include "TableCompareRows.h"

class CDicomTag;

class TableCompareNumbers : public TableCompareRows
{
  public:
    TableCompareNumbers() { awakeFromNib(); }
    void awakeFromNib();

    // The two elements (borrowed, either may be null); rebuilds the rows.
    void setTag1_and2(CDicomTag* tag1, CDicomTag* tag2);
    // "#": the row number from 1; "Left", "Right": the two values; nothing for others or a missing value.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    void tableView_willDisplayCell_forTableColumn_row(NSTableView* tableView, NSCellAppearance& cell,
                                                      NSTableColumn* column, NSInteger row) override;

  private:
    CDicomTag* pTag1 = nullptr;
    CDicomTag* pTag2 = nullptr;
};
