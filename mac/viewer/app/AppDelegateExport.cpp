// File > Export of frames as picture files and the Edit menu's annotated-image commands. The commands
// choose (what is burnt in, where to), the file commands do the writing.
#include "AppDelegate.h"

#include "AnnotatedImages.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"

using Format = FrameExport::Format;

// The writer is a member function that fixes the picture format; this method settles the rest.
// Both questions, burn-in first and then the folder, come before any writing, so cancelling either
// leaves nothing exported.
void AppDelegate::exportSeriesToFolder(SeriesWriter writer, bool burnIn, bool allSeries)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    DICOMSeries* active = doc->getSeries();
    // Exporting all series doesn't depend on an active one, so only the single-series case stops
    // here.
    if (!allSeries && !active) return;
    if (burnIn && !FrameExport::chooseBurnIn()) return;
    const NSString folder = FrameExport::chooseFolder(pathURL);
    if (folder.isEmpty()) return;
    // The same report is handed to every writer call, so the user gets one completion message for
    // the whole export instead of one per series.
    FrameExport::Report report;
    if (allSeries)
    {
        for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
            if (DICOMSeries* series = doc->getSeries(i)) (this->*writer)(series, folder, report);
    }
    else
        (this->*writer)(active, folder, report);
    FrameExport::showCompletion(report);
}

// This and the four methods below share the argument list that exportSeriesToFolder calls through
// its writer pointer; they differ only in the format passed on. A new format needs a method of the
// same shape.
void AppDelegate::exportSeriesFramesToJPEGFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                        FrameExport::Report& report)
{
    FrameExport::exportSeriesFrames(series, folder, Format::JPEG, report);
}

void AppDelegate::exportSeriesFramesToTIFFFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                        FrameExport::Report& report)
{
    FrameExport::exportSeriesFrames(series, folder, Format::TIFF, report);
}

void AppDelegate::exportSeriesFramesToTIFF16File_ToFolder(DICOMSeries* series, const NSString& folder,
                                                          FrameExport::Report& report)
{
    FrameExport::exportSeriesFrames(series, folder, Format::TIFF16, report);
}

void AppDelegate::exportSeriesFramesToPNGFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                       FrameExport::Report& report)
{
    FrameExport::exportSeriesFrames(series, folder, Format::PNG, report);
}

void AppDelegate::exportSeriesFramesToBitmapFile_ToFolder(DICOMSeries* series, const NSString& folder,
                                                          FrameExport::Report& report)
{
    FrameExport::exportSeriesFrames(series, folder, Format::BMP, report);
}

void AppDelegate::onMenuEditCopyAnnotatedImage(NSObject*)
{
    DICOMDocument* doc = getDocument();
    // Without a document or active series null is passed on, unlike in the two commands below,
    // which return first.
    AnnotatedImages::copyAnnotatedImage(doc ? doc->getSeries() : nullptr);
}

void AppDelegate::onMenuEditWriteAnnotationsOnImage(NSObject*)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* series = doc ? doc->getSeries() : nullptr;
    // A wrapper can exist without a series inside, so both are checked before anything is written.
    if (!series || !series->getDICOMSeries()) return;
    AnnotatedImages::writeAnnotationsOnImage(series);
    // The call's outcome is not looked at here, so the views are redrawn each time.
    redrawViews();
}

void AppDelegate::onMenuEditCreateOverlayLayerFromAnnotations(NSObject*)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* series = doc ? doc->getSeries() : nullptr;
    // The same precondition as for writing annotations on the image: a wrapper and the series it
    // holds.
    if (!series || !series->getDICOMSeries()) return;
    AnnotatedImages::createOverlayLayerFromAnnotations(series);
    redrawViews();
}
