// The dictionary file editor's read-only table: one row per entry of the dictionary being edited,
// which the editor keeps as the elements of a data set (group, element, VR, description).
#pragma once

#include "NSTableView.h"
#include "NSTreeController.h"

class CTagArray;

class TableEditDictionary : public NSTreeController, public NSTableViewDataSource
{
  public:
    // Borrowed; the editor reloads the view after changing it.
    void setHeader(CTagArray* header) { pHeader = header; }
    CTagArray* getHeader() const { return pHeader; }
    // The number of entries; 0 without a data set.
    unsigned long count() const;

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By identifier: "Group", "Element" ("0x%04X"), "VR", "Description"; nothing for others.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

  private:
    CTagArray* pHeader = nullptr;
};
