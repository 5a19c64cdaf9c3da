// The document's commands that take DICOM files and frames out of the viewer: copies of files into a
// folder that then gets its DICOMDIR, frames with the layers the user picks on the clipboard, in image
// files and in HTML reports. They ask in dialogs, so they live here and are mapped onto the document.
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

    // The picture files the frame exports write.
    enum class ImageFormat
    {
        Jpeg,
        Tiff,
        Png,
        Bitmap,
    };

    static void Map(CDicomDoc& doc);
    // Asks for a folder, writes the files there (asking before an existing file is replaced), then
    // writes the folder's DICOMDIR. Failed writes are reported together at the end.
    static void CopyToFolder(CDicomDoc& doc, CopyScope scope);
    // The series whose files a scope takes, in open-series order; empty without an active series.
    static std::vector<CDicomSeries*> SeriesOf(CDicomDoc& doc, CopyScope scope);

    // Each of these first asks for the layers burnt into the pictures ("Select Annotations"); Cancel ends
    // the command. A picture that could not be made or written is reported, never passed over.
    // The active frame composed and put on the clipboard; "Clipboard error" when that fails.
    static void CopyAnnotatedImage(CDicomDoc& doc);
    // The active frame composed and saved under a name the user gives; the format follows its extension
    // (".jpg" is added when it names none of JPEG, TIFF, PNG, BMP).
    static void SaveAsImage(CDicomDoc& doc);
    // Every frame of the active series into a folder the user chooses, named after its file: "N.jpg" for
    // a one-frame file, "N_0001.jpg" ... for the frames of a multi-frame file.
    static void ExportFrames(CDicomDoc& doc, ImageFormat format);
    // The HTML report (page and JPEG pictures) of the active frame's file, or of every file of the active
    // series, into a folder the user chooses.
    static void ExportHtml(CDicomDoc& doc, bool bWholeSeries);
};
