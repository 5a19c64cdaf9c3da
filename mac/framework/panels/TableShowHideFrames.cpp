/*
 * Lists the frames of a borrowed series with their visibility. Nothing is cached: count, frame
 * number and state are asked of the series at each request, so the view must reload to show a
 * change.
 */
#include "TableShowHideFrames.h"

#include "CDicomSeries.h"

NSInteger TableShowHideFrames::numberOfRowsInTableView(NSTableView*)
{
    return pSeries ? NSInteger(pSeries->GetActualFrameCount()) : 0;
}

QVariant TableShowHideFrames::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                      NSInteger row)
{
    // The count is checked anew, so a row that no longer exists gives an empty text.
    if (!pSeries || !column || row < 0 || row >= NSInteger(pSeries->GetActualFrameCount())) return QString();
    const NSString& id = column->identifier();
    if (id == QLatin1String("#")) return QString::asprintf("%ld", row);
    if (id == QLatin1String("Frame"))
        return QString::asprintf("%ld", long(pSeries->GetFrameName((unsigned long)row)));
    if (id == QLatin1String("Status"))
        return pSeries->IsVisibleFrame((unsigned long)row) ? QStringLiteral("Visible")
                                                           : QStringLiteral("Hidden");
    return QString();
}
