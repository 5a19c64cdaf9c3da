// What the thumbnail pane's clicks ask of the shell: a series made active in its tile, loaded into or
// removed from the series view, closed; and series dropped on the series view at a point.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"

void AppDelegate::activateSeries(DICOMSeries* series)
{
    if (!series || !viewSeries) return;
    // A click shows the series: one in no tile gets one, as a double click gives it.
    if (getSeriesTile(series) < 0)
    {
        loadSeries(series);
        return;
    }
    viewSeries->activateSeries(series);
    onSeriesChanged(true);
}

void AppDelegate::changeSeriesLoadState(DICOMSeries* series)
{
    if (!series || !viewSeries) return;
    if (getSeriesTile(series) >= 0)
    {
        viewSeries->unloadSeries(series);
        onSeriesChanged(true);
    }
    else
        loadSeries(series);
}

void AppDelegate::closeSeries(DICOMSeries* series)
{
    if (!series || !theDoc) return;
    // The tile lets the series go before the document deletes it.
    if (viewSeries) viewSeries->unloadSeries(series);
    theDoc->closeSeries(series);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    onSeriesChanged(true);
}

void AppDelegate::dropOnPoint_theSeries(const NSPoint& point, DICOMSeries* series)
{
    if (!series || !viewSeries) return;
    viewSeries->dropOnPoint_theSeries(point, series);
    onSeriesChanged(true);
}
