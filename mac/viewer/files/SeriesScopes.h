// The groups of open series the file and edit commands work on: the active series, its study, its
// patient's series, or all of them; each open series once, in document order.
#pragma once

#include <vector>

class CDicomSeries;

enum class SeriesScope
{
    Series,  // the active series alone
    Study,   // the open series of the active series' study, the active one included
    Patient, // the open series of the active series' patient
    All,     // every open series
};

// The scopes of the Edit menu's changes to open files: the current file, or a group of series as above.
enum class EditScope
{
    File,
    Series,
    Study,
    Patient,
    All,
};

// Empty without an active series for every scope but All.
std::vector<CDicomSeries*> SeriesOfScope(const std::vector<CDicomSeries*>& open, CDicomSeries* active,
                                         SeriesScope scope);
