// Distances, angles, Cobb angles, polylines and ROIs of the frames view, recorded with a fixed measurer,
// and one real paint checked against the recording.
#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "FontFitting.h"
#include "GuiTestSupport.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"
#include "RecordingCanvas.h"
#include "ViewerFixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Op = RecordingCanvas::Op;

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c == u'\u00b0'   ? std::string("deg")
               : c == u'\u00b2' ? std::string("^2")
                                : std::string(1, char(c));
    return out;
}

std::vector<Op> TextsOf(const RecordingCanvas& canvas, GfxColor color)
{
    std::vector<Op> v;
    for (const Op& op : canvas.Texts())
        if (op.color == color) v.push_back(op);
    return v;
}

constexpr _MRGBQUAD kOrange{0, 128, 255, 0}; // blue, green, red
constexpr GfxColor kOrangeColor{255, 128, 0, 255};

bool IsLabelColour(QRgb c)
{
    return std::abs(qRed(c) - 255) <= 40 && std::abs(qGreen(c) - 128) <= 24 && qBlue(c) <= 30;
}
} // namespace

TEST(MeasurementDrawing, DistanceLabelsByUnitAndDirection)
{
    MeasurerScope measurer(7, 14);
    struct Case
    {
        const char* file;
        int unit; // -1 keeps the series' own
        const char* label;
    };
    const Case cases[] = {
        {"square.dcm", 1, " 50.00 mm "}, {"square.dcm", 2, " 5.00 cm "}, {"cols512.dcm", -1, " 100 px "}};
    for (const Case& c : cases)
        for (bool bLeftwards : {false, true})
        {
            Viewer v(c.file);
            v.Place(1.0, 0, 0, 0, 0);
            if (c.unit >= 0) v.Series().SetUnit(c.unit);
            const CPoint a(10, 4), b(110, 4);
            CAnnotation* pDistance =
                v.Series().GetFrame(0ul)->CreateDistanceAnnotation(bLeftwards ? b : a, bLeftwards ? a : b);
            pDistance->SetColor(kOrange);
            RecordingCanvas canvas(measurer.Measurer());
            v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
            const auto labels = TextsOf(canvas, kOrangeColor);
            ASSERT_EQ(labels.size(), 1u) << c.file;
            EXPECT_EQ(Narrow(labels[0].text), c.label) << c.file << bLeftwards;
            // Upright either way, centred in a gap of the line: 100 pixels long, the label 2 wider.
            EXPECT_EQ(labels[0].kind, Op::TextAt);
            EXPECT_EQ(labels[0].angle, 0.0);
            // Trailing white space takes no width.
            const int W = static_cast<int>(labels[0].text.size() - 1) * 7 + 2;
            const CPoint S = v.Client(10, 4);
            const int k = (101 - W) / 2;
            EXPECT_EQ(labels[0].at.x, S.x + k) << c.file;
            EXPECT_EQ(labels[0].at.y, S.y - 7) << c.file;
        }
}

TEST(MeasurementDrawing, DiagonalDistanceReadsLeftToRight)
{
    MeasurerScope measurer(7, 14);
    for (bool bReversed : {false, true})
    {
        Viewer v("square.dcm");
        v.Place(1.0, 0, 0, 0, 0);
        const CPoint a(10, 100), b(90, 20);
        v.Series()
            .GetFrame(0ul)
            ->CreateDistanceAnnotation(bReversed ? b : a, bReversed ? a : b)
            ->SetColor(kOrange);
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
        const auto labels = TextsOf(canvas, kOrangeColor);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NEAR(labels[0].angle, -45.0, 1e-9) << bReversed; // turned up by 45 degrees
        EXPECT_EQ(Narrow(labels[0].text), " 56.57 mm ");
    }
}

TEST(MeasurementDrawing, AngleArcNeedsArmsOfElevenPixels)
{
    MeasurerScope measurer(7, 14);
    struct Case
    {
        int arm;
        bool arc;
    };
    for (const Case& c : {Case{10, false}, Case{11, true}, Case{40, true}})
    {
        Viewer v("square.dcm");
        v.Place(1.0, 0, 0, 0, 0);
        v.Series().GetFrame(0ul)->CreateAngleAnnotation(CPoint(50, 50), CPoint(50 + c.arm, 50),
                                                        CPoint(50, 10));
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
        const auto arcs = std::count_if(canvas.Ops().begin(), canvas.Ops().end(),
                                        [](const Op& op) { return op.kind == Op::Arc; });
        EXPECT_EQ(arcs, c.arc ? 2 : 0) << c.arm; // shadow and arc
    }
}

TEST(MeasurementDrawing, CobbAngleOfHundredTwentyDegreesShowsSixty)
{
    MeasurerScope measurer(7, 14);
    Viewer v("square.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    CCobbAngle cobb;
    cobb.AddLine(new CLine(_POINT{70, 70}, _POINT{120, 70}, 1, 1));
    cobb.AddLine(new CLine(_POINT{72, 120}, _POINT{16, 23}, 1, 1));
    ASSERT_TRUE(cobb.Finalize(140, 140));
    double phi = 0;
    cobb.GetAngle(phi);
    ASSERT_NEAR(phi, 120.0, 0.05);
    cobb.SetOffsets(20, 100);
    ASSERT_TRUE(v.Series().GetFrame(0ul)->AddCobbAngle(&cobb));
    RecordingCanvas canvas(measurer.Measurer());
    v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
    const auto texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Narrow(texts[1].text), " 60.0deg ");
    EXPECT_EQ(CPoint(texts[1].rect.left, texts[1].rect.top), v.Client(20, 100));
    // The guide from the apex is dashed 6 on, 3 off at width 2.
    const auto dashed = std::find_if(canvas.Ops().begin(), canvas.Ops().end(),
                                     [](const Op& op) { return op.kind == Op::Line && op.width == 2; });
    ASSERT_NE(dashed, canvas.Ops().end());
    EXPECT_EQ(dashed->dash.pattern, (std::vector<double>{12, 6}));
    // Its label is the hit box of the label tests.
    EXPECT_TRUE(v.view.IsPointOnCobbAngleText(0, CPoint(texts[1].rect.left + 3, texts[1].rect.top + 3)));
    EXPECT_FALSE(v.view.IsPointOnCobbAngleText(0, CPoint(texts[1].rect.left - 3, texts[1].rect.top)));
}

TEST(MeasurementDrawing, RoiLabelBlockAndHandles)
{
    MeasurerScope measurer(7, 14);
    Viewer v("square.dcm");
    v.Place(2.0, 0, 0, 0, 0);
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    CRoi roi;
    roi.SetIsRectangle(true);
    roi.SetROIRect(CRect(10, 10, 30, 20));
    roi.SetROITextPoint(CPoint(10, 25));
    roi.SetROIMinValue(40);
    roi.SetROIMaxValue(40);
    roi.SetROIMeanValue(40);
    pFrame->AddRoi(roi);
    g_nMouseTool = TOOL_MOVE;
    RecordingCanvas canvas(measurer.Measurer());
    v.view.DrawPixelValueAndROIs(canvas, 0, 0);
    const GfxColor roiColor = GfxColor::FromColorRef(g_DisplaySwitches.clrROI);
    const auto texts = TextsOf(canvas, roiColor);
    // Three lines (the area line empty) and the number.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(Narrow(texts[0].text), "1: Min/Max: 40/40");
    EXPECT_EQ(Narrow(texts[1].text), "1: Mean/SD: 40.00/0.00");
    EXPECT_TRUE(texts[2].text.empty());
    EXPECT_EQ(Narrow(texts[3].text), "1");
    const CPoint anchor = v.Client(10, 25);
    EXPECT_EQ(texts[1].rect.top, anchor.y + 15);
    // The block, empty line included, is kept in image pixels for the label tools.
    const CRect rcText = pFrame->GetRoi(0)->GetTextRect();
    EXPECT_EQ(rcText.top, 25);
    EXPECT_EQ(rcText.bottom, 25 + (3 * 14 + 3) / 2);
    // Eight handles with the move tool, none with the pan tool.
    const auto handles =
        std::count_if(canvas.Ops().begin(), canvas.Ops().end(),
                      [&](const Op& op) { return op.kind == Op::FillEllipse && op.color == roiColor; });
    EXPECT_EQ(handles, 8);
    g_nMouseTool = TOOL_PAN_HAND;
    RecordingCanvas plain(measurer.Measurer());
    v.view.DrawPixelValueAndROIs(plain, 0, 0);
    EXPECT_EQ(std::count_if(plain.Ops().begin(), plain.Ops().end(),
                            [](const Op& op) { return op.kind == Op::FillEllipse; }),
              0);
    EXPECT_TRUE(v.view.IsPointOnROIText(0, CPoint(anchor.x + 4, anchor.y + 4)));
}

TEST(MeasurementDrawing, PaintedLabelLiesInsideTheRecordedBox)
{
    // The same paint twice with the real text measurer: on a recording canvas for the geometry and
    // on an image for the pixels. Every pixel of the label's colour between the line's two pieces
    // falls inside the box the recording gave. Glyph edges are smoothed, so the colour is matched
    // with a small tolerance.
    QtTextMeasurer qtMeasurer;
    ITextMeasurer* pPrevious = GetTextMeasurer();
    SetTextMeasurer(&qtMeasurer);
    ClearFontFitCache(); // sizes remembered for another measurer must not carry over
    {
        Viewer v("square.dcm");
        CAnnotation* pDistance =
            v.Series().GetFrame(0ul)->CreateDistanceAnnotation(CPoint(8, 64), CPoint(120, 64));
        pDistance->SetColor(kOrange);
        RecordingCanvas recording(qtMeasurer);
        v.view.OnDraw(recording);
        QImage image(808, 630, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            QPainterCanvas canvas(painter, qtMeasurer);
            v.view.OnDraw(canvas);
        }
        const auto labels = TextsOf(recording, kOrangeColor);
        ASSERT_EQ(labels.size(), 1u);
        const Op& label = labels[0];
        ASSERT_EQ(label.angle, 0.0);
        const CSize size = qtMeasurer.MeasureText(label.text, label.font);
        const QRect box(int(label.at.x), int(label.at.y), size.cx + 2, size.cy);
        std::vector<Op> pieces;
        for (const Op& op : recording.Ops())
            if (op.kind == Op::Line && op.color == kOrangeColor) pieces.push_back(op);
        ASSERT_EQ(pieces.size(), 2u); // the line leaves a gap for its label
        const int gapLeft = pieces[0].to.x + 2, gapRight = pieces[1].from.x - 2;
        int inside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = gapLeft; x <= gapRight; ++x)
                if (IsLabelColour(image.pixel(x, y)))
                {
                    EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
                    ++inside;
                }
        EXPECT_GT(inside, 10);
    }
    SetTextMeasurer(pPrevious);
}
