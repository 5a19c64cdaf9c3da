// Selections drawn with the mouse on a zoomed tile: rectangle, circle and magic-wand clicks, with Shift
// adding and Control subtracting, each mask against numpy and scipy.
#include "FramesViewTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCRegion.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace
{
// Gives one character per pixel, row by row, so the string can be compared directly with the one
// the fixture tool returns.
std::string MaskOf(CDicomSeries* series)
{
    MCRegion* region = series->GetFrame()->GetRegion();
    MCImage* image = series->GetImage();
    std::string bits;
    // Exists() has to be asked first: an empty region counts every pixel as inside, and the mask
    // would read all ones.
    for (int y = 0; y < int(image->GetHeight()); ++y)
        for (int x = 0; x < int(image->GetWidth()); ++x)
            bits += region->Exists() && region->IsInsideRegion(x, y) ? '1' : '0';
    return bits;
}
} // namespace

TEST(FramesViewSelectionDrag, DragsAndClicksSelectAsNumpyWithShiftAddingAndControlSubtracting)
{
    TestShell shell;
    NSUserOptions::installFrontEndServices();
    const bool range = bApplySelectionToRange;
    // With the range switch off a drag changes the active frame alone, the one MaskOf reads.
    SetApplySelectionToRange(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u8.dcm"));
    ToolFixtures({QStringLiteral("write"), path, QStringLiteral("u8"), QStringLiteral("32"), QStringLiteral("40"),
               QStringLiteral("1")});
    CDicomSeries* series = shell.open(path);
    ASSERT_TRUE(series);
    // The same 10 closes each wand entry in the specs below; change both together.
    series->SetSelectionTolerance(10);
    NSViewFrames view;
    LayOutZoomed(view, 408, 330, 8.0);
    // A point in the drawn pixel's upper-left quarter, which the view names that pixel.
    const auto at = [&](double x, double y)
    {
        // The conversion overwrites p in place. At zoom 8 a pixel covers 8 x 8 points, so one
        // point in from its corner is still in the upper-left quarter.
        NSPoint p(x, y);
        view.imageToScreenOfTile_Point(0, &p);
        return NSPoint(p.x() + 1, p.y() + 1);
    };
    const NSEventModifierFlags shift = NSEventModifierFlagShift, control = NSEventModifierFlagControl;
    struct Step
    {
        int tool;
        NSEventModifierFlags flags;
        NSPoint from, to;
        const char* spec;
    };
    // No flag starts a new selection, Shift adds, Control subtracts and both together intersect.
    // The circle is dragged 48 points sideways, which at zoom 8 is the radius of 6 in its spec.
    const Step steps[] = {
        {4, 0, at(2, 3), at(20, 15), R"(["new","rect",2,3,20,15])"},
        {6, shift, at(30, 20), NSPoint(at(30, 20).x() + 48, at(30, 20).y()), R"(["add","disc",30,20,6])"},
        {9, control, at(15, 10), at(15, 10), R"(["sub","wand",15,10,10])"},
        {4, shift | control, at(0, 0), at(25, 31), R"(["intersect","rect",0,0,25,31])"},
        {9, shift, at(21, 19), at(21, 19), R"(["add","wand",21,19,10])"},
    };
    std::string spec;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.spec);
        NSTool::setTool(s.tool);
        Send(view, NSEventTypeLeftMouseDown, s.from, 0, 1, s.flags);
        // Wand steps start and end on the same point, so they send a plain click with no drag
        // event.
        if (s.to != s.from) Send(view, NSEventTypeLeftMouseDragged, s.to, 0, 1, s.flags);
        Send(view, NSEventTypeLeftMouseUp, s.to, 0, 1, s.flags);
        // The operations pile up, so the reference replays the whole list up to this step, as the
        // region itself has built up.
        spec += (spec.empty() ? "" : ",") + std::string(s.spec);
        EXPECT_EQ(MaskOf(series), ToolFixtures({QStringLiteral("mask"), path, QStringLiteral("0"),
                                            QString::fromStdString("[" + spec + "]")}));
    }
    // The outline's timer runs while there is a selection.
    EXPECT_TRUE(view.timerIsOn);
    // The tool is static state shared by all views, so it is set back to 1 for whatever runs next.
    NSTool::setTool(1);
    SetApplySelectionToRange(range);
}
