// Writes the frames of a series as one multi-frame file: a copy of the first file's header with every
// frame's current image, one position and orientation per frame in per-frame functional groups, and
// a SOP Instance UID of its own. Frames of different sizes or depths are refused, never coded as one
// pixel block.
#pragma once

#include "MacTypes.h"

#include <memory>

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
    };

    // The merged file, owned by the caller; null with the reason in `refusal`.
    static std::unique_ptr<CDicomFile> mergedFile(CDicomSeries* series, Refusal& refusal);

    // The menu command on the active series: the merge, a save panel proposing
    // "<first file's name> (<n> Frames).dcm", the write and its message.
    static void mergeToSingleFile(CDicomSeries* series);

    // The message that tells a refusal; empty for None.
    static NSString refusalMessage(Refusal refusal);
};
