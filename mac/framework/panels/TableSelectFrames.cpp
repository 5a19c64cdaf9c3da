/*
 * Answers the cells of the frame marking table from three lists that its owner fills. The row
 * count follows the frame list when there is one, else the marks. Marks are looked up by frame
 * number, hidden flags by row.
 */
#include "TableSelectFrames.h"

NSInteger TableSelectFrames::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(frames.empty() ? vSelected.size() : frames.size());
}

QVariant TableSelectFrames::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                    NSInteger row)
{
    if (!column || row < 0 || row >= numberOfRowsInTableView(nullptr)) return QString();
    const NSString& id = column->identifier();
    if (id == QLatin1String("#") || id == QLatin1String("Frame")) return QString::asprintf("%ld", row);
    // With frames {4, 7}, row 1 reads mark 7 but hidden flag 1.
    const int frame = frames.empty() ? int(row) : frames[size_t(row)];
    if (id == QLatin1String("Status"))
    {
        const bool marked = frame >= 0 && size_t(frame) < vSelected.size() && vSelected[size_t(frame)];
        const bool isHidden = size_t(row) < hidden.size() && hidden[size_t(row)];
        if (marked && isHidden) return QStringLiteral("Selected, hidden");
        if (marked) return QStringLiteral("Selected");
        if (isHidden) return QStringLiteral("Hidden");
        return QString();
    }
    return QString();
}
