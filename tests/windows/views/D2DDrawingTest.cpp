/*
 * Checks the drawing helpers at two levels. On a recording canvas they must give exact operations:
 * centres, radii, points and arc directions. Painted through QPainter into a 64 x 64 picture, the
 * same helpers must give nearly the pixels that ImageMagick draws for an equivalent command.
 * Bitmap conversion and text measuring are checked by bytes and sizes worked out by hand. The
 * pixel comparison is skipped where ImageMagick is not installed.
 */
#include "D2DDrawing.h"
#include "GuiTestSupport.h"
#include "QPainterCanvas.h"
#include "RecordingCanvas.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace
{
const GfxColor kBlack{0, 0, 0};

// Dark pixels of a grey or colour picture.
std::vector<std::pair<int, int>> DarkPixels(const QImage& image)
{
    // The threshold decides which smoothed edge pixels count: black covering 40 % of a white pixel
    // gives grey 153 and is kept, 30 % gives about 178 and is dropped.
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) out.emplace_back(x, y);
    return out;
}

// Every pixel of a lies within one pixel of some pixel of b.
bool Near(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b)
{
    // The test runs one way only and holds for an empty a, so callers compare in both directions
    // and check first that both lists have pixels.
    for (auto [x, y] : a)
    {
        bool found = false;
        for (auto [u, v] : b)
            if (std::abs(u - x) <= 1 && std::abs(v - y) <= 1)
            {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

QImage Draw(const std::function<void(ICanvas&)>& paint)
{
    // Size and white ground are the same as in the picture ImageMagick is asked for, so pixel
    // positions compare directly.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    FixedTextMeasurer measurer(6, 13);
    QPainterCanvas canvas(painter, measurer);
    paint(canvas);
    // The painter still works on the image, so it is ended before the image is returned.
    painter.end();
    return image;
}

QImage ImageMagick(const QString& draw)
{
    QProcess p;
    p.start(QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("xc:white"),
             QStringLiteral("-fill"), QStringLiteral("none"), QStringLiteral("-stroke"),
             QStringLiteral("black"), QStringLiteral("-strokewidth"), QStringLiteral("1"),
             QStringLiteral("-draw"), draw, QStringLiteral("png:-")});
    p.waitForFinished(30000);
    // A failed run is reported here but does not stop the test. The picture then stays empty, has
    // no dark pixels and trips the caller's size check.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QImage image;
    image.loadFromData(p.readAllStandardOutput(), "PNG");
    return image;
}

bool HaveImageMagick()
{
    QProcess p;
    p.start(QStringLiteral("convert"), {QStringLiteral("-version")});
    // The output is searched for the name because Windows has a different program called convert.
    // If the program cannot be started, the wait fails and the rest is not evaluated.
    return p.waitForFinished(10000) && p.exitCode() == 0 && p.readAllStandardOutput().contains("ImageMagick");
}
} // namespace

TEST(D2DDrawing, EllipsesTrianglesAndArcsOnTheRecordingCanvas)
{
    FixedTextMeasurer measurer(7, 15);
    RecordingCanvas canvas(measurer);
    DrawEllipseD2D(&canvas, kBlack, CRect(10, 10, 21, 21), 2.0f);
    FillEllipseD2D(&canvas, kBlack, CRect(-5, 0, 4, 3));
    const std::array<CPoint, 3> points = {CPoint(1, 2), CPoint(9, 2), CPoint(5, 8)};
    DrawTriangleD2D(&canvas, kBlack, points);
    FillTriangleD2D(&canvas, kBlack, points);
    DrawArcD2D(&canvas, kBlack, CPoint(0, 0), CPoint(10, 0), 5.0f, true);
    DrawArcD2D(&canvas, kBlack, CPoint(0, 0), CPoint(10, 0), 5.0f, false);
    const auto& ops = canvas.Ops();
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].kind, RecordingCanvas::Op::Ellipse);
    // The rectangle is 11 wide, so the centre is 10 + 11 / 2 + 1 = 16 in whole numbers, while the
    // radius keeps its half: 5.5.
    EXPECT_EQ(ops[0].centre, (GfxPointF{16, 16}));
    EXPECT_EQ(ops[0].radiusX, 5.5);
    EXPECT_EQ(ops[0].radiusY, 5.5);
    EXPECT_EQ(ops[0].strokeWidth, 2.0);
    // Halves truncate toward zero: -5 + 9 / 2 + 1.
    EXPECT_EQ(ops[1].centre, (GfxPointF{0, 2}));
    EXPECT_EQ(ops[1].radiusX, 4.5);
    EXPECT_EQ(ops[2].kind, RecordingCanvas::Op::Polygon);
    EXPECT_EQ(ops[2].points, (std::vector<GfxPointF>{{1, 2}, {9, 2}, {5, 8}}));
    EXPECT_EQ(ops[2].strokeWidth, 1.0);
    EXPECT_EQ(ops[3].kind, RecordingCanvas::Op::FillPolygon);
    // The helper's last argument is true for counter-clockwise, the opposite sense of the recorded
    // flag.
    EXPECT_FALSE(ops[4].arc.clockwise);
    EXPECT_TRUE(ops[5].arc.clockwise);
    EXPECT_TRUE(ops[4].arc.smallArc);

    // Counter-clockwise on the screen from (0, 0) to (10, 0) passes below the chord (y grows down),
    // clockwise above it; both are half circles about (5, 0).
    GfxArc::CentreForm ccw, cw;
    // The chord is 10 and the radius 5, so each arc is exactly a half circle and its sweep is pi,
    // negative when counter-clockwise.
    ASSERT_TRUE(ops[4].arc.ToCentreForm(ccw));
    ASSERT_TRUE(ops[5].arc.ToCentreForm(cw));
    EXPECT_NEAR(ccw.centre.x, 5, 1e-9);
    EXPECT_NEAR(ccw.sweep, -std::numbers::pi, 1e-9);
    EXPECT_NEAR(cw.sweep, std::numbers::pi, 1e-9);
    // The angle halfway along the arc tells the side: with y growing down, a sine near 1 is below
    // the chord and near -1 above it. The sine is the same whether the start angle is given as pi
    // or -pi.
    const double midCcw = ccw.startAngle + ccw.sweep / 2, midCw = cw.startAngle + cw.sweep / 2;
    EXPECT_GT(std::sin(midCcw), 0.99);
    EXPECT_LT(std::sin(midCw), -0.99);
}

TEST(D2DDrawing, BitmapsAndTextMeasures)
{
    EXPECT_FALSE(CreateD2DBitmap(nullptr, nullptr));
    // A bitmap without width gives no result, just as a null one does.
    GfxBitmap empty(0, 4, GfxBitmap::Format::Bgr24);
    EXPECT_FALSE(CreateD2DBitmap(nullptr, &empty));
    GfxBitmap frame(3, 2, GfxBitmap::Format::Bgr24);
    // Bytes 6 to 8 are the third pixel of the second row, stored blue, green, red. With four bytes
    // a pixel it starts at byte 8, so red moves from 8 to 10 and the stride is 3 x 4 = 12.
    frame.Row(1)[6] = 1, frame.Row(1)[7] = 2, frame.Row(1)[8] = 3;
    auto d2d = CreateD2DBitmap(nullptr, &frame);
    ASSERT_TRUE(d2d);
    EXPECT_EQ(d2d->GetFormat(), GfxBitmap::Format::Bgrx32);
    EXPECT_EQ(d2d->GetStride(), 12);
    EXPECT_EQ(d2d->Row(1)[8], 1);
    EXPECT_EQ(d2d->Row(1)[10], 3);

    // The QPainter canvas reads both formats in their byte order.
    frame.Row(0)[0] = 200;
    for (const GfxBitmap* b : {&frame, d2d.get()})
    {
        const QImage shown =
            Draw([b](ICanvas& c) { c.DrawBitmap(*b, CRect(0, 0, 3, 2), CRect(0, 0, 3, 2)); });
        EXPECT_EQ(shown.pixel(2, 1), qRgb(3, 2, 1));
        // The blue value 200 was written after the conversion, so only the source shows it; the
        // converted bitmap holds pixels of its own.
        EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, b == &frame ? 200 : 0));
    }

    MeasurerScope measurer(7, 15);
    const GfxFont font{u"Verdana", -12};
    // Nine characters of 7 make 63, on one line of 15.
    EXPECT_EQ(MeasureText(u"Anonymous", CRect(0, 0, 200, 100), font), CSize(63, 15));
    // Wrapping at the box's width: "Anonymous^Anonymous, M," then "01/01/2000".
    EXPECT_EQ(MeasureText(u"Anonymous^Anonymous, M, 01/01/2000", CRect(0, 0, 170, 100), font),
              CSize(161, 30));
    // The wider line has two characters, 14, and two lines make 30. The box is only 10 high, so
    // its height does not limit the result.
    EXPECT_EQ(MeasureText(u"a\nbc", CRect(0, 0, 100, 10), font), CSize(14, 30));
    EXPECT_EQ(MeasureText(u"text", CRect(0, 0, -1, 10), font), CSize(0, 0));
}

TEST(D2DDrawing, EllipseAndArcPixelsMatchImageMagick)
{
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
    struct Case
    {
        // Each paint call and its draw string must describe the same shape. For the ellipse, the
        // 41 x 31 rectangle at (10, 10) gives centre (31, 26) and radii 20.5 and 15.5. For the
        // arcs, the last flag in the path is 1 for clockwise, where the helper gets false.
        std::function<void(ICanvas&)> paint;
        QString draw;
    } cases[] = {
        {[](ICanvas& c) { DrawEllipseD2D(&c, kBlack, CRect(10, 10, 51, 41), 1.0f); },
         QStringLiteral("ellipse 31,26 20.5,15.5 0,360")},
        {[](ICanvas& c) { DrawArcD2D(&c, kBlack, CPoint(10, 40), CPoint(50, 40), 25.0f, false); },
         QStringLiteral("path 'M 10,40 A 25,25 0 0,1 50,40'")},
        {[](ICanvas& c) { DrawArcD2D(&c, kBlack, CPoint(10, 20), CPoint(50, 20), 25.0f, true); },
         QStringLiteral("path 'M 10,20 A 25,25 0 0,0 50,20'")},
        // A radius too short for the chord becomes a half circle.
        {[](ICanvas& c) { DrawArcD2D(&c, kBlack, CPoint(12, 32), CPoint(52, 32), 4.0f, false); },
         QStringLiteral("path 'M 12,32 A 4,4 0 0,1 52,32'")},
    };
    for (const Case& c : cases)
    {
        const auto ours = DarkPixels(Draw(c.paint));
        const auto theirs = DarkPixels(ImageMagick(c.draw));
        // Near accepts an empty list, so both pictures must first have a fair number of dark
        // pixels.
        ASSERT_GT(ours.size(), 20u) << c.draw.toStdString();
        ASSERT_GT(theirs.size(), 20u) << c.draw.toStdString();
        // Both directions are needed: a stray stroke in one picture shows only when that picture's
        // pixels are looked up in the other.
        EXPECT_TRUE(Near(ours, theirs)) << c.draw.toStdString();
        EXPECT_TRUE(Near(theirs, ours)) << c.draw.toStdString();
    }
}
