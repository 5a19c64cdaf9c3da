// Series as documents: an HTML page per DICOM file with the images of its frames, one HTML page per
// series with the elements its files share, and a header text file per DICOM file. Each writer adds the
// documents it wrote and those it could not write to the command's report, so the command never reports
// success for files that are not there.
#pragma once

#include "FrameExport.h"
#include "MacTypes.h"

#include <memory>

class CDicomFile;
class CDicomSeries;
class DICOMSeries;

class SeriesReports
{
  public:
    using Report = FrameExport::Report;

    // One page per file of the series: "<folder>/<name>.html" with "<name>_files/<name>_0001.jpg" and on,
    // the file's frames with the chosen burn-in (name: the file's name without folder and extension).
    static void exportSeriesDICOMToHTMLFile(DICOMSeries* series, const NSString& folder, Report& report);
    // One page for the series, named after its first file: the elements every file holds with the
    // same value, and every frame with the chosen burn-in.
    static void exportSeriesToHTMLFile(DICOMSeries* series, const NSString& folder, Report& report);
    // "<folder>/<name>.txt" per file: its header as text, replacing an older file only once complete.
    static void exportSeriesHeadersToTextFile(DICOMSeries* series, const NSString& folder, Report& report);

    // A copy of the first file's header without pixel data, less every top-level element that another
    // file lacks or holds with another value. Null without a file.
    static std::unique_ptr<CDicomFile> commonHeader(CDicomSeries* series);
};
