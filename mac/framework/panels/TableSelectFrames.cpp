#include "TableSelectFrames.h"

NSInteger TableSelectFrames::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(vSelected.size());
}

QVariant TableSelectFrames::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                    NSInteger row)
{
    if (!column || row < 0 || row >= NSInteger(vSelected.size())) return QString();
    const NSString& id = column->identifier();
    if (id == QLatin1String("#") || id == QLatin1String("Frame")) return QString::asprintf("%ld", row);
    if (id == QLatin1String("Status")) return vSelected[size_t(row)] ? QStringLiteral("Selected") : QString();
    return QString();
}
