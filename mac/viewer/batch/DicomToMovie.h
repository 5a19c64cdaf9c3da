// One multi-frame DICOM file made into an H.264 movie beside it, at the rate entered or the file's own,
// with the default annotations and rulers drawn into the frames on request. The movie is complete
// (or not there) when the call returns.
#pragma once

#include "MacTypes.h"
#include "MovieExport.h"

#include <memory>

class CDicomFile;
class DICOMSeries;

struct DicomToMovieOptions
{
    int framesPerSecond = 30;
    bool useEnteredRate = false; // on: the entered rate even for a file with a frame time of its own
    bool burnInAnnotations = false;
};

class DicomToMovie
{
  public:
    // The scan keeps files of more than one frame.
    static bool keepsFile(const CDicomFile& header);
    // "<base>.mov", the base being the path without its extension unless that is empty or all digits.
    static NSString outputName(const NSString& source);
    // Milliseconds a frame lasts: 1000 / the entered rate, or the file's frame time when it has one and
    // the entered rate is not to be used instead. 0 when neither gives a time.
    static double frameTime(int framesPerSecond, double fileFrameTime, bool useEnteredRate);

    // The file as a series of its own, or null (the series has said why). The series is cleared when
    // the pointer lets it go.
    struct SeriesCloser
    {
        void operator()(DICOMSeries* series) const;
    };
    using Series = std::unique_ptr<DICOMSeries, SeriesCloser>;
    static Series openDicomFile(const NSString& path);

    // Writes the series as a movie at the path; written only when every step and the file's end were.
    static MovieExport::Result exportDICOM(DICOMSeries* series, const NSString& moviePath,
                                           const DicomToMovieOptions& options);
};
