// Views drawing through the graphics context onto a recording canvas: the class-wide default line width,
// transforms turning text, saved states taking their clips with them, pictures counted from their lower
// edge, dashes running round corners; and a view's window points, flipped or not.
#include "NSAffineTransform.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "NSView.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

namespace
{
// Drawing calls are sent to a canvas that records them, and the tests read the operations back by
// kind to compare geometry, colour, clip and dash. The fixture makes its context the current one,
// which is how static calls such as NSRectFill reach the canvas without being handed it. Records
// pile up in drawing order for the whole test, so indexes count from its first call. The view test
// does without the fixture and hands a canvas of its own to the view.
class Drawing : public ::testing::Test
{
  protected:
    Drawing() : m_measurer(6, 13), canvas(m_measurer), context(canvas), scope(context) {}
    // The default width is shared by the whole process; without this reset a test that changes it
    // would alter the strokes of those after it.
    ~Drawing() override { NSBezierPath::setDefaultLineWidth(1.0); }

    // Keep this order: each member is built from the one before it, and the scope, declared last,
    // ends before the context it refers to.
    FixedTextMeasurer m_measurer;
    RecordingCanvas canvas;
    NSGraphicsContext context;
    NSGraphicsContextScope scope;
};

class FlippedView : public NSView
{
  public:
    bool isFlipped() override { return true; }
    void drawRect(const NSRect&) override
    {
        // A fixed line in the view's own coordinates, so the recorded end points show how the view
        // maps them.
        NSColor::redColor().setStroke();
        NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(1, 2), NSPoint(3, 4));
    }
};
} // namespace

TEST_F(Drawing, TheDefaultLineWidthIsOneSettingThatStaysAsTheLastSetterLeftIt)
{
    EXPECT_EQ(NSBezierPath::defaultLineWidth(), 1.0);
    NSBezierPath before;
    NSBezierPath::setDefaultLineWidth(1.4);
    NSBezierPath after;
    // A path takes the default when it is built: the one made before the change keeps 1.0, the one
    // after has 1.4.
    EXPECT_EQ(before.lineWidth(), 1.0);
    EXPECT_EQ(after.lineWidth(), 1.4);
    NSColor::magentaColor().setStroke();
    NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(0, 0), NSPoint(10, 0));
    const auto lines = canvas.OfKind(RecordingCanvas::Op::LineF);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].strokeWidth, 1.4);
    EXPECT_EQ(lines[0].color, (GfxColor{255, 0, 255, 255}));
}

TEST_F(Drawing, TransformsMoveAndTurnTextAndSavedStatesTakeTheirClipsAndColoursBack)
{
    NSStringAttributes style;
    style.font = NSFont::fontWithName_size(QStringLiteral("Geneva"), 9);
    // Set outside the saved state, so white is the colour the outer restore has to bring back.
    NSColor::whiteColor().setFill();
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(NSRect(5, 5, 50, 40));
    NSColor::redColor().setFill();
    for (const double turn : {90.0, -90.0})
    {
        // Each turn gets its own saved state; otherwise the second would be added to the first.
        NSGraphicsContext::saveGraphicsState();
        NSAffineTransform t;
        t.translateXBy_yBy(10, 20);
        // Rotating after the move turns the text about (10, 20), so its origin stays there at
        // either angle. The point (10, 0) lands at y 30 for 90 degrees and at y 10 for -90.
        t.rotateByDegrees(turn);
        t.concat();
        NSStringDrawing::drawAtPoint_withAttributes(QStringLiteral("50"), NSPoint(0, 0), style);
        // A point along the text's own x axis lies down the view (90) or up it (-90), in a flipped view.
        EXPECT_NEAR(NSGraphicsContext::currentContext()->map(NSPoint(10, 0)).y, 20 + (turn > 0 ? 10 : -10),
                    1e-9);
        NSGraphicsContext::restoreGraphicsState();
    }
    // The inner restores undid only the turns, so this fill is still red and clipped; the same
    // fill after the outer restore is white and unclipped.
    NSRectFill(NSRect(0, 0, 2, 2));
    NSGraphicsContext::restoreGraphicsState();
    NSRectFill(NSRect(0, 0, 2, 2));

    const auto texts = canvas.OfKind(RecordingCanvas::Op::TextAt);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].at, (GfxPointF{10, 20}));
    EXPECT_NEAR(texts[0].angle, 90, 1e-9);
    EXPECT_NEAR(texts[1].angle, -90, 1e-9);
    EXPECT_EQ(texts[0].font.height, -9);
    // The clip is recorded by its edges: origin 5, 5 with size 50 by 40 ends at 55, 45. It was set
    // before the turn and is not rotated with the text.
    EXPECT_EQ(texts[0].clip, CRect(5, 5, 55, 45));
    const auto fills = canvas.OfKind(RecordingCanvas::Op::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, (GfxColor{255, 0, 0, 255}));
    EXPECT_EQ(fills[0].clip, CRect(5, 5, 55, 45));
    EXPECT_EQ(fills[1].color, (GfxColor{255, 255, 255, 255}));
    // An empty rectangle stands for no clip.
    EXPECT_EQ(fills[1].clip, CRect());
    // A restore without a save changes nothing.
    NSGraphicsContext::restoreGraphicsState();
}

TEST_F(Drawing, PicturesTakeTheirSourceCountedFromTheirLowerEdge)
{
    QImage pixels(10, 8, QImage::Format_RGB32);
    pixels.fill(Qt::gray);
    const NSImage picture(pixels);
    // Rows 1 to 3 from the bottom are rows 4 to 6 from the top.
    picture.drawInRect_fromRect_operation_fraction_respectFlipped_hints(
        NSRect(100, 50, 40, 30), NSRect(2, 1, 4, 3), NSCompositingOperationCopy, 1.0, true, nullptr);
    // An empty source rectangle means the whole picture, here 10 by 8.
    picture.drawInRect_fromRect_operation_fraction_respectFlipped_hints(
        NSRect(0, 0, 10, 8), NSRect(), NSCompositingOperationCopy, 1.0, true, nullptr);
    const auto bitmaps = canvas.OfKind(RecordingCanvas::Op::Bitmap);
    ASSERT_EQ(bitmaps.size(), 2u);
    EXPECT_EQ(bitmaps[0].rect, CRect(100, 50, 140, 80));
    // The picture is 8 rows high, so a source at y 1 with height 3 starts at row 8 - 1 - 3 = 4 and
    // ends before row 7. The x range, 2 to 6, is unchanged.
    EXPECT_EQ(bitmaps[0].source, CRect(2, 4, 6, 7));
    EXPECT_EQ(bitmaps[1].source, CRect(0, 0, 10, 8));
}

TEST_F(Drawing, DashesRunOnRoundTheCornersOfAnOpenPath)
{
    NSBezierPath path;
    path.moveToPoint(NSPoint(0, 0));
    path.lineToPoint(NSPoint(7, 0));
    path.lineToPoint(NSPoint(7, 9));
    const double dash[2] = {6, 6};
    // Six on, six off, entered 1 unit into the pattern.
    path.setLineDash_count_phase(dash, 2, 1);
    path.stroke();
    const auto lines = canvas.OfKind(RecordingCanvas::Op::LineF);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].dash, (GfxDash{{6, 6}, 1}));
    // Each segment is recorded as its own line, so the phase must carry over: 1 at the start plus
    // the 7 units of the first segment gives 8. Starting again at 1 would break the pattern at the
    // corner.
    EXPECT_EQ(lines[1].dash, (GfxDash{{6, 6}, 8}));
    // The dash ends with the stroke.
    NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(0, 0), NSPoint(1, 1));
    EXPECT_TRUE(canvas.OfKind(RecordingCanvas::Op::LineF).back().dash.IsSolid());
}

TEST(NSViewTest, WindowPointsCountFromTheLowerLeftAndAFlippedViewFromItsTop)
{
    FlippedView view;
    view.resize(200, 100);
    // The view is its own window here: window y 30 is 70 below the top.
    EXPECT_EQ(view.convertPoint_fromView(NSPoint(10, 30), nullptr), NSPoint(10, 70));
    // The reverse conversion must give back the point converted above.
    EXPECT_EQ(view.convertPointToWindow(NSPoint(10, 70)), NSPoint(10, 30));
    NSView plain;
    plain.resize(200, 100);
    // An unflipped view counts y from its lower edge as the window does, so nothing changes.
    EXPECT_EQ(plain.convertPoint_fromView(NSPoint(10, 30), nullptr), NSPoint(10, 30));

    NSView::setPointerLocationForTesting(NSPoint(5, 95));
    // Window y 95 in a view 100 high is 5 below the top.
    EXPECT_EQ(view.convertPoint_fromView(view.mouseLocationOutsideOfEventStream(), nullptr), NSPoint(5, 5));
    // Clears the pointer override, which is static and would otherwise outlast this test.
    NSView::setPointerLocationForTesting(std::nullopt);

    FixedTextMeasurer measurer(6, 13);
    RecordingCanvas canvas(measurer);
    // No context is made current here; displayInCanvas has to see to that before drawRect makes
    // its static calls.
    view.displayInCanvas(canvas);
    const auto lines = canvas.OfKind(RecordingCanvas::Op::LineF);
    ASSERT_EQ(lines.size(), 1u);
    // A line's start is recorded in `centre` and its end in `at`. The flipped view's coordinates
    // arrive on the canvas unchanged.
    EXPECT_EQ(lines[0].centre, (GfxPointF{1, 2}));
    EXPECT_EQ(lines[0].at, (GfxPointF{3, 4}));

    // Tracking areas belong to the view; an event goes to the handler of its kind.
    auto* area = new NSTrackingArea(view.bounds(), NSTrackingMouseMoved | NSTrackingInVisibleRect);
    view.addTrackingArea(area);
    EXPECT_EQ(view.trackingAreas(), std::vector<NSTrackingArea*>{area});
    EXPECT_TRUE(view.hasMouseTracking());
    view.removeTrackingArea(area);
    EXPECT_TRUE(view.trackingAreas().empty());
    EXPECT_FALSE(view.hasMouseTracking());
    const NSEvent down = NSEvent::mouseEvent(NSEventTypeRightMouseDown, NSPoint(1, 1), 1, 2,
                                             NSEventModifierFlagShift | NSEventModifierFlagControl);
    // Shift is 0x20000 and Control 0x40000, as in AppKit; together they make 0x60000.
    EXPECT_EQ(down.modifierFlags(), 0x60000ul);
    EXPECT_EQ(down.clickCount(), 2);
}
