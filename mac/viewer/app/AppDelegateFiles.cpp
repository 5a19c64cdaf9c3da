// Writing open series back to disk from the File menu: save, merge, split, and plain or anonymised
// copies into a folder. The work is the file commands' own; here only the document's series are handed in.
#include "AppDelegate.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FileSaving.h"
#include "FolderCopying.h"
#include "FrameSplitting.h"
#include "SeriesMerging.h"
#include "SeriesScopes.h"

namespace
{
// Any link may be missing (no document, no current series, or a wrapper without a series), and
// then the result is null. Of the callers below, only copyCurrentFileToFolder tests for that
// itself; the others hand the null on.
CDicomSeries* Active(AppDelegate& delegate)
{
    DICOMDocument* doc = delegate.getDocument();
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// Every open series with its folder, in document order.
std::vector<FolderCopying::Source> OpenSources(AppDelegate& delegate)
{
    std::vector<FolderCopying::Source> sources;
    // A wrapper that holds no series yet is skipped, so a position in this list is not a document
    // index: with the second of three empty, document index 2 lands at position 1.
    if (DICOMDocument* doc = delegate.getDocument())
        for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
            if (DICOMSeries* wrapper = doc->getSeries(i); wrapper && wrapper->getDICOMSeries())
                sources.push_back({wrapper->getDICOMSeries(), wrapper->getPath()});
    return sources;
}

std::vector<CDicomSeries*> OpenSeries(AppDelegate& delegate)
{
    std::vector<CDicomSeries*> open;
    for (const FolderCopying::Source& source : OpenSources(delegate))
        open.push_back(source.series);
    return open;
}

} // namespace

void AppDelegate::onMenuFileSaveCurrentFile(NSObject*)
{
    FileSaving::saveCurrentFile(Active(*this));
}

void AppDelegate::onMenuFileSaveCurrentFileAs(NSObject*)
{
    FileSaving::saveCurrentFileAs(Active(*this));
}

void AppDelegate::saveSeriesOfScope(SeriesScope scope)
{
    // The scope is resolved against the whole open list plus the active series. An empty result
    // ends the command without a call to the saver.
    const std::vector<CDicomSeries*> series = SeriesOfScope(OpenSeries(*this), Active(*this), scope);
    if (!series.empty()) FileSaving::saveSeries(series);
}

void AppDelegate::onMenuFileMergeToSingleDICOMFile(NSObject*)
{
    SeriesMerging::mergeToSingleFile(Active(*this));
}

void AppDelegate::onMenuFileExportSelectedSeriesMerge(NSObject*)
{
    SeriesMerging::mergeSelectedSeries(OpenSeries(*this));
}

void AppDelegate::onMenuFileSplitToIndividualDICOMFiles(NSObject*)
{
    FrameSplitting::splitToIndividualFiles(Active(*this), pathURL);
}

void AppDelegate::copyCurrentFileToFolder(bool anonymize)
{
    CDicomSeries* active = Active(*this);
    if (!active) return;
    // The active series is looked up in the list because the copy needs its folder as well, which
    // only the Source entry carries.
    for (const FolderCopying::Source& source : OpenSources(*this))
        if (source.series == active)
            FolderCopying::copyFile(source, FolderCopying::chooseDestination(pathURL), anonymize);
}

void AppDelegate::copySeriesOfScopeToFolder(SeriesScope scope, bool anonymize)
{
    const std::vector<FolderCopying::Source> open = OpenSources(*this);
    std::vector<CDicomSeries*> openSeries;
    for (const FolderCopying::Source& source : open)
        openSeries.push_back(source.series);
    const std::vector<CDicomSeries*> members = SeriesOfScope(openSeries, Active(*this), scope);
    // This test comes before the destination is chosen, so an empty scope never asks for a folder.
    if (members.empty()) return;
    std::vector<FolderCopying::Source> group;
    // The members are turned back into entries with their folders. The group follows the order of
    // the members, not that of the document.
    for (CDicomSeries* member : members)
        for (const FolderCopying::Source& source : open)
            if (source.series == member) group.push_back(source);
    // The complete open list goes along with the group, so the copier receives both what to copy
    // and what else is open.
    FolderCopying::copySeries(group, openSeries, scope, FolderCopying::chooseDestination(pathURL), anonymize);
}
