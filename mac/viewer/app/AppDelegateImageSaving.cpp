// The Image menu's Save As commands: the document's active series handed to the image saving commands.
// The disc viewer keeps only the picture one.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "ImageSaving.h"

#ifndef OSTRANE
namespace
{
CDicomSeries* ActiveSeries(AppDelegate& delegate)
{
    DICOMDocument* doc = delegate.getDocument();
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}
} // namespace

void AppDelegate::onMenuImageSaveAsDICOM(NSObject*)
{
    ImageSaving::saveAsDICOM(ActiveSeries(*this));
}
#endif

void AppDelegate::onMenuImageSaveAsImage(NSObject*)
{
    DICOMDocument* doc = getDocument();
    ImageSaving::saveAsImage(doc ? doc->getSeries() : nullptr);
}

#ifndef OSTRANE
void AppDelegate::onMenuImageSaveAsTIFF16(NSObject*)
{
    ImageSaving::saveAsTIFF16(ActiveSeries(*this));
}

void AppDelegate::onMenuImageSaveAsZipFile(NSObject*)
{
    ImageSaving::saveAsZipFile(ActiveSeries(*this), [this](const NSString& folder) { addPathToRemove(folder); });
}
#endif
