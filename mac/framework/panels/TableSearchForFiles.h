// The table of a file search's results: one row per found file.
#pragma once

#include "NSMutableArray.h"
#include "NSSearchResult.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <memory>

class TableSearchForFiles : public NSTreeController, public NSTableViewDataSource
{
  public:
    // The array is shared with the search, which adds rows to it and reloads the table.
    void setArray(NSMutableArray<std::shared_ptr<NSSearchResult>> array) { theArray = std::move(array); }
    const NSMutableArray<std::shared_ptr<NSSearchResult>>& getArray() const { return theArray; }

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By identifier: "Patient Name", "Patient ID", "Study Date", "Modality", "Frames", "File Name"
    // (the file's own name); nothing for other columns or rows.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

  protected:
    const NSSearchResult* ResultAt(NSInteger row) const;

  private:
    NSMutableArray<std::shared_ptr<NSSearchResult>> theArray;
};
