#include "BitmapAnnotations.h"

#include "BurnStyle.h"
#include "BurnTestSupport.h"
#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPolyline.h"
#include "CRoi.h"
#include "ClipLineToRect.h"
#include "FontFitting.h"
#include "ITextMeasurer.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
using Op = RecordingCanvas::Op;
constexpr _MRGBQUAD kOrange{0, 128, 255, 0}; // blue, green, red
constexpr GfxColor kOrangeColor{255, 128, 0, 255};
constexpr GfxColor kOrangeShadow{127, 64, 0, 255};

// A series of one test file, with the em measurer installed so that label sizes fit as they would.
struct Burning
{
    explicit Burning(const char* name)
    {
        SetTextMeasurer(&KeptRecordingCanvas::Measurer());
        SetFontFitOptions({});
        SetBurnOptions({});
        CStringA path(BurnTestFiles().File(std::string(name) + ".dcm").c_str());
        EXPECT_TRUE(series->OpenFile(path)) << name;
        frame = series->GetFrame(0ul);
    }
    ~Burning() { SetTextMeasurer(nullptr); }
    CAnnotation& Text(const char* text, CPoint at, int size)
    {
        CAnnotation* a = frame->CreateTextAnnotation(text);
        a->SetFontSize(size);
        a->SetOffsetX(at.x);
        a->SetOffsetY(at.y);
        a->SetColor(kOrange);
        return *a;
    }
    std::unique_ptr<CDicomSeries> series = std::make_unique<CDicomSeries>();
    CDicomFrame* frame = nullptr;
    RecordingCanvas canvas{KeptRecordingCanvas::Measurer()};
};

std::vector<Op> Coloured(const std::vector<Op>& ops, GfxColor color)
{
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.color == color) out.push_back(op);
    return out;
}
} // namespace

TEST(BitmapAnnotations, TextsInPointsAtTheResolutionWithTheirShadowFirst)
{
    Burning b("ct512");
    b.Text("Left kidney", CPoint(30, 41), 20);
    BurnTextAnnotations(b.canvas, b.series.get(), 0, true);
    const auto texts = b.canvas.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // 20 pixels at 96 dpi are 15 points.
    EXPECT_EQ(texts[0].font.pointSize10, 150);
    EXPECT_EQ(texts[0].color, kOrangeShadow);
    EXPECT_EQ(texts[0].at, (GfxPointF{31, 42}));
    EXPECT_EQ(texts[1].color, kOrangeColor);
    EXPECT_EQ(texts[1].at, (GfxPointF{30, 41}));
    EXPECT_EQ(texts[1].text, u"Left kidney");
    EXPECT_EQ(texts[1].smoothing, std::optional<bool>(true));
    // At 144 dpi the same text is 10 points.
    RecordingCanvas fine(KeptRecordingCanvas::Measurer(), 144);
    BurnTextAnnotations(fine, b.series.get(), 0, false);
    ASSERT_EQ(fine.Texts().size(), 1u);
    EXPECT_EQ(fine.Texts()[0].font.pointSize10, 100);
}

TEST(BitmapAnnotations, ArrowHeadsGrowWithTheColumns)
{
    struct Case
    {
        const char* file;
        int length;    // from the tip to the base's middle
        int halfBelow; // int(s + 0.5) rounding of the base's half width: 3.67 gives 4, 2.33 gives 2
    };
    for (const Case& c : {Case{"ct512", 8, 4}, Case{"ct256", 4, 2}})
    {
        Burning b(c.file);
        CAnnotation* arrow = b.frame->CreateArrowAnnotation(CPoint(100, 100), CPoint(200, 100));
        arrow->SetColor(kOrange);
        BurnArrowAnnotations(b.canvas, b.series.get(), 0, true);
        const auto fills = b.canvas.OfKind(Op::FillPolygon);
        ASSERT_EQ(fills.size(), 2u) << c.file;
        EXPECT_EQ(fills[0].color, kOrangeShadow);
        EXPECT_EQ(fills[0].fillRule, GfxFillRule::Alternate);
        const auto& head = fills[1].points;
        ASSERT_EQ(head.size(), 3u);
        EXPECT_EQ(head[0], (GfxPointF{100, 100})) << c.file;
        EXPECT_EQ(head[1], (GfxPointF{100.0 + c.length, 100.0 - c.halfBelow})) << c.file;
        EXPECT_EQ(head[2], (GfxPointF{100.0 + c.length, 100.0 + c.halfBelow})) << c.file;
        // The shadow's head lies one pixel right and down.
        EXPECT_EQ(fills[0].points[0], (GfxPointF{101, 101}));
    }
}

TEST(BitmapAnnotations, DistanceLabelInAGapOfItsLineReadingLeftToRight)
{
    for (const bool leftwards : {false, true})
    {
        Burning b("plain256");
        const CPoint a(10, 40), z(110, 40);
        CAnnotation* d = b.frame->CreateDistanceAnnotation(leftwards ? z : a, leftwards ? a : z);
        d->SetColor(kOrange);
        BurnDistanceMeasurements(b.canvas, b.series.get(), 0, true);
        const auto texts = Coloured(b.canvas.Texts(), kOrangeColor);
        ASSERT_EQ(texts.size(), 1u);
        // No space between number and unit on bitmaps; spaces around both.
        EXPECT_EQ(texts[0].text, u" 100px ");
        EXPECT_EQ(texts[0].angle, 0);
        // The label (7 half-em characters at the fitted 6 pixels: 21 wide) sits in a gap of the 101 pixel
        // line, which is drawn in two parts from the left end, whichever end was set first.
        const auto lines = Coloured(b.canvas.OfKind(Op::Line), kOrangeColor);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].from, CPoint(10, 40));
        EXPECT_EQ(lines[0].to, CPoint(50, 40));
        EXPECT_EQ(lines[1].from, CPoint(70, 40));
        EXPECT_EQ(lines[1].to, CPoint(110, 40));
        EXPECT_EQ(texts[0].at.x, 50);
        // Distances leave the smoothing as they find it.
        EXPECT_FALSE(lines[0].smoothing.has_value());
    }
}

TEST(BitmapAnnotations, StoredPointsLandOnTheShownImageOfAStretchedFrame)
{
    // Rows twice as far apart as columns: the shown image is twice as high, and every item with it.
    Burning b("ratio2");
    b.Text("T", CPoint(30, 41), 12);
    b.frame->CreateDistanceAnnotation(CPoint(30, 41), CPoint(130, 41))->SetColor(kOrange);
    auto roi = CRoi();
    roi.SetIsRectangle(true);
    roi.SetROIRect(CRect(10, 20, 50, 60));
    roi.SetROITextPoint(CPoint(30, 41));
    b.frame->GetRois().push_back(roi);
    BurnTextAnnotations(b.canvas, b.series.get(), 0, false);
    BurnDistanceMeasurements(b.canvas, b.series.get(), 0, false);
    BurnROIs(b.canvas, b.series.get(), 0, false);
    const auto texts = b.canvas.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].at, (GfxPointF{30, 82}));
    const auto dots = b.canvas.OfKind(Op::FillEllipse);
    ASSERT_GE(dots.size(), 1u);
    // The dot's box (x - 3, y - 3, 5, 5) around the shown point (30, 82).
    EXPECT_EQ(dots[0].centre, (GfxPointF{29.5, 81.5}));
    const auto outlines = b.canvas.OfKind(Op::Polygon);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].points[0], (GfxPointF{10, 40}));
    EXPECT_EQ(outlines[0].points[2], (GfxPointF{50, 120}));
    // The ROI's statistics start at its shown label point.
    bool found = false;
    for (const Op& t : texts)
        found = found || (t.text.rfind(u"1: Min/Max", 0) == 0 && t.at == GfxPointF{30, 82});
    EXPECT_TRUE(found);
}

TEST(BitmapAnnotations, CobbAnglesReadTheirAcuteAngleWithAClippedGuide)
{
    Burning b("plain256");
    CCobbAngle cobb;
    // Two lines 120 degrees apart, by their directions.
    cobb.AddLine(_POINT{60, 100}, _POINT{160, 100});
    cobb.AddLine(_POINT{100, 150}, _POINT{150, 237});
    ASSERT_TRUE(cobb.Finalize(256, 256));
    double angle = 0;
    cobb.GetAngle(angle);
    cobb.SetOffsets(20, 30);
    b.frame->AddCobbAngle(&cobb);
    BurnCobbAngles(b.canvas, b.series.get(), 0, true);
    const auto labels = Coloured(b.canvas.Texts(), GfxColor::FromColorRef(33023));
    ASSERT_EQ(labels.size(), 1u);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f", angle > 90 ? 180 - angle : angle);
    EXPECT_EQ(labels[0].text, std::u16string(expected, expected + strlen(expected)) + u"\u00b0");
    EXPECT_EQ(labels[0].at, (GfxPointF{20, 30}));
    // The guide is drawn black, then dashed 4 and 2 in the Cobb colour, and it stays on the image.
    const auto lines = b.canvas.OfKind(Op::Line);
    bool dashed = false;
    for (const Op& l : lines)
        if (!l.dash.IsSolid())
        {
            dashed = true;
            EXPECT_EQ(l.dash.pattern, (std::vector<double>{4, 2}));
            EXPECT_GE(l.to.x, 0);
            EXPECT_LE(l.to.y, 255);
        }
    EXPECT_TRUE(dashed);
}

TEST(BitmapAnnotations, CobbOfOneHundredTwentyDegreesReadsSixty)
{
    Burning b("plain256");
    CCobbAngle cobb;
    // Each line runs out from its end nearer the image's middle: the first leftwards, the second up and
    // to the right, 120 degrees apart.
    cobb.AddLine(_POINT{28, 60}, _POINT{128, 60});
    cobb.AddLine(_POINT{140, 140}, _POINT{196, 43});
    ASSERT_TRUE(cobb.Finalize(256, 256));
    double angle = 0;
    cobb.GetAngle(angle);
    ASSERT_NEAR(angle, 120, 0.2);
    b.frame->AddCobbAngle(&cobb);
    BurnCobbAngles(b.canvas, b.series.get(), 0, false);
    const auto labels = b.canvas.Texts();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, u"60.0\u00b0");
}

TEST(BitmapAnnotations, AngleArcsNeedRaysLongerThanTenPixels)
{
    const CPoint v(100, 100);
    struct Case
    {
        int ray;
        bool arc;
    };
    for (const Case c : {Case{10, false}, Case{11, true}})
    {
        EmPointMeasurer measurer;
        RecordingCanvas canvas(measurer);
        BurnAngleArc(canvas, v, CPoint(v.x + c.ray, v.y), CPoint(v.x, v.y - 40), kOrangeColor, false);
        const auto arcs = canvas.OfKind(Op::BoxArc);
        ASSERT_EQ(arcs.size(), c.arc ? 1u : 0u) << c.ray;
        if (!c.arc) continue;
        // Radius 7: the box (93, 93, 14, 14); from the upward ray (270 clockwise) over the right angle.
        EXPECT_EQ(arcs[0].box, (GfxRectF{93, 93, 14, 14}));
        EXPECT_EQ(arcs[0].startAngle, 270);
        EXPECT_EQ(arcs[0].sweepAngle, 90);
    }
}

TEST(BitmapAnnotations, PolylineDotsAndLabelAndRoiNumberSide)
{
    Burning b("plain256");
    CPolyline one;
    one.CreatePolyline(_POINT{10, 10}, _POINT{60, 10});
    one.SetOffsets(5, 5);
    b.frame->AddPolyline(&one);
    BurnPolylines(b.canvas, b.series.get(), 0, false);
    // One line: a dot at its first point only.
    const auto dots = b.canvas.OfKind(Op::FillEllipse);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].centre, (GfxPointF{10, 10}));
    ASSERT_EQ(b.canvas.Texts().size(), 1u);
    EXPECT_EQ(b.canvas.Texts()[0].at, (GfxPointF{5, 5}));

    // ROI numbers stand on the side of the image's middle.
    for (const bool right : {false, true})
    {
        Burning r("plain256");
        CRoi roi;
        roi.SetIsRectangle(false);
        roi.SetROIRect(right ? CRect(180, 100, 220, 140) : CRect(20, 100, 60, 140));
        r.frame->GetRois().push_back(roi);
        BurnROIs(r.canvas, r.series.get(), 0, false);
        const auto texts = r.canvas.Texts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[3].text, u"1");
        if (right)
            EXPECT_LT(texts[3].at.x, 180);
        else
            EXPECT_EQ(texts[3].at.x, 61);
        EXPECT_EQ(r.canvas.OfKind(Op::BoxArc).size(), 1u);
        EXPECT_EQ(r.canvas.OfKind(Op::BoxArc)[0].sweepAngle, 360);
    }
}

TEST(ClipLineToRect, EndsMoveAlongTheLineOntoTheImage)
{
    struct Case
    {
        CPoint start, end, clipped;
    };
    const Case cases[] = {
        {{50, 50}, {150, 100}, {99, 74}}, // past the right edge: onto x 99
        {{50, 50}, {-50, 0}, {0, 25}},    // past the left edge
        {{50, 50}, {50, 300}, {50, 99}},  // straight down: only y moves
        {{50, 50}, {200, 200}, {99, 99}}, // past both: x first, then y
        {{10, 10}, {20, 30}, {20, 30}},   // inside: unchanged
    };
    for (const Case& c : cases)
    {
        CPoint end = c.end;
        EXPECT_TRUE(ClipLineToRect(100, 100, c.start, end));
        EXPECT_EQ(end, c.clipped) << c.end.x << "," << c.end.y;
    }
    CPoint end(5, 5);
    EXPECT_FALSE(ClipLineToRect(static_cast<const MCImage*>(nullptr), CPoint(0, 0), end));
}
