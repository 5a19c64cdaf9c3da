// Anonymising the open files themselves, in memory: the current file, the active series, its study,
// its patient's series or every open series, each series together with its scout. The series model
// keeps undo steps; nothing reaches the disk until the user saves.
#pragma once

#include "SeriesScopes.h"

#include <vector>

class CDicomSeries;

class InPlaceAnonymizing
{
  public:
    // `open` is every open series in document order. Shows the anonymizing checks first (no switch
    // on: the warning; the attention window by its rule). True when series were anonymised, so the
    // caller refreshes its views.
    static bool anonymize(const std::vector<CDicomSeries*>& open, CDicomSeries* active, EditScope scope);
};
