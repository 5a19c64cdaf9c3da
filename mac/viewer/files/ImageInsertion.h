// Pictures (16-bit TIFF, JPEG 2000 and whatever the platform's loader reads) turned into DICOM image
// data beside the open files: read into images, ordered among a file's frames, or made new Secondary
// Capture files that take the patient, study and series elements of the file they join.
#pragma once

#include "CDicomHeader.h"
#include "CStringA.h"
#include "MacTypes.h"

#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDicomFile;
class MCImage;

class ImageInsertion
{
  public:
    // The value that stands for a rescale or window value the picture did not carry.
    static constexpr int32_t kAbsent = 65535;

    struct Picture
    {
        std::unique_ptr<MCImage> image;
        NSString path;
        int32_t centre = kAbsent, width = kAbsent, slope = kAbsent, intercept = kAbsent;
    };

    // Where the elements of the current file are copied to: its series, a new series of its study, or a
    // new study of its patient.
    enum class Scope
    {
        Series,
        Study,
        Patient,
    };

    // The open panel: several picture files, no folders, opening at the last folder. Empty after Cancel.
    static QStringList choosePictures(const QUrl& lastFolder);

    // One picture: by its extension (from the path's last ".", any case) the 16-bit TIFF or JPEG 2000
    // reader, and when that gives nothing the platform's loader (a 24-bit image). No image when neither
    // reads it.
    static Picture readPicture(const NSString& path);
    // The platform's loader alone: a new 24-bit RGB image owned by the caller, null when it reads nothing.
    static MCImage* readWithPlatform(const NSString& path);
    // The pictures that could be read, in the order of the paths.
    static std::vector<Picture> readPictures(const QStringList& paths);

    // The frames of a file after insertion, by the position choice (0 before the first frame, 1 before
    // the active one, 2 after it, 3 after the last), `active` being the active frame's index in the file.
    static std::vector<MCImage*> frameOrder(const std::vector<MCImage*>& frames,
                                            const std::vector<MCImage*>& pictures, long position,
                                            unsigned long active);

    // The file takes the frames in that order (held in memory from then on). A file of a single-frame
    // class that now has several frames takes the multi-frame class of its samples
    // (CDicomFile::ConvertToMultiFrameClass), so that its header describes what it holds. False, with
    // the file unchanged and the frames still the caller's, when no class of several frames holds them.
    static bool setFrames(CDicomFile& file, std::vector<MCImage*>& order);
    // Why setFrames refused.
    static NSString noFrameClassMessage();

    // The elements of the scope's column copied from the source (those it has), replacing the new
    // file's own.
    static void copyElements(CDicomFile& target, CDicomFile& source, Scope scope);
    // Rescale Slope and Intercept when the picture carried both, Window Center and Width when it carried
    // both, each "%d".
    static void addValues(CDicomFile& file, const Picture& picture);

    // A new one-frame Secondary Capture file of the picture (whose image it takes over) at path.
    static std::unique_ptr<CDicomFile> newFile(const CStringA& path, const CStringA& sopInstanceUID,
                                               const CStringA& studyInstanceUID,
                                               const CStringA& seriesInstanceUID, Picture& picture);

    // The picture's file name up to its first "." (the whole name when that part is empty).
    static NSString pictureStem(const NSString& path);
    // folder + stem + ".dcm", or, when that file exists or the command used the name already,
    // stem + "-2", "-3", ...: an insert never replaces a file. The path returned is added to `taken`.
    static NSString freePath(const NSString& folder, const NSString& stem, std::set<std::string>& taken);

    // A new UID from the root.
    static CStringA newUID(const CStringA& root);
};
