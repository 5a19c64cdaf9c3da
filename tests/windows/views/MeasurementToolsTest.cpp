// The measurement tools and their editing, driven step by step as the mouse dispatch drives them: a press
// makes the tile's frame active, then the tool's step runs with kind 0, moves with 1, the release with 2.
#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPolyline.h"
#include "CRoi.h"
#include "GuiTestSupport.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "PointerGestures.h"
#include "RecordingCanvas.h"
#include "ViewerFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Step = bool (CDicomImageView::*)(int, UINT, CPoint);

// The measurement files, made once for the test program beside the view files.
QString MeasureFiles()
{
    // The view files' generator also sets up the frame bitmaps.
    ViewTestFiles();
    return ScriptFiles("tests/windows/views/make_measure_files.py", {QStringLiteral("make")});
}

// Lays every tile of the view at scale s, side by side 420 pixels apart, each showing its image from
// (0, 0) and holding presses anywhere on its destination.
void Lay(Viewer& v, double s)
{
    for (int n = 0; n < v.view.GetTileCount(); ++n)
        LayTile(v.Tile(n), s, CRect(10 + 420 * n, 10, 410 + 420 * n, 410), CRect(0, 0, 200, 200));
    v.view.UpdateTileImageSizes(false);
}

// A viewer of the file laid out at scale 2 with the mouse tool chosen.
struct ToolViewer : Viewer
{
    ToolViewer(const char* file, int tool) : Viewer(file)
    {
        Lay(*this, 2.0);
        g_nMouseTool = tool;
    }
};

// The left button as the dispatcher hands it to a tool's step.
struct Mouse : PointerGestures<Mouse>
{
    Mouse(Viewer& viewer, Step toolStep) : v(viewer), step(toolStep) {}
    Viewer& v;
    Step step;

    void Press(CPoint pt)
    {
        const int t = v.view.GetTileAtPoint(pt);
        if (t >= 0 && t != v.view.GetActiveTile()) v.doc.SetActiveFrame(v.view.GetTileFrame(t));
        (v.view.*step)(0, 0, pt);
    }
    void Move(CPoint pt) { (v.view.*step)(1, 0, pt); }
    void Release(CPoint pt) { (v.view.*step)(2, 0, pt); }
};

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c == u'\u00b0' ? std::string("deg") : std::string(1, char(c));
    return out;
}
} // namespace

TEST(MeasurementTools, DistanceOfTwoClicksOnOnePixelAndAfterAMove)
{
    ToolViewer v("square.dcm", TOOL_DISTANCE);
    Mouse m{v, &CDicomImageView::OnToolDistance};
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);

    // A press off the image starts nothing.
    m.Press(CPoint(5, 5));
    EXPECT_EQ(v.view.m_pAnnotation, nullptr);

    m.Click(v.Client(20, 30));
    m.Click(v.Client(20, 30));
    ASSERT_EQ(pFrame->GetAnnotationCount(), 1ul);
    CAnnotation* pStored = pFrame->GetAnnotation(0ul);
    EXPECT_EQ(pStored->GetType(), _MANNOTATION::DISTANCE);
    EXPECT_STREQ(pStored->GetText(), "1.00");
    EXPECT_EQ(pStored->GetPoint(0), CPoint(20, 30));
    EXPECT_EQ(pStored->GetPoint(1), CPoint(20, 30));
    EXPECT_EQ(v.view.m_pAnnotation, nullptr);

    // Dragged leftwards past the image's edge: the end stays on the border along the line, the points
    // keep their order and the text stays upright.
    m.Click(v.Client(40, 60));
    m.Move(CPoint(v.Client(0, 0).x - 40, v.Client(0, 40).y));
    m.Click(v.Client(10, 60));
    ASSERT_EQ(pFrame->GetAnnotationCount(), 2ul);
    pStored = pFrame->GetAnnotation(1ul);
    EXPECT_EQ(pStored->GetPoint(0), CPoint(40, 60));
    EXPECT_EQ(pStored->GetPoint(1).x, 0);
    EXPECT_GE(pStored->GetFontAngle(), -90);
    EXPECT_LE(pStored->GetFontAngle(), 90);
}

TEST(MeasurementTools, AngleVertexIsTheFirstOrTheSecondClick)
{
    for (int tool : {TOOL_ANGLE_VERTEX_FIRST, TOOL_ANGLE_VERTEX_SECOND})
    {
        Viewer v("square.dcm");
        Lay(v, 2.0);
        g_nMouseTool = tool;
        Mouse m{v, &CDicomImageView::OnToolAngle};
        const CPoint A(30, 30), B(60, 30), C(60, 70);
        m.Click(v.Client(A.x, A.y));
        m.Move(v.Client(B.x, B.y));
        m.Click(v.Client(B.x, B.y));
        m.Move(v.Client(C.x, C.y));
        m.Click(v.Client(C.x, C.y));
        CDicomFrame* pFrame = v.Series().GetFrame(0ul);
        ASSERT_EQ(pFrame->GetAnnotationCount(), 1ul) << tool;
        const CAnnotation* pAngle = pFrame->GetAnnotation(0ul);
        ASSERT_EQ(pAngle->GetType(), _MANNOTATION::ANGLE);
        const CPoint vertex = tool == TOOL_ANGLE_VERTEX_FIRST ? A : B;
        const CPoint arm = tool == TOOL_ANGLE_VERTEX_FIRST ? B : A;
        EXPECT_EQ(pAngle->GetPoint(0), vertex) << tool;
        EXPECT_EQ(pAngle->GetPoint(1), arm) << tool;
        EXPECT_EQ(pAngle->GetPoint(2), C) << tool;
        const double expect = tool == TOOL_ANGLE_VERTEX_FIRST ? 53.1 : 90.0;
        EXPECT_NEAR(std::stod(pAngle->GetText()), expect, 0.05) << tool;
    }
}

TEST(MeasurementTools, CobbAngleOverNinetyShowsItsSupplement)
{
    MeasurerScope measurer(7, 14);
    ToolViewer v("square.dcm", TOOL_COBB_ANGLE);
    Mouse m{v, &CDicomImageView::OnToolCobbAngle};
    const CPoint clicks[] = {{70, 70}, {120, 70}, {72, 120}, {16, 23}};
    for (CPoint p : clicks)
    {
        m.Move(v.Client(p.x, p.y));
        m.Click(v.Client(p.x, p.y));
    }
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    ASSERT_EQ(pFrame->GetCobbAngleCount(), 1);
    double phi = 0;
    ASSERT_TRUE(pFrame->GetCobbAngle(0)->GetAngle(phi));
    ASSERT_NEAR(phi, 120.0, 0.05);
    RecordingCanvas canvas(measurer.Measurer());
    v.view.DrawAnnotationsAndMeasurements(canvas, 0, 0);
    const auto texts = canvas.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Narrow(texts.back().text), " 60.0deg ");
    // The label is drawn where the tool placed it.
    const CPoint label(pFrame->GetCobbAngle(0)->GetOffsetX(), pFrame->GetCobbAngle(0)->GetOffsetY());
    EXPECT_EQ(CPoint(texts.back().rect.left, texts.back().rect.top), v.Client(label.x, label.y));
}

TEST(MeasurementTools, PolylineEndsByRightClickOrDoubleClick)
{
    ToolViewer v("square.dcm", TOOL_POLYLINE);
    Mouse m{v, &CDicomImageView::OnToolPolyline};
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);

    // One click, then the right button: the segment following the pointer goes and nothing is left.
    m.Click(v.Client(10, 10));
    m.Move(v.Client(40, 10));
    EXPECT_TRUE(v.view.EndPolyline(true));
    EXPECT_EQ(pFrame->GetPolylineCount(), 0);

    // Three clicks: the right button keeps the two segments between them; a double click keeps all.
    for (bool bRight : {true, false})
    {
        for (CPoint p : {CPoint(10, 10), CPoint(40, 10), CPoint(40, 50)})
        {
            m.Move(v.Client(p.x, p.y));
            m.Click(v.Client(p.x, p.y));
        }
        m.Move(v.Client(60, 60));
        EXPECT_TRUE(v.view.EndPolyline(bRight));
    }
    ASSERT_EQ(pFrame->GetPolylineCount(), 2);
    const CPolyline* pRight = pFrame->GetPolyline(0);
    ASSERT_EQ(pRight->GetLineCount(), 2ul);
    EXPECT_EQ(pRight->GetLine(0)->GetFirstPoint(), CPoint(10, 10));
    EXPECT_EQ(pRight->GetLine(1)->GetLastPoint(), CPoint(40, 50));
    EXPECT_EQ(pFrame->GetPolyline(1)->GetLineCount(), 3ul);
    EXPECT_EQ(pFrame->GetPolyline(1)->GetLine(2)->GetLastPoint(), CPoint(60, 60));
}

// Radius 4 is dropped, 5 is made; the ROI measures what numpy measures over the same ellipse of the
// rescaled pixels, and its label goes below it on the side of the nearer edge.
TEST(MeasurementTools, EllipticalRoiRadiusLimitAndNumpyStatistics)
{
    const QString dir = MeasureFiles();
    CDicomDoc doc;
    TestView view(&doc);
    view.OnCreate(1, 1);
    view.OnSize(808, 630);
    auto* pSeries = new CDicomSeries;
    const QString path = dir + "/ramp.dcm";
    CStringA file(path.toLocal8Bit().constData());
    ASSERT_TRUE(pSeries->OpenFile(file));
    doc.AddSeries(pSeries);
    LayTile(*view.GetMode().GetTile(0), 1.0, CRect(10, 10, 410, 410), CRect(0, 0, 200, 200));
    view.UpdateTileImageSizes(false);
    g_nMouseTool = TOOL_ROI;
    const CPoint c(10 + 30, 10 + 35); // image (30, 35)
    for (int r : {4, 5})
    {
        view.OnToolROI(0, 0, CPoint(c.x - r, c.y - r));
        view.OnToolROI(1, 0, CPoint(c.x + r, c.y + r));
        view.OnToolROI(2, 0, CPoint(c.x + r, c.y + r));
    }
    g_nMouseTool = TOOL_PAN_HAND;
    CDicomFrame* pFrame = pSeries->GetFrame(0ul);
    ASSERT_EQ(pFrame->GetRoiCount(), 1ul);
    const CRoi& roi = *pFrame->GetRoi(0);
    EXPECT_FALSE(roi.IsRectangle());
    EXPECT_EQ(roi.GetROIRect(), CRect(25, 30, 35, 40));
    EXPECT_EQ(roi.GetOffsetX(), 25);
    EXPECT_EQ(roi.GetOffsetY(), 45);

    MCImage* pImage = pFrame->GetImage();
    MCRegion ellipse(pImage->GetWidth(), pImage->GetHeight());
    ellipse.NewRegion(30, 35, 5, 5);
    QTemporaryDir tmp;
    const QString mask = tmp.filePath("mask.raw");
    QFile f(mask);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(ellipse.GetImage()),
            qint64(pImage->GetWidth()) * pImage->GetHeight());
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/windows/views/make_measure_files.py"),
             QStringLiteral("stats"), path, mask});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::istringstream in(p.readAllStandardOutput().toStdString());
    double mn, mx, mean, sd, count;
    in >> mn >> mx >> mean >> sd >> count;
    EXPECT_EQ(double(roi.GetROIVoxelCount()), count);
    EXPECT_EQ(roi.GetROIMinValue(), mn);
    EXPECT_EQ(roi.GetROIMaxValue(), mx);
    EXPECT_NEAR(roi.GetROIMeanValue(), mean, 1e-6);
    EXPECT_NEAR(roi.GetROIStdDeviation(), sd, 1e-6);
    EXPECT_NEAR(roi.GetROIArea(), count * 0.25 / 100, 1e-12);
}

// Rows 1 mm apart, columns 0.5 mm apart: a rectangle drawn around a 20 mm square of the shown image
// (20 rows, 40 columns stored) measures 4.00 cm².
TEST(MeasurementTools, RectangleRoiOnUnequalSpacingMeasuresTheSquare)
{
    ToolViewer v("tall.dcm", TOOL_RECT_ROI);
    // The dispatcher starts the rubber band itself; the tool's step takes it from there.
    const CPoint from = v.Client(20, 10), to = v.Client(59, 29);
    v.view.m_rcNewROI = CRect(from.x, from.y, from.x, from.y);
    v.view.m_ptStart = from;
    v.view.m_bRectROITool = true;
    v.view.OnToolRectROI(1, 0, to);
    v.view.OnToolRectROI(2, 0, to);
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    ASSERT_EQ(pFrame->GetRoiCount(), 1ul);
    EXPECT_EQ(pFrame->GetRoi(0)->GetROIRect(), CRect(20, 10, 59, 29));
    EXPECT_NEAR(pFrame->GetRoi(0)->GetROIArea(), 4.00, 0.20);
}

TEST(MeasurementTools, RoiResizeStopsAtTheLimitAndLeavesOneRoi)
{
    ToolViewer v("square.dcm", TOOL_MOVE);
    v.Series().CreateRoi(10, 10, 40, 20, CPoint(10, 35), true); // (10, 10) to (50, 30)
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    Mouse m{v, &CDicomImageView::ChangeROI};
    // The top edge's middle handle, dragged far below the bottom: it advances (30 - 10 - 3) / 2.
    m.Press(v.Client(30, 10));
    EXPECT_TRUE(v.view.m_bChangeROITool);
    m.Move(v.Client(30, 90));
    EXPECT_EQ(v.view.m_rcChangeROI, CRect(10, 18, 50, 30));
    m.Release(v.Client(30, 90));
    ASSERT_EQ(pFrame->GetRoiCount(), 1ul);
    EXPECT_EQ(pFrame->GetRoi(0)->GetROIRect(), CRect(10, 18, 50, 30));
    EXPECT_EQ(pFrame->GetRoi(0)->GetROIVoxelCount(), 41u * 13u);
    EXPECT_FALSE(v.view.m_bChangeROITool);

    // Moved by its inside against the right border: the width stays.
    m.Press(v.Client(30, 24));
    EXPECT_TRUE(v.view.m_bMoveROITool);
    m.Move(v.Client(300, 24));
    m.Release(v.Client(300, 24));
    ASSERT_EQ(pFrame->GetRoiCount(), 1ul);
    EXPECT_EQ(pFrame->GetRoi(0)->GetROIRect(), CRect(87, 18, 127, 30));
}

// An ellipse resized by its right handle keeps its centre: the left edge moves out as far.
TEST(MeasurementTools, AnEllipticalRoiResizedByAnEdgeKeepsItsCentre)
{
    ToolViewer v("square.dcm", TOOL_MOVE);
    v.Series().CreateRoi(30, 20, 20, 10, CPoint(10, 35), false);
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    ASSERT_EQ(pFrame->GetRoiCount(), 1ul);
    ASSERT_EQ(pFrame->GetRoi(0)->GetROIRect(), CRect(10, 10, 50, 30));
    Mouse m{v, &CDicomImageView::ChangeROI};
    m.Press(v.Client(50, 20));
    EXPECT_TRUE(v.view.m_bChangeROITool);
    m.Move(v.Client(56, 20));
    EXPECT_EQ(v.view.m_rcChangeROI, CRect(4, 10, 56, 30));
    // The bottom edge pulled far above the top advances (30 - 10 - 3) / 2, and the top as far down.
    m.Release(v.Client(56, 20));
    m.Press(v.Client(30, 30));
    EXPECT_TRUE(v.view.m_bChangeROITool);
    m.Move(v.Client(30, 0));
    EXPECT_EQ(v.view.m_rcChangeROI, CRect(4, 18, 56, 22));
}

// Dragged finished items: a polyline's shared point moves both its segments, a Cobb angle's end moves
// its line, and each label follows the pointer by the stored pixels it travels.
TEST(MeasurementTools, PolylineAndCobbAnglePointsAndLabelsFollowTheDrag)
{
    MeasurerScope measurer(7, 14);
    Viewer v("square.dcm");
    Lay(v, 2.0);
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    g_nMouseTool = TOOL_POLYLINE;
    Mouse poly{v, &CDicomImageView::OnToolPolyline};
    for (CPoint p : {CPoint(10, 10), CPoint(40, 10), CPoint(40, 50)})
    {
        poly.Move(v.Client(p.x, p.y));
        poly.Click(v.Client(p.x, p.y));
    }
    poly.Move(v.Client(60, 60));
    ASSERT_TRUE(v.view.EndPolyline(true));
    g_nMouseTool = TOOL_COBB_ANGLE;
    Mouse cobb{v, &CDicomImageView::OnToolCobbAngle};
    for (CPoint p : {CPoint(70, 70), CPoint(120, 70), CPoint(72, 120), CPoint(16, 23)})
    {
        cobb.Move(v.Client(p.x, p.y));
        cobb.Click(v.Client(p.x, p.y));
    }
    ASSERT_EQ(pFrame->GetPolylineCount(), 1);
    ASSERT_EQ(pFrame->GetCobbAngleCount(), 1);
    CPolyline* pPoly = pFrame->GetPolyline(0);
    CCobbAngle* pCobb = pFrame->GetCobbAngle(0);
    ASSERT_EQ(pPoly->GetLineCount(), 2ul);

    g_nMouseTool = TOOL_MOVE;
    Mouse{v, &CDicomImageView::MovePolylinePoint}.Drag(v.Client(40, 10), v.Client(70, 20),
                                                       v.view.m_bMovePolylinePoint);
    EXPECT_EQ(pPoly->GetLine(0)->GetFirstPoint(), CPoint(10, 10));
    EXPECT_EQ(pPoly->GetLine(0)->GetLastPoint(), CPoint(70, 20));
    EXPECT_EQ(pPoly->GetLine(1)->GetFirstPoint(), CPoint(70, 20));
    EXPECT_EQ(pPoly->GetLine(1)->GetLastPoint(), CPoint(40, 50));

    Mouse cobbPoint{v, &CDicomImageView::MoveCobbAnglePoint};
    cobbPoint.Press(v.Client(120, 70));
    EXPECT_TRUE(v.view.m_bMoveCobbAnglePoint);
    cobbPoint.Move(v.Client(120, 80));
    // While an end is dragged the angle has no value; the release finalizes it again and puts its label
    // above the end it is measured from, (120, 80): 2 pixels right of it and the text's 14 + 2 above (the
    // label stood beside (120, 70), at (122, 61), before).
    double angle = 0;
    EXPECT_FALSE(pCobb->GetAngle(angle));
    cobbPoint.Release(v.Client(120, 80));
    EXPECT_FALSE(v.view.m_bMoveCobbAnglePoint);
    EXPECT_EQ(pCobb->GetLine(0)->GetFirstPoint(), CPoint(70, 70));
    EXPECT_EQ(pCobb->GetLine(0)->GetLastPoint(), CPoint(120, 80));
    EXPECT_TRUE(pCobb->GetAngle(angle));
    EXPECT_EQ(CPoint(pCobb->GetOffsetX(), pCobb->GetOffsetY()), CPoint(122, 64));

    struct LabelDrag
    {
        const char* name;
        Step step;
        const bool* moving;
        std::function<CPoint()> offsets;
    };
    const LabelDrag drags[] = {
        {"polyline", &CDicomImageView::MovePolylineText, &v.view.m_bMovePolylineText,
         [&] { return CPoint(pPoly->GetOffsetX(), pPoly->GetOffsetY()); }},
        {"Cobb angle", &CDicomImageView::MoveCobbAngleText, &v.view.m_bMoveCobbAngleText,
         [&] { return CPoint(pCobb->GetOffsetX(), pCobb->GetOffsetY()); }},
    };
    for (const LabelDrag& d : drags)
    {
        SCOPED_TRACE(d.name);
        const CPoint before = d.offsets();
        const CPoint at = v.Client(before.x, before.y) + CPoint(2, 2);
        // 20 client pixels left and 10 down at scale 2 (the Cobb angle's label lies near the right edge,
        // where a drag to the right would stop).
        Mouse{v, d.step}.Drag(at, at + CPoint(-20, 10), *d.moving);
        EXPECT_EQ(d.offsets(), before + CPoint(-10, 5));
    }
}

TEST(MeasurementTools, EraseByOutlineNotByInside)
{
    ToolViewer v("square.dcm", TOOL_ERASE);
    v.Series().CreateRoi(10, 10, 40, 20, CPoint(10, 35), true);
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    Mouse m{v, &CDicomImageView::EraseItem};
    m.Click(v.Client(30, 20));
    EXPECT_EQ(pFrame->GetRoiCount(), 1ul);
    EXPECT_FALSE(v.view.m_bEraser);
    m.Click(v.Client(50, 30));
    EXPECT_EQ(pFrame->GetRoiCount(), 0ul);
}

// Frames 3 and 4 side by side: pressing frame 4's tile where frame 3 has its ROI reaches nothing.
TEST(MeasurementTools, AnotherTilesRoiCannotBeGrabbedResizedOrErased)
{
    Viewer v("ct5.dcm", 1, 2);
    v.view.SetFirstVisible(3);
    Lay(v, 2.0);
    v.doc.SetActiveFrame(3);
    v.Series().CreateRoi(3ul, 10, 10, 20, 20, CPoint(10, 35), true);
    CDicomFrame* pFrame3 = v.Series().GetFrame(3ul);
    ASSERT_EQ(pFrame3->GetRoiCount(), 1ul);
    g_nMouseTool = TOOL_MOVE;
    for (CPoint image : {CPoint(20, 20), CPoint(20, 10), CPoint(30, 30)})
    {
        Mouse change{v, &CDicomImageView::ChangeROI};
        change.Press(v.Client(image.x, image.y, 1));
        EXPECT_FALSE(v.view.m_bChangeROITool || v.view.m_bMoveROITool);
        EXPECT_EQ(v.view.m_pActiveRoi, nullptr);
        v.view.EraseROI(v.Client(image.x, image.y, 1));
        Mouse erase{v, &CDicomImageView::EraseItem};
        erase.Click(v.Client(image.x, image.y, 1));
    }
    EXPECT_EQ(v.Series().GetActiveFrame(), 4);
    EXPECT_EQ(pFrame3->GetRoiCount(), 1ul);
    // On its own tile the corner grabs it.
    Mouse change{v, &CDicomImageView::ChangeROI};
    change.Press(v.Client(30, 30, 0));
    EXPECT_TRUE(v.view.m_bChangeROITool);
}

// The same tools through the window's mouse messages: two clicks of the distance tool on one pixel, an
// elliptical ROI dragged out, then erased by its outline with the erase tool.
TEST(MeasurementTools, ThroughTheMouseMessages)
{
    Viewer v("square.dcm");
    Lay(v, 2.0);
    CDicomFrame* pFrame = v.Series().GetFrame(0ul);
    g_nMouseTool = TOOL_DISTANCE;
    for (int k = 0; k < 2; ++k)
    {
        v.view.OnLButtonDown(0, v.Client(20, 30));
        v.view.OnLButtonUp(0, v.Client(20, 30));
    }
    ASSERT_EQ(pFrame->GetAnnotationCount(), 1ul);
    EXPECT_STREQ(pFrame->GetAnnotation(0ul)->GetText(), "1.00");

    g_nMouseTool = TOOL_ROI;
    v.view.OnLButtonDown(0, v.Client(40, 40));
    v.view.OnMouseMove(0, v.Client(60, 50));
    v.view.OnLButtonUp(0, v.Client(60, 50));
    ASSERT_EQ(pFrame->GetRoiCount(), 1ul);
    EXPECT_EQ(pFrame->GetRoi(0)->GetROIRect(), CRect(40, 40, 60, 50));

    g_nMouseTool = TOOL_ERASE;
    v.view.OnLButtonDown(0, v.Client(50, 45));
    v.view.OnLButtonUp(0, v.Client(50, 45));
    EXPECT_EQ(pFrame->GetRoiCount(), 1ul);
    v.view.OnLButtonDown(0, v.Client(60, 50));
    v.view.OnLButtonUp(0, v.Client(60, 50));
    EXPECT_EQ(pFrame->GetRoiCount(), 0ul);
}
