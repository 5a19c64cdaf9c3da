// One movie made into multi-frame DICOM files beside it: every video frame fitted to the header
// template, coded as a baseline JPEG frame, and stored as one Secondary Capture object, or as several
// ("volumes") when the coded frames pass a size. The frames wait in memory or, one file each, in a
// private folder that is removed when the movie is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDicomFile;
class RunOutputs;

struct MovieToDicomOptions
{
    bool inMemory = true;       // off: the coded frames wait in files of a private folder
    bool splitToVolumes = false;
    long volumeSizeMB = 0;      // a volume ends with the frame that passes this many MiB
    int quality = 96;           // JPEG quality, 1 to 100
    CDicomFile* headerTemplate = nullptr; // not owned; null: none
    std::string tempRoot;       // where the private folder is made; empty: $TMPDIR or /tmp
};

struct MovieToDicomResult
{
    bool done = false;                // every frame is in a file that was written and read back
    std::vector<std::string> written; // the files written, in order
    std::vector<std::string> skipped; // outputs that exist and were not made by this run: left alone
    int error = 0;                    // the last error's number, 0 for none
    std::string errorText;
};

class MovieToDicom
{
  public:
    // Movies are taken by their extension, in lower case only: "mov", "mp4", "wmv" or "avi".
    static bool isMovie(const std::string& path);
    // "<movie without extension>.dcm" for volume 0 (a file that was not split), else
    // "<movie without extension>_part_<volume, 4 digits>.dcm".
    static std::string outputName(const std::string& movie, long volume);
    // The frame time in milliseconds of a movie of that rate; the fallback when it declares none.
    static double frameTime(double framesPerSecond, bool inMemory);

    // Converts one movie. A file at an output path that this run did not write is not replaced: the
    // movie stops there (volumes written before stay) and the path is listed in `skipped`.
    static MovieToDicomResult convert(const std::string& movie, const MovieToDicomOptions& options,
                                      RunOutputs& outputs);

    // Error texts by number.
    static std::string errorText(int error);
};
