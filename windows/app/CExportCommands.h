// The document's commands that take DICOM files and frames out of the viewer: copies of files into a
// folder that then gets its DICOMDIR. They ask in dialogs, so they live here and are mapped onto the
// document.
#pragma once

#include "CString.h"

#include <vector>

class CDicomDoc;
class CDicomSeries;

class CExportCommands
{
  public:
    enum class CopyScope
    {
        File,      // the active frame's file
        Series,    // every file of the active series
        Study,     // every open series of the active series' study
        AllSeries, // every open series
    };

    static void Map(CDicomDoc& doc);
    // Asks for a folder, writes the files there (asking before an existing file is replaced), then
    // writes the folder's DICOMDIR. Failed writes are reported together at the end.
    static void CopyToFolder(CDicomDoc& doc, CopyScope scope);
    // The series whose files a scope takes, in open-series order; empty without an active series.
    static std::vector<CDicomSeries*> SeriesOf(CDicomDoc& doc, CopyScope scope);
};
