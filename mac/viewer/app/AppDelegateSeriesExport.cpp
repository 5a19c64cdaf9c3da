// File > Export and Export All Series: HTML reports, header texts and movies. The commands choose (what
// is burnt in, where to), the file commands write, and one closing message tells what happened.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "MovieExport.h"
#include "SeriesReports.h"

namespace
{
using Writer = void (AppDelegate::*)(DICOMSeries*, const NSString&, FrameExport::Report&);

// The active series (or every series in document order), the annotation panel where pictures carry
// burn-in, the folder, the writer, and the closing message.
void ExportToFolder(AppDelegate& delegate, Writer writer, bool burnIn, bool allSeries)
{
    DICOMDocument* doc = delegate.getDocument();
    if (!doc) return;
    DICOMSeries* active = doc->getSeries();
    if (!allSeries && !active) return;
    if (burnIn && !FrameExport::chooseBurnIn()) return;
    const NSString folder = FrameExport::chooseFolder(delegate.pathURL);
    if (folder.isEmpty()) return;
    FrameExport::Report report;
    if (!allSeries)
        (delegate.*writer)(active, folder, report);
    else
        for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
            if (DICOMSeries* series = doc->getSeries(i)) (delegate.*writer)(series, folder, report);
    FrameExport::showCompletion(report);
}
} // namespace

void AppDelegate::exportSeriesDICOMToHTMLFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                       FrameExport::Report& report)
{
    SeriesReports::exportSeriesDICOMToHTMLFile(series, folder, report);
}

void AppDelegate::exportSeriesToHTMLFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                  FrameExport::Report& report)
{
    SeriesReports::exportSeriesToHTMLFile(series, folder, report);
}

void AppDelegate::exportSeriesHeadersToTextFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                         FrameExport::Report& report)
{
    SeriesReports::exportSeriesHeadersToTextFile(series, folder, report);
}

bool AppDelegate::exportSeriesDICOMToMovieFile_ToFile(DICOMSeries* series, const NSString& path)
{
    return MovieExport::writeMovie(series, path).written;
}

void AppDelegate::onMenuFileExportSelectedSeriesDICOMToHTMLFile(NSObject*)
{
    ExportToFolder(*this, &AppDelegate::exportSeriesDICOMToHTMLFile_ToFolder, true, false);
}

void AppDelegate::onMenuFileExportAllSeriesDICOMToHTMLFile(NSObject*)
{
    ExportToFolder(*this, &AppDelegate::exportSeriesDICOMToHTMLFile_ToFolder, true, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesToHTMLFile(NSObject*)
{
    ExportToFolder(*this, &AppDelegate::exportSeriesToHTMLFile_ToFolder, true, false);
}

void AppDelegate::onMenuFileExportAllSeriesToHTMLFile(NSObject*)
{
    ExportToFolder(*this, &AppDelegate::exportSeriesToHTMLFile_ToFolder, true, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesHeadersToTextFile(NSObject*)
{
    ExportToFolder(*this, &AppDelegate::exportSeriesHeadersToTextFile_ToFolder, false, false);
}

void AppDelegate::onMenuFileExportAllSeriesHeadersToTextFile(NSObject*)
{
    ExportToFolder(*this, &AppDelegate::exportSeriesHeadersToTextFile_ToFolder, false, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesDICOMToMovieFile(NSObject*)
{
    DICOMDocument* doc = getDocument();
    MovieExport::exportActiveSeries(doc ? doc->getSeries() : nullptr);
}

void AppDelegate::onMenuFileExportAllSeriesDICOMToMovieFile(NSObject*)
{
    MovieExport::exportAllSeries(getDocument(), pathURL);
}
