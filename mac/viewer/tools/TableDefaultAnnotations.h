// The data source of the default annotations table: the thirteen rows of one modality's list, edited
// in place, and the row operations of the window's buttons on the first selected row.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSTableView.h"

#include <cstdint>

class TableDefaultAnnotations : public NSTableViewDataSource
{
  public:
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    void tableView_setObjectValue_forTableColumn_row(NSTableView* tableView, const QVariant& value,
                                                     NSTableColumn* column, NSInteger row) override;
    // The same cell of this source's own table.
    QVariant objectValueForTableColumn_row(NSTableColumn* column, NSInteger row);

    NSIndexSet selectedRowIndexes() const;
    NSInteger count() const;
    // An index above 11 keeps the modality shown; the table reloads either way.
    void setModality(NSUInteger index);

    void moveSelectionFirst();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionLast();
    void clearSelection();
    void setRowGroup_andElement(NSInteger group, NSInteger element);

    // A Group or Element text read as hexadecimal, with or without "0x"; 0 for text that is not a
    // number or does not fit 16 bits.
    static NSInteger parseHexadecimal(const NSString& text);

    uint32_t modality = 0;
    NSTableView* tableView = nullptr;

  private:
    // The first selected row, or -1.
    NSInteger FirstSelectedRow() const;
    // Reloads the table and selects the row.
    void ShowRow(NSInteger row);
};
