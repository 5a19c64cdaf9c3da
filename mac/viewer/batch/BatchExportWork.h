// What the header-text and frame-file batch windows do to one file, without a window: the header of a
// DICOM file as a text file, and every frame of a file as a DICOM file of its own.
#pragma once

#include "CStringA.h"

#include <functional>

class BatchExportWork
{
  public:
    // The header text of the file (read without decoding its frames) written to `output`. True only
    // when the text file was written; a file that does not read, or a text that could not be written,
    // leaves nothing new at `output`.
    static bool exportHeaderText(const CStringA& source, const CStringA& output);

    // "<base>-header.txt"
    static CStringA headerTextPath(const CStringA& base);
    // "<base>-frame_<n, at least three digits>.dcm", n counted from 1.
    static CStringA framePath(const CStringA& base, unsigned long n);

    struct SplitResult
    {
        bool read = false;         // the file read with its frames decoded
        unsigned long frames = 0;  // frames the file holds
        unsigned long written = 0; // frame files written
        unsigned long failed = 0;  // frame files that could not be made or written
        bool canceled = false;     // stopped before its last frame
        // The file counts as exported when something was written and nothing failed.
        bool done() const { return read && written > 0 && failed == 0; }
    };

    // Writes frame n of the file to framePath(base, n), for n from 1. Before each frame `canceled` is
    // asked (the run stops the file's frames when it answers true) and `mayWrite` with the frame's
    // output path (false skips that frame and the next one follows). Each frame file is the source's
    // data set reduced to that frame: its own geometry and values lifted out of the functional groups,
    // Number of Frames 1, Instance Number n, and a SOP Instance UID of its own, "<new base>.<n>" (also
    // in the file meta group where the source has one), since frame files that shared the source's
    // identity would be taken for one instance. The pixel data holds the frame in the source's
    // transfer syntax. An existing frame file is replaced only once its new content is complete.
    static SplitResult splitFrames(const CStringA& source, const CStringA& base,
                                   const std::function<bool()>& canceled,
                                   const std::function<bool(const CStringA& output)>& mayWrite);
};
