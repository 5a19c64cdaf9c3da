/*
 * Feeds a results table from an array shared with the search, looking up the row on each request,
 * so added results appear once the table reloads.
 */
#include "TableSearchForFiles.h"

#include "NSTableColumn.h"

NSInteger TableSearchForFiles::numberOfRowsInTableView(NSTableView*)
{
    return theArray ? NSInteger(theArray->size()) : 0;
}

const NSSearchResult* TableSearchForFiles::ResultAt(NSInteger row) const
{
    // Covers a missing array, a negative row and a row past the end, so callers need only test for
    // null. The pointer is borrowed from the array's shared_ptr.
    if (!theArray || row < 0 || size_t(row) >= theArray->size()) return nullptr;
    return (*theArray)[size_t(row)].get();
}

QVariant TableSearchForFiles::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                      NSInteger row)
{
    const NSSearchResult* result = ResultAt(row);
    if (!result || !column) return {};
    const NSString& id = column->identifier();
    if (id == QLatin1String("Patient Name")) return result->patientName;
    if (id == QLatin1String("Patient ID")) return result->patientID;
    if (id == QLatin1String("Study Date")) return result->studyDate;
    if (id == QLatin1String("Modality")) return result->modality;
    if (id == QLatin1String("Frames")) return QString::number(result->frames);
    // "/a/b.dcm" has its last slash at 2, so the text from 3 is "b.dcm"; without a slash, -1 + 1
    // keeps the whole path.
    if (id == QLatin1String("File Name"))
        return result->pathFile.mid(result->pathFile.lastIndexOf(QLatin1Char('/')) + 1);
    return {};
}
