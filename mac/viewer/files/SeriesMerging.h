// Writes the frames of a series as one multi-frame file: a copy of the first file's header with every
// frame's current image, one position and orientation per frame in per-frame functional groups, and
// a SOP Instance UID of its own. Several series chosen and ordered by the user merge the same way into
// one file with the header of the first one's first file, square pixels, their ultrasound regions
// joined, and Series and SOP Instance UIDs of its own. Frames of different sizes or depths are refused,
// never coded as one pixel block.
#pragma once

#include "MacTypes.h"

#include <memory>
#include <vector>

class CDicomFile;
class CDicomSeries;

class SeriesMerging
{
  public:
    enum class Refusal
    {
        None,
        OneFile,       // fewer than two files
        NoImage,       // a frame has no image
        DifferentSize, // the frames differ in width, height or depth
        NotConverted,  // the core could not build the pixel data
        NoDicomFiles,  // none of the series holds a file
        NotOneGrid,    // dose frames that do not lie on one grid with one scaling
        NoFrameClass,  // the frames' class holds one frame, and no class of several holds their samples
    };

    // The merged file, owned by the caller; null with the reason in `refusal`.
    static std::unique_ptr<CDicomFile> mergedFile(CDicomSeries* series, Refusal& refusal);

    // The menu command on the active series: the merge, a save panel proposing
    // "<first file's name> (<n> Frames).dcm", the write and its message.
    static void mergeToSingleFile(CDicomSeries* series);

    // The series in merge order as one file; null with the reason in `refusal`. The series, their
    // files and frames are not changed.
    static std::unique_ptr<CDicomFile> mergedSeriesFile(const std::vector<CDicomSeries*>& order,
                                                        Refusal& refusal);

    // The menu command on the document's series: the choice and the order of the series, the checks,
    // a save panel proposing "<naming file's name> (combined).dcm", the write and its message.
    static void mergeSelectedSeries(const std::vector<CDicomSeries*>& list);

    // The first existing file of the first series, in merge order, that has one.
    static CDicomFile* namingFile(const std::vector<CDicomSeries*>& order);

    // The message that tells a refusal; empty for None.
    static NSString refusalMessage(Refusal refusal);
};
