#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace
{
QImage Paint(int w, int h, const std::function<void(ICanvas&)>& paint)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtTextMeasurer measurer;
    QPainterCanvas canvas(painter, measurer);
    paint(canvas);
    painter.end();
    return image;
}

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
    EXPECT_EQ(Row(dashed(2), 4, 0, 16), "##....####....##");
    EXPECT_EQ(Row(dashed(11), 4, 0, 16), "#....####....###");
    // Back to solid.
    const QImage solid = Paint(32, 8,
                               [&](ICanvas& c)
                               {
                                   c.SetDash(GfxDash{{4, 4}, 0});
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
    const CSize size = measurer.MeasureText(u"HHHH", font);
    auto inked = [](const QImage& image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Dark(image, x, y)) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect upright = inked(Paint(200, 200,
                                      [&](ICanvas& c) {
                                          c.DrawTextAt(u"HHHH", {50, 60}, font, black, 0);
                                      }));
    EXPECT_GE(upright.left(), 50);
    EXPECT_GE(upright.top(), 60);
    EXPECT_LE(upright.right(), 50 + size.cx);
    EXPECT_LE(upright.bottom(), 60 + size.cy);
    EXPECT_GT(upright.width(), upright.height());
    // A quarter turn clockwise: the line reads downwards and its top now faces right, so the ink lies
    // below the point and to its left.
    const QRect turned = inked(Paint(200, 200,
                                     [&](ICanvas& c) {
                                         c.DrawTextAt(u"HHHH", {100, 60}, font, black, 90);
                                     }));
    EXPECT_LE(turned.right(), 100);
    EXPECT_GE(turned.left(), 100 - size.cy);
    EXPECT_GE(turned.top(), 60);
    EXPECT_LE(turned.bottom(), 60 + size.cx);
    EXPECT_GT(turned.height(), turned.width());
    EXPECT_NEAR(turned.height(), upright.width(), 1);
}

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
