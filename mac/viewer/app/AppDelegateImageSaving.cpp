// The Image menu's Save As commands: the document's active series handed to the image saving commands.
#include "AppDelegate.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "ImageSaving.h"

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

void AppDelegate::onMenuImageSaveAsImage(NSObject*)
{
    DICOMDocument* doc = getDocument();
    ImageSaving::saveAsImage(doc ? doc->getSeries() : nullptr);
}

void AppDelegate::onMenuImageSaveAsTIFF16(NSObject*)
{
    ImageSaving::saveAsTIFF16(ActiveSeries(*this));
}

void AppDelegate::onMenuImageSaveAsZipFile(NSObject*)
{
    ImageSaving::saveAsZipFile(ActiveSeries(*this), [this](const NSString& folder) { addPathToRemove(folder); });
}
