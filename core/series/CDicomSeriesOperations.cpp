// The pattern every pixel edit of a series follows: choose the frames, run the per-frame work in a
// parallel loop and wait, then push exactly one undo step onto every visible frame so that all frames
// undo together; also the series-wide Undo and Redo, image sizes written into the files, and images
// replaced from outside.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FrontEndServices.h"
#include "MCImage.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
unsigned short Rounded(double value)
{
    const double v = std::floor(value + 0.5);
    return v <= 0 ? 0 : v >= 65535 ? 65535 : (unsigned short)v;
}

void WriteElement(CDicomFile& file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text);
    file.ValidateTag(&tag);
    file.AddTag(&tag);
    file.UpdatePixelModule(file.GetTag(group, element));
}

void WriteUS(CDicomFile& file, unsigned short group, unsigned short element, unsigned short value)
{
    unsigned char bytes[2] = {(unsigned char)(value & 0xFF), (unsigned char)(value >> 8)};
    CDicomTag tag(group, element, 2u, bytes);
    tag.ValidateTag(nullptr);
    file.AddTag(&tag);
    file.UpdatePixelModule(file.GetTag(group, element));
}

// A decimal string of at most 16 characters, as the DS representation allows.
CStringA DecimalText(double value)
{
    char text[32];
    for (int digits = 10; digits > 0; --digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strlen(text) <= 16) break;
    }
    return CStringA(text);
}

void SetEmptyImagePosition(CDicomFile& file)
{
    CDicomTag empty((unsigned short)0x0020, (unsigned short)0x0032);
    empty.ValidateTag(nullptr);
    file.AddTag(&empty);
}
} // namespace

void CDicomSeries::ForEachIndex(size_t count, const std::function<void(size_t)>& body)
{
    if (count == 1 || m_bCreateSingleImage)
    {
        for (size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    tbb::parallel_for(size_t(0), count, [&](size_t i) { body(i); });
}

namespace
{
std::atomic<size_t> g_nSingleImageUndoBudget{size_t(512) << 20};

// A frame holding one decoded image keeps copies for undo, unless it is of an ultrasound file while
// the switch that keeps ultrasound files without undo is on.
bool KeepsUndoCopies(CDicomFrame* frame)
{
    if (!frame || !frame->GetCreateSingleImage()) return false;
    CDicomFile* file = frame->GetDicomFile();
    return !(CDicomFile::GetDisableUndoInUS() && file && file->IsUSModality());
}
} // namespace

void CDicomSeries::SetSingleImageUndoBudget(size_t bytes)
{
    g_nSingleImageUndoBudget = bytes;
}

size_t CDicomSeries::GetSingleImageUndoBudget()
{
    return g_nSingleImageUndoBudget;
}

void CDicomSeries::PushSingleImageUndo(std::vector<tagFRAMEUNDODATA>& records, bool keepsBefore)
{
    const unsigned long n = GetFrameCount();
    std::vector<CDicomFrame*> single;
    size_t adding = 0;
    for (unsigned long k = 0; k < n; ++k)
        if (CDicomFrame* frame = GetFrame(k); KeepsUndoCopies(frame))
        {
            single.push_back(frame);
            // A new edit ends what could be redone.
            frame->ClearSingleImageRedo();
            if (k < records.size() && records[k].pBefore) adding += records[k].pBefore->GetImageSize();
        }
    const size_t budget = GetSingleImageUndoBudget();
    const bool keep = keepsBefore && !single.empty() && adding <= budget;
    if (!keep)
        for (CDicomFrame* frame : single)
            frame->ClearSingleImageUndo();
    else
    {
        // The oldest edits go, all frames together, until the new one fits.
        const auto held = [&single]
        {
            size_t bytes = 0;
            for (CDicomFrame* frame : single)
                bytes += frame->GetSingleImageUndoBytes();
            return bytes;
        };
        while (held() + adding > budget)
            for (CDicomFrame* frame : single)
                frame->DropOldestSingleImageUndo();
        // Every such frame gets a step, an empty one when the edit left it alone, so all undo together.
        for (unsigned long k = 0, s = 0; k < n && s < single.size(); ++k)
            if (GetFrame(k) == single[s])
            {
                single[s++]->PushSingleImageUndo(k < records.size() ? records[k].pBefore : nullptr);
                if (k < records.size()) records[k].pBefore = nullptr;
            }
    }
    for (tagFRAMEUNDODATA& record : records)
    {
        delete record.pBefore;
        record.pBefore = nullptr;
    }
}

void CDicomSeries::PushUndoRecords(std::vector<tagFRAMEUNDODATA>& records, bool keepsBefore)
{
    PushSingleImageUndo(records, keepsBefore);
    if (!m_bCreateSingleImage)
        for (unsigned long k = 0; k < records.size(); ++k)
        {
            CDicomFrame* frame = GetFrame(k);
            if (!frame || !frame->AddToUndoBuffer(records[k].pImage, records[k].pHeader))
                delete records[k].pHeader;
            records[k].pHeader = nullptr;
        }
    DeleteDerivedSeries();
}

void CDicomSeries::RunRangeOperation(const char* operation, const FrameBody& body)
{
    // The frames' images and files change under what the workers read.
    StopDecodeAhead();
    KeepOriginalHeaders();
    const unsigned long n = GetFrameCount();
    std::vector<tagFRAMEUNDODATA> records(n);
    // A frame holding one decoded image loses it to the new one: a copy is kept for undo first.
    auto run = [&body, &records, operation](CDicomFrame* frame, unsigned long k) {
        MCImage* image = frame ? frame->GetImage() : nullptr;
        if (!image) return;
        MCImage* before = KeepsUndoCopies(frame) ? new MCImage(image) : nullptr;
        const uint64_t beforeSum = CDicomFrame::ImageFingerprint(image);
        MCImage* result = body(*frame, *image);
        if (result && frame->SetNewImage(result))
        {
            records[k].pBefore = before;
            frame->NoteProcessing(operation, beforeSum);
        }
        else
            delete before;
    };
    if (n > 1 && GetApplyProcessingToRange())
    {
        const unsigned long from = GetFrameRangeFrom(), to = GetFrameRangeTo();
        const long active = GetActiveFrame();
        if (active < (long)from || active > (long)to || to < from) return;
        std::vector<CDicomFrame*> frames;
        for (unsigned long k = from; k <= to && k < n; ++k)
            frames.push_back(GetFrame(k));
        // With someone watching, the range goes in slices of about one frame per core, and the watcher
        // hears between slices (on this thread) and may stop the run there.
        const size_t total = frames.size();
        const size_t slice = m_fnRangeProgress ? std::max<size_t>(1, std::thread::hardware_concurrency())
                                               : std::max<size_t>(total, 1);
        size_t done = 0;
        while (done < total)
        {
            const size_t end = std::min(total, done + slice);
            ForEachIndex(end - done,
                         [&](size_t i) { run(frames[done + i], from + (unsigned long)(done + i)); });
            done = end;
            if (m_fnRangeProgress && !m_fnRangeProgress((unsigned long)done, (unsigned long)total)) break;
        }
        // The records' images are filled here, after the loop, never by a body.
        if (!m_bCreateSingleImage)
            for (size_t i = 0; i < done; ++i)
                if (frames[i] && !frames[i]->GetCreateSingleImage())
                    records[from + i].pImage = frames[i]->GetImage();
    }
    else if (CDicomFrame* frame = GetFrame())
    {
        const long active = GetActiveFrame();
        if (active >= 0 && (unsigned long)active < n)
        {
            run(frame, (unsigned long)active);
            if (!m_bCreateSingleImage && !frame->GetCreateSingleImage())
                records[(size_t)active].pImage = frame->GetImage();
        }
    }
    PushUndoRecords(records, true);
}

void CDicomSeries::RunFilter(const char* operation, const std::function<MCImage*(CImageProc&)>& op,
                             MCRegion* region)
{
    RunRangeOperation(operation, [&op, region](CDicomFrame& frame, MCImage& image) {
        CImageProc proc(&image, region ? region : frame.GetRegion());
        return op(proc);
    });
}

// ---------------------------------------------------------------- undo

void CDicomSeries::StoredSize(CDicomFile& file, unsigned short& width, unsigned short& height, bool chained)
{
    const double a = file.m_dAspectRatio, s = file.m_dSpacingRatio;
    const unsigned short w = width, h = height;
    if (a != 1 && a != 0)
    {
        if (a > 1)
            height = Rounded(h / a);
        else
            width = Rounded(w * a);
    }
    const unsigned short baseW = chained ? width : w, baseH = chained ? height : h;
    if (s != 1 && s != 0)
    {
        if (s > 1)
            height = Rounded(baseH / s);
        else
            width = Rounded(baseW * s);
    }
}

// After an undo or redo the frames' images may have other sizes than the headers say:
// each file takes its frame's size again, and derived series built on the old sizes go.
void CDicomSeries::WriteBackImageSizes()
{
    if (!m_bDicomFile) return;
    const unsigned long n = GetFrameCount();
    for (unsigned long k = 0; k < n; ++k)
    {
        CDicomFrame* frame = GetFrame(k);
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        MCImage* image = file ? frame->GetImage() : nullptr;
        if (!image) continue;
        unsigned short w = (unsigned short)image->GetWidth(), h = (unsigned short)image->GetHeight();
        StoredSize(*file, w, h, false);
        file->ChangeImageSize(0, w, h, false);
    }
    DeleteDerivedSeries();
}

void CDicomSeries::Undo()
{
    const unsigned long n = GetFrameCount();
    for (unsigned long k = 0; k < n; ++k)
        if (CDicomFrame* frame = GetFrame(k); frame && frame->CanUndo()) frame->Undo();
    WriteBackImageSizes();
}

void CDicomSeries::Redo()
{
    const unsigned long n = GetFrameCount();
    for (unsigned long k = 0; k < n; ++k)
        if (CDicomFrame* frame = GetFrame(k); frame && frame->CanRedo()) frame->Redo();
    WriteBackImageSizes();
}

void CDicomSeries::UpdateImageSizes(unsigned short width, unsigned short height, bool rescaleSpacing)
{
    KeepOriginalHeaders();
    CDicomFile* active = GetDicomFile();
    if (!active) return;
    StoredSize(*active, width, height, true);
    std::vector<CDicomFile*> files;
    for (unsigned long i = 0, count = GetDicomFileCount(); i < count; ++i)
        if (CDicomFile* file = GetDicomFile(i)) files.push_back(file);
    tbb::parallel_for(size_t(0), files.size(),
                      [&](size_t i) { files[i]->ChangeImageSize(0, width, height, rescaleSpacing); });
}

// ---------------------------------------------------------------- replacing an image

void CDicomSeries::ReplaceImage(unsigned long frame, MCImage* image, short slope, short intercept, bool wholeFile)
{
    std::optional<RescaleValues> rescale;
    if (slope != -1 && intercept != -1) rescale = RescaleValues{(double)slope, (double)intercept};
    ReplaceImage(frame, image, rescale, wholeFile);
}

void CDicomSeries::ReplaceImage(unsigned long n, MCImage* image, std::optional<RescaleValues> rescale,
                                bool wholeFile)
{
    KeepOriginalHeaders();
    std::unique_ptr<MCImage> owned(image);
    CDicomFrame* frame = GetFrame(n);
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    if (!file || !image) return;
    const unsigned long count = GetFrameCount();
    std::vector<tagFRAMEUNDODATA> records(m_bCreateSingleImage ? 0 : count);
    unsigned oldWidth = 0, oldHeight = 0;
    if (MCImage* old = frame->GetImage())
    {
        oldWidth = old->GetWidth();
        oldHeight = old->GetHeight();
    }
    frame->SetNewImage(owned.release());
    // The frame may have handed the image to its file, which can code it at once and free it.
    image = m_bCreateSingleImage ? frame->GetImage() : image;
    const unsigned width = image ? image->GetWidth() : 0, height = image ? image->GetHeight() : 0;
    const bool oneFrame = file->m_nFrames <= 1;

    auto writeRescale = [&]() {
        if (!rescale)
        {
            file->SetHasRescale(0, false);
            file->SetRescaleSlope(0, 1);
            file->SetRescaleIntercept(0, 0);
            return;
        }
        WriteElement(*file, 0x0028, 0x1052, DecimalText(rescale->intercept));
        WriteElement(*file, 0x0028, 0x1053, DecimalText(rescale->slope));
        file->SetHasRescale(0, true);
        file->SetRescaleSlope(0, rescale->slope);
        file->SetRescaleIntercept(0, rescale->intercept);
    };
    auto writeWindow = [&]() {
        if (!image) return;
        if (image->GetMaxValue() == 0) image->CalculateMinMaxValues();
        file->CreateWindowValues(0, image->GetMaxValue(), image->GetMinValue());
    };

    if (m_bCreateSingleImage)
    {
        if (wholeFile) UpdateImageSizes((unsigned short)width, (unsigned short)height, true);
        if (!rescale || oneFrame) writeRescale();
        if (oneFrame)
        {
            writeWindow();
            file->UpdateImageWindowValues();
            frame->SetWindow(file);
        }
        DeleteDerivedSeries();
        return;
    }

    records[n].pImage = image;
    if (wholeFile)
    {
        if ((oldWidth && oldWidth != width) || (oldHeight && oldHeight != height))
        {
            // What was drawn on the old image no longer marks anything on the new one.
            frame->DeleteAllAnnotations();
            frame->DeleteAllPolylines();
            while (frame->GetCobbAngleCount() > 0)
                frame->DeleteCobbAngle(0);
            file->ResizeOverlays((int)width, (int)height);
            file->ResizeUSRegions((int)width, (int)height);
        }
        CDicomHeader* copy = CopyHeader(file);
        SetEmptyImagePosition(*file);
        const unsigned bits = image->GetImageBitCount();
        const bool sixteen = bits == 16;
        WriteUS(*file, 0x0028, 0x0002, bits == 32 ? 4 : bits == 24 ? 3 : 1);
        WriteElement(*file, 0x0028, 0x0004, bits == 32 ? "ARGB" : bits == 24 ? "RGB" : "MONOCHROME2");
        if (bits > 16) WriteUS(*file, 0x0028, 0x0006, 0);
        WriteUS(*file, 0x0028, 0x0100, sixteen ? 16 : 8);
        if (bits == 8 || bits == 24 || bits == 32)
            for (unsigned short e : {0x0120, 0x1050, 0x1051, 0x1052, 0x1053, 0x1054})
            {
                file->RemoveTag((unsigned short)0x0028, e);
                copy->RemoveTag((unsigned short)0x0028, e);
            }
        WriteUS(*file, 0x0028, 0x0101, sixteen ? 16 : 8);
        WriteUS(*file, 0x0028, 0x0102, sixteen ? 15 : 7);
        WriteUS(*file, 0x0028, 0x0103, 0);
        if (oneFrame)
        {
            writeRescale();
            writeWindow();
            frame->SetWindow(file);
            frame->SetImageWindow(file);
        }
        // The copy describes the file after the replacement, except for the image position.
        for (unsigned short e : {0x0002, 0x0004, 0x0006, 0x0100, 0x0101, 0x0102, 0x0103, 0x1052, 0x1053})
            if (CDicomTag* element = file->GetTag((unsigned short)0x0028, e)) copy->AddTag(element);
        records[n].pHeader = copy;
        UpdateImageSizes((unsigned short)width, (unsigned short)height, true);
        // Rewriting the matrix re-reads the rescale from the elements, which "none" leaves in place.
        if (oneFrame && !rescale) writeRescale();
    }
    PushUndoRecords(records);
}
