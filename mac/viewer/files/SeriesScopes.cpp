/*
 * Picks from the open series those in the active one's scope, in their open order and each once.
 */
#include "SeriesScopes.h"

#include "CDicomSeries.h"

#include <algorithm>

std::vector<CDicomSeries*> SeriesOfScope(const std::vector<CDicomSeries*>& open, CDicomSeries* active,
                                         SeriesScope scope)
{
    std::vector<CDicomSeries*> out;
    // Only All can do without an active series; Study and Patient dereference it below.
    if (scope != SeriesScope::All && !active) return out;
    for (CDicomSeries* series : open)
    {
        if (!series || std::find(out.begin(), out.end(), series) != out.end()) continue;
        bool in = false;
        switch (scope)
        {
        case SeriesScope::Series: in = series == active; break;
        // The pointer test keeps the active series in its own study whatever the comparison
        // returns.
        case SeriesScope::Study: in = series == active || series->IsTheSameStudy(*active); break;
        case SeriesScope::Patient: in = series == active || series->IsTheSamePatient(*active); break;
        case SeriesScope::All: in = true; break;
        }
        if (in) out.push_back(series);
    }
    return out;
}
