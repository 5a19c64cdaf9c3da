// The frames view's zoom commands, fit and zoom window on its tiles, and clicks on drawn pixels mapped
// back to the stored pixels pydicom reads.
#include "FramesViewTestSupport.h"

#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "NSUserOptions.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

namespace
{
// The centre of the bright pixels the view drew inside the rectangle; false when there are none.
bool BrightCentre(const QImage& picture, const CRect& rc, NSPoint& centre)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, picture.height()); ++y)
        for (int x = std::max(rc.left, 0); x < std::min(rc.right, picture.width()); ++x)
            if (qGray(picture.pixel(x, y)) > 200)
            {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    if (n == 0) return false;
    centre = NSPoint(sx / n, sy / n);
    return true;
}
} // namespace

TEST(FramesViewZoom, FitsZoomsAndZoomWindowsTheActiveTile)
{
    ShellOnImage on(QStringLiteral("f.dcm"), {QStringLiteral("rows=512"), QStringLiteral("cols=512")});
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    // 8 pixels of margins across and 30 down (header strip included) leave an inner rectangle of 400 x 300.
    LayOut(view, 408, 330);
    CTile* tile = view.getTile(0);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->m_rcInner.Width(), 400);
    ASSERT_EQ(tile->m_rcInner.Height(), 300);
    EXPECT_DOUBLE_EQ(view.getFitFactorOfTile(0), 0.578);
    EXPECT_DOUBLE_EQ(view.getFitWidthFactorOfTile(0), 0.773);
    EXPECT_DOUBLE_EQ(view.getFitHeightFactorOfTile(0), 0.578);
    EXPECT_DOUBLE_EQ(view.getFitFactorOfTile(7), 1.0);

    view.fitWidth();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 0.773);
    view.fitOnScreen();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 0.578);
    view.setScaleFactorOfTile_Scale_Redraw(0, 7.9, false);
    view.zoomIn();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 8.0);
    view.zoomIn();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 8.0);
    view.setScaleFactorOfTile_Scale_Redraw(0, 0.2, false);
    view.zoomOut();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 0.05);
    view.zoomActualSize();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 1.0);

    // A zoom window the size of the inner rectangle gives factor 1, kept as 0.99; a one-pixel-wide one
    // changes nothing; a tiny one stops at 8.
    const CRect inner = tile->m_rcInner;
    view.rectWindow = CRect(inner.left + 10, inner.top + 20, inner.left + 10 + inner.Width(), inner.top + 20 + inner.Height());
    view.zoomWindow();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), double(0.99f));
    view.rectWindow = CRect(inner.left + 50, inner.top + 20, inner.left + 50, inner.top + 90);
    view.zoomWindow();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), double(0.99f));
    view.rectWindow = CRect(inner.left + 50, inner.top + 20, inner.left + 55, inner.top + 24);
    view.zoomWindow();
    EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(0), 8.0);

    // Scrolling far left stops at the image's first column.
    view.scrollToPosition_posX_posY(0, 100000, 0);
    EXPECT_EQ(tile->GetSourceRect().left, 0);
}

TEST(FramesViewZoom, ZoomRangeGivesEveryTileTheActiveTilesStep)
{
    ShellOnImage on(QStringLiteral("f.dcm"),
                    {QStringLiteral("rows=64"), QStringLiteral("cols=64"), QStringLiteral("frames=4")});
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    ASSERT_TRUE(GetApplyZoomToRange());
    NSViewFrames view;
    LayOut(view, 800, 622, 2, 2);
    series->SetActiveFrame(1);
    ASSERT_EQ(view.getActiveTile(), 1);
    for (uint32_t t = 0; t < 4; ++t) view.setScaleFactorOfTile_Scale_Redraw(t, 0.5 + t, false);
    view.zoomIn();
    for (uint32_t t = 0; t < 4; ++t) EXPECT_NEAR(view.getScaleFactorOfTile(t), 1.7, 1e-12) << t;
    view.fitAllOnScreen();
    for (uint32_t t = 0; t < 4; ++t) EXPECT_DOUBLE_EQ(view.getScaleFactorOfTile(t), view.getFitFactorOfTile(int(t)));
    EXPECT_GT(view.getScaleFactorOfTile(0), 1.0);
}

TEST(FramesViewTransforms, AClickOnADrawnLandmarkGivesItsStoredPixel)
{
    // Rows twice as far apart as columns (1\0.5) and the other way round (0.5\1): the core stretches
    // the frame so that a shown pixel measures the smaller spacing both ways; a click on the drawn
    // landmark must still name the stored row and column that pydicom finds brightest.
    for (const char* spacing : {"1\\0.5", "0.5\\1", "0.7\\0.7"})
    {
        SCOPED_TRACE(spacing);
        TestShell shell;
        FixedTexts texts;
        QTemporaryDir dir;
        const QString path = WriteImage(dir, QStringLiteral("l.dcm"),
                                        {QStringLiteral("rows=64"), QStringLiteral("cols=48"), QStringLiteral("modality=CT"),
                                         QStringLiteral("spacing=") + QLatin1String(spacing),
                                         QStringLiteral("landmark=40,10")});
        const QStringList oracle = QString::fromStdString(Fixture({QStringLiteral("brightest"), path})).split(u' ');
        ASSERT_EQ(oracle.size(), 2);
        const int row = oracle[0].toInt(), column = oracle[1].toInt();
        ASSERT_TRUE(shell.open(path));
        NSViewFrames view;
        LayOutZoomed(view, 700, 700, 3.0);
        const QImage picture = view.grab().toImage();
        NSPoint click;
        ASSERT_TRUE(BrightCentre(picture, view.getTile(0)->GetDestRect(), click));
        NSPoint image = click;
        ASSERT_TRUE(view.screenToImageOfTile_Point_ChangeAspect(0, &image, true));
        EXPECT_NEAR(image.y(), row, 1);
        EXPECT_NEAR(image.x(), column, 1);
        // And the stored pixel goes back into the drawn block.
        NSPoint back(column, row);
        view.imageToScreenOfTile_Point(0, &back);
        EXPECT_LE(std::abs(back.x() - click.x()), 2 * 3.0);
        EXPECT_LE(std::abs(back.y() - click.y()), 2 * 3.0);
    }
}

TEST(FramesViewHitTests, ToleranceIsInStoredImagePixelsAndLabelsKeepTheZeroAngleBox)
{
    // Rows twice as far apart as columns, shown at scale 4: an arrow's end point is found within
    // 3 stored pixels in x and y, and no further, whatever the zoom.
    ShellOnImage on(QStringLiteral("f.dcm"),
                    {QStringLiteral("rows=40"), QStringLiteral("cols=60"), QStringLiteral("spacing=1\\0.5")});
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOutZoomed(view, 700, 700, 4.0);
    CDicomFrame* frame = series->GetFrame((unsigned long)series->GetActiveFrame());
    ASSERT_TRUE(frame);
    CAnnotation arrow(_MANNOTATION::ARROW);
    arrow.SetPoint(0, 20, 15);
    arrow.SetPoint(1, 40, 30);
    frame->InsertAnnotation(&arrow);
    auto viewOf = [&](double x, double y)
    {
        NSPoint p(x, y);
        view.imageToScreenOfTile_Point(0, &p);
        return p;
    };
    EXPECT_TRUE(view.cursorInArrowPoint_Point(0, viewOf(23, 12)));
    EXPECT_TRUE(view.cursorInArrowPoint_Point(0, viewOf(37, 33)));
    EXPECT_FALSE(view.cursorInArrowPoint_Point(0, viewOf(24, 15)));
    EXPECT_FALSE(view.cursorInArrowPoint_Point(0, viewOf(20, 19)));
    EXPECT_FALSE(view.cursorInDistancePoint_Point(0, viewOf(20, 15)));
    // The image under the point: the tile inside its destination rectangle, nothing beside it.
    const CRect d = view.getTile(0)->GetDestRect();
    EXPECT_EQ(view.cursorInsideImage_Point(0, NSPoint(d.left, d.top)), 1);
    EXPECT_EQ(view.cursorInsideImage_Point(0, NSPoint(d.left - 1, d.top)), 0);

    // A Cobb angle's label box: "0.0°" at 0.5 x 1.2 of the measurement font's size per character.
    CCobbAngle cobb;
    cobb.AddLine(_POINT{5, 5}, _POINT{15, 5});
    cobb.AddLine(_POINT{5, 20}, _POINT{15, 25});
    cobb.SetOffsets(30, 5);
    ASSERT_TRUE(frame->AddCobbAngle(&cobb));
    const NSSize box = view.getCobbAngleTextSizeOfTile_andValue(0, QStringLiteral("0.0\u00b0"));
    ASSERT_GT(box.width(), 0);
    EXPECT_TRUE(view.cursorInCobbAngleText_Point(0, viewOf(30, 5)));
    EXPECT_EQ(view.getCobbAngleOfTile_Point(0, viewOf(15, 25)), 0);
    EXPECT_EQ(view.getCobbAngleOfTile_Point(0, viewOf(30 + box.width() + 2, 5)), -1);
    EXPECT_TRUE(view.cursorInCobbAnglePoint_Point(0, viewOf(5, 18)));
}
