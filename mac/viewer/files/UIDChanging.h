// New identities for open files, in memory: new SOP Instance, Series Instance and Study Instance UIDs
// as the user ticks them, on the current file, the active series, its study or its patient. Files that
// belong together keep sharing their new Series and Study UIDs; within a series the SOP Instance UIDs
// run base.1, base.2, ... by file position. The series model keeps undo steps.
#pragma once

#include "SeriesScopes.h"

#include <vector>

class CDicomSeries;

class UIDChanging
{
  public:
    // `open` is every open series in document order; the scope is not All. The UIDs are made before the
    // choice window (the study and patient commands make each series' SOP base and Series UID just before its
    // change); with `afterChoice` (series scope) only once something was ticked. True when files were
    // changed.
    static bool changeUIDs(const std::vector<CDicomSeries*>& open, CDicomSeries* active, EditScope scope,
                           bool afterChoice = false);
};
