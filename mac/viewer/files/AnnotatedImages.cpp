/*
 * Draws the chosen annotations on a picture of a frame and passes the result on. For burn-in and
 * overlays, annotateFrames asks for the choice once and calls AnnotateFrame per frame, which
 * merges the drawn layer into the frame's image or packs it with overlayPlane into the frame's
 * file. Each call fills one UndoEntry, and PushUndo then hands the entries of the whole series
 * over together. copyAnnotatedImage uses the same drawing calls but ends at the pasteboard and
 * records no undo.
 */
#include "AnnotatedImages.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CImageProc.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSPasteboard.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PixelShape.h"

#include <algorithm>
#include <map>
#include <memory>

namespace
{
// What a frame gives its undo buffer. The image is borrowed from the series and not deleted here;
// the header is a snapshot made with new, which PushUndo passes on or deletes. Both stay null for
// a frame that was not changed.
struct UndoEntry
{
    MCImage* image = nullptr;
    CDicomHeader* header = nullptr;
};

// Outcome of one frame; the single-frame command names the first two.
enum class FrameResult
{
    Changed,
    NoFile,
    NoPicture,
    NothingDrawn,
};

// Works on one frame and fills the entry only when it returns Changed. The index f counts frames
// of the series, not frames within a file.
FrameResult AnnotateFrame(DICOMSeries& wrapper, unsigned long f, bool overlay, UndoEntry& entry)
{
    CDicomSeries* series = wrapper.getDICOMSeries();
    CDicomFrame* frame = series->GetFrame(f);
    CDicomFile* file = series->GetDicomFileFromFrame(f);
    // Burn-in needs the file too, although it changes only the frame's image.
    if (!frame || !file) return FrameResult::NoFile;
    // The file changes below: its header of record must be taken first.
    series->KeepOriginalHeaders();
    std::unique_ptr<NSImage> picture(wrapper.getPictureOfFrame_empty(f, true));
    if (!picture) return FrameResult::NoPicture;
    wrapper.drawChosenAnnotationsOfFrame_onImage(f, picture.get(), true);
    std::unique_ptr<MCImage> layer(NSUtilities::createMCImageFromNSImage(picture.get()));
    if (!layer) return FrameResult::NoPicture;
    // Burn-in: the layer is merged into the image the frame has now, so earlier processing is kept
    // under the annotations.
    if (!overlay)
    {
        MCImage* current = series->GetImage(f);
        if (!current) return FrameResult::NoPicture;
        CImageProc proc(current);
        MCImage* merged = proc.MergeAnnotated(layer.get());
        if (!merged) return FrameResult::NoPicture;
        // The frame owns the merged image once it accepts it; after a refusal it still belongs to
        // this function and is deleted.
        if (!frame->SetNewImage(merged))
        {
            delete merged;
            return FrameResult::NoPicture;
        }
        // Read back after the replacement, so the undo state refers to the image as it is now.
        entry.image = series->GetImage(f);
        return FrameResult::Changed;
    }
    // Stored pixels are what the plane covers, shown pixels what was drawn on.
    std::vector<uint8_t> plane =
        AnnotatedImages::overlayPlane(*layer, file->m_nRows, file->m_nColumns, PixelShape::Of(*file));
    if (plane.empty()) return FrameResult::NothingDrawn;
    file->InsertOverlay(plane.data(), (unsigned int)plane.size());
    // The plane belongs to this frame of its file (numbered from 1).
    const uint16_t origin = uint16_t(std::max(frame->GetFrameNumber(), 0) + 1);
    // Image Frame Origin (6000,0051), a two-byte value. The constructor takes a non-const pointer,
    // hence the cast.
    CDicomTag frameOrigin((unsigned short)0x6000, (unsigned short)0x0051, 2u,
                          reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(&origin)));
    frameOrigin.SetVR(frameOrigin.GetPossibleVR());
    file->ValidateTag(&frameOrigin);
    file->AddTag(&frameOrigin);
    // Taken after the overlay and its origin went in, so the state describes the changed file.
    // Pixel Data and its group length are dropped, since an overlay step leaves the pixels alone
    // and the undo buffer would otherwise carry them.
    auto* snapshot = new CDicomHeader(file, true);
    snapshot->RemoveTag(0x7FE0, 0x0010);
    snapshot->RemoveTag(0x7FE0, 0x0000);
    entry.header = snapshot;
    return FrameResult::Changed;
}

// Every frame advances by one undo state together, unchanged frames with an empty one.
void PushUndo(CDicomSeries& series, std::vector<UndoEntry>& entries)
{
    // Entry k belongs to frame k of the series, so the list must be as long as the series, even
    // when only a range was worked on.
    for (unsigned long k = 0; k < entries.size(); ++k)
    {
        CDicomFrame* frame = series.GetFrame(k);
        // A missing frame, or one that keeps a single image at a time, records no undo. Nothing
        // takes its header snapshot then, so it is deleted here.
        if (frame && !frame->GetCreateSingleImage())
            frame->AddToUndoBuffer(entries[k].image, entries[k].header);
        else
            delete entries[k].header;
    }
}
} // namespace

std::vector<uint8_t> AnnotatedImages::overlayPlane(const MCImage& picture, int rows, int columns, const PixelShape& shape)
{
    if (rows <= 0 || columns <= 0 || picture.GetImageBitCount() != 24 || !picture.GetImageBits()) return {};
    const int w = int(picture.GetWidth()), h = int(picture.GetHeight());
    const unsigned char* bits = picture.GetImageBits();
    const auto grey = [&](int x, int y)
    {
        const unsigned char* p = bits + (size_t(y) * size_t(w) + size_t(x)) * 3;
        // The grey table is indexed by the colour packed into 24 bits, red highest: pure red is
        // entry 0xFF0000.
        return MCImage::m_Gray[(unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]];
    };
    unsigned char brightest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) brightest = std::max(brightest, grey(x, y));
    if (brightest == 0) return {};
    // The threshold follows the brightest pixel, so annotations in a dark colour are still found:
    // 255 gives 85, 90 gives 30.
    const unsigned char t = brightest / 3;
    const size_t count = size_t(rows) * size_t(columns);
    // One bit a pixel, rounded up to whole bytes and then to an even count: 100 pixels need 13
    // bytes and get 14, 64 pixels need 8 and get 8.
    std::vector<uint8_t> plane((count + 7) / 8 + ((count + 7) / 8) % 2, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // The centre of the stored pixel in the shown picture.
            double sx = x + 0.5, sy = y + 0.5;
            shape.ToDisplayed(sx, sy);
            // A centre that lands on or beyond the picture's edge takes the nearest pixel inside
            // it.
            const int px = std::clamp(int(sx), 0, w - 1), py = std::clamp(int(sy), 0, h - 1);
            if (grey(px, py) < t) continue;
            // Bits run on from row to row without padding between rows. Pixel 10 is bit 2 of byte
            // 1.
            const size_t k = size_t(y) * size_t(columns) + size_t(x);
            plane[k / 8] |= uint8_t(1u << (k % 8));
        }
    return plane;
}

bool AnnotatedImages::copyAnnotatedImage(DICOMSeries* wrapper)
{
    // The panel comes before the other checks, so Cancel ends the call with nothing rendered.
    if (!FrameExport::chooseBurnIn()) return false;
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!series) return false;
    const int active = series->GetActiveFrame();
    // Tested while still signed: a negative index would become a huge frame number in the casts
    // below.
    if (active < 0) return false;
    std::unique_ptr<NSImage> picture(wrapper->getPictureOfFrame_empty((unsigned long)active, false));
    if (!picture) return false;
    // The picture already carries the file's overlays when they were chosen.
    wrapper->drawChosenAnnotationsOfFrame_onImage((unsigned long)active, picture.get(), false);
    NSPasteboard& board = NSPasteboard::generalPasteboard();
    // Cleared only once the picture exists, so a frame that cannot be rendered leaves the earlier
    // contents in place.
    board.clearContents();
    return board.writeImage(*picture);
}

void AnnotatedImages::writeAnnotationsOnImage(DICOMSeries* series)
{
    annotateFrames(series, false);
}

void AnnotatedImages::createOverlayLayerFromAnnotations(DICOMSeries* series)
{
    annotateFrames(series, true);
}

// Shared by burn-in and overlay. A range run passes over frames that give nothing without a
// message, while a run on the active frame tells why it failed.
void AnnotatedImages::annotateFrames(DICOMSeries* wrapper, bool overlay)
{
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!series || !FrameExport::chooseBurnIn()) return;
    const unsigned long count = series->GetFrameCount();
    // One entry for each frame of the series, not of the range: PushUndo matches entries to frames
    // by index.
    std::vector<UndoEntry> entries(count);
    const int active = series->GetActiveFrame();
    if (GetApplyProcessingToRange() && count > 1)
    {
        const unsigned long from = series->GetFrameRangeFrom(), to = series->GetFrameRangeTo();
        // The user must be looking at a frame the command will change. With range 10 to 20 and
        // frame 5 active, nothing is touched.
        if (active < 0 || (unsigned long)active < from || (unsigned long)active > to)
        {
            NSUtilities::showInformationMessage(QStringLiteral("This frame is out of frame range."));
            return;
        }
        std::map<CDicomFile*, int> planesPerFile;
        // The second test stops a range that reaches past the end: with 50 frames and a range up
        // to 99, frame 49 is the last.
        for (unsigned long f = from; f <= to && f < count; ++f)
            if (AnnotateFrame(*wrapper, f, overlay, entries[f]) == FrameResult::Changed && overlay)
                ++planesPerFile[series->GetDicomFileFromFrame(f)];
        PushUndo(*series, entries);
        if (overlay)
        {
            // Pictures made before this point do not show the new overlay, so they are dropped.
            wrapper->discardUIImages();
            // One group 6000 per file: its frames overwrite each other's plane.
            if (std::any_of(planesPerFile.begin(), planesPerFile.end(), [](const auto& e) { return e.second > 1; }))
                NSUtilities::showInformationMessage(LoadLocaleText(QStringLiteral(
                    "Several frames of the range belong to one multi-frame file: the file keeps only "
                    "the overlay of the last of them.")));
        }
        return;
    }
    // The negative index is ruled out first, since the casts here and below need a valid one.
    if (active < 0 || !series->GetDicomFileFromFrame((unsigned long)active))
    {
        NSUtilities::showInformationMessage(QStringLiteral("The DICOM file could not be found."));
        return;
    }
    // Every result but Changed returns before PushUndo, so a failed command leaves no undo step.
    switch (AnnotateFrame(*wrapper, (unsigned long)active, overlay, entries[(unsigned long)active]))
    {
    case FrameResult::NoFile:
        NSUtilities::showInformationMessage(QStringLiteral("The DICOM file could not be found."));
        return;
    case FrameResult::NoPicture:
        NSUtilities::showInformationMessage(QStringLiteral("The annotated image could not be created."));
        return;
    case FrameResult::NothingDrawn:
        NSUtilities::showInformationMessage(QStringLiteral("Nothing is drawn on the frame: no overlay was created."));
        return;
    case FrameResult::Changed:
        break;
    }
    PushUndo(*series, entries);
    if (overlay) wrapper->discardUIImages();
}
