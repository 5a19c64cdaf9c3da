// File > Export and Export All Series: HTML reports, header texts and movies. The commands choose (what
// is burnt in, where to), the file commands write, and one closing message tells what happened.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "MovieExport.h"
#include "SeriesReports.h"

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

void AppDelegate::onMenuFileExportSelectedSeriesDICOMToMovieFile(NSObject*)
{
    DICOMDocument* doc = getDocument();
    MovieExport::exportActiveSeries(doc ? doc->getSeries() : nullptr);
}

void AppDelegate::onMenuFileExportAllSeriesDICOMToMovieFile(NSObject*)
{
    MovieExport::exportAllSeries(getDocument(), pathURL);
}
