// The save commands: the current file to its own path or to a chosen one, and every file of a group
// of series back to its own path after one confirmation. Every write goes through the series, which
// replaces a file only once the new one is complete, so a failed write keeps the old file.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"

#include <vector>

class CDicomFile;
class CDicomSeries;

class FileSaving
{
  public:
    // Save: Save As while the file was never written by the program, else the file to its own path;
    // a failed write shows Save As's warning.
    static void saveCurrentFile(CDicomSeries* series);
    // Save As: a save panel proposing the file's name ("copy of " in front while it was never
    // written), then the file with all its frames' current images to the chosen path.
    static void saveCurrentFileAs(CDicomSeries* series);
    // After "ATTENTION" is answered YES: every file of every series to its own path; each failure is
    // told, and CANCEL there ends the command. False when the command was stopped.
    static bool saveSeries(const std::vector<CDicomSeries*>& scope);

    // The name Save As proposes for a file.
    static NSString proposedName(const CDicomFile* file);
    // The file of the active frame (the first file without one).
    static CDicomFile* currentFile(CDicomSeries* series);
    // The index of the first series frame of the file; 0 when none is.
    static unsigned long firstFrameOf(CDicomSeries* series, const CDicomFile* file);
};
