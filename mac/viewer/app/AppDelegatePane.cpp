// What the thumbnail pane's clicks ask of the shell: a series made active in its tile, loaded into or
// removed from the series view, closed; and series dropped on the series view at a point.
#include "AppDelegate.h"

#include <algorithm>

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
    const int64_t index = indexOfSeries(series);
    const bool active = theDoc->getSeries() == series;
    // The tile lets the series go before the document deletes it.
    if (viewSeries) viewSeries->unloadSeries(series);
    theDoc->closeSeries(series);
    if (viewPane) viewPane->updateContents(viewThumbnail);
    onSeriesChanged(true);
    if (active) showNextAfterClosing(index);
}

int64_t AppDelegate::indexOfSeries(const DICOMSeries* series) const
{
    for (uint64_t i = 0; theDoc && i < theDoc->getSeriesCount(); ++i)
        if (theDoc->getSeries(i) == series) return int64_t(i);
    return -1;
}

void AppDelegate::showNextAfterClosing(int64_t index)
{
    // The view does not go blank while series are still listed: the one that followed the closed
    // series is shown (the one before it when it was the last).
    const uint64_t count = theDoc ? theDoc->getSeriesCount() : 0;
    if (count == 0 || index < 0) return;
    DICOMSeries* next = theDoc->getSeries(std::min<uint64_t>(uint64_t(index), count - 1));
    if (next && (getSeriesTile(next) < 0 || !isTheActiveSeries(next))) showSeriesAgain(next);
}

void AppDelegate::dropOnPoint_theSeries(const NSPoint& point, DICOMSeries* series)
{
    if (!series || !viewSeries) return;
    viewSeries->dropOnPoint_theSeries(point, series);
    onSeriesChanged(true);
}
