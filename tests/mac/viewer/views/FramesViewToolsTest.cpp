// The region-of-interest and crop tools driven by their action methods on a zoomed tile, regions
// measured against numpy, and series dropped on the view.
#include "FramesViewTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "NSDragging.h"
#include "NSTool.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace
{
// Rectangles compared as text, which failure messages show.
std::string R(const CRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// The shell's answers to the tools: the crops it was asked for and the series it was asked to load.
class ToolShell : public TestShell
{
  public:
    void cropToRectangle_Rect(CDicomSeries* series, const CRect& rect) override { crops.emplace_back(series, rect); }
    void loadSeriesOfID(unsigned long id) override { loaded.push_back(id); }
    std::vector<std::pair<CDicomSeries*, CRect>> crops;
    std::vector<unsigned long> loaded;
};

// A view showing frame `frame` of the series in one tile zoomed 8 times, and image points in its view.
struct ZoomedView
{
    ZoomedView(unsigned long frame)
    {
        LayOut(view, 408, 330);
        view.setFirstVisibleFrame(frame);
        view.setScaleFactorOfTile_Scale_Redraw(0, 8.0, false);
    }
    NSPoint at(double x, double y)
    {
        NSPoint p(x, y);
        view.imageToScreenOfTile_Point(0, &p);
        // Inside the drawn pixel's upper-left quarter: the view rounds a point to the nearest pixel
        // corner.
        return NSPoint(p.x() + 1, p.y() + 1);
    }
    NSViewFrames view;
};

// The move tool pressed on a region's handle, which it must take as a resize, dragged to `to`.
void ResizeByHandle(ZoomedView& z, NSPoint handle, NSPoint to)
{
    ASSERT_TRUE(z.view.onMoveROIToolAction_inPoint(0, handle));
    EXPECT_TRUE(z.view.bChangeROITool);
    FinishDrag(z.view, &NSViewFrames::onMoveROIToolAction_inPoint, to);
}

// The tools' 32 x 40 8-bit fixture of `frames` frames, open in a shell of its own.
struct Fixture57
{
    explicit Fixture57(int frames = 3, const QString& spacing = QStringLiteral("0.5\\0.5"))
    {
        path = dir.filePath(QStringLiteral("u8.dcm"));
        ToolFixtures({QStringLiteral("write"), path, QStringLiteral("u8"), QStringLiteral("32"), QStringLiteral("40"),
               QString::number(frames), spacing});
        series = shell.open(path);
    }
    ToolShell shell;
    QTemporaryDir dir;
    QString path;
    CDicomSeries* series = nullptr;
};
} // namespace

TEST(FramesViewTools, RegionsOfInterestMeasureTheirPixelsAsNumpyAndStayOnTheirFrame)
{
    Fixture57 f;
    ASSERT_TRUE(f.series);
    CDicomSeries* series = f.series;
    series->SetActiveFrame(1);
    ZoomedView z(1);
    ASSERT_EQ(z.view.getActiveTile(), 0);

    // A rectangle dragged from pixel (4, 3) to (20, 15); one of 3 pixels is too small to keep.
    z.view.onRectROIToolAction_inPoint(0, z.at(4, 3));
    z.view.onRectROIToolAction_inPoint(1, z.at(6, 6));
    z.view.onRectROIToolAction_inPoint(1, z.at(20, 15));
    EXPECT_EQ(z.view.rcPrevRect, z.view.rcSel);
    z.view.onRectROIToolAction_inPoint(2, z.at(20, 15));
    DragTool(z.view, &NSViewFrames::onRectROIToolAction_inPoint, z.at(30, 20), z.at(33, 22));
    ASSERT_EQ(series->GetRoiCount(1), 1u);
    CRoi* roi = series->GetRoi(1, 0);
    ASSERT_TRUE(roi);
    EXPECT_EQ(R(roi->GetROIRect()), "(4, 3, 20, 15)");
    EXPECT_TRUE(roi->IsRectangle());
    const QJsonObject want =
        QJsonDocument::fromJson(QByteArray::fromStdString(ToolFixtures({QStringLiteral("roi"), f.path, QStringLiteral("1"),
                                                                 QStringLiteral("rect"), QStringLiteral("4"), QStringLiteral("3"),
                                                                 QStringLiteral("16"), QStringLiteral("12")})))
            .object();
    EXPECT_EQ(double(roi->GetROIVoxelCount()), want[QStringLiteral("count")].toDouble());
    EXPECT_DOUBLE_EQ(roi->GetROIMinValue(), want[QStringLiteral("min")].toDouble());
    EXPECT_DOUBLE_EQ(roi->GetROIMaxValue(), want[QStringLiteral("max")].toDouble());
    EXPECT_NEAR(roi->GetROIMeanValue(), want[QStringLiteral("mean")].toDouble(), 1e-9);
    const double sd = roi->GetROIStdDeviation();
    EXPECT_TRUE(std::abs(sd - want[QStringLiteral("sd")].toDouble()) < 1e-9 ||
                std::abs(sd - want[QStringLiteral("sd1")].toDouble()) < 1e-9)
        << sd;
    // 17 x 13 pixels of 0.5 x 0.5 mm.
    EXPECT_NEAR(roi->GetROIArea(), 17 * 13 * 0.25 / 100, 1e-9);
    // Its statistics go below it, at its left edge (upper-left quarter of the image).
    EXPECT_EQ(roi->GetOffsetX(), 4);
    EXPECT_GT(roi->GetOffsetY(), 15);

    // An ellipse from the centre (12, 10) out to radii 6 and 5; one of radius 4 is not kept.
    DragTool(z.view, &NSViewFrames::onROIToolAction_inPoint, z.at(6, 5), z.at(18, 15));
    ASSERT_EQ(series->GetRoiCount(1), 2u);
    EXPECT_EQ(R(series->GetRoi(1, 1)->GetROIRect()), "(6, 5, 18, 15)");
    EXPECT_FALSE(series->GetRoi(1, 1)->IsRectangle());
    const QJsonObject oval =
        QJsonDocument::fromJson(QByteArray::fromStdString(ToolFixtures({QStringLiteral("roi"), f.path, QStringLiteral("1"),
                                                                 QStringLiteral("ellipse"), QStringLiteral("12"), QStringLiteral("10"),
                                                                 QStringLiteral("6"), QStringLiteral("5")})))
            .object();
    EXPECT_EQ(double(series->GetRoi(1, 1)->GetROIVoxelCount()), oval[QStringLiteral("count")].toDouble());
    EXPECT_NEAR(series->GetRoi(1, 1)->GetROIMeanValue(), oval[QStringLiteral("mean")].toDouble(), 1e-9);
    EXPECT_DOUBLE_EQ(series->GetRoi(1, 1)->GetROIMinValue(), oval[QStringLiteral("min")].toDouble());
    series->DeleteRoi(1, *series->GetRoi(1, 1));

    // The same rectangle on frame 0, under the same pixels.
    series->CreateRoi(0, 4, 3, 16, 12, CPoint(4, 20), true);
    const CRect onFrame0 = series->GetRoi(0, 0)->GetROIRect();

    // Moving the region of the shown frame two pixels right and one down moves that one only.
    ASSERT_TRUE(z.view.onMoveROIToolAction_inPoint(0, z.at(10, 8)));
    EXPECT_TRUE(z.view.bMoveROITool);
    FinishDrag(z.view, &NSViewFrames::onMoveROIToolAction_inPoint, z.at(12, 9));
    ASSERT_EQ(series->GetRoiCount(1), 1u);
    EXPECT_EQ(R(series->GetRoi(1, 0)->GetROIRect()), "(6, 4, 22, 16)");
    ASSERT_EQ(series->GetRoiCount(0), 1u);
    EXPECT_EQ(R(series->GetRoi(0, 0)->GetROIRect()), R(onFrame0));

    // Resizing by the top-left handle: a rectangle moves only that corner's edges.
    ASSERT_NO_FATAL_FAILURE(ResizeByHandle(z, z.at(6, 4), z.at(8, 7)));
    ASSERT_EQ(series->GetRoiCount(1), 1u);
    EXPECT_EQ(R(series->GetRoi(1, 0)->GetROIRect()), "(8, 7, 22, 16)");

    // A region moved against the border keeps its size.
    ASSERT_TRUE(z.view.onMoveROIToolAction_inPoint(0, z.at(15, 10)));
    FinishDrag(z.view, &NSViewFrames::onMoveROIToolAction_inPoint, z.at(35, 10));
    EXPECT_EQ(R(series->GetRoi(1, 0)->GetROIRect()), "(25, 7, 39, 16)");

    // The eraser takes the shown frame's region by a handle and leaves frame 0's.
    EXPECT_TRUE(z.view.onEraseROIToolAction_inPoint(0, z.at(25, 7)));
    EXPECT_EQ(series->GetRoiCount(1), 0u);
    EXPECT_EQ(series->GetRoiCount(0), 1u);
}

TEST(FramesViewTools, AnEllipseResizedByAHandleKeepsItsCentreAndThreePixelsBetweenItsEdges)
{
    Fixture57 f;
    ASSERT_TRUE(f.series);
    CDicomSeries* series = f.series;
    series->SetActiveFrame(1);
    ZoomedView z(1);
    DragTool(z.view, &NSViewFrames::onROIToolAction_inPoint, z.at(6, 5), z.at(18, 15));
    ASSERT_EQ(series->GetRoiCount(1), 1u);

    // The bottom-right handle two pixels right and one down: the opposite edges follow the other way.
    ASSERT_NO_FATAL_FAILURE(ResizeByHandle(z, z.at(18, 15), z.at(20, 16)));
    ASSERT_EQ(series->GetRoiCount(1), 1u);
    EXPECT_FALSE(series->GetRoi(1, 0)->IsRectangle());
    EXPECT_EQ(R(series->GetRoi(1, 0)->GetROIRect()), "(4, 4, 20, 16)");

    // The top handle dragged far below the bottom edge stops short of it, the bottom edge coming up.
    ASSERT_NO_FATAL_FAILURE(ResizeByHandle(z, z.at(12, 4), z.at(12, 30)));
    ASSERT_EQ(series->GetRoiCount(1), 1u);
    EXPECT_EQ(R(series->GetRoi(1, 0)->GetROIRect()), "(4, 8, 20, 12)");

    // Its left handle dragged to the image's edge: the right edge moves out as far.
    ASSERT_NO_FATAL_FAILURE(ResizeByHandle(z, z.at(4, 10), z.at(0, 10)));
    ASSERT_EQ(series->GetRoiCount(1), 1u);
    EXPECT_EQ(R(series->GetRoi(1, 0)->GetROIRect()), "(0, 8, 24, 12)");
}

TEST(FramesViewTools, CropsBelowTenPixelsAreRefusedAndAShownCropIsAppliedByAClickInside)
{
    Fixture57 f(1);
    ASSERT_TRUE(f.series);
    CDicomSeries* series = f.series;
    ZoomedView z(0);

    // 9 x 9 view pixels: no crop.
    const NSPoint a = z.at(5, 5);
    DragTool(z.view, &NSViewFrames::onCropAction_inPoint, a, NSPoint(a.x() + 9, a.y() + 9));
    EXPECT_FALSE(series->GetCropEnabled());
    EXPECT_FALSE(z.view.bCreateCrop);

    z.view.onCropAction_inPoint(0, z.at(5, 4));
    z.view.onCropAction_inPoint(1, z.at(30, 24));
    EXPECT_TRUE(z.view.bCreateCrop);
    z.view.onCropAction_inPoint(2, z.at(30, 24));
    ASSERT_TRUE(series->GetCropEnabled());
    EXPECT_EQ(R(series->GetCropRectangle()), "(5, 4, 30, 24)");

    // Moved with the right button, it stops at the image's edge.
    DragTool(z.view, &NSViewFrames::onCropRightAction_inPoint, z.at(17, 14), z.at(17, 10));
    EXPECT_EQ(R(series->GetCropRectangle()), "(5, 0, 30, 20)");

    // The left handle dragged far right stops 10 pixels before the right edge.
    z.view.onCropAction_inPoint(0, z.at(5, 10));
    EXPECT_TRUE(z.view.bChangeCrop);
    FinishDrag(z.view, &NSViewFrames::onCropAction_inPoint, z.at(38, 10));
    EXPECT_EQ(R(series->GetCropRectangle()), "(20, 0, 30, 20)");
    EXPECT_TRUE(series->GetCropEnabled());
    DragTool(z.view, &NSViewFrames::onCropAction_inPoint, z.at(5, 10), z.at(2, 10));
    EXPECT_EQ(R(series->GetCropRectangle()), "(20, 0, 30, 20)");

    // A press outside hides it; a new one, clicked inside, is applied through the shell.
    z.view.onCropAction_inPoint(0, z.at(2, 10));
    EXPECT_FALSE(series->GetCropEnabled());
    EXPECT_TRUE(f.shell.crops.empty());
    z.view.onCropAction_inPoint(0, z.at(5, 0));
    z.view.onCropAction_inPoint(2, z.at(30, 20));
    ASSERT_TRUE(series->GetCropEnabled());
    z.view.onCropAction_inPoint(0, z.at(17, 8));
    ASSERT_EQ(f.shell.crops.size(), 1u);
    EXPECT_EQ(f.shell.crops[0].first, series);
    EXPECT_EQ(R(f.shell.crops[0].second), "(5, 0, 30, 20)");
    EXPECT_FALSE(series->GetCropEnabled());
}

TEST(FramesViewTools, ACropMovedPastTheFarEdgesStopsThereWholeAndTheOtherAxisStillMoves)
{
    Fixture57 f(1);
    ASSERT_TRUE(f.series);
    CDicomSeries* series = f.series;
    ZoomedView z(0);
    DragTool(z.view, &NSViewFrames::onCropAction_inPoint, z.at(5, 4), z.at(30, 24));
    ASSERT_EQ(R(series->GetCropRectangle()), "(5, 4, 30, 24)");

    // 14 pixels right would pass the right edge (the image is 40 wide): the crop stops against it at
    // its width; 4 pixels down stay inside the 32 rows. (The pointer stays off the crop's handles.)
    DragTool(z.view, &NSViewFrames::onCropRightAction_inPoint, z.at(11, 14), z.at(25, 18));
    EXPECT_EQ(R(series->GetCropRectangle()), "(14, 8, 39, 28)");
}

TEST(FramesViewTools, OnlyAPlainDecimalIdentifierOfAnOpenSeriesIsDropped)
{
    Fixture57 f(1);
    ASSERT_TRUE(f.series);
    f.series->SetSeriesID(12);
    NSViewFrames view;
    EXPECT_TRUE(view.registeredDraggedTypes().contains(QStringLiteral("com.quillmere.cocoadraganddrop")));
    struct Case
    {
        const char* text;
        bool dropped;
    };
    const Case cases[] = {{"12", true},  {"-1", false}, {"12x", false}, {"", false}, {" 12", false},
                          {"13", false}, {"000000000000000000000000000012", false},
                          {"123456789012345678901234567890", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        f.shell.loaded.clear();
        NSDraggingPasteboard data;
        data.setDataProviderForType(NSViewFrames::kSeriesDragType, [&] { return QByteArray(c.text); });
        NSDraggingInfo info(&data, NSDragOperationEvery, NSPoint(10, 10));
        EXPECT_EQ(view.draggingEntered(info), NSDragOperationCopy);
        // The data is made only when the drop reads it.
        EXPECT_EQ(data.providedCount(), 0);
        EXPECT_TRUE(view.prepareForDragOperation(info));
        EXPECT_EQ(view.performDragOperation(info), c.dropped);
        EXPECT_EQ(data.providedCount(), 1);
        EXPECT_EQ(f.shell.loaded, c.dropped ? std::vector<unsigned long>{12} : std::vector<unsigned long>{});
    }
    // Another type, or no data of ours: refused.
    NSDraggingPasteboard other;
    other.setDataProviderForType(QStringLiteral("public.utf8-plain-text"), [] { return QByteArray("12"); });
    NSDraggingInfo info(&other, NSDragOperationCopy, NSPoint(0, 0));
    EXPECT_FALSE(view.performDragOperation(info));
    NSDraggingInfo none(nullptr, NSDragOperationCopy, NSPoint(0, 0));
    EXPECT_FALSE(view.performDragOperation(none));
}

TEST(FramesViewTools, RegionsCropAndSelectionsAreDrawnOnTheirTile)
{
    Fixture57 f(1);
    ASSERT_TRUE(f.series);
    CDicomSeries* series = f.series;
    ZoomedView z(0);
    series->CreateRoi(0, 4, 3, 16, 12, CPoint(4, 20), true);
    const auto texts = [](const RecordingCanvas& canvas)
    {
        std::vector<std::u16string> list;
        for (const auto& op : canvas.OfKind(RecordingCanvas::Op::TextAt)) list.push_back(op.text);
        return list;
    };
    const auto has = [](const std::vector<std::u16string>& list, const std::u16string& prefix)
    { return std::any_of(list.begin(), list.end(), [&](const std::u16string& t) { return t.rfind(prefix, 0) == 0; }); };

    NSTool::setTool(31);
    std::vector<std::u16string> shown = texts(*Record(z.view));
    EXPECT_TRUE(has(shown, u"1: Min/Max: "));
    EXPECT_TRUE(has(shown, u"1: Mean/SD: "));
    EXPECT_TRUE(has(shown, u"1: Area: 0.55 sq.cm"));
    // The text box the tools hit-test is stored in image pixels, from the text's place down.
    const CRect box = series->GetRoi(0, 0)->GetTextRect();
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.top, 20);
    EXPECT_GT(box.Width(), 0);
    // The eraser shows the handles but no statistics.
    NSTool::setTool(24);
    shown = texts(*Record(z.view));
    EXPECT_FALSE(has(shown, u"1: Min/Max: "));
    NSTool::setTool(1);

    // A shown crop: eight yellow 6 x 6 handles.
    series->SetCropRectangle(CRect(5, 4, 30, 24));
    series->SetCropEnabled(true);
    auto canvas = Record(z.view);
    int handles = 0;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillRect))
        if (op.rect.Width() == 6 && op.rect.Height() == 6 && op.color == GfxColor{255, 255, 0, 255}) ++handles;
    EXPECT_EQ(handles, 8);
    series->SetCropEnabled(false);

    // The selection's outline marches in white and black single pixels; a kept one takes its colour.
    CRect rect(10, 10, 20, 18);
    f.shell.document.newRegion_Rect(series, rect);
    canvas = Record(z.view);
    int white = 0, black = 0;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillRect))
        if (op.rect.Width() == 1 && op.rect.Height() == 1)
            (op.color == GfxColor{255, 255, 255, 255} ? white : black) += 1;
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 20);
    unsigned int colour = 0x00FF00;
    f.shell.document.keepSelection(&colour);
    series->RemoveRegions();
    canvas = Record(z.view);
    int green = 0;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::FillRect))
        if (op.rect.Width() == 1 && op.color == GfxColor{0, 255, 0, 255}) ++green;
    EXPECT_GT(green, 20);
}

TEST(FramesViewTools, OnPixelsTwiceAsHighAsWideRegionsStayInStoredPixelsAndTheCropIsHandedOverShown)
{
    // Rows 1 mm apart, columns 0.5 mm: the core shows every stored row twice.
    Fixture57 f(1, QStringLiteral("1\\0.5"));
    ASSERT_TRUE(f.series);
    CDicomSeries* series = f.series;
    ASSERT_EQ(series->GetImage()->GetHeight(), 64u);
    ZoomedView z(0);

    DragTool(z.view, &NSViewFrames::onRectROIToolAction_inPoint, z.at(4, 3), z.at(20, 15));
    ASSERT_EQ(series->GetRoiCount(0), 1u);
    EXPECT_EQ(R(series->GetRoi(0, 0)->GetROIRect()), "(4, 3, 20, 15)");
    // 17 x 13 stored pixels of 0.5 x 1 mm.
    EXPECT_NEAR(series->GetRoi(0, 0)->GetROIArea(), 17 * 13 * 0.5 / 100, 1e-9);
    // Moved against the lower border it stops at the last stored row.
    ASSERT_TRUE(z.view.onMoveROIToolAction_inPoint(0, z.at(12, 9)));
    FinishDrag(z.view, &NSViewFrames::onMoveROIToolAction_inPoint, z.at(12, 40));
    EXPECT_EQ(R(series->GetRoi(0, 0)->GetROIRect()), "(4, 19, 20, 31)");

    // A crop of the whole stored image crops nothing; a smaller one reaches the shell in shown pixels.
    series->SetCropRectangle(CRect(0, 0, 39, 31));
    series->SetCropEnabled(true);
    z.view.onCropAction_inPoint(0, z.at(20, 16));
    EXPECT_TRUE(f.shell.crops.empty());
    z.view.onCropAction_inPoint(0, z.at(5, 4));
    z.view.onCropAction_inPoint(2, z.at(30, 24));
    ASSERT_TRUE(series->GetCropEnabled());
    EXPECT_EQ(R(series->GetCropRectangle()), "(5, 4, 30, 24)");
    z.view.onCropAction_inPoint(0, z.at(17, 14));
    ASSERT_EQ(f.shell.crops.size(), 1u);
    EXPECT_EQ(R(f.shell.crops[0].second), "(5, 8, 30, 49)");
}
