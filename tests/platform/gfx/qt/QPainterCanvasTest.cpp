/*
 * Draws through the Qt canvas into images and bitmaps and checks the pixels that come out. Most
 * tests paint black on a white image and look at which pixels are dark, as a row pattern, as the
 * box around the ink or as a count of greys. Others let the canvas draw straight into a bitmap's
 * rows, directly or through the installed factory, and read the colours back. In both ways the
 * painting has to be finished before a pixel is read. Text and its measuring need the
 * QGuiApplication that main creates.
 */
#include "BitmapCanvas.h"
#include "QPainterCanvas.h"
#include "QtBitmaps.h"
#include "QtTextMeasurer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs the given drawing on a white image and returns it. Painter and measurer are made before the
// canvas that uses them, so they also outlive it.
QImage Paint(int w, int h, const std::function<void(ICanvas&)>& paint)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtTextMeasurer measurer;
    QPainterCanvas canvas(painter, measurer);
    paint(canvas);
    // The painter is ended before the image is handed back, so nothing is still drawing on it.
    painter.end();
    return image;
}

// Half grey is the limit, so the faint edge pixels of smoothed text do not count as ink.
bool Dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Which of the row's pixels are inked, as a string of '#' and '.'.
std::string Row(const QImage& image, int y, int from, int to)
{
    std::string s;
    for (int x = from; x < to; ++x)
        s += Dark(image, x, y) ? '#' : '.';
    return s;
}
} // namespace

TEST(QPainterCanvas, DashesCrawlWithTheirPhase)
{
    const GfxColor black{0, 0, 0};
    // The pattern of 4 on and 4 off repeats every 8 pixels, and the phase tells how far into it
    // the line begins.
    auto dashed = [&](double phase)
    {
        return Paint(32, 8,
                     [&](ICanvas& c)
                     {
                         c.SetDash(GfxDash{{4, 4}, phase});
                         c.Line(CPoint(0, 4), CPoint(32, 4), black, 1);
                     });
    };
    EXPECT_EQ(Row(dashed(0), 4, 0, 16), "####....####....");
    // Phase 2 has used up two pixels of the first dash, so two are left before the gap.
    EXPECT_EQ(Row(dashed(2), 4, 0, 16), "##....####....##");
    // Phase 11 is longer than the pattern and wraps: 11 - 8 = 3, which leaves one pixel of the
    // first dash.
    EXPECT_EQ(Row(dashed(11), 4, 0, 16), "#....####....###");
    // Back to solid.
    const QImage solid = Paint(32, 8,
                               [&](ICanvas& c)
                               {
                                   c.SetDash(GfxDash{{4, 4}, 0});
                                   // An empty dash has to undo the one set just before, or every
                                   // later line would stay dashed.
                                   c.SetDash(GfxDash{});
                                   c.Line(CPoint(0, 4), CPoint(32, 4), black, 1);
                               });
    EXPECT_EQ(Row(solid, 4, 0, 16), std::string(16, '#'));
}

TEST(QPainterCanvas, TextAtAPointStartsThereAndTurnsAboutIt)
{
    const GfxFont font{u"Arial", -20};
    const GfxColor black{0, 0, 0};
    QtTextMeasurer measurer;
    // The measured size sets the limits below, so the test holds for whatever font stands in for
    // Arial.
    const CSize size = measurer.MeasureText(u"HHHH", font);
    auto inked = [](const QImage& image)
    {
        QRect box;
        // The box starts empty and grows by each dark pixel; uniting an empty QRect with another
        // gives the other.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Dark(image, x, y)) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect upright = inked(Paint(200, 200,
                                      [&](ICanvas& c) {
                                          c.DrawTextAt(u"HHHH", {50, 60}, font, black, 0);
                                      }));
    // The point is the upper left corner of the text, not its baseline: no ink may lie left of it
    // or above it.
    EXPECT_GE(upright.left(), 50);
    EXPECT_GE(upright.top(), 60);
    EXPECT_LE(upright.right(), 50 + size.cx);
    EXPECT_LE(upright.bottom(), 60 + size.cy);
    // Guards the comparison with the turned text: it means something only if the upright line is
    // wider than it is high.
    EXPECT_GT(upright.width(), upright.height());
    // A quarter turn clockwise: the line reads downwards and its top now faces right, so the ink lies
    // below the point and to its left.
    const QRect turned = inked(Paint(200, 200,
                                     [&](ICanvas& c) {
                                         c.DrawTextAt(u"HHHH", {100, 60}, font, black, 90);
                                     }));
    EXPECT_LE(turned.right(), 100);
    // Turned by 90 degrees, the measured height runs to the left of the point and the measured
    // width downwards, so cx and cy change places in the limits.
    EXPECT_GE(turned.left(), 100 - size.cy);
    EXPECT_GE(turned.top(), 60);
    EXPECT_LE(turned.bottom(), 60 + size.cx);
    EXPECT_GT(turned.height(), turned.width());
    // The length of the ink must survive the turn; one pixel is allowed for the different
    // rounding.
    EXPECT_NEAR(turned.height(), upright.width(), 1);
}

namespace
{
// Blue, green, red of a bitmap pixel as 0xRRGGBB.
uint32_t BitmapPixel(const GfxBitmap& b, int x, int y)
{
    const uint8_t* p = b.Row(y) + x * b.BytesPerPixel();
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
} // namespace

TEST(QPainterCanvas, DrawsIntoTheRowsOfBothBitmapForms)
{
    // Odd widths pad the 24-bit rows: the wrap has to follow the bitmap's own stride.
    for (const auto format : {GfxBitmap::Format::Bgr24, GfxBitmap::Format::Bgrx32})
    {
        GfxBitmap bitmap(13, 9, format);
        {
            QtTextMeasurer measurer;
            // Canvas and measurer live in a block of their own, so the drawing is over before the
            // bitmap is read.
            QPainterCanvas canvas(bitmap, measurer);
            // Right and bottom edges are excluded: the fill covers columns 2 to 4 of row 3, and
            // column 5 must still be 0.
            canvas.FillRect(CRect(2, 3, 5, 4), GfxColor{255, 64, 16});
            canvas.Line(CPoint(0, 8), CPoint(12, 8), GfxColor{0, 0, 255}, 1);
        }
        EXPECT_EQ(BitmapPixel(bitmap, 2, 3), 0xFF4010u);
        EXPECT_EQ(BitmapPixel(bitmap, 4, 3), 0xFF4010u);
        EXPECT_EQ(BitmapPixel(bitmap, 5, 3), 0u);
        // The line's end point (12, 8) is drawn too; it is the last pixel of the last row, where a
        // wrong stride would show.
        EXPECT_EQ(BitmapPixel(bitmap, 12, 8), 0x0000FFu);
        // The wrapped image takes its format from the bitmap: BGR888 has the same byte order as
        // the 24-bit form, so no channels are swapped.
        EXPECT_EQ(QtBitmaps::Wrap(bitmap).format(),
                  format == GfxBitmap::Format::Bgr24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
        // And back: the copy has the same pixels.
        auto copy = QtBitmaps::FromImage(QtBitmaps::Wrap(std::as_const(bitmap)));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetFormat(), format);
        EXPECT_EQ(BitmapPixel(*copy, 2, 3), 0xFF4010u);
    }
}

TEST(QPainterCanvas, BoxArcsAlternateFillsAndSmoothing)
{
    const GfxColor black{0, 0, 0};
    // The lower half of the circle: from 0 degrees clockwise over 180 on the screen.
    const QImage arc = Paint(40, 40,
                             [&](ICanvas& c) {
                                 c.DrawArc(GfxRectF{10, 10, 20, 20}, 0, 180, black, 1);
                             });
    // The circle touches the edge y = 30 of its box, and a line one pixel wide may fall on either
    // side of it, so both rows are accepted.
    EXPECT_TRUE(Dark(arc, 20, 29) || Dark(arc, 20, 30));
    EXPECT_FALSE(Dark(arc, 20, 10) || Dark(arc, 20, 11));
    const QImage circle = Paint(40, 40,
                                [&](ICanvas& c) {
                                    c.DrawArc(GfxRectF{10, 10, 20, 20}, 0, 360, black, 1);
                                });
    EXPECT_TRUE(Dark(circle, 20, 10) || Dark(circle, 20, 11));
    // Two overlapping squares as one figure: the alternate rule leaves the overlap empty.
    const std::vector<GfxPointF> twice{{0, 0},   {20, 0},  {20, 20}, {0, 20},  {0, 0},
                                       {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    // The point (15, 15) lies inside both squares. Two turns are an even number, which the
    // alternate rule leaves empty, while the winding rule fills whatever is not zero; (5, 5) lies
    // in one square and is filled.
    const QImage alternate =
        Paint(40, 40, [&](ICanvas& c) { c.FillPolygon(twice, black, GfxFillRule::Alternate); });
    // Leaving out the rule has to mean winding.
    const QImage winding = Paint(40, 40, [&](ICanvas& c) { c.FillPolygon(twice, black); });
    EXPECT_FALSE(Dark(alternate, 15, 15));
    EXPECT_TRUE(Dark(winding, 15, 15));
    EXPECT_TRUE(Dark(alternate, 5, 5));
    // A sharp diagonal has only black and white; a smoothed one has greys.
    auto greys = [&](bool smooth)
    {
        const QImage image = Paint(20, 20,
                                   [&](ICanvas& c)
                                   {
                                       c.SetSmoothing(smooth);
                                       // The slope is neither level nor 45 degrees, so smoothing
                                       // must produce partly covered pixels.
                                       c.Line(CPoint(0, 0), CPoint(19, 7), black, 1);
                                   });
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                n += qGray(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 255;
        // The count takes in only values strictly between black and white, so it is 0 for a sharp
        // line.
        return n;
    };
    EXPECT_EQ(greys(false), 0);
    EXPECT_GT(greys(true), 0);
}

TEST(QPainterCanvas, InstalledAsTheBitmapCanvasWithTheImageResolution)
{
    GfxBitmap bitmap(4, 4, GfxBitmap::Format::Bgr24);
    // The factory is shared by the whole process. It is cleared first, so the test does not depend
    // on what ran before, and again at the end.
    SetBitmapCanvasFactory(nullptr);
    EXPECT_EQ(CreateBitmapCanvas(bitmap), nullptr);
    SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
    auto canvas = CreateBitmapCanvas(bitmap);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->GetDpiX(), 96);
    canvas->FillRect(CRect(0, 0, 1, 1), GfxColor{1, 2, 3});
    // Destroying the canvas ends its painting, so the pixel can be read from the bitmap.
    canvas.reset();
    // Three different channel values, red 1, green 2 and blue 3, would show any swap.
    EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0x010203u);
    SetBitmapCanvasFactory(nullptr);
}

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is built, so the variable has to be set
    // before it. A value given from outside is kept; otherwise the tests run without a display.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// On a right-to-left surface a measurement reads as it does left to right: "1.25 mm", not "mm 1.25".
TEST(QPainterCanvas, NumbersWithUnitsKeepTheirOrderOnARightToLeftSurface)
{
    // Draws the text on a surface of the given direction and cuts out the inked part. Where the
    // text landed drops out of the comparison, and only the order and shape of its characters
    // remain.
    auto ink = [](Qt::LayoutDirection direction, std::u16string_view text)
    {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setLayoutDirection(direction);
        QtTextMeasurer measurer;
        QPainterCanvas canvas(painter, measurer);
        GfxFont font;
        font.face = u"DejaVu Sans";
        font.pointSize10 = 120;
        canvas.DrawTextAt(text, {10, 5}, font, GfxColor{0, 0, 0}, 0);
        painter.end();
        // The inked part, wherever the direction put it.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
        return image.copy(box);
    };
    for (std::u16string_view text : {std::u16string_view(u"1.25 mm"), std::u16string_view(u"-500")})
    {
        const QImage ltr = ink(Qt::LeftToRight, text);
        ASSERT_FALSE(ltr.isNull());
        // Images are equal only if size and pixels agree, so a number and unit that changed
        // places, or a minus sign moved behind its digits, would fail.
        EXPECT_EQ(ink(Qt::RightToLeft, text), ltr) << std::string(text.begin(), text.end());
    }
}
