// The text and arrow tools, moving and erasing annotations, and what the drawing pass asks of the canvas
// for them.
#include "FramesViewTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"
#include "NSTool.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
// Takes the point in view coordinates and converts it to window coordinates, which is what an
// NSEvent carries. The event goes straight to the view's dispatch, so its effect can be checked on
// the next line.
void Send(NSViewFrames& view, NSEventType type, NSPoint at, NSEventModifierFlags flags = 0)
{
    NSEvent event = NSEvent::mouseEvent(type, view.convertPointToWindow(at), 0, 1, flags);
    view.dispatchEvent(event);
}

// Maps an image point of tile 0 to the view through the tile's current layout and zoom, so it must
// be called after LayOutZoomed, and a point kept from before a zoom or scroll no longer fits.
NSPoint ViewOf(NSViewFrames& view, double x, double y)
{
    NSPoint p(x, y);
    view.imageToScreenOfTile_Point(0, &p);
    return p;
}

// The point is worked out once, before the first event, so press and release land on the same spot
// even if the press changes the view. The modifier flags go with the press and the release but not
// with the move.
void ClickAt(NSViewFrames& view, double x, double y, NSEventModifierFlags flags = 0)
{
    const NSPoint p = ViewOf(view, x, y);
    Send(view, NSEventTypeMouseMoved, p);
    Send(view, NSEventTypeLeftMouseDown, p, flags);
    Send(view, NSEventTypeLeftMouseUp, p, flags);
}

// The tool is static state of NSTool, shared by all views and not put back here, so each test
// picks its tool before sending events. In these tests 21 places text, 22 draws arrows, 23 moves
// and 24 erases.
void Tool(NSViewFrames& view, int tool)
{
    NSTool::setTool(tool);
    view.onToolChanged();
}
} // namespace

TEST(FramesViewAnnotationTools, ArrowsAreDrawnWithTheirHeadMovedByAnEndAndErased)
{
    TestShell shell;
    FixedTexts texts;
    QTemporaryDir dir;
    // 512 columns at zoom 1: the head is 7 long (6 with its lowest bit set) and 4.5 to each side.
    CDicomSeries* series = shell.open(WriteImage(dir, QStringLiteral("a.dcm"), {QStringLiteral("rows=512"), QStringLiteral("cols=512")}));
    ASSERT_TRUE(series);
    NSViewFrames view;
    // The margins take 8 across and 30 down, which leaves 800 x 600, so the whole 512 x 512 image
    // is visible at zoom 1 and every point clicked below is on screen.
    LayOutZoomed(view, 808, 630, 1.0);
    Tool(view, 22);
    // An arrow takes two clicks with no button held in between: the first sets point 0, where the
    // head is drawn, the second sets point 1, the free end.
    ClickAt(view, 100, 200);
    Send(view, NSEventTypeMouseMoved, ViewOf(view, 300, 200));
    ClickAt(view, 300, 200);
    CDicomFrame* frame = series->GetFrame((unsigned long)series->GetActiveFrame());
    ASSERT_EQ(frame->GetAnnotationCount(), 1u);
    const CAnnotation* arrow = frame->GetAnnotation(0ul);
    EXPECT_EQ(arrow->GetPoint(0), CPoint(100, 200));
    EXPECT_EQ(arrow->GetPoint(1), CPoint(300, 200));

    const auto canvas = Record(view);
    const NSPoint tip = ViewOf(view, 100, 200);
    // Without this flag the test would pass when no head is drawn at all, since the checks in the
    // loop run only for a polygon that starts at the tip.
    bool head = false;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillPolygon))
        if (op.points.size() >= 3 && op.points[0].x == tip.x() && op.points[0].y == tip.y())
        {
            head = true;
            // Base 7 along the shaft, 4.5 to either side, each corner rounded (195.5 -> 196, 204.5 -> 205).
            EXPECT_DOUBLE_EQ(op.points[1].x, tip.x() + 7);
            EXPECT_DOUBLE_EQ(op.points[2].x, tip.x() + 7);
            EXPECT_DOUBLE_EQ(std::abs(op.points[1].y - op.points[2].y), 9);
        }
    EXPECT_TRUE(head);

    // The move tool drags the free end; dragged out of the image it stops on the border.
    Tool(view, 23);
    // The press is 2 pixels off the end in x and y, yet still grabs it. The end then moves by the
    // pointer's travel and does not jump to the pointer: (322 - 302, 238 - 198) is (20, 40), so
    // (300, 200) becomes (320, 240).
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 302, 198));
    EXPECT_TRUE(view.bMoveArrowPoint);
    Send(view, NSEventTypeLeftMouseDragged, ViewOf(view, 322, 238));
    Send(view, NSEventTypeLeftMouseUp, ViewOf(view, 322, 238));
    EXPECT_EQ(arrow->GetPoint(1), CPoint(320, 240));
    EXPECT_EQ(arrow->GetPoint(0), CPoint(100, 200));

    // Erased by a click on it where it now lies.
    Tool(view, 24);
    // The shaft now runs from (100, 200) to (320, 240) and passes x = 200 at y = 200 + 100 * 40 /
    // 220, about 218, so the click is within 2 pixels of it but 20 away from where the shaft was
    // before the move.
    ClickAt(view, 200, 220);
    EXPECT_EQ(frame->GetAnnotationCount(), 0u);
}

TEST(FramesViewAnnotationTools, TheMoveAndEraseToolsHighlightOnlyTheArrowUnderThePointer)
{
    TestShell shell;
    FixedTexts texts;
    QTemporaryDir dir;
    const QStringList size{QStringLiteral("rows=512"), QStringLiteral("cols=512")};
    CDicomSeries* series = shell.open(WriteImage(dir, QStringLiteral("a.dcm"), size));
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 808, 630, 1.0);
    Tool(view, 22);
    for (const double y : {200.0, 400.0})
    {
        ClickAt(view, 100, y);
        Send(view, NSEventTypeMouseMoved, ViewOf(view, 300, y));
        ClickAt(view, 300, y);
    }
    ASSERT_EQ(series->GetFrame((unsigned long)series->GetActiveFrame())->GetAnnotationCount(), 2u);
    // The fill of the head whose tip lies at the image point.
    const auto headColour = [&view](const RecordingCanvas& canvas, double y) -> std::optional<GfxColor>
    {
        const NSPoint tip = ViewOf(view, 100, y);
        for (const auto& op : canvas.OfKind(RecordingCanvas::Op::FillPolygon))
            if (!op.points.empty() && op.points[0].x == tip.x() && op.points[0].y == tip.y()) return op.color;
        // An empty result equals no colour, so a head that is not drawn fails the comparisons
        // below.
        return std::nullopt;
    };
    const auto before = Record(view);
    const std::optional<GfxColor> own = headColour(*before, 200);
    ASSERT_TRUE(own);
    EXPECT_EQ(headColour(*before, 400), own);
    const GfxColor highlight{255, 84, 255, 255};
    // If the arrow's own colour were the highlight, the checks below could not tell the two states
    // apart.
    ASSERT_NE(*own, highlight);
    for (const int tool : {23, 24})
    {
        Tool(view, tool);
        // A move without a button is enough to highlight. The pointer is on the middle of the
        // first shaft and 200 pixels from the second.
        Send(view, NSEventTypeMouseMoved, ViewOf(view, 200, 200));
        const auto canvas = Record(view);
        EXPECT_EQ(headColour(*canvas, 200), highlight) << tool;
        EXPECT_EQ(headColour(*canvas, 400), own) << tool;
    }
    // Other tools draw every arrow in its own colour wherever the pointer is.
    Tool(view, 22);
    Send(view, NSEventTypeMouseMoved, ViewOf(view, 200, 200));
    EXPECT_EQ(headColour(*Record(view), 200), own);
}

TEST(FramesViewAnnotationTools, TheTextToolAsksForItsTextAndCancelInsertsNothing)
{
    TestShell shell;
    FixedTexts texts;
    NSMacTestDriver driver;
    QTemporaryDir dir;
    CDicomSeries* series = shell.open(WriteImage(dir, QStringLiteral("t.dcm"), {QStringLiteral("rows=128"), QStringLiteral("cols=128")}));
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 408, 330, 2.0);
    Tool(view, 21);
    // Must be called before the click that opens the panel. The handler runs after this lambda has
    // returned, so it holds its own copy of the text; the button name is a literal and outlives
    // it.
    const auto answer = [&](const char* button, const QString& text)
    {
        driver.answerModal(
            [button, text](QWidget* window)
            {
                if (auto* field = window->findChild<NSTextField*>(QStringLiteral("textFieldAnnotationText")))
                    field->setStringValue(text);
                NSMacTestDriver::click(window->findChild<QPushButton*>(QString::fromLatin1(button)));
            });
    };
    // The text is typed before Cancel is pressed too, so the count of 0 shows that text already
    // entered is dropped.
    answer("buttonCancel", QStringLiteral("Not this"));
    ClickAt(view, 30, 40);
    CDicomFrame* frame = series->GetFrame((unsigned long)series->GetActiveFrame());
    EXPECT_EQ(frame->GetAnnotationCount(), 0u);
    answer("buttonOK", QStringLiteral("Cyst"));
    ClickAt(view, 30, 40);
    ASSERT_EQ(frame->GetAnnotationCount(), 1u);
    const CAnnotation* text = frame->GetAnnotation(0ul);
    EXPECT_STREQ(text->GetText(), "Cyst");
    EXPECT_EQ(text->GetOffsetX(), 30);
    EXPECT_EQ(text->GetOffsetY(), 40);
    EXPECT_EQ(driver.unansweredModals, 0);
    const auto canvas = Record(view);
    bool drawn = false;
    const NSPoint at = ViewOf(view, 30, 40);
    for (const auto& op : canvas->Texts())
        drawn = drawn || (op.text == u"Cyst" && std::abs(op.at.x - at.x()) < 1 && std::abs(op.at.y - at.y()) < 1);
    EXPECT_TRUE(drawn);
    // A press outside the image opens no panel.
    Send(view, NSEventTypeLeftMouseDown, NSPoint(2, 2));
    EXPECT_EQ(driver.unansweredModals, 0);
}
