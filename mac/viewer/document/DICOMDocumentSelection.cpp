// The pixel-selection operations the views' selection tools and the Selection menu ask of the document:
// shapes combined with the current selection, its modifications and keeping a copy, on the active frame
// or on every frame of the processing range.
#include "DICOMDocument.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRect.h"
#include "DICOMSeries.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "NSApplication.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitProgressCancel.h"

#include <QWidget>

namespace
{
// The series must not be null. A series of one frame counts as having no range even while the
// switch is on, so it takes the direct way without a progress window. The colour picker asks this
// too, to choose between a picked value and a point.
bool RangeApplies(CDicomSeries* series)
{
    return GetApplySelectionToRange() && series->GetFrameCount() >= 2;
}

// The smart forms start from a tolerance of 0 on every frame; what the core leaves in it is not used.
template <class Modify>
std::function<void(unsigned long)> FromNoTolerance(Modify modify)
{
    // The modifier is captured by value, since the returned function is used after this call has
    // ended. The tolerance is declared inside the lambda because the core receives it by
    // reference: a shared variable would let the value left by one frame become the start of the
    // next.
    return [modify](unsigned long i)
    {
        double tolerance = 0;
        modify(i, tolerance);
    };
}
} // namespace

CDicomSeries* DICOMDocument::activeDicomSeries() const
{
    // Null both when no series is active and when the active wrapper holds no core series. The
    // callers below can pass either on, as applySelection returns on null before it runs the
    // operation.
    DICOMSeries* wrapper = getSeries();
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// Calls op directly, before returning, which is why callers may hand in lambdas that capture their
// parameters by reference. It ends in one of three ways: op runs once for the active frame, op
// runs for each frame of the range, or a warning appears and no frame is changed.
void DICOMDocument::applySelection(CDicomSeries* series, const char* firstText, const char* frameText,
                                   const std::function<void(unsigned long)>& op)
{
    if (!series) return;
    const int active = series->GetActiveFrame();
    if (!RangeApplies(series))
    {
        // Without the range, a negative active index or a missing frame means that nothing
        // happens, and no message is shown.
        if (active >= 0 && series->GetFrame()) op((unsigned long)active);
        return;
    }
    // Converted to signed values so that the comparison with the active index, which may be
    // negative, and the loop below work without unsigned wrap-around.
    const long from = long(series->GetFrameRangeFrom()), to = long(series->GetFrameRangeTo());
    // Both ends belong to the range. For a range of 4 to 9, active frame 4 or 9 is accepted and 3
    // brings the warning.
    if (active < from || active > to)
    {
        NSUtilities::showWarningMessage(QStringLiteral("This frame is out of frame range"));
        return;
    }
    // Both ends count, hence the 1: frames 4 to 9 make 6.
    const unsigned long count = (unsigned long)(to - from + 1);
    NSWaitProgressCancel progress;
    // The first text takes the int 1 and so uses %d, while the text in the loop takes an unsigned
    // long and uses %lu. That is the reason for two texts that read alike; a new operation has to
    // keep the same placeholders.
    progress.setMessageString(LoadLocaleFormat(firstText, 1, count));
    progress.setProgressMaxValue(count);
    progress.hideCancelButton();
    // Stays null when the progress window is missing; the frames are still processed, and the end
    // of the function then has no session to close.
    NSModalSession session = nullptr;
    if (QWidget* window = progress.window())
    {
        session = NSApp->beginModalSessionForWindow(window);
        NSApp->runModalSession(session);
        window->activateWindow();
    }
    // One pass over the frames without event time: the loop cannot be cancelled.
    for (long i = from; i <= to; ++i)
    {
        // Positions are counted from 1 within the range, not within the series: for 4 to 9, frame
        // 4 shows as 1 from 6 and frame 9 as 6 from 6. Text and bar are set before op, so they
        // name the frame being worked on.
        const unsigned long position = (unsigned long)(i - from + 1);
        progress.setMessageString(LoadLocaleFormat(frameText, position, count));
        progress.setProgressPosition(double(position));
        op((unsigned long)i);
    }
    // The session is ended before the window is hidden, and only if one was begun.
    if (session) NSApp->endModalSession(session);
    if (progress.isWindowLoaded()) progress.window()->hide();
}

// Shapes: every mode of each shape calls the series' operation of that mode by frame index.
#define QM_SHAPE_MODE(Doc, Core, Text, Params, Args)                                                         \
    void DICOMDocument::Doc Params                                                                           \
    {                                                                                                        \
        applySelection(series, Text ": Frame %d from %lu", Text ": Frame %lu from %lu",                      \
                       [&](unsigned long i) { series->Core Args; });                                         \
    }
// Makes the four modes of one shape. For Rect the first line becomes newRegion_Rect, which calls
// series->NewRegion(i, rect) for each frame. Args is pasted as a call list inside the lambda, so
// it has to start with i, the lambda's parameter, and Params has to name its first parameter
// series.
#define QM_SHAPE_MODES(Suffix, Params, Args)                                                                 \
    QM_SHAPE_MODE(newRegion_##Suffix, NewRegion, "New region", Params, Args)                                 \
    QM_SHAPE_MODE(addRegion_##Suffix, AddRegion, "Add region", Params, Args)                                 \
    QM_SHAPE_MODE(intersectRegion_##Suffix, IntersectRegion, "Intersect region", Params, Args)               \
    QM_SHAPE_MODE(subRegion_##Suffix, SubRegion, "Subtract region", Params, Args)
// The inner parentheses keep each list together as one macro argument despite its commas. The four
// uses share the core names NewRegion, AddRegion, IntersectRegion and SubRegion, and the argument
// types pick the overload.
QM_SHAPE_MODES(Region, (CDicomSeries * series, MCRegion * region), (i, region))
QM_SHAPE_MODES(Rect, (CDicomSeries * series, CRect & rect), (i, rect))
QM_SHAPE_MODES(CenterX_CenterY_Radius, (CDicomSeries * series, int x, int y, int radius), (i, x, y, radius))
QM_SHAPE_MODES(CenterX_CenterY_RadiusX_RadiusY, (CDicomSeries * series, int x, int y, int rx, int ry),
               (i, x, y, rx, ry))
#undef QM_SHAPE_MODES

// The wand and the picker need the active frame's image; over a range the picker hands every frame the
// reference read here, the wand the point.
#define QM_MASK_MODE(Mode, Core, Text)                                                                             \
    void DICOMDocument::Mode##MagicWand_XPos_YPos(CDicomSeries* series, int x, int y)                       \
    {                                                                                                        \
        if (!series || series->GetActiveFrame() < 0 || !series->GetImage((unsigned long)series->GetActiveFrame())) \
            return;                                                                                          \
        applySelection(series, Text " magic wand: Frame %d from %lu", Text " magic wand: Frame %lu from %lu", \
                       [&](unsigned long i) { series->Core##MagicWand(i, x, y); });                          \
    }                                                                                                        \
    void DICOMDocument::Mode##ColorPicker_XPos_YPos(CDicomSeries* series, int x, int y)                     \
    {                                                                                                        \
        if (!series || series->GetActiveFrame() < 0) return;                                                 \
        MCImage* image = series->GetImage((unsigned long)series->GetActiveFrame());                          \
        if (!image) return;                                                                                  \
        int value = 0;                                                                                       \
        unsigned char red = 0, green = 0, blue = 0;                                                          \
        image->GetPixelValue(x, y, value, red, green, blue);                                                 \
        const bool range = RangeApplies(series);                                                             \
        applySelection(series, Text " color picker: Frame %d from %lu", Text " color picker: Frame %lu from %lu", \
                       [&](unsigned long i)                                                                  \
                       {                                                                                     \
                           if (range) series->Core##ColorPicker(i, value, red, green, blue);                \
                           else series->Core##ColorPicker(i, x, y);                                          \
                       });                                                                                   \
    }
QM_MASK_MODE(new, New, "New")
QM_MASK_MODE(add, Add, "Add")
QM_MASK_MODE(intersect, Intersect, "Intersect")
QM_MASK_MODE(sub, Sub, "Subtract")
#undef QM_MASK_MODE
#undef QM_SHAPE_MODE

// Modifications of the active series, all with the same texts.
namespace
{
// The placeholders follow the rule of applySelection: %d for the fixed first position, %lu for the
// running one.
constexpr const char* kModifyFirst = "Modify Selection: Frame %d from %lu";
constexpr const char* kModifyFrame = "Modify Selection: Frame %lu from %lu";
} // namespace

// For modifications that take a pixel count. The active series is looked up once, before the
// frames are processed, and each frame gets the same count.
#define QM_MODIFY_COUNTED(Doc, Core)                                                                         \
    void DICOMDocument::Doc(unsigned int pixels)                                                             \
    {                                                                                                        \
        CDicomSeries* series = activeDicomSeries();                                                          \
        applySelection(series, kModifyFirst, kModifyFrame, [&](unsigned long i) { series->Core(i, pixels); }); \
    }
QM_MODIFY_COUNTED(modifySelectionFeather, ModifySelectionFeather)
QM_MODIFY_COUNTED(modifySelectionExpand, ModifySelectionExpand)
QM_MODIFY_COUNTED(modifySelectionContract, ModifySelectionContract)
QM_MODIFY_COUNTED(modifySelectionTraceContour, ModifySelectionTraceContour)
QM_MODIFY_COUNTED(modifySelectionSurround, ModifySelectionSurround)
#undef QM_MODIFY_COUNTED

void DICOMDocument::modifySelectionSimilar()
{
    // May be null; the lambda is then never called, because applySelection returns first.
    CDicomSeries* series = activeDicomSeries();
    applySelection(series, kModifyFirst, kModifyFrame, [&](unsigned long i) { series->ModifySelectionSimilar(i); });
}

void DICOMDocument::modifySelectionGrow()
{
    CDicomSeries* series = activeDicomSeries();
    applySelection(series, kModifyFirst, kModifyFrame, [&](unsigned long i) { series->ModifySelectionGrow(i); });
}

void DICOMDocument::modifySelectionAddInterior()
{
    CDicomSeries* series = activeDicomSeries();
    applySelection(series, kModifyFirst, kModifyFrame,
                   [&](unsigned long i) { series->ModifySelectionAddInterior(i); });
}

void DICOMDocument::modifySelectionSmartSimilar()
{
    // The series is captured by value below, since FromNoTolerance copies the lambda into the
    // function it returns.
    CDicomSeries* series = activeDicomSeries();
    applySelection(series, kModifyFirst, kModifyFrame,
                   FromNoTolerance([series](unsigned long i, double& tolerance)
                                   { series->ModifySelectionSmartSimilar(i, tolerance); }));
}

void DICOMDocument::modifySelectionSmartGrow()
{
    CDicomSeries* series = activeDicomSeries();
    applySelection(series, kModifyFirst, kModifyFrame,
                   FromNoTolerance([series](unsigned long i, double& tolerance)
                                   { series->ModifySelectionSmartGrow(i, tolerance); }));
}

void DICOMDocument::modifySelectionSimilarOfSeries_minValue_maxValue(CDicomSeries* series, int low, int high)
{
    // The range and active frame are those of the series passed in, which need not be the active
    // one. Each frame gets the same two bounds, unlike the form without them.
    applySelection(series, kModifyFirst, kModifyFrame,
                   [&](unsigned long i) { series->ModifySelectionSimilar(i, low, high); });
}

// Repeats the range rule instead of calling applySelection, which would show a progress window and
// warn about a frame outside the range.
void DICOMDocument::keepSelection(unsigned int* color)
{
    CDicomSeries* series = activeDicomSeries();
    if (!series) return;
    if (!RangeApplies(series))
    {
        if (CDicomFrame* frame = series->GetFrame()) frame->KeepSelection(color);
        return;
    }
    // An active index of -1 also ends at the range test when the range starts at 0 or later.
    const long active = series->GetActiveFrame();
    const long from = long(series->GetFrameRangeFrom()), to = long(series->GetFrameRangeTo());
    if (active < from || active > to) return;
    // Each frame keeps a copy of its own selection: a range of 2 to 4 with frame 3 active gives up
    // to three copies, and an index without a frame is skipped.
    for (long i = from; i <= to; ++i)
        if (CDicomFrame* frame = series->GetFrame((unsigned long)i)) frame->KeepSelection(color);
}
