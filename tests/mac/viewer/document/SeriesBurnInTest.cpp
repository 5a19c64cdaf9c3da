// Overlays burnt into pictures of frames: drawn on the recording canvas in shown pixels, with lengths
// and bar sizes checked against pydicom's spacing, and the chosen groups on real pixels.
#include "CAnnotation.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "NSImage.h"
#include "NSSelectAnnotations.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "RecordingCanvas.h"
#include "ViewerTestSupport.h"

#include <QTemporaryDir>
#include <cmath>
#include <memory>

namespace
{
// Records what the burn-in draws on pictures, with texts of known size, for the life of the object.
class Recording
{
  public:
    Recording() : measurer(0.5, 1.2), textMeasurer(6, 13), canvas(textMeasurer)
    {
        NSStringDrawing::setMeasurer(&measurer);
        NSImage::setFocusCanvasForTesting(&canvas);
    }
    ~Recording()
    {
        NSImage::setFocusCanvasForTesting(nullptr);
        NSStringDrawing::setMeasurer(nullptr);
    }
    NSFixedTextMeasurer measurer;
    FixedTextMeasurer textMeasurer;
    RecordingCanvas canvas;
};

std::unique_ptr<DICOMSeries> OpenFixture(QTemporaryDir& dir, const QStringList& options)
{
    DicomImage::installImageBridge();
    const QString path = dir.filePath(QStringLiteral("f.dcm"));
    Fixture(QStringList{QStringLiteral("image"), path} + options);
    auto wrapper = std::make_unique<DICOMSeries>();
    EXPECT_TRUE(wrapper->openFile(path));
    return wrapper;
}

void ChooseAll(bool on)
{
    for (bool& choice : g_arSelectAnnotations) choice = on;
}
} // namespace

TEST(SeriesBurnInTest, ScaleBarsAndDistancesMeasureShownPixelsLikeTheScreen)
{
    // Rows 1 mm apart, columns 0.5 mm: the 512 x 256 stored frame is shown 512 x 512 at 0.5 mm a pixel.
    QTemporaryDir dir;
    auto wrapper = OpenFixture(dir, {QStringLiteral("rows=256"), QStringLiteral("cols=512"), QStringLiteral("modality=CT"),
                                     QStringLiteral("spacing=1\\0.5")});
    CDicomSeries* series = wrapper->getDICOMSeries();
    ASSERT_TRUE(series);
    series->SetUnit(1);
    std::unique_ptr<NSImage> picture(wrapper->getImageCopyOfFrame(0));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixelsWide(), 512);
    ASSERT_EQ(picture->pixelsHigh(), 512);
    // 10 cm at the shown pixel's size, from pydicom's spacing.
    const int bar = std::stoi(RunPython("import sys, pydicom\n"
                                        "s = [float(v) for v in pydicom.dcmread(sys.argv[1]).PixelSpacing]\n"
                                        "print(int(100 / min(s)))",
                                        dir.filePath(QStringLiteral("f.dcm"))));
    EXPECT_EQ(bar, 200);
    // A distance of 20 mm between stored pixels (100, 50) and (124, 66), by pydicom.
    const std::string mm = Fixture({QStringLiteral("distance"), dir.filePath(QStringLiteral("f.dcm")), "100", "50", "124", "66"});
    EXPECT_EQ(mm, "20.00");
    CDicomFrame* frame = series->GetFrame(0ul);
    CAnnotation* distance = frame->CreateDistanceAnnotation(CPoint(124, 66), CPoint(100, 50));
    ASSERT_TRUE(distance);

    Recording rec;
    wrapper->drawRulersOfFrame_onImage(0, picture.get());
    wrapper->drawDistancesOfFrame_onImage(0, picture.get());
    const GfxColor red{255, 0, 0, 255};
    int vertical = 0, horizontal = 0;
    for (const auto& op : rec.canvas.OfKind(RecordingCanvas::Op::LineF))
    {
        if (op.color != red || op.strokeWidth != 1.4) continue;
        if (op.centre.x == 0 && op.at.x == 0) vertical = std::max(vertical, int(std::lround(op.at.y - op.centre.y)));
        if (op.centre.y == 511 && op.at.y == 511) horizontal = std::max(horizontal, int(std::lround(op.at.x - op.centre.x)));
    }
    EXPECT_EQ(vertical, bar);
    EXPECT_EQ(horizontal, bar);
    bool label = false;
    for (const auto& op : rec.canvas.Texts()) label = label || QString::fromStdU16String(op.text) == QStringLiteral(" 20.00mm ");
    EXPECT_TRUE(label);
    // The ends are marked where the stored points are shown, whichever end was drawn first.
    int marks = 0;
    for (const auto& op : rec.canvas.OfKind(RecordingCanvas::Op::FillRect))
        if (op.rect.Width() == 7 && (op.rect.TopLeft() == CPoint(97, 97) || op.rect.TopLeft() == CPoint(121, 129))) ++marks;
    EXPECT_EQ(marks, 2);
}

TEST(SeriesBurnInTest, ArrowHeadsFollowTheFramesOwnFile)
{
    for (const auto& [columns, size] : {std::pair{300, 3}, std::pair{512, 7}, std::pair{1024, 13}})
    {
        SCOPED_TRACE(columns);
        QTemporaryDir dir;
        auto wrapper = OpenFixture(dir, {QStringLiteral("rows=64"), QStringLiteral("cols=%1").arg(columns)});
        CDicomFrame* frame = wrapper->getDICOMSeries()->GetFrame(0ul);
        frame->CreateArrowAnnotation(CPoint(10, 20), CPoint(60, 20));
        std::unique_ptr<NSImage> picture(wrapper->getImageCopyOfFrame(0));
        Recording rec;
        wrapper->drawAnnotationArrowsOfFrame_onImage(0, picture.get());
        const auto heads = rec.canvas.OfKind(RecordingCanvas::Op::FillPolygon);
        ASSERT_EQ(heads.size(), 1u);
        // Tip at the first point, base `size` pixels along the shaft.
        ASSERT_GE(heads[0].points.size(), 3u);
        EXPECT_DOUBLE_EQ(heads[0].points[0].x, 10);
        EXPECT_DOUBLE_EQ(heads[0].points[1].x, 10 + size);
    }
}

TEST(SeriesBurnInTest, TheChosenGroupsReachTheFramesPixelsAndNothingElseChanges)
{
    QTemporaryDir dir;
    auto wrapper = OpenFixture(dir, {QStringLiteral("rows=128"), QStringLiteral("cols=128"), QStringLiteral("modality=CT"),
                                     QStringLiteral("spacing=0.5\\0.5"), QStringLiteral("frames=2")});
    CDicomSeries* series = wrapper->getDICOMSeries();
    ASSERT_EQ(series->GetFrameCount(), 2u);
    series->GetFrame(0ul)->CreateDistanceAnnotation(CPoint(10, 100), CPoint(110, 100));
    const bool overlays = bViewOverlays;

    ChooseAll(false);
    std::unique_ptr<NSImage> plain(wrapper->getImageCopyOfFrame(0)), none(wrapper->getBurntInImageOfFrame(0));
    ASSERT_TRUE(plain && none);
    EXPECT_EQ(plain->CGImage(), none->CGImage());

    g_arSelectAnnotations[2] = true;
    std::unique_ptr<NSImage> measured(wrapper->getBurntInImageOfFrame(0)), other(wrapper->getBurntInImageOfFrame(1));
    std::unique_ptr<NSImage> otherPlain(wrapper->getImageCopyOfFrame(1));
    EXPECT_NE(plain->CGImage(), measured->CGImage());
    // The measurement is the first frame's only.
    EXPECT_EQ(otherPlain->CGImage(), other->CGImage());
    // The overlay switch is the views' again.
    EXPECT_EQ(bViewOverlays, overlays);
    ChooseAll(true);
}
