// File > Export of frames as picture files and the Edit menu's annotated-image commands. The commands
// choose (what is burnt in, where to), the file commands do the writing.
#include "AppDelegate.h"

#include "AnnotatedImages.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "FrameExport.h"

namespace
{
using Format = FrameExport::Format;
using Writer = void (AppDelegate::*)(DICOMSeries*, const NSString&, FrameExport::Report&);

Writer WriterOf(Format format)
{
    switch (format)
    {
    case Format::JPEG:
        return &AppDelegate::exportSeriesFramesToJPEGFile_ToFolder;
    case Format::TIFF:
        return &AppDelegate::exportSeriesFramesToTIFFFile_ToFolder;
    case Format::TIFF16:
        return &AppDelegate::exportSeriesFramesToTIFF16File_ToFolder;
    case Format::PNG:
        return &AppDelegate::exportSeriesFramesToPNGFile_ToFolder;
    case Format::BMP:
        return &AppDelegate::exportSeriesFramesToBitmapFile_ToFolder;
    }
    return nullptr;
}

// The shared flow: the active series (or all), the annotation panel for pictures with burn-in, the folder,
// the writer on each series in document order, and one closing message.
void ExportFrames(AppDelegate& delegate, Format format, bool allSeries)
{
    DICOMDocument* doc = delegate.getDocument();
    if (!doc) return;
    DICOMSeries* active = doc->getSeries();
    if (!allSeries && !active) return;
    if (format != Format::TIFF16 && !FrameExport::chooseBurnIn()) return;
    const NSString folder = FrameExport::chooseFolder(delegate.pathURL);
    if (folder.isEmpty()) return;
    FrameExport::Report report;
    const Writer writer = WriterOf(format);
    if (allSeries)
    {
        for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
            if (DICOMSeries* series = doc->getSeries(i)) (delegate.*writer)(series, folder, report);
    }
    else
        (delegate.*writer)(active, folder, report);
    FrameExport::showCompletion(report);
}
} // namespace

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

void AppDelegate::onMenuFileExportSelectedSeriesFramesToJPEGFile(NSObject*)
{
    ExportFrames(*this, Format::JPEG, false);
}

void AppDelegate::onMenuFileExportAllSeriesFramesToJPEGFile(NSObject*)
{
    ExportFrames(*this, Format::JPEG, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesFramesToTIFFFile(NSObject*)
{
    ExportFrames(*this, Format::TIFF, false);
}

void AppDelegate::onMenuFileExportAllSeriesFramesToTIFFFile(NSObject*)
{
    ExportFrames(*this, Format::TIFF, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesFramesToTIFF16File(NSObject*)
{
    ExportFrames(*this, Format::TIFF16, false);
}

void AppDelegate::onMenuFileExportAllSeriesFramesToTIFF16File(NSObject*)
{
    ExportFrames(*this, Format::TIFF16, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesFramesToPNGFile(NSObject*)
{
    ExportFrames(*this, Format::PNG, false);
}

void AppDelegate::onMenuFileExportAllSeriesFramesToPNGFile(NSObject*)
{
    ExportFrames(*this, Format::PNG, true);
}

void AppDelegate::onMenuFileExportSelectedSeriesFramesToBitmapFile(NSObject*)
{
    ExportFrames(*this, Format::BMP, false);
}

void AppDelegate::onMenuFileExportAllSeriesFramesToBitmapFile(NSObject*)
{
    ExportFrames(*this, Format::BMP, true);
}

void AppDelegate::onMenuEditCopyAnnotatedImage(NSObject*)
{
    DICOMDocument* doc = getDocument();
    AnnotatedImages::copyAnnotatedImage(doc ? doc->getSeries() : nullptr);
}

void AppDelegate::onMenuEditWriteAnnotationsOnImage(NSObject*)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* series = doc ? doc->getSeries() : nullptr;
    if (!series || !series->getDICOMSeries()) return;
    AnnotatedImages::writeAnnotationsOnImage(series);
    redrawViews();
}

void AppDelegate::onMenuEditCreateOverlayLayerFromAnnotations(NSObject*)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* series = doc ? doc->getSeries() : nullptr;
    if (!series || !series->getDICOMSeries()) return;
    AnnotatedImages::createOverlayLayerFromAnnotations(series);
    redrawViews();
}
