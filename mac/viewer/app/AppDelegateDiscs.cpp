// Patient discs from the File and Utilities menus: the disc commands' own work, handed the document's
// series, the last folder used and the list of paths removed at quit.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DiscCreation.h"

void AppDelegate::onMenuFileCreateDicomCD(NSObject*)
{
    if (!theDoc || theDoc->getSeriesCount() == 0) return;
    std::vector<CDicomSeries*> open;
    for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
        if (DICOMSeries* wrapper = theDoc->getSeries(i); wrapper && wrapper->getDICOMSeries())
            open.push_back(wrapper->getDICOMSeries());
    DiscCreation::createFromOpenSeries(open, [this](const NSString& path) { addPathToRemove(path); });
}

void AppDelegate::onMenuUtilitiesCreateDicomCDFromDICOMDIR(NSObject*)
{
    DiscCreation::createFromDICOMDIR([this](const NSString& path) { addPathToRemove(path); });
}

void AppDelegate::onMenuUtilitiesCreateDicomCDFromFolder(NSObject*)
{
    DiscCreation::createFromFolder(pathURL, [this](const NSString& path) { addPathToRemove(path); });
}
