// Text and arrow annotations, the zoom-window band and selection outlines of the frames view, recorded.
#include "CAnnotation.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "D2DDrawing.h"
#include "GuiTestSupport.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"
#include "RecordingCanvas.h"
#include "ViewerFixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Op = RecordingCanvas::Op;

constexpr GfxColor kWhite{255, 255, 255, 255};
constexpr GfxColor kBlack{0, 0, 0, 255};

// The pieces of one colour on the band's top edge, as [from, to] x ranges in drawing order.
std::vector<std::pair<int, int>> TopPieces(const RecordingCanvas& canvas, GfxColor color, int top)
{
    // Both ends must lie on the top row, which leaves out the bottom edge and the longer pieces of
    // the sides. Ends are inclusive, so 11 to 16 is a piece of six pixels.
    std::vector<std::pair<int, int>> v;
    for (const Op& op : canvas.Ops())
        if (op.kind == Op::Line && op.color == color && op.from.y == top && op.to.y == top)
            v.emplace_back(op.from.x, op.to.x);
    return v;
}
} // namespace

TEST(AnnotationDrawing, ArrowheadsGrowWithColumns)
{
    MeasurerScope measurer(7, 14);
    struct Case
    {
        const char* file;
        int length;
    };
    // The head's length follows the image's columns and is a whole number of pixels: 9 at 512
    // columns and 5, not 4.5, at 256.
    for (const Case& c : {Case{"cols512.dcm", 9}, Case{"cols256.dcm", 5}})
    {
        Viewer v(c.file);
        // Zoom 1 without any offset, so lengths in the image and in the window are the same.
        v.Place(1.0, 0, 0, 0, 0);
        v.Series().GetFrame(0ul)->CreateArrowAnnotation(CPoint(20, 4), CPoint(120, 4));
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
        std::vector<Op> heads;
        for (const Op& op : canvas.Ops())
            if (op.kind == Op::FillPolygon) heads.push_back(op);
        ASSERT_EQ(heads.size(), 2u) << c.file; // shadow, then the head
        const Op& head = heads[1];
        ASSERT_EQ(head.points.size(), 3u);
        const CPoint tip = v.Client(20, 4);
        // The first point is the tip and the other two are the ends of the base, which the middle
        // computed below depends on.
        EXPECT_EQ(head.points[0], (GfxPointF{double(tip.x), double(tip.y)}));
        // The base's middle lies on the shaft, length pixels from the tip.
        const double bx = (head.points[1].x + head.points[2].x) / 2,
                     by = (head.points[1].y + head.points[2].y) / 2;
        EXPECT_DOUBLE_EQ(std::hypot(bx - tip.x, by - tip.y), c.length) << c.file;
        // The shadow is the same head moved one pixel right and down, and it is drawn first so
        // that the head covers it.
        EXPECT_EQ(heads[0].points[0], (GfxPointF{tip.x + 1.0, tip.y + 1.0}));

        g_DisplaySwitches.bShowTextsAndArrows = false;
        RecordingCanvas hidden(measurer.Measurer());
        v.view.DrawAnnotationsAndMeasurements(hidden, 0, 0);
        // The switch hides shaft, head and shadow together, so not a single operation may be left.
        EXPECT_TRUE(hidden.Ops().empty());
    }
}

TEST(AnnotationDrawing, TextKeepsItsSizeRelativeToTheImage)
{
    MeasurerScope measurer(7, 14);
    Viewer v("ct5.dcm");
    v.Place(2.0, 100, 50, 0, 0);
    CAnnotation* pText = v.Series().GetFrame(0ul)->CreateTextAnnotation("Left");
    ASSERT_TRUE(pText);
    RecordingCanvas canvas(measurer.Measurer());
    v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
    const auto texts = canvas.Texts();
    // The text is drawn twice, first the shadow and then the text itself, so index 1 is the
    // visible one.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, u"Left");
    // A negative height asks for a character height, as in Windows fonts, and it is multiplied by
    // the zoom of 2.
    EXPECT_EQ(texts[1].font.height, -pText->GetFontSize() * 2);
    const CPoint at = v.Client(pText->GetOffsetX(), pText->GetOffsetY());
    // Four characters of 7 x 14 make a box of 28 x 14. The measurer ignores the font, so only the
    // position and not the box reflects the zoom here.
    EXPECT_EQ(texts[1].rect, CRect(at.x, at.y, at.x + 28, at.y + 14));
    EXPECT_EQ(texts[0].rect, CRect(at.x + 1, at.y + 1, at.x + 29, at.y + 15));
    EXPECT_EQ(texts[0].color, ShadowOf(texts[1].color));
}

TEST(AnnotationDrawing, MarchingAntsAtPhasesZeroAndEleven)
{
    Viewer v("ct5.dcm");
    // The band is drawn only in this mode; the end of the test switches it off and expects
    // nothing.
    v.view.m_bZoomWindow = true;
    FixedTextMeasurer measurer(7, 14);
    {
        RecordingCanvas canvas(measurer);
        v.view.DrawWindowRectangle(canvas, CRect(10, 20, 40, 50), 0);
        // Positions count from the corner at x = 10: white 1-6, black 7-12, white 13-18 ...
        const auto white = TopPieces(canvas, kWhite, 20), black = TopPieces(canvas, kBlack, 20);
        ASSERT_GE(white.size(), 2u);
        // The pattern repeats every 12 pixels, so the second white piece starts at 11 + 12 = 23.
        EXPECT_EQ(white[0], std::make_pair(11, 16));
        EXPECT_EQ(white[1], std::make_pair(23, 28));
        // The corner itself ends the black piece before the first white one.
        ASSERT_GE(black.size(), 2u);
        EXPECT_EQ(black[0], std::make_pair(10, 10));
        EXPECT_EQ(black[1], std::make_pair(17, 22));
        for (const Op& op : canvas.Ops())
        {
            // Right and bottom of the rectangle are exclusive: for 40 and 50 the last pixels that
            // may be touched are 39 and 49.
            EXPECT_TRUE(op.from.x >= 10 && op.to.x <= 39 && op.from.y >= 20 && op.to.y <= 49);
            EXPECT_TRUE(op.from.x == op.to.x || op.from.y == op.to.y);
        }
    }
    {
        RecordingCanvas canvas(measurer);
        v.view.DrawWindowRectangle(canvas, CRect(10, 20, 40, 50), 11);
        const auto white = TopPieces(canvas, kWhite, 20), black = TopPieces(canvas, kBlack, 20);
        ASSERT_FALSE(white.empty());
        // A pixel is white when (position - phase) modulo 12 is 1 to 6. At phase 11 the corner
        // gives (0 - 11) modulo 12 = 1, so the white piece starts right there at x = 10.
        EXPECT_EQ(white[0], std::make_pair(10, 15));
        EXPECT_EQ(black[0], std::make_pair(16, 21));
    }
    {
        // Narrower than a piece: every piece is cut at the right edge.
        RecordingCanvas canvas(measurer);
        // Three pixels wide, 10 to 12, against pieces of six.
        v.view.DrawWindowRectangle(canvas, CRect(10, 20, 13, 23), 0);
        for (const Op& op : canvas.Ops())
            EXPECT_TRUE(op.to.x <= 12 && op.to.y <= 22 && op.from.x >= 10 && op.from.y >= 20);
    }
    v.view.m_bZoomWindow = false;
    RecordingCanvas canvas(measurer);
    v.view.DrawWindowRectangle(canvas, CRect(10, 20, 40, 50), 0);
    EXPECT_TRUE(canvas.Ops().empty());
}

TEST(AnnotationDrawing, SelectionOutlineHidesWhileDragging)
{
    Viewer v("ct5.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    v.Tile().m_rcInner = CRect(0, 0, 400, 400);
    CRect rc(10, 10, 20, 20);
    v.Series().GetFrame(0ul)->NewRegion(rc);
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas canvas(measurer);
    v.view.DrawSelection(canvas, 0);
    int nWhite = 0, nBlack = 0;
    for (const Op& op : canvas.Ops())
        if (op.kind == Op::FillRect)
        {
            EXPECT_EQ(op.rect.Width(), 1);
            // The colour depends on the diagonal the pixel lies on, six white and six black in
            // turn. Pixel (10, 10) gives 26 % 12 = 2 and is white; (14, 10) gives 30 % 12 = 6 and
            // is black.
            const int s = op.rect.left + op.rect.top + 6 - 0;
            EXPECT_EQ(op.color, s % 12 <= 5 ? kWhite : kBlack);
            (op.color == kWhite ? nWhite : nBlack)++;
        }
    // Both colours have to occur, or an outline of one colour, or none at all, would pass the
    // loop.
    EXPECT_GT(nWhite, 0);
    EXPECT_GT(nBlack, 0);

    v.view.m_bScroll = true;
    RecordingCanvas dragging(measurer);
    v.view.DrawSelection(dragging, 0);
    EXPECT_TRUE(dragging.Ops().empty());
}

// Kept selections are outlined in their own colour, zoomed with the tile, on their own frame only.
TEST(AnnotationDrawing, KeptSelectionsOutlinedInTheirColourOnTheirFrame)
{
    Viewer v("ct5.dcm");
    v.Place(2.0, 30, 40, 5, 6);
    CDicomFrame* frame = v.Series().GetFrame(0ul);
    CRect rc(10, 10, 20, 20);
    // There has to be a selection before KeepSelection can keep it.
    frame->NewRegion(rc);
    unsigned int color = 0x00336699; // 0x00BBGGRR
    ASSERT_TRUE(frame->KeepSelection(&color));
    FixedTextMeasurer measurer(7, 14);

    RecordingCanvas canvas(measurer);
    v.view.DrawKeptSelections(canvas, 0, 0);
    int n = 0;
    // Starts inside out, so the first pixel sets all four sides. Right and bottom also take the
    // left and top of each rectangle, which makes the box span the pixels themselves and not their
    // exclusive edges.
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (const Op& op : canvas.Ops())
    {
        ASSERT_EQ(op.kind, Op::FillRect);
        // The colour value has red in its lowest byte, so 0x00336699 is red 0x99, green 0x66 and
        // blue 0x33.
        EXPECT_EQ(op.color, (GfxColor{0x99, 0x66, 0x33, 255}));
        EXPECT_EQ(op.rect.Width(), 1);
        box.left = std::min(box.left, op.rect.left), box.top = std::min(box.top, op.rect.top);
        box.right = std::max(box.right, op.rect.left), box.bottom = std::max(box.bottom, op.rect.top);
        ++n;
    }
    // At zoom 2 a side is about 20 pixels long and the whole outline about 80, so a count of 40 or
    // less would mean that much of it is missing.
    EXPECT_GT(n, 40);
    // The 2x zoomed outline of pixels 10..20 sits at dest + 2 * (pixel - source), within a pixel.
    EXPECT_NEAR(box.left, 30 + 2 * (10 - 5), 1);
    EXPECT_NEAR(box.top, 40 + 2 * (10 - 6), 1);
    EXPECT_NEAR(box.right, 30 + 2 * (20 - 5), 2);
    EXPECT_NEAR(box.bottom, 40 + 2 * (20 - 6), 2);

    // Another frame's tile, a running drag or the ROI switch off draw nothing.
    RecordingCanvas other(measurer);
    v.view.DrawKeptSelections(other, 1, 0);
    EXPECT_TRUE(other.Ops().empty());
    // This is another kind of drag than the scrolling used in the test above, and it hides the
    // outlines as well.
    v.view.m_bLevelWindow = true;
    RecordingCanvas dragging(measurer);
    v.view.DrawKeptSelections(dragging, 0, 0);
    EXPECT_TRUE(dragging.Ops().empty());
}

TEST(AnnotationDrawing, PaintedTextKeepsItsLastWord)
{
    // The box is as wide as the real measurer says the text is; the painting must not wrap the last
    // word below it (where it was clipped away). Ink of the text's colour must reach the last word's
    // place on the text's own line, and none may lie below the box.
    QtTextMeasurer qtMeasurer;
    // The measurer is global and the new one is local to this test, so the previous one is put
    // back at the end; otherwise a dangling pointer would remain.
    ITextMeasurer* pPrevious = GetTextMeasurer();
    SetTextMeasurer(&qtMeasurer);
    // The limits are wide enough for softened edges of the orange text, yet leave out the black
    // background and, by the upper limit on green, anything near yellow or white.
    const auto isInk = [](QRgb c)
    { return qRed(c) > 160 && qGreen(c) > 60 && qGreen(c) < 200 && qBlue(c) < 60; };
    for (const char* text : {"Cyst A", "Bleed 7", "Left lobe B"})
        for (double zoom : {1.0, 1.5, 2.0, 3.0})
        {
            Viewer v("ct5.dcm");
            v.Place(zoom, 0, 0, 0, 0);
            CAnnotation* pText = v.Series().GetFrame(0ul)->CreateTextAnnotation(text);
            ASSERT_TRUE(pText);
            pText->SetColor(_MRGBQUAD{0, 128, 255, 0}); // orange (blue, green, red)
            // The same drawing runs twice: recorded, to learn the box and the font, and then
            // painted, to look for ink in that box.
            RecordingCanvas recording(qtMeasurer);
            v.view.DrawAnnotationsAndMeasurements(recording, 0, 0);
            const auto texts = recording.Texts();
            ASSERT_EQ(texts.size(), 2u);
            const CRect box = texts[1].rect;
            QImage image(1024, 1024, QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                // The block ends the painter before the image's pixels are read.
                QPainter painter(&image);
                QPainterCanvas canvas(painter, qtMeasurer);
                v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
            }
            const std::u16string whole = texts[1].text;
            // The blank before the last word is kept, so the measured width leads to where that
            // word starts: "Left lobe B" is measured as "Left lobe ".
            const std::u16string head = whole.substr(0, whole.find_last_of(u' ') + 1);
            const int lastWordLeft = box.left + qtMeasurer.MeasureText(head, texts[1].font).cx;
            int lastWordInk = 0, belowInk = 0;
            // Searches three box heights below the text as well, where a wrapped word would land,
            // and two pixels to each side for overhanging strokes. The limits keep the search
            // inside the image.
            for (int y = std::max(0, box.top); y < std::min(image.height(), box.bottom + 3 * box.Height());
                 ++y)
                for (int x = std::max(0, box.left - 2); x < std::min(image.width(), box.right + 2); ++x)
                    if (isInk(image.pixel(x, y)))
                    {
                        // The row just under the box still counts as part of the line, so a soft
                        // lower edge is not taken for a wrapped word.
                        if (y >= box.bottom + 1)
                            ++belowInk;
                        else if (x >= lastWordLeft)
                            ++lastWordInk;
                    }
            EXPECT_GT(lastWordInk, 3) << text << " at zoom " << zoom;
            EXPECT_EQ(belowInk, 0) << text << " at zoom " << zoom;
        }
    SetTextMeasurer(pPrevious);
}
