// The measuring tools driven by clicks as a user makes them: distances read against pydicom and numpy on
// square and stretched pixels, angles with their vertex first or second, Cobb angles, and what the
// drawing pass asks of the canvas for them.
#include "FramesViewTestSupport.h"

#include "CCobbAngle.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPolyline.h"
#include "NSTool.h"

#include <gtest/gtest.h>

namespace
{
CDicomFrame* ActiveFrame(CDicomSeries* series)
{
    return series->GetFrame((unsigned long)series->GetActiveFrame());
}

std::vector<QString> Labels(const RecordingCanvas& canvas)
{
    std::vector<QString> texts;
    for (const auto& op : canvas.Texts()) texts.push_back(QString::fromStdU16String(op.text));
    return texts;
}

bool HasLabel(const RecordingCanvas& canvas, const QString& text)
{
    const auto texts = Labels(canvas);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
} // namespace

TEST(FramesViewMeasure, DistancesReadTheFilesOwnSpacingOnStoredPixels)
{
    // A distance's label is sqrt((dx * column spacing)^2 + (dy * row spacing)^2) over the stored
    // pixels; on stretched pixels the clicks on the shown image must still name those pixels.
    struct Case
    {
        const char* spacing;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{"0.5\\0.5", 10, 20, 70, 100}, {"1\\0.5", 10, 30, 50, 30}, {"1\\0.5", 10, 30, 10, 50},
                          {"0.5\\1", 10, 30, 30, 30},     {"0.5\\1", 10, 30, 10, 70}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 (%2,%3)-(%4,%5)").arg(c.spacing).arg(c.x0).arg(c.y0).arg(c.x1).arg(c.y1).toStdString());
        TestShell shell;
        FixedTexts texts;
        QTemporaryDir dir;
        const QString path = WriteImage(dir, QStringLiteral("d.dcm"),
                                        {QStringLiteral("rows=120"), QStringLiteral("cols=120"), QStringLiteral("modality=CT"),
                                         QStringLiteral("spacing=") + QLatin1String(c.spacing)});
        const QString oracle = QString::fromStdString(
            Fixture({QStringLiteral("distance"), path, QString::number(c.x0), QString::number(c.y0), QString::number(c.x1),
                     QString::number(c.y1)}))
                                   .trimmed();
        CDicomSeries* series = shell.open(path);
        ASSERT_TRUE(series);
        NSViewFrames view;
        LayOutZoomed(view, 708, 630, 2.0);
        Tool(view, 13);
        ClickAt(view, c.x0, c.y0);
        ClickAt(view, c.x1, c.y1);
        CDicomFrame* frame = ActiveFrame(series);
        ASSERT_EQ(frame->GetAnnotationCount(), 1u);
        const CAnnotation* a = frame->GetAnnotation(0ul);
        EXPECT_EQ(a->GetPoint(0), CPoint(c.x0, c.y0));
        EXPECT_EQ(a->GetPoint(1), CPoint(c.x1, c.y1));
        const auto canvas = Record(view);
        EXPECT_TRUE(HasLabel(*canvas, QStringLiteral(" %1mm ").arg(oracle)))
            << oracle.toStdString() << " among " << Labels(*canvas).size();
    }
}

TEST(FramesViewMeasure, TheDistanceOverlayMarksBothEndsAndLeavesAGapForItsLabel)
{
    ShellOnImage on(QStringLiteral("d.dcm"),
                    {QStringLiteral("rows=200"), QStringLiteral("cols=200"), QStringLiteral("modality=CT"),
                     QStringLiteral("spacing=0.5\\0.5")});
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    LayOutZoomed(view, 708, 630, 2.0);
    Tool(view, 13);
    ClickAt(view, 20, 100);
    ClickAt(view, 180, 100);
    const auto canvas = Record(view);
    const NSPoint p0 = ViewOf(view, 20, 100), p1 = ViewOf(view, 180, 100);
    int marks = 0;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillRect))
        if (op.rect.Width() == 7 && op.rect.Height() == 7 &&
            (op.rect.TopLeft() == CPoint(int(p0.x()) - 3, int(p0.y()) - 3) ||
             op.rect.TopLeft() == CPoint(int(p1.x()) - 3, int(p1.y()) - 3)))
            ++marks;
    EXPECT_EQ(marks, 2);
    // A horizontal line of 321 view pixels is stroked in two pieces that meet neither each other nor
    // the label, which sits centred between them.
    std::vector<RecordingCanvas::Op> pieces;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::LineF))
        if (std::abs(op.centre.y - p0.y()) < 0.5 && std::abs(op.at.y - p0.y()) < 0.5) pieces.push_back(op);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].centre.x, p0.x());
    EXPECT_DOUBLE_EQ(pieces[1].at.x, p1.x());
    const double gap = pieces[1].centre.x - pieces[0].at.x;
    EXPECT_GT(gap, 4);
    EXPECT_TRUE(HasLabel(*canvas, QStringLiteral(" 80.00mm ")));
}

TEST(FramesViewMeasure, AngleToolsTakeTheVertexFirstOrSecond)
{
    for (const int tool : {14, 15})
    {
        SCOPED_TRACE(tool);
        ShellOnImage on(QStringLiteral("a.dcm"), {QStringLiteral("rows=100"), QStringLiteral("cols=100")});
        CDicomSeries* series = on.series;
        ASSERT_TRUE(series);
        NSViewFrames view;
        LayOutZoomed(view, 408, 330, 2.0);
        Tool(view, tool);
        // Clicks: (20, 20), (20, 60), (60, 60). Vertex first: the right angle at (20, 20) would be
        // 45 degrees; vertex second: 90 at (20, 60).
        ClickAt(view, 20, 20);
        ClickAt(view, 20, 60);
        Send(view, NSEventTypeMouseMoved, ViewOf(view, 60, 60));
        const auto drawing = Record(view);
        ClickAt(view, 60, 60);
        CDicomFrame* frame = ActiveFrame(series);
        ASSERT_EQ(frame->GetAnnotationCount(), 1u);
        const CAnnotation* a = frame->GetAnnotation(0ul);
        EXPECT_EQ(a->GetPoint(0), tool == 14 ? CPoint(20, 20) : CPoint(20, 60));
        ASSERT_TRUE(a->GetText());
        EXPECT_STREQ(a->GetText(), tool == 14 ? "45.0" : "90.0");
        const auto canvas = Record(view);
        EXPECT_TRUE(HasLabel(*canvas, QString::fromLatin1(a->GetText()) + QStringLiteral("\u00b0")));
        // The label sits 3 pixels from the vertex, away from the opening (here above and to the left).
        if (tool == 15)
        {
            EXPECT_LT(a->GetOffsetX(), 20);
        }
    }
}

TEST(FramesViewMeasure, ACobbAngleOfLinesMeetingAt120DegreesReads60)
{
    ShellOnImage on(QStringLiteral("c.dcm"), {QStringLiteral("rows=256"), QStringLiteral("cols=256")});
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 608, 630, 2.0);
    Tool(view, 16);
    // The first line horizontal, the second turned by 120 degrees (41, 71: tan 59.997).
    const int points[4][2] = {{40, 60}, {200, 60}, {100, 120}, {141, 191}};
    for (const auto& p : points) ClickAt(view, p[0], p[1]);
    CDicomFrame* frame = ActiveFrame(series);
    ASSERT_EQ(frame->GetCobbAngleCount(), 1);
    const CCobbAngle* cobb = frame->GetCobbAngle(0);
    double raw = 0;
    ASSERT_TRUE(cobb->GetAngle(raw));
    EXPECT_NEAR(std::min(raw, 180 - raw), 60.0, 0.01);
    EXPECT_FALSE(view.bMeasureCobbAngle);
    const auto canvas = Record(view);
    EXPECT_TRUE(HasLabel(*canvas, QStringLiteral("60.00\u00b0")));
    // A dashed guide line goes with it.
    bool dashed = false;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::LineF)) dashed = dashed || !op.dash.pattern.empty();
    EXPECT_TRUE(dashed);
}

TEST(FramesViewMeasure, PolylinesEndByRightOrDoubleClickAndTheirPointsDrag)
{
    ShellOnImage on(QStringLiteral("p.dcm"), {QStringLiteral("rows=100"), QStringLiteral("cols=100"),
                                              QStringLiteral("modality=CT"), QStringLiteral("spacing=1\\1")});
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 408, 330, 2.0);
    Tool(view, 33);
    CDicomFrame* frame = ActiveFrame(series);
    // One click and a right click: no fixed segment, nothing kept.
    ClickAt(view, 10, 10);
    Send(view, NSEventTypeRightMouseDown, ViewOf(view, 30, 10), 1);
    EXPECT_EQ(frame->GetPolylineCount(), 0);
    EXPECT_FALSE(view.bPolyline);
    // Three clicks and a right click: two segments of 30 and 40.
    ClickAt(view, 10, 10);
    ClickAt(view, 40, 10);
    ClickAt(view, 40, 50);
    Send(view, NSEventTypeMouseMoved, ViewOf(view, 70, 70));
    Send(view, NSEventTypeRightMouseDown, ViewOf(view, 70, 70), 1);
    ASSERT_EQ(frame->GetPolylineCount(), 1);
    EXPECT_EQ(frame->GetPolyline(0)->GetLineCount(), 2u);
    EXPECT_EQ(series->CalculatePolylineLength(series->GetActiveFrame(), frame->GetPolyline(0)), CStringA(" 70.00mm "));
    // Its end point drags with the move tool.
    Tool(view, 23);
    Send(view, NSEventTypeLeftMouseDown, ViewOf(view, 40, 50));
    Send(view, NSEventTypeLeftMouseDragged, ViewOf(view, 40, 60));
    Send(view, NSEventTypeLeftMouseUp, ViewOf(view, 40, 60));
    EXPECT_EQ(frame->GetPolyline(0)->GetLine(1)->GetLastPoint(), CPoint(40, 60));
    const auto canvas = Record(view);
    EXPECT_TRUE(HasLabel(*canvas, QStringLiteral(" 80.00mm ")));
}

// Labels are sized for the screen: a distance's label on a 128-column frame and on a 512-column frame,
// both at fit zoom in the same tile, are drawn at the same height (within a tenth), readable, and
// zooming in does not blow the label up with the image.
TEST(FramesViewMeasure, ALabelReadsAlikeOnEveryMatrixAndZoom)
{
    const auto labelHeight = [](int matrix, double zoomOverFit)
    {
        ShellOnImage on(QStringLiteral("d.dcm"),
                        {QStringLiteral("rows=%1").arg(matrix), QStringLiteral("cols=%1").arg(matrix),
                         QStringLiteral("modality=CT"), QStringLiteral("spacing=0.5\\0.5")});
        CDicomSeries* series = on.series;
        EXPECT_TRUE(series);
        if (!series) return 0;
        NSViewFrames view;
        LayOut(view, 708, 630);
        view.setScaleFactorOfTile_Scale_Redraw(0, view.getFitFactorOfTile(0) * zoomOverFit, false);
        Tool(view, 13);
        ClickAt(view, matrix / 8.0, matrix / 2.0);
        ClickAt(view, matrix / 2.0, matrix / 2.0);
        const auto canvas = Record(view);
        for (const auto& op : canvas->Texts())
            if (QString::fromStdU16String(op.text).endsWith(QStringLiteral("mm ")))
                return op.font.height != 0 ? std::abs(op.font.height) : op.font.pointSize10 / 10;
        ADD_FAILURE() << "no distance label on " << matrix;
        return 0;
    };
    const int small = labelHeight(128, 1.0), large = labelHeight(512, 1.0);
    ASSERT_GT(small, 0);
    ASSERT_GT(large, 0);
    EXPECT_NEAR(double(small), double(large), 0.1 * double(large)) << small << " against " << large;
    EXPECT_GE(large, int(NSViewFrames::kMinimumTextPoints));
    // Zoomed in, the label grows at most to the tile's width and then stays.
    const int zoomed = labelHeight(512, 4.0);
    EXPECT_LT(zoomed, 2 * large);
    EXPECT_EQ(labelHeight(512, 8.0), zoomed);
}
