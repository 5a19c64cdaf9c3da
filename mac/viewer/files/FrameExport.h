// Frames of a series written as picture files, one per frame: JPEG, TIFF, PNG and BMP pictures of the
// frame at its window with the chosen annotations burnt in, and 16-bit TIFF files of the stored values;
// and the steps every export command shares (what is burnt in, the folder, the closing message).
#pragma once

#include "MacTypes.h"

#include <QStringList>
#include <QUrl>
#include <memory>

class CDicomFile;
class CStringA;
class DICOMSeries;
class MCImage;

// A 16-bit grey image as an uncompressed TIFF with the frame's rescale and window in the private entries
// 65000 to 65003; 65535 as slope or intercept leaves out the rescale pair, as centre or width the window
// pair. The samples are written as they are: the caller makes them unsigned first (FrameExport::
// Tiff16Copy). False, with no file made or changed, when the image is not 16-bit or the write fails;
// a file is replaced by a complete one only, under the umask.
bool WriteTiff16Image(const CStringA& path, const MCImage* image, int centre, int width, int slope, int intercept);

class FrameExport
{
  public:
    enum class Format
    {
        JPEG,
        TIFF,
        TIFF16,
        PNG,
        BMP,
    };

    struct Report
    {
        unsigned long written = 0;
        QStringList failed; // files that could not be written
    };

    // ---- shared steps of the export commands ----
    // The annotation selection panel; false after Cancel (the choices then stay as they were).
    static bool chooseBurnIn();
    // The folder chooser ("Select Folder") opening at lastFolder, which becomes the chosen folder.
    // Empty after Cancel or for a choice without a path; no trailing '/'.
    static NSString chooseFolder(QUrl& lastFolder);
    // The closing message: the transient "The series was exported successfully" when files were
    // written and none failed; otherwise a warning naming what failed, or saying nothing was written.
    static void showCompletion(const Report& report);

    // ---- the writers ----
    // "<folder>/<frame + 1, at least 4 digits>-<file name without folder and extension>.<extension>"
    static NSString framePath(const NSString& folder, unsigned long frame, const CStringA& sourcePath,
                              const char* extension);
    // Every frame of the series into the folder, adding to report. Pictures carry the chosen burn-in;
    // 16-bit TIFFs are written for frames of 16-bit grey files only (others are skipped), made unsigned.
    static void exportSeriesFrames(DICOMSeries* series, const NSString& folder, Format format, Report& report);

    // A copy of a 16-bit grey frame image whose samples are all 0 or more: pixels equal to the file's
    // Pixel Padding Value take the file's minimum value, then, when the smallest value is negative,
    // every pixel is raised by shift = -smallest (else shift is 0), so no value wraps. Null for an image
    // that is not 16-bit.
    static std::unique_ptr<MCImage> Tiff16Copy(CDicomFile& file, const MCImage& image, int& shift);
};
