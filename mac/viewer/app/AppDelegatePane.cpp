// What the thumbnail pane's clicks ask of the shell: a series made active in its tile, loaded into or
// removed from the series view, closed; and series dropped on the series view at a point.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"

void AppDelegate::activateSeries(DICOMSeries* series)
{
    if (!series || !viewSeries || getSeriesTile(series) < 0) return;
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
        if (theDoc->getSeries(i) == series) theDoc->setActiveSeries(int32_t(i));
    onSeriesChanged(true);
}

void AppDelegate::changeSeriesLoadState(DICOMSeries* series)
{
    if (!series || !viewSeries) return;
    if (getSeriesTile(series) >= 0)
    {
        onSeriesChanged(true);
    }
    else
        loadSeries(series);
}

void AppDelegate::closeSeries(DICOMSeries* series)
{
    if (!series || !theDoc) return;
    // The tile lets the series go before the document deletes it.
    theDoc->closeSeries(series);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    onSeriesChanged(true);
}

void AppDelegate::dropOnPoint_theSeries(const NSPoint& point, DICOMSeries* series)
{
    if (!series || !viewSeries) return;
    (void)point;
    viewSeries->dropSeries_RedropInNewTile(series, false);
    onSeriesChanged(true);
}
