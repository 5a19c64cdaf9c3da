// Windows and VOI LUTs over a series. Views talk in display units (after each file's rescale); frames
// keep stored units.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"

#include <algorithm>
#include <climits>

// Moves window centres and widths between the display units callers use and the stored units
// frames hold, and switches VOI LUTs for the series. Setters convert through GetTrueWindowValues
// with the frame's own file and number before SetWindow; getters go the other way through the
// sloped-window calls. Most getters read the current frame and return 0 when there is none. The
// LUT methods work on the whole frame list, and HasVOILUT gates both enabling and counting.
void CDicomSeries::UpdateWindow(int center, int width, bool allFrames, bool addUndo)
{
    // Converts into local copies, because the file rewrites its arguments in place and the next
    // frame must start again from the caller's display values.
    auto apply = [&](CDicomFrame* frame)
    {
        if (!frame) return;
        int c = center, w = width;
        if (CDicomFile* file = frame->GetDicomFile())
            file->GetTrueWindowValues((unsigned long)frame->GetFrameNumber(), c, w);
        frame->SetWindow(c, w);
        if (addUndo) frame->AddToUndoWindowBuffer();
    };
    if (allFrames && GetFrameCount() > 1)
    {
        // The range's end is inclusive but capped by the frame count: a range of 2 to 9 over 5
        // frames touches 2, 3 and 4.
        for (unsigned long n = GetFrameRangeFrom(); n <= GetFrameRangeTo() && n < GetFrameCount(); ++n)
            apply(GetFrame(n));
    }
    else
        apply(GetFrame());
}

void CDicomSeries::SetDefaultWindow(bool allFrames, bool addUndo)
{
    // The current frame's default, in display units, goes to every targeted frame; the frames' own
    // defaults are not consulted.
    UpdateWindow(GetDefaultCenter(), GetDefaultWidth(), allFrames, addUndo);
}

// Changes the current frame only and records nothing in its undo buffer.
void CDicomSeries::SetTemporaryWindow(int center, int width)
{
    CDicomFrame* frame = GetFrame();
    if (!frame) return;
    if (CDicomFile* file = frame->GetDicomFile())
        file->GetTrueWindowValues((unsigned long)frame->GetFrameNumber(), center, width);
    frame->SetWindow(center, width);
}

// Ignores the frame range and gives each frame the window from its own header, so frames may end
// up with different windows. Frames without a file keep theirs.
void CDicomSeries::ResetWindow(bool addUndo)
{
    const unsigned long count = GetFrameCount();
    for (unsigned long n = 0; n < count; ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        if (!file) continue;
        const unsigned long number = (unsigned long)frame->GetFrameNumber();
        int c = CPixelModule::GetWindowCenterFromHeader(*file, number);
        int w = CPixelModule::GetWindowWidthFromHeader(*file, number);
        // Header windows apply after rescale, so they need the same conversion to stored units as
        // a caller's values.
        file->GetTrueWindowValues(number, c, w);
        frame->SetWindow(c, w);
        if (addUndo) frame->AddToUndoWindowBuffer();
    }
}

int CDicomSeries::DisplayCenter(int stored)
{
    CDicomFrame* frame = GetFrame();
    if (!frame) return 0;
    // Without the DICOM flag there is no rescale to apply, and the stored value is already the
    // display value.
    if (!m_bDicomFile) return stored;
    CDicomFile* file = GetDicomFile();
    return file ? file->GetSlopedWindowCenter((unsigned long)frame->GetFrameNumber(), stored) : 0;
}

int CDicomSeries::DisplayWidth(int stored)
{
    CDicomFrame* frame = GetFrame();
    if (!frame) return 0;
    if (!m_bDicomFile) return stored;
    CDicomFile* file = GetDicomFile();
    return file ? file->GetSlopedWindowWidth((unsigned long)frame->GetFrameNumber(), stored) : 0;
}

int CDicomSeries::GetDefaultCenter()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayCenter(frame->GetDefaultCenter()) : 0;
}

int CDicomSeries::GetDefaultWidth()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayWidth(frame->GetDefaultWidth()) : 0;
}

int CDicomSeries::GetCurrentCenter()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayCenter(frame->GetCurrentCenter()) : 0;
}

int CDicomSeries::GetCurrentWidth()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayWidth(frame->GetCurrentWidth()) : 0;
}

int CDicomSeries::GetCurrentCenter(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    if (!frame) return 0;
    if (!m_bDicomFile) return frame->GetCurrentCenter();
    // The frame's own file supplies the rescale, as files in a series may differ.
    CDicomFile* file = frame->GetDicomFile();
    return file ? file->GetSlopedWindowCenter((unsigned long)frame->GetFrameNumber(),
                                              frame->GetCurrentCenter())
                : 0;
}

int CDicomSeries::GetCurrentWidth(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    if (!frame) return 0;
    if (!m_bDicomFile) return frame->GetCurrentWidth();
    CDicomFile* file = frame->GetDicomFile();
    return file ? file->GetSlopedWindowWidth((unsigned long)frame->GetFrameNumber(), frame->GetCurrentWidth())
                : 0;
}

int CDicomSeries::GetMinCenter()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayCenter(frame->GetMinCenter()) : 0;
}

int CDicomSeries::GetMaxCenter()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayCenter(frame->GetMaxCenter()) : 0;
}

int CDicomSeries::GetMinWidth()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayWidth(frame->GetMinWidth()) : 0;
}

int CDicomSeries::GetMaxWidth()
{
    CDicomFrame* frame = GetFrame();
    return frame ? DisplayWidth(frame->GetMaxWidth()) : 0;
}

bool CDicomSeries::HasVOILUT()
{
    // all_of is true for an empty list, so a series without frames must be ruled out first.
    if (m_vFrames.empty()) return false;
    return std::all_of(m_vFrames.begin(), m_vFrames.end(),
                       [](CDicomFrame* f) { return f && f->HasVOILUT(); });
}

void CDicomSeries::SetVOILUT(int index)
{
    for (CDicomFrame* frame : m_vFrames)
        frame->SetVOILUT(index);
}

void CDicomSeries::EnableVOILUT(bool on)
{
    // Enabling is silently refused unless every frame has a LUT; disabling always goes through.
    if (on && !HasVOILUT()) return;
    m_bVOILUTEnabled = on;
    for (CDicomFrame* frame : m_vFrames)
        frame->EnableVOILUT(on);
    // Bitmaps of visible frames were made under the previous setting.
    for (CDicomFrame* frame : m_FrameInfo.GetVisibleFrames())
        if (frame) frame->DiscardBitmap();
}

int CDicomSeries::GetVOILUTCount()
{
    if (!HasVOILUT()) return 0;
    // The smallest count wins, so an index below it exists in every frame: counts of 3, 1 and 2
    // give 1. HasVOILUT has already ensured at least one frame and no null ones, so this start
    // value is never returned as a leftover.
    int count = INT32_MAX;
    for (CDicomFrame* frame : m_vFrames)
        count = std::min(count, frame->GetVOILUTCount());
    return count;
}

int CDicomSeries::GetVOILUT()
{
    CDicomFrame* frame = GetFrame();
    return frame ? frame->GetVOILUT() : 0;
}
