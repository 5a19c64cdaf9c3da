// The property list of the hex file viewer: for the element chosen in its tree, the tag, description,
// VR, where the element and its value lie in the bytes, the value's length and its value.
#pragma once

#include "NSTableView.h"
#include "NSTreeController.h"

class CDicomTag;
class CTagArray;

class TableTagData : public NSTreeController, public NSTableViewDataSource, public NSTableViewDelegate
{
  public:
    TableTagData() { awakeFromNib(); }
    void awakeFromNib();

    // Both borrowed from the viewer, either may be null; the viewer reloads the list.
    void setDicomFile_andTag(CTagArray* dataSet, CDicomTag* element);

    // Always 9; rows 7 and 8 are empty.
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "Property": the row's name; any other column: getValueOfRow.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    void tableView_willDisplayCell_forTableColumn_row(NSTableView* tableView, NSCellAppearance& cell,
                                                      NSTableColumn* column, NSInteger row) override;
    // The row's text for the current element; null without one or where the row shows nothing.
    NSString getValueOfRow(NSInteger row) const;

    CTagArray* pDicomFile = nullptr;
    CDicomTag* pDicomTag = nullptr;
};
