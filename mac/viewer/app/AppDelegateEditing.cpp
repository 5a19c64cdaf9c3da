// The Edit menu's changes to the open files in memory: anonymising, header edits, new UIDs and the
// Part 10 form, by scope. The work is the file commands' own; here the document's series are handed in
// and the views refreshed after a change.
#include "AppDelegate.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "HeaderEditing.h"
#include "InPlaceAnonymizing.h"
#include "UIDChanging.h"

#include <set>

namespace
{
// After a change of the open files: the views show the new headers. `pictures` is the series whose
// frame pictures and reconstructions are made again (null: none).
void Changed(AppDelegate& delegate, CDicomSeries* pictures = nullptr)
{
    if (pictures)
    {
        delegate.discardUIImages(pictures);
        delegate.createCoronalAndSagittalSeries(true);
    }
    delegate.redrawViews();
    delegate.onSeriesChanged(false);
}
} // namespace

CDicomSeries* AppDelegate::activeDicomSeries() const
{
    DICOMSeries* wrapper = theDoc ? theDoc->getSeries() : nullptr;
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

std::vector<CDicomSeries*> AppDelegate::openDicomSeries() const
{
    std::vector<CDicomSeries*> open;
    for (uint64_t i = 0; theDoc && i < theDoc->getSeriesCount(); ++i)
        if (DICOMSeries* wrapper = theDoc->getSeries(i); wrapper && wrapper->getDICOMSeries())
            open.push_back(wrapper->getDICOMSeries());
    return open;
}

bool AppDelegate::editDicomFiles(std::vector<CDicomFile*>* files)
{
    if (!files) return false;
    // Files of an open series keep their header of record from before the edit.
    const std::set<CDicomFile*> edited(files->begin(), files->end());
    for (CDicomSeries* series : openDicomSeries())
        for (unsigned long i = 0; i < series->GetFileListCount(); ++i)
            if (edited.count(series->GetFileAt(i)))
            {
                series->KeepOriginalHeaders();
                break;
            }
    return HeaderEditing::editFiles(*files);
}

void AppDelegate::anonymizeScope(EditScope scope)
{
    if (InPlaceAnonymizing::anonymize(openDicomSeries(), activeDicomSeries(), scope)) Changed(*this);
}

void AppDelegate::onMenuEditEditCurrentFile(NSObject*)
{
    CDicomSeries* active = activeDicomSeries();
    if (HeaderEditing::editCurrentFile(active)) Changed(*this, active);
}

void AppDelegate::onMenuEditAllFilesOfCurrentSeries(NSObject*)
{
    CDicomSeries* active = activeDicomSeries();
    if (HeaderEditing::editSeries(active)) Changed(*this, active);
}

void AppDelegate::onMenuEditAllFilesOfCurrentStudy(NSObject*)
{
    if (HeaderEditing::editGroup(openDicomSeries(), activeDicomSeries(), SeriesScope::Study)) Changed(*this);
}

void AppDelegate::onMenuEditAllFilesOfCurrentPatient(NSObject*)
{
    if (HeaderEditing::editGroup(openDicomSeries(), activeDicomSeries(), SeriesScope::Patient))
        Changed(*this);
}

void AppDelegate::onMenuEditReviewHeaderModifications(NSObject*)
{
    HeaderEditing::reviewModifications(activeDicomSeries());
}

void AppDelegate::onMenuEditConvertToPart10(NSObject*)
{
    // The views show nothing of the file's layout: no redraw follows.
    if (CDicomSeries* active = activeDicomSeries()) active->ConvertToPart10();
}

void AppDelegate::changeUIDsOfScope(EditScope scope)
{
    UIDChanging::changeUIDs(openDicomSeries(), activeDicomSeries(), scope);
}

void AppDelegate::onMenuEditChangeUIDS(NSObject*)
{
    if (UIDChanging::changeUIDs(openDicomSeries(), activeDicomSeries(), EditScope::Series, true))
        redrawViews();
}
