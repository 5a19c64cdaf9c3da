// A copy of the files a file-set tree lists into an empty folder, under names every DICOMDIR reader
// takes: one folder per series (SER0001, SER0002 ... in tree order) and FILE0001, FILE0002 ... in
// it. The files are copied byte for byte; only their names change, and the copy's DICOMDIR lists them.
#pragma once

#include "CDicomDirWriteReport.h"
#include "CStringA.h"

#include <vector>

class CDicomDir;

class ConformingCopy
{
  public:
    enum class Result
    {
        Copied,        // every file copied and the DICOMDIR written
        NoDestination, // the destination is not a folder
        NotEmpty,      // the destination holds something already: the copy would mix with it
        NothingToCopy, // the tree lists no file
        Failed,        // a file could not be copied, or the DICOMDIR could not be written
    };

    struct Report
    {
        Result result = Result::Failed;
        unsigned long copied = 0;
        std::vector<CStringA> failed; // source paths that were not copied
        CDicomDirWriteReport dicomdir;
    };

    // Copies every file of the tree into `destination` and writes "DICOMDIR" there over the copies.
    // A file that cannot be copied is left out (and named in the report); the others still go.
    static Report CopyFileSet(const CDicomDir& tree, const CStringA& destination);
};
