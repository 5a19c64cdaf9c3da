// Whole-series turns, mirrors, crops, resizes and canvas changes. Every frame's new image is made
// before anything changes, so the files' headers and the frames' pixels change together or not at all.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"

#include <tbb/parallel_for.h>

#include <memory>

namespace
{
// Tells RunGeometry what to write into the headers afterwards: nothing, the new width and height,
// or these together with an adjusted pixel spacing.
enum SizeFlag
{
    KeepsSize = -1,
    NewSize = 0,
    NewSizeAndSpacing = 1
};

// Frame numbers a file's orientation transforms run over.
unsigned long FramesIn(const CDicomFile& file)
{
    // A count of 0 or less is taken as one frame, so the orientation of a file that gives no frame
    // count is still transformed.
    return file.m_nFrames > 1 ? (unsigned long)file.m_nFrames : 1;
}

// The turn is a pointer to a CDicomHeader member that handles one frame number. The two tag
// pointers exist to satisfy its signature and start as null for every frame; their values are not
// used here.
template <class Turn> void ForEachFrameOrientation(CDicomFile& file, Turn turn)
{
    for (unsigned long f = 0; f < FramesIn(file); ++f)
    {
        CDicomTag* orientation = nullptr;
        CDicomTag* patientOrientation = nullptr;
        (file.*turn)(f, orientation, patientOrientation);
    }
}
} // namespace

// Runs in two stages. First op makes a new image per frame, which may still fail and return. Then
// headers, images, positions, sizes and undo records follow in that order, with no way back.
// Anything added that can fail belongs in the first stage.
void CDicomSeries::RunGeometry(const std::function<MCImage*(CImageProc&)>& op,
                               const std::function<void(CDicomFile&)>& headerTransform, int sizeFlag)
{
    // The frames' images and files change under what the workers read.
    StopDecodeAhead();
    KeepOriginalHeaders();
    const unsigned long n = GetFrameCount();
    std::vector<CDicomFrame*> frames;
    for (unsigned long k = 0; k < n; ++k)
        frames.push_back(GetFrame(k));
    if (frames.empty()) return;

    // Every new image first: a frame that cannot be transformed leaves the whole series as it was.
    std::vector<std::unique_ptr<MCImage>> results(frames.size());
    // Each index writes only its own slot of the results, so the frames do not depend on the order
    // in which they are worked on.
    ForEachIndex(frames.size(), [&](size_t i) {
        MCImage* image = frames[i] ? frames[i]->GetImage() : nullptr;
        if (!image) return;
        CImageProc proc(image);
        results[i].reset(op(proc));
    });
    // A frame without an image has an empty slot too and so stops the operation; only null frames
    // are passed over. On return the results made so far are freed.
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] && !results[i]) return;
    const unsigned width = results[0]->GetWidth(), height = results[0]->GetHeight();

    // The files are collected once each, because the header transform is not repeatable: a file of
    // 60 frames turned once per frame would be turned 60 times.
    std::vector<CDicomFile*> files;
    for (unsigned long i = 0, count = GetDicomFileCount(); i < count; ++i)
        if (CDicomFile* file = GetDicomFile(i)) files.push_back(file);
    tbb::parallel_for(size_t(0), files.size(), [&](size_t i) { headerTransform(*files[i]); });

    ForEachIndex(frames.size(), [&](size_t i) {
        CDicomFrame* frame = frames[i];
        if (!frame) return;
        // Ownership of the new image passes to the frame.
        frame->SetNewImage(results[i].release());
        // Nothing drawn on the old geometry would mark the same place on the new one.
        frame->DeleteAllAnnotations();
        frame->DeleteAllRois();
        frame->DeleteAllPolylines();
        // Deleting entry 0 until none is left needs no index that would shift as the list shrinks.
        while (frame->GetCobbAngleCount() > 0)
            frame->DeleteCobbAngle(0);
        frame->DeleteAllSelections();
        frame->SetZoomedRegion(nullptr);
        // Comes after SetNewImage so that the region spans the new size: a 512 x 256 image turned
        // by 90 degrees gets a region of 256 x 512.
        frame->GetRegion()->Create((int)frame->GetWidth(), (int)frame->GetHeight());
    });

    // The image position no longer names the first pixel's place.
    for (CDicomFile* file : files)
    {
        // Image Position (Patient) is replaced by a tag without a value, for flips and half turns
        // as well, since another pixel now comes first.
        CDicomTag empty((unsigned short)0x0020, (unsigned short)0x0032);
        empty.ValidateTag(nullptr);
        file->AddTag(&empty);
    }
    // One size is written for the whole series, that of the first frame's result.
    if (sizeFlag != KeepsSize)
        UpdateImageSizes((unsigned short)width, (unsigned short)height, sizeFlag == NewSizeAndSpacing);

    // The header copies describe the files as the operation left them, so Redo returns to exactly that.
    std::vector<tagFRAMEUNDODATA> records(m_bCreateSingleImage ? 0 : n);
    if (!m_bCreateSingleImage)
        for (unsigned long k = 0; k < n; ++k)
        {
            if (!frames[k]) continue;
            records[k].pImage = frames[k]->GetImage();
            // The header is copied for each frame, so three frames of one file get three copies
            // and no two records share one.
            if (CDicomFile* file = frames[k]->GetDicomFile()) records[k].pHeader = CopyHeader(file);
        }
    PushUndoRecords(records);
}

// The pixels, overlays, orientation and ultrasound regions must all turn the same way. For the
// image the direction is the argument, 0 here and 1 in Rotate90Right; the header parts have a
// method for each direction.
void CDicomSeries::Rotate90Left()
{
    RunGeometry([](CImageProc& p) { return p.Rotate90Degrees(0); },
                [](CDicomFile& f) {
                    f.RotateOverlaysLeft();
                    ForEachFrameOrientation(f, &CDicomHeader::RotateOrientationLeft);
                    f.RotateUSRegionsLeft();
                },
                NewSize);
}

void CDicomSeries::Rotate90Right()
{
    RunGeometry([](CImageProc& p) { return p.Rotate90Degrees(1); },
                [](CDicomFile& f) {
                    f.RotateOverlaysRight();
                    ForEachFrameOrientation(f, &CDicomHeader::RotateOrientationRight);
                    f.RotateUSRegionsRight();
                },
                NewSize);
}

void CDicomSeries::Rotate180()
{
    RunGeometry([](CImageProc& p) { return p.Rotate180Degrees(); },
                [](CDicomFile& f) {
                    f.RotateOverlaysSemicircle();
                    ForEachFrameOrientation(f, &CDicomHeader::RotateOrientationSemicircle);
                    // A half turn leaves width and height as they were, as the two flips do, so
                    // the size tags are not touched.
                    f.RotateUSRegionsSemicircle();
                },
                KeepsSize);
}

void CDicomSeries::FlipHorizontal()
{
    RunGeometry([](CImageProc& p) { return p.FlipHorizontally(); },
                [](CDicomFile& f) {
                    f.FlipOverlaysHorizontal();
                    ForEachFrameOrientation(f, &CDicomHeader::FlipOrientationHorizontal);
                    f.FlipUSRegionsHorizontal();
                },
                KeepsSize);
}

void CDicomSeries::FlipVertical()
{
    RunGeometry([](CImageProc& p) { return p.FlipVertically(); },
                [](CDicomFile& f) {
                    f.FlipOverlaysVertical();
                    ForEachFrameOrientation(f, &CDicomHeader::FlipOrientationVertical);
                    f.FlipUSRegionsVertical();
                },
                KeepsSize);
}

// A crop does not turn the rows or columns, so there is no orientation step; overlays and
// ultrasound regions are cut with the same rectangle as the pixels.
void CDicomSeries::CropToSelection(CRect rect)
{
    RunGeometry([rect](CImageProc& p) mutable { return p.Crop(rect); },
                [rect](CDicomFile& f) mutable {
                    f.CropOverlays(rect);
                    f.CropUSRegions(rect);
                },
                NewSize);
}

// The same picture area is spread over another number of pixels, so the spacing has to follow:
// going from 512 to 256 columns makes each pixel cover twice the width.
void CDicomSeries::ResizeImage(int width, int height, int interpolation)
{
    RunGeometry([=](CImageProc& p) { return p.Resize(width, height, interpolation); },
                [=](CDicomFile& f) {
                    f.ResizeOverlays(width, height);
                    f.ResizeUSRegions(width, height);
                },
                NewSizeAndSpacing);
}

// The pixels are not scaled, only the area around them grows or shrinks, so the spacing stays.
// Image, overlays and regions get the same anchor, which keeps them aligned.
void CDicomSeries::ResizeCanvas(int width, int height, int anchor)
{
    RunGeometry([=](CImageProc& p) { return p.CanvasSize(width, height, anchor); },
                [=](CDicomFile& f) {
                    f.ResizeOverlayCanvas(width, height, anchor);
                    f.ResizeUSRegionCanvas(width, height, anchor);
                },
                NewSize);
}
