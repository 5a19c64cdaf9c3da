// The Image menu: frame navigation, zoom, the series' geometry, intensities, frame order and visible
// frames, the level/window presets, pixel spacing, measurement units and palettes, replacing the active
// frame's image by a picture file, and the palette window; the level/window panel and presets window.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSCanvasSize.h"
#include "NSImage.h"
#include "NSLevelWindowPanel.h"
#include "NSLevelWindowPresets.h"
#include "NSMenu.h"
#include "NSOpenPanel.h"
#include "NSPixelSpacing.h"
#include "NSShowHideFrames.h"
#include "NSTagImageSize.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewFrames.h"
#include "NSViewPalette.h"
#include "NSViewSeries.h"
#include "PictureReaders.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// The cast gives null both for a null sender and for an object that is not a menu item; either way
// the tag is -1.
NSInteger TagOf(NSObject* sender)
{
    auto* item = dynamic_cast<NSMenuItem*>(sender);
    return item ? item->tag() : -1;
}

// The picture file as a new image the caller owns, null when no reader gives one. Our own 16-bit TIFF
// files and JPEG 2000 files are read first by the viewer's readers (a TIFF's rescale comes with it);
// anything else, or what they refuse, goes to the platform's picture loader.
MCImage* ReadPicture(const NSString& path, std::optional<CDicomSeries::RescaleValues>& rescale)
{
    // Cleared at the start, so the caller never sees a value left from before. Only the TIFF
    // branch fills it.
    rescale.reset();
    // The extension keeps its dot and is lowered, so "SCAN.TIF" gives ".tif". Without a dot,
    // lastIndexOf gives -1 and mid returns the whole path, which then normally matches none of the
    // names and goes to the general loader.
    const NSString extension = path.mid(path.lastIndexOf(QLatin1Char('.'))).toLower();
    // Held in a variable because the readers take a plain char pointer into it, which must stay
    // valid during the call.
    const QByteArray local = QFile::encodeName(path);
    if (extension == QLatin1String(".tif") || extension == QLatin1String(".tiff"))
    {
        // Both start at -1 as a mark for "not given". The rescale is passed on only if neither is
        // -1 after the read: slope 2 with intercept -1024 becomes 2.0 and -1024.0, while untouched
        // values leave it empty.
        int32_t slope = -1, intercept = -1;
        if (MCImage* image = ReadTiff16Image(local.constData(), nullptr, nullptr, &slope, &intercept))
        {
            if (slope != -1 && intercept != -1) rescale = CDicomSeries::RescaleValues{double(slope), double(intercept)};
            return image;
        }
    }
    else if (extension == QLatin1String(".jp2") || extension == QLatin1String(".j2k"))
    {
        if (MCImage* image = ReadJpeg2000Image(local.constData())) return image;
    }
    QImageReader reader(path);
    // Orientation notes in the file, such as those of a JPEG from a camera, are not applied: the
    // pixels come in as they are stored.
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    // A picture without width or without height holds nothing to put in a frame.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return nullptr;
    NSImage image(picture);
    return NSUtilities::createMCImageFromNSImage(&image);
}
} // namespace

// ---------------------------------------------------------------------------- frames and zoom

void AppDelegate::onMenuImageViewFrameWindow(NSObject* sender)
{
    onMenuWindowViewFrames(sender);
}

// The four navigation commands share this method and differ only in the member function they pass.
// The active series steps first, then its synchronised companions, and the views are updated once
// at the end.
void AppDelegate::stepActiveSeries(void (CDicomSeries::*step)())
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!series) return;
    (series->*step)();
    // Frame-synchronised series of the same orientation each take the same step from where they are.
    if (viewSeries && viewSeries->getSynchronizedSeriesFrames())
        for (uint64_t i = 0; i < theDoc->getSeriesCount(); ++i)
        {
            DICOMSeries* open = theDoc->getSeries(i);
            CDicomSeries* other = open ? open->getDICOMSeries() : nullptr;
            // The active series is left out because it has already moved; a second call would make
            // it skip a frame. First and Last take each companion to its own first or last frame,
            // whatever its length.
            if (other && other != series && other->HasTheSameOrientation(*series)) (other->*step)();
        }
    // The frame is read back from the series after the step instead of being computed here, so
    // whatever the series does at its ends is what gets shown.
    showActiveFrame(active->getActiveFrame());
    onFrameChanged();
}

void AppDelegate::onMenuImageViewFirstImage(NSObject*) { stepActiveSeries(&CDicomSeries::FirstFrame); }
void AppDelegate::onMenuImageViewPreviousImage(NSObject*) { stepActiveSeries(&CDicomSeries::PreviousFrame); }
void AppDelegate::onMenuImageViewNextImage(NSObject*) { stepActiveSeries(&CDicomSeries::NextFrame); }
void AppDelegate::onMenuImageViewLastImage(NSObject*) { stepActiveSeries(&CDicomSeries::LastFrame); }

void AppDelegate::onMenuImageZoomActualSize(NSObject*)
{
    // The zoom commands act on the visible view alone and do nothing when there is none.
    if (NSViewFrames* view = visibleView()) view->zoomActualSize();
}
void AppDelegate::onMenuImageZoomIn(NSObject*)
{
    if (NSViewFrames* view = visibleView()) view->zoomIn();
}
void AppDelegate::onMenuImageZoomOut(NSObject*)
{
    if (NSViewFrames* view = visibleView()) view->zoomOut();
}
void AppDelegate::onMenuImageZoomFitOnScreen(NSObject*)
{
    if (NSViewFrames* view = visibleView()) view->fitOnScreen();
}
void AppDelegate::onMenuImageZoomFitWidth(NSObject*)
{
    if (NSViewFrames* view = visibleView()) view->fitWidth();
}
void AppDelegate::onMenuImageZoomFitHeight(NSObject*)
{
    if (NSViewFrames* view = visibleView()) view->fitHeight();
}

// ---------------------------------------------------------------------------- geometry and intensities

void AppDelegate::applyToActiveSeries(void (CDicomSeries::*operation)())
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    (series->*operation)();
    // The coronal and sagittal series are rebuilt after the operation and before the redraw, so
    // the views do not show them from the old pixels.
    createCoronalAndSagittalSeries();
    redrawViews();
}

void AppDelegate::onMenuImageRotateLeft(NSObject*) { applyToActiveSeries(&CDicomSeries::Rotate90Left); }
void AppDelegate::onMenuImageRotateRight(NSObject*) { applyToActiveSeries(&CDicomSeries::Rotate90Right); }
void AppDelegate::onMenuImageRotate180(NSObject*) { applyToActiveSeries(&CDicomSeries::Rotate180); }
void AppDelegate::onMenuImageFlipHorizontal(NSObject*) { applyToActiveSeries(&CDicomSeries::FlipHorizontal); }
void AppDelegate::onMenuImageFlipVertical(NSObject*) { applyToActiveSeries(&CDicomSeries::FlipVertical); }
void AppDelegate::onMenuImageInvertIntensity(NSObject*) { applyToActiveSeries(&CDicomSeries::InvertIntensity); }
void AppDelegate::onMenuImageInvertFrameOrder(NSObject*) { applyToActiveSeries(&CDicomSeries::InvertFrameOrder); }

void AppDelegate::onMenuImageImageSize(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    MCImage* image = series ? series->GetImage() : nullptr;
    if (!image) return;
    NSTagImageSize dialog;
    // Dividing by 8.0 keeps fractions: 16 bits give 2.0 bytes per pixel, and a 1-bit image gives
    // 0.125 where whole-number division would give 0.
    dialog.setImageWidth_andHeight_andBytesPerPixel(image->GetWidth(), image->GetHeight(),
                                                    double(image->GetImageBitCount()) / 8.0);
    // Rows and Columns hold 16 bits.
    dialog.maxSide = 65535;
    const NSModalResponse response = dialog.runModal();
    if (response == 0) return;
#ifndef OSTRANE
    // The selection belongs to the old image size, so it is dropped before the resize. This
    // happens only after OK; a cancelled dialog leaves it in place.
    onMenuSelectionDeselect(nullptr);
#endif
    // A negative method, as from a list with nothing chosen, becomes 0.
    series->ResizeImage(int(dialog.getNewWidth()), int(dialog.getNewHeight()), int(std::max(0L, dialog.getMethod())));
    createCoronalAndSagittalSeries();
    // A new image size concerns more than the drawn pixels, so the series is announced as changed
    // here, where the rotate and flip commands only redraw.
    onSeriesChanged(true);
}

void AppDelegate::onMenuImageCanvasSize(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    MCImage* image = series ? series->GetImage() : nullptr;
    if (!image) return;
    NSCanvasSize dialog;
    dialog.setImageWidth_andHeight_andBytesPerPixel(image->GetWidth(), image->GetHeight(),
                                                    double(image->GetImageBitCount()) / 8.0);
    const NSModalResponse response = dialog.runModal();
    if (response == 0) return;
    // Rows and Columns hold 16 bits: a larger canvas cannot be described in the file.
    if (dialog.getNewWidth() > 65535 || dialog.getNewHeight() > 65535) return;
#ifndef OSTRANE
    onMenuSelectionDeselect(nullptr);
#endif
    // The limit was tested before the deselection above, so a refused size leaves both selection
    // and image as they were: 65535 passes, 65536 does not.
    series->ResizeCanvas(int(dialog.getNewWidth()), int(dialog.getNewHeight()), int(dialog.getPosition()));
    createCoronalAndSagittalSeries();
    onSeriesChanged(true);
}

void AppDelegate::onMenuImageReplaceImage(NSObject*)
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(false);
    panel.setAllowedFileTypes({QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("jp2"),
                               QStringLiteral("j2k"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                               QStringLiteral("jpe"), QStringLiteral("png"), QStringLiteral("bmp")});
    const NSModalResponse response = panel.runModal();
    // The choice is read before the panel is closed. The first of the list is taken, with the
    // single URL as fallback when the list is empty.
    const std::vector<QUrl> chosen = panel.URLs();
    const QUrl url = chosen.empty() ? panel.URL() : chosen.front();
    // Taken off the screen before the answer is tested, so it is gone after Cancel too and does
    // not stand behind a warning from the replacement.
    panel.orderOut();
    panel.close();
    if (response != NSModalResponseOK || url.isEmpty()) return;
    replaceActiveImageWithFile(url.toLocalFile());
}

// Returns true only when the image was replaced. An unreadable file gives a warning, while a
// missing series, frame image or file returns false without one. Every failure comes before the
// first change, so the series is then untouched.
bool AppDelegate::replaceActiveImageWithFile(const NSString& path)
{
    std::optional<CDicomSeries::RescaleValues> rescale;
    // Owns the picture until it is handed over, so the early returns below free it.
    std::unique_ptr<MCImage> image(ReadPicture(path, rescale));
    if (!image)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be read"));
        return false;
    }
    CDicomSeries* series = activeDICOMSeries();
    CDicomFrame* frame = series ? series->GetFrame(series->GetActiveFrame()) : nullptr;
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    MCImage* frameImage = frame ? frame->GetImage() : nullptr;
    if (!frameImage || !file) return false;
    // A count of 0 is treated like 1, as a file with a single image.
    const bool single = file->m_nFrames <= 1;
    // The frames of one DICOM file share a single Rows and Columns, so a picture for a multi-frame
    // file is fitted to the image it replaces. In a single-frame file it keeps its own size.
    if (!single) CDicomFile::FitImageTo(image.get(), *frameImage);
    onMenuSelectionDeselect(nullptr);
    // The release passes ownership to the series, so image is null from here on and must not be
    // used again. The rescale is empty unless the TIFF reader gave one.
    series->ReplaceImage((unsigned long)series->GetActiveFrame(), image.release(), rescale, single);
    // The thumbnail was drawn from the old image and is made anew once the series holds the new
    // one.
    if (DICOMSeries* active = theDoc->getSeries()) active->createThumbnail();
    createCoronalAndSagittalSeries();
    onSeriesChanged(true);
    return true;
}

void AppDelegate::onMenuImageShowHideFrames(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    NSShowHideFrames dialog;
    dialog.setSeries(series);
    if (dialog.runModal() == 0) return;
    // Hidden frames leave the range as it was: an active frame past the last visible one also goes back
    // to the first.
    const long active = long(series->GetActiveFrame());
    // If hiding leaves a range of 0 to 9 while frame 12 is active, the active frame becomes 0. The
    // values are compared as signed, and the last test also catches a frame beyond the count when
    // the range itself still reaches that far.
    if (active < long(series->GetFrameRangeFrom()) || active > long(series->GetFrameRangeTo()) ||
        active >= long(series->GetFrameCount()))
        setActiveFrame(0);
    // Rebuilt after the active frame has been corrected, so that the later steps work with a valid
    // frame.
    createCoronalAndSagittalSeries();
    onSeriesChanged(false);
    redrawViews();
}

void AppDelegate::onMenuImageLevelWindow(NSObject* sender)
{
    // The item's position in the preset list; tags below 5091 wrap to huge indexes and do nothing.
    const uint64_t index = uint64_t(TagOf(sender) - 5091);
    // Tag 5093 gives index 2, so it needs at least three presets in the list. A sender that is no
    // menu item has tag -1, wraps in the same way as a low tag and stops here.
    if (!g_arLevelWindows || index >= g_arLevelWindows->size()) return;
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    const NSLevelWindow& preset = (*g_arLevelWindows)[size_t(index)];
    // The switch for the frame range is read at the moment of the click, so the same preset can
    // act on one frame or on the range.
    series->UpdateWindow(int(preset.level), int(preset.window), GetApplyWindowToRange(), false);
    redrawViews();
}

void AppDelegate::onMenuImagePixelSpacingSetup(NSObject*)
{
    // Redrawn only when the call reports true.
    if (NSPixelSpacing::applyToSeries(activeDICOMSeries())) redrawViews();
}

// ---------------------------------------------------------------------------- units and palettes

void AppDelegate::setActiveSeriesUnit(int unit)
{
    CDicomSeries* series = activeDICOMSeries();
    // A false answer from the series leaves the views as they are, without a redraw.
    if (series && series->SetUnit(unit)) redrawViews();
}

// These four numbers are passed straight to SetUnit, so they must stay in step with the units the
// series knows.
void AppDelegate::onMenuImageMeasurementUnitsPixels(NSObject*) { setActiveSeriesUnit(0); }
void AppDelegate::onMenuImageMeasurementUnitsMillimeters(NSObject*) { setActiveSeriesUnit(1); }
void AppDelegate::onMenuImageMeasurementUnitsCentimeters(NSObject*) { setActiveSeriesUnit(2); }
void AppDelegate::onMenuImageMeasurementUnitsUSRegionUnits(NSObject*) { setActiveSeriesUnit(3); }

void AppDelegate::setActiveSeriesPalette(int palette)
{
    CDicomSeries* series = activeDICOMSeries();
    if (!series) return;
    series->SetPalette(palette);
    redrawViews();
}

// The numbers 0 to 11 select the palette inside the series; changing one here alone would give a
// menu item another item's colours.
void AppDelegate::onMenuImagePaletteGrayscale(NSObject*) { setActiveSeriesPalette(0); }
void AppDelegate::onMenuImagePaletteBlackbody(NSObject*) { setActiveSeriesPalette(1); }
void AppDelegate::onMenuImagePaletteCardiac(NSObject*) { setActiveSeriesPalette(2); }
void AppDelegate::onMenuImagePaletteFiveramp(NSObject*) { setActiveSeriesPalette(3); }
void AppDelegate::onMenuImagePaletteFlow(NSObject*) { setActiveSeriesPalette(4); }
void AppDelegate::onMenuImagePaletteFusion16(NSObject*) { setActiveSeriesPalette(5); }
void AppDelegate::onMenuImagePaletteGEColor(NSObject*) { setActiveSeriesPalette(6); }
void AppDelegate::onMenuImagePaletteGrayrain(NSObject*) { setActiveSeriesPalette(7); }
void AppDelegate::onMenuImagePaletteHotiron(NSObject*) { setActiveSeriesPalette(8); }
void AppDelegate::onMenuImagePaletteNIH(NSObject*) { setActiveSeriesPalette(9); }
void AppDelegate::onMenuImagePaletteSpectrum(NSObject*) { setActiveSeriesPalette(10); }
void AppDelegate::onMenuImagePaletteSlope(NSObject*) { setActiveSeriesPalette(11); }

// The result is a copy that stays valid when the image goes. It is empty for an image without a
// palette and for bit counts other than 8 and 16, which the palette window command takes as
// nothing to show.
std::vector<tagINVRGBQUAD> AppDelegate::paletteEntriesOf(const MCImage& image)
{
    if (!image.IsPaletteColor() || !image.GetImagePalette()) return {};
    // An 8-bit image always carries 256 entries (its count field may hold their bytes); a 16-bit
    // palette image counts its entries.
    const size_t count = image.GetImageBitCount() == 8 ? 256 : image.GetImageBitCount() == 16 ? image.GetPaletteSize() : 0;
    const tagINVRGBQUAD* palette = image.GetImagePalette();
    std::vector<tagINVRGBQUAD> entries(count);
    // The values are filled in by position, red first, so this line depends on the order of the
    // fields in the struct. The fourth is set to 0 and not taken from the image.
    for (size_t k = 0; k < count; ++k) entries[k] = {palette[k].rgbRed, palette[k].rgbGreen, palette[k].rgbBlue, 0};
    return entries;
}

void AppDelegate::onMenuImageViewPalette(NSObject*)
{
    CDicomSeries* series = activeDICOMSeries();
    MCImage* image = series ? series->GetImage() : nullptr;
    if (!image) return;
    // The panel is given a pointer into this vector, so the vector has to stay alive and unchanged
    // until the panel has finished.
    const std::vector<tagINVRGBQUAD> entries = paletteEntriesOf(*image);
    if (entries.empty()) return;
    NSViewPalette panel;
    panel.setPalette_ofSize(entries.data(), entries.size());
    panel.runModal();
}

// ---------------------------------------------------------------------------- level/window panel and presets window

void AppDelegate::onWindowChanged(CDicomSeries* series)
{
    // The panel may not exist yet, in which case the change needs no forwarding.
    if (panelLevelWindow) panelLevelWindow->setSeries(series);
}

void AppDelegate::onMenuOptionsLevelWindowPresets(NSObject*)
{
    NSLevelWindowPresets presets;
    presets.runModal();
    // OK stored a new list and Cancel read the stored one back: the menu shows the list as it is now.
    fillLevelWindowMenu();
}
