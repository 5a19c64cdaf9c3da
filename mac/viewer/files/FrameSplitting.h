// Writes every frame of a series as a one-frame DICOM file of its own: the header of the frame's file
// reduced to that frame (its own geometry and values, looked up by its number in that file), the
// frame's current image and a new SOP Instance UID "<base>.<position>".
#pragma once

#include "MacTypes.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <string>

class CDicomFile;
class MCImage;
class CDicomSeries;

class FrameSplitting
{
  public:
    struct Report
    {
        unsigned long written = 0;
        QStringList failed; // the paths that could not be written
        bool canceled = false;
    };

    // The frames into the folder, behind a progress window whose Cancel stops before the next frame.
    // A file of the same name is replaced only once the new one is complete.
    static Report splitSeries(CDicomSeries* series, const NSString& folder);

    // The menu command: a folder chooser opening at the last folder (which becomes the chosen one),
    // the split, and a warning naming the files that could not be written.
    static void splitToIndividualFiles(CDicomSeries* series, QUrl& lastFolder);

    // The one-frame file of series frame `index`: its file's header reduced to that frame, the SOP
    // Instance UID (and the Media Storage one where the file has it) set to `uid`, the instance number,
    // and the frame's current image as its pixel data. A frame a user processed is marked derived, in
    // the series `derivedSeriesUID` (a new one when empty). Null without a frame, file or image.
    static std::unique_ptr<CDicomFile> oneFrameCopy(CDicomSeries* series, unsigned long index,
                                                    const std::string& uid, int instanceNumber,
                                                    const std::string& derivedSeriesUID = {});
    // The same for frame `frame` (0-based) of a file, with `image` as its pixels. Null without a file or
    // image, or when the image cannot be coded in the file's transfer syntax.
    static std::unique_ptr<CDicomFile> oneFrameCopy(CDicomFile* source, unsigned long frame, MCImage* image,
                                                    const std::string& uid, int instanceNumber);

    // "<folder>/<name without folder and extension>-frame<number in its file + 1, 3 digits>.dcm"
    static NSString outputPath(const NSString& folder, const char* sourcePath, int frameNumber);
};
