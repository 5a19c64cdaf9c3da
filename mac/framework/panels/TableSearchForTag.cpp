/*
 * Adds a "Value" column with the found tag's value to the file results table and leaves the other
 * columns to the base class.
 */
#include "TableSearchForTag.h"

#include "NSTableColumn.h"

QVariant TableSearchForTag::tableView_objectValueForTableColumn_row(NSTableView* tableView,
                                                                    NSTableColumn* column, NSInteger row)
{
    if (column && column->identifier() == QLatin1String("Value"))
    {
        const NSSearchResult* result = ResultAt(row);
        // A row without a result gives an empty cell.
        return result ? QVariant(result->tagValue) : QVariant();
    }
    return TableSearchForFiles::tableView_objectValueForTableColumn_row(tableView, column, row);
}
