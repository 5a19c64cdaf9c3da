// The table of a tag search's results: the file table with the found value in a "Value" column.
#pragma once

#include "TableSearchForFiles.h"

class TableSearchForTag : public TableSearchForFiles
{
  public:
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
};
