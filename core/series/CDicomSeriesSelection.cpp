// The series' selection commands: frame operations by frame index or for the active frame, the range
// rule for commands that may touch every frame of the processing range, and the wand tolerance.
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FrontEndServices.h"
#include "MCImage.h"

#include <tbb/parallel_for.h>

#include <cstdlib>

// Runs selection commands on the series' frames and holds the one rule for spreading a command
// over the processing range. Commands taking an index n look up that frame and forward to it; a
// missing frame makes them a no-op or yields false, 0 or null. Others use the active frame or pass
// a body to this template, which runs it in parallel from the range's first to last frame, both
// included. With range 3 to 7 and active frame 5 the bodies see 3 to 7; with active frame 9
// nothing runs and the result is false. Wand and picker commands share m_nSelectionTolerance.
template <class Body> bool CDicomSeries::ForSelectionFrames(Body body)
{
    if (GetApplySelectionToRange() && GetFrameCount() > 1)
    {
        const unsigned long active = (unsigned long)GetActiveFrame();
        const unsigned long from = GetFrameRangeFrom(), to = GetFrameRangeTo();
        if (active < from || active > to) return false;
        // Each body touches its own frame only.
        tbb::parallel_for(from, to + 1,
                          [&](unsigned long n)
                          {
                              if (CDicomFrame* frame = GetFrame(n)) body(frame);
                          });
        return true;
    }
    if (CDicomFrame* frame = GetFrame()) body(frame);
    return true;
}

// Params must name its first parameter n, because the generated body looks the frame up by that
// name. Args brings its own parentheses and leaves n out, since the frame needs no index of its
// own. The generated functions return nothing, so a caller can't tell a skipped command from a
// completed one.
#define QM_BY_INDEX(Name, Params, Args)                                                                      \
    void CDicomSeries::Name Params                                                                           \
    {                                                                                                        \
        if (CDicomFrame* frame = GetFrame(n)) frame->Name Args;                                              \
    }
// Gives one command name four overloads that differ only in how the shape is described. A fifth
// kind of shape added here appears in all four region commands at once, so CDicomFrame and the
// class declaration must then offer it for each of them.
#define QM_SHAPES(Name)                                                                                      \
    QM_BY_INDEX(Name, (unsigned long n, MCRegion* region), (region))                                         \
    QM_BY_INDEX(Name, (unsigned long n, CRect& rc), (rc))                                                    \
    QM_BY_INDEX(Name, (unsigned long n, int x, int y, int radius), (x, y, radius))                           \
    QM_BY_INDEX(Name, (unsigned long n, int x, int y, int a, int b), (x, y, a, b))
QM_SHAPES(NewRegion)
QM_SHAPES(AddRegion)
QM_SHAPES(IntersectRegion)
QM_SHAPES(SubRegion)
#undef QM_SHAPES

#define QM_MASKS(Wand, Picker)                                                                               \
    QM_BY_INDEX(Wand, (unsigned long n, int x, int y), (x, y, m_nSelectionTolerance))                        \
    QM_BY_INDEX(Picker, (unsigned long n, int x, int y), (x, y, m_nSelectionTolerance))                      \
    QM_BY_INDEX(Picker, (unsigned long n, int grey, unsigned char red, unsigned char green, unsigned char blue), \
                (grey, red, green, blue, m_nSelectionTolerance))                                             \
    bool CDicomSeries::Wand(unsigned long n, MCRegion* guide, int grey, unsigned char red, unsigned char green, \
                            unsigned char blue)                                                              \
    {                                                                                                        \
        CDicomFrame* frame = GetFrame(n);                                                                    \
        return frame && frame->Wand(guide, grey, red, green, blue, m_nSelectionTolerance);                   \
    }
QM_MASKS(NewMagicWand, NewColorPicker)
QM_MASKS(AddMagicWand, AddColorPicker)
QM_MASKS(IntersectMagicWand, IntersectColorPicker)
QM_MASKS(SubMagicWand, SubColorPicker)
#undef QM_MASKS

#define QM_COUNTED(Name, FrameName)                                                                          \
    void CDicomSeries::Name(unsigned long n, unsigned int count)                                             \
    {                                                                                                        \
        CDicomFrame* frame = GetFrame(n);                                                                    \
        if (frame && count) frame->FrameName(int(count));                                                    \
    }
QM_COUNTED(ModifySelectionFeather, FeatherRegion)
QM_COUNTED(ModifySelectionExpand, ExpandRegion)
QM_COUNTED(ModifySelectionContract, ContractRegion)
QM_COUNTED(ModifySelectionTraceContour, TraceContourRegion)
QM_COUNTED(ModifySelectionSurround, SurroundRegion)
#undef QM_COUNTED

void CDicomSeries::ModifySelectionAddInterior(unsigned long n)
{
    if (CDicomFrame* frame = GetFrame(n)) frame->AddInteriorRegion();
}
// Each use expands to a whole function definition, which is why no semicolon follows. The macro
// has to stay defined until after the last of these lines.
QM_BY_INDEX(ModifySelectionSimilar, (unsigned long n), ())
QM_BY_INDEX(ModifySelectionSimilar, (unsigned long n, int low, int high), (low, high))
QM_BY_INDEX(ModifySelectionSmartSimilar, (unsigned long n, double& deviation), (deviation))
QM_BY_INDEX(ModifySelectionSmartSimilar, (unsigned long n, int low, int high, double deviation),
            (low, high, deviation))
QM_BY_INDEX(ModifySelectionGrow, (unsigned long n), ())
QM_BY_INDEX(ModifySelectionSmartGrow, (unsigned long n, double& deviation), (deviation))
#undef QM_BY_INDEX

bool CDicomSeries::ModifySelectionGrow(unsigned long n, MCRegion* guide, int low, int high)
{
    CDicomFrame* frame = GetFrame(n);
    return frame && frame->ModifySelectionGrow(guide, low, high);
}

// When the frame is missing, && stops before the call, so deviation keeps the value the caller put
// in.
bool CDicomSeries::ModifySelectionSmartGrow(unsigned long n, MCRegion* guide, int low, int high,
                                            double& deviation)
{
    CDicomFrame* frame = GetFrame(n);
    return frame && frame->ModifySelectionSmartGrow(guide, low, high, deviation);
}

void CDicomSeries::InvertSelection(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    if (frame && frame->CanInvertSelection()) frame->InvertSelection();
}

bool CDicomSeries::KeepSelection(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame && frame->KeepSelection(nullptr);
}

// The index is compared with the frame count first, so one past the end never reaches GetFrame and
// simply yields null.
MCRegion* CDicomSeries::GetRegion(unsigned long n)
{
    CDicomFrame* frame = n < GetFrameCount() ? GetFrame(n) : nullptr;
    return frame ? frame->GetRegion() : nullptr;
}

bool CDicomSeries::GetSelection(unsigned long n, unsigned long kept, MCRegion** region)
{
    CDicomFrame* frame = GetFrame(n);
    return frame && frame->GetSelection(kept, region);
}

unsigned long CDicomSeries::GetSelectionCount(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    return frame ? frame->GetSelectionCount() : 0;
}

// The count is worked out from the region alone by a static function of CDicomFrame. Frame n only
// has to exist; its pixels and its own selection play no part in the result.
unsigned long CDicomSeries::GetSelectionPixelNum(unsigned long n, MCRegion* region)
{
    return n < GetFrameCount() && GetFrame(n) ? CDicomFrame::GetSelectionPixelNum(region) : 0;
}

bool CDicomSeries::CanInvertSelection()
{
    CDicomFrame* frame = GetFrame();
    return frame && frame->CanInvertSelection();
}

// Relies on the frame handing out a region object even when nothing is selected; Exists() then
// tells whether that object holds a selection. A null result from GetRegion() is not handled here.
bool CDicomSeries::RegionExists()
{
    CDicomFrame* frame = GetFrame();
    return frame && frame->GetRegion()->Exists();
}

MCRegion* CDicomSeries::GetRegion()
{
    CDicomFrame* frame = GetFrame();
    return frame ? frame->GetRegion() : nullptr;
}

bool CDicomSeries::RegionCanUndo()
{
    CDicomFrame* frame = GetFrame();
    return frame && frame->RegionCanUndo();
}

bool CDicomSeries::RegionCanRedo()
{
    CDicomFrame* frame = GetFrame();
    return frame && frame->RegionCanRedo();
}

// The caller must not use region after this call on either path: it is passed on to the frame, or
// deleted here when there is no active frame to take it.
void CDicomSeries::InsertSelection(MCRegion* region, unsigned int* color)
{
    if (CDicomFrame* frame = GetFrame())
        frame->InsertSelection(region, color);
    else
        delete region; // the series was handed ownership
}

void CDicomSeries::SetSelectionColor(int kept, unsigned int color)
{
    CDicomFrame* frame = GetFrame();
    // The sign is tested before the cast, because -1 would otherwise become a huge unsigned index.
    if (frame && kept >= 0) frame->SetSelectionColor((unsigned long)kept, color);
}

void CDicomSeries::DeleteSelection(unsigned long kept)
{
    if (CDicomFrame* frame = GetFrame()) frame->DeleteSelection(kept);
}

bool CDicomSeries::GetSelection(unsigned long kept, MCRegion** region)
{
    CDicomFrame* frame = GetFrame();
    return frame && frame->GetSelection(kept, region);
}

unsigned long CDicomSeries::GetSelectionCount()
{
    CDicomFrame* frame = GetFrame();
    return frame ? frame->GetSelectionCount() : 0;
}

unsigned long CDicomSeries::GetSelectionPixelNum(MCRegion* region)
{
    return GetFrame() ? CDicomFrame::GetSelectionPixelNum(region) : 0;
}

void CDicomSeries::InvertSelection()
{
    ForSelectionFrames([](CDicomFrame* frame) { frame->InvertSelection(); });
}

void CDicomSeries::RemoveRegions()
{
    ForSelectionFrames(
        [](CDicomFrame* frame)
        {
            // The rectangle is a local of the body, so frames handled in parallel never share one
            // through a reference.
            CRect empty(0, 0, 0, 0);
            frame->NewRegion(empty);
        });
}

// Clears the regions like the overload without a parameter, then also forgets the remembered tool
// and point. The tool passed in is not looked at.
void CDicomSeries::RemoveRegions(MC_TOOL)
{
    if (!ForSelectionFrames(
            [](CDicomFrame* frame)
            {
                CRect empty(0, 0, 0, 0);
                frame->NewRegion(empty);
            }))
        return;
    // Reached only if the range rule let the command run. When it refuses, the regions stay, and
    // so does the record of the click that belongs to them. The reset comes after the parallel
    // part has finished, so no two threads write these members.
    m_bSelectionKept = false;
    m_nSelectionTool = 0;
    m_ptSelection = CPoint(0, 0);
}

void CDicomSeries::RestoreKeptSelection(unsigned long kept, unsigned char mode)
{
    // Capturing kept and mode by reference works because parallel_for returns only after every
    // body has finished, while both parameters are still alive.
    ForSelectionFrames([&](CDicomFrame* frame) { frame->RestoreKeptSelection(kept, mode); });
}

void CDicomSeries::DeleteAllSelections()
{
    ForSelectionFrames([](CDicomFrame* frame) { frame->DeleteAllSelections(); });
}

// The active frame's history alone decides whether the command runs. If it has nothing to undo, no
// frame is touched and the result is false, even if others in the range could go back a step.
bool CDicomSeries::RegionUndo()
{
    CDicomFrame* active = GetFrame();
    if (!active || !active->RegionCanUndo()) return false;
    if (GetApplySelectionToRange() && GetFrameCount() > 1)
        tbb::parallel_for(GetFrameRangeFrom(), GetFrameRangeTo() + 1,
                          [&](unsigned long n)
                          {
                              if (CDicomFrame* frame = GetFrame(n)) frame->UndoRegion();
                          });
    else
        active->UndoRegion();
    return true;
}

// Mirrors RegionUndo: the active frame must be able to redo before any frame is moved forward.
bool CDicomSeries::RegionRedo()
{
    CDicomFrame* active = GetFrame();
    if (!active || !active->RegionCanRedo()) return false;
    if (GetApplySelectionToRange() && GetFrameCount() > 1)
        tbb::parallel_for(GetFrameRangeFrom(), GetFrameRangeTo() + 1,
                          [&](unsigned long n)
                          {
                              if (CDicomFrame* frame = GetFrame(n)) frame->RedoRegion();
                          });
    else
        active->RedoRegion();
    return true;
}

// Searches the processing range whether or not selections are being applied to it, and stops at
// the first region found. A missing frame also ends the search, so frames after it are not
// examined.
bool CDicomSeries::AnyRegionExists()
{
    for (unsigned long n = GetFrameRangeFrom(); n <= GetFrameRangeTo(); ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        if (!frame) break;
        if (frame->GetRegion()->Exists()) return true;
    }
    return false;
}

// Remembers which tool made the selection and where, for SetSelectionTolerance to repeat. Only
// tools 9 and 10 qualify, and the point must lie inside the image: with a width of 512, x may run
// from 0 to 511. Any other input, including keep == false, wipes the earlier record, so a stale
// tool can't steer a later redraw.
bool CDicomSeries::KeepSelectionInfo(MC_TOOL tool, CPoint point, bool keep)
{
    CDicomFrame* frame = GetFrame();
    // Leaving image null when keep is false sends that case to the reset below without a separate
    // branch.
    MCImage* image = keep && frame ? frame->GetImage() : nullptr;
    if (image && frame->GetRegion() && (tool == 9 || tool == 10) && point.x >= 0 &&
        point.x < (int)image->GetWidth() && point.y >= 0 && point.y < (int)image->GetHeight())
    {
        m_bSelectionKept = true;
        m_nSelectionTool = tool;
        m_ptSelection = point;
        return true;
    }
    m_bSelectionKept = false;
    m_nSelectionTool = 0;
    m_ptSelection = CPoint(0, 0);
    return false;
}

// Moving the tolerance slider redraws the last wand or picker selection.
void CDicomSeries::SetSelectionTolerance(int tolerance)
{
    // Stored before any early return, so the next wand or picker command uses the new tolerance
    // even when there is nothing to redraw now.
    m_nSelectionTolerance = tolerance;
    CDicomFrame* frame = GetFrame();
    MCImage* image = frame ? frame->GetImage() : nullptr;
    if (!image) return;
    const CPoint click = frame->GetRegion()->GetClickPoint();
    // A click point of (-1, -1) means the region did not come from a click, so there is no seed to
    // grow from again.
    if (click.x == -1 && click.y == -1) return;
    // The mask belongs to this function and is released with std::free, so the frame must be done
    // with it, or have copied it, by the time its call returns. Only the active frame is redrawn,
    // even when selections apply to a range.
    unsigned char* mask = image->GetThresholdedRawData(click, tolerance);
    if (!mask) return;
    // The remembered tool picks the command that replaces the region. With tool 0, the state after
    // a reset, neither branch runs and the mask is just freed.
    if (m_nSelectionTool == 10)
        frame->NewColorPicker(mask);
    else if (m_nSelectionTool == 9)
        frame->NewMagicWand(mask, click.x, click.y);
    std::free(mask);
}
