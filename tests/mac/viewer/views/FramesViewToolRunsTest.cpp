// Every measuring and annotation tool used several times in a row, driven as the window's own mouse
// events (press, moves with the button held, release): each drag makes a new element and leaves the
// ones before it as they were, and a drag from a handle moves only that handle.
#include "FramesViewTestSupport.h"

#include "CCobbAngle.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLine.h"
#include "CPolyline.h"
#include "CRoi.h"
#include "NSMacTestDriver.h"
#include "NSPopUpButton.h"
#include "NSTextField.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
// A Qt mouse event at a view point, sent to the view as the window system sends it.
void Mouse(NSViewFrames& view, QEvent::Type type, NSPoint at, Qt::MouseButtons held, Qt::MouseButton button = Qt::NoButton,
           Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QPointF local(at.x(), at.y());
    QMouseEvent event(type, local, view.mapToGlobal(local), button, held, keys);
    QApplication::sendEvent(&view, &event);
}

// A drag between two stored pixels of the first tile: the press, ten moves with the button held, the
// release.
void DragOver(NSViewFrames& view, double x0, double y0, double x1, double y1)
{
    const NSPoint a = ViewOf(view, x0, y0), b = ViewOf(view, x1, y1);
    Mouse(view, QEvent::MouseMove, a, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 10; ++k)
        Mouse(view, QEvent::MouseMove, a + (b - a) * (k / 10.0), Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, b, Qt::NoButton, Qt::LeftButton);
}

// A click at a stored pixel: the pointer moves there, presses and lets go.
void ClickOver(NSViewFrames& view, double x, double y, int clicks = 1)
{
    const NSPoint a = ViewOf(view, x, y);
    Mouse(view, QEvent::MouseMove, a, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, a, Qt::NoButton, Qt::LeftButton);
    if (clicks == 2)
    {
        Mouse(view, QEvent::MouseButtonDblClick, a, Qt::LeftButton, Qt::LeftButton);
        Mouse(view, QEvent::MouseButtonRelease, a, Qt::NoButton, Qt::LeftButton);
    }
}

struct OnCT
{
    OnCT()
        : on(QStringLiteral("ct.dcm"), {QStringLiteral("rows=256"), QStringLiteral("cols=256"), QStringLiteral("modality=CT"),
                                        QStringLiteral("spacing=0.5\\0.5")})
    {
        view.show();
        LayOutZoomed(view, 608, 630, 2.0);
    }
    CDicomFrame* frame() const { return on.series->GetFrame((unsigned long)on.series->GetActiveFrame()); }
    ShellOnImage<> on;
    NSViewFrames view;
};

std::string Points(const CAnnotation* a, int count)
{
    std::string s;
    for (int k = 0; k < count; ++k)
    {
        const CPoint p = a->GetPoint(k);
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return s;
}
} // namespace

TEST(FramesViewToolRuns, EveryDistanceAndArrowDragIsAMeasurementOfItsOwn)
{
    for (const int tool : {13, 22})
    {
        SCOPED_TRACE(tool);
        OnCT z;
        ASSERT_TRUE(z.on.series);
        ASSERT_TRUE(z.view.isFlipped());
        Tool(z.view, tool);
        // Four horizontal drags, well apart; 120 pixels of 0.5 mm read 60 mm each.
        for (int k = 0; k < 4; ++k) DragOver(z.view, 20, 30 + 50 * k, 140, 30 + 50 * k);
        ASSERT_EQ(z.frame()->GetAnnotationCount(), 4u);
        for (unsigned long k = 0; k < 4; ++k)
        {
            const CAnnotation* a = z.frame()->GetAnnotation(k);
            const int y = 30 + 50 * int(k);
            const std::string want = tool == 13 ? "(20," + std::to_string(y) + ")(140," + std::to_string(y) + ")"
                                                : "(20," + std::to_string(y) + ")(140," + std::to_string(y) + ")";
            EXPECT_EQ(Points(a, 2), want) << k;
        }
        EXPECT_FALSE(z.view.bMeasureDistance || z.view.bArrow);
        if (tool == 13)
        {
            const auto canvas = Record(z.view);
            int labels = 0;
            for (const auto& op : canvas->Texts()) labels += op.text == u" 60.00mm ";
            EXPECT_EQ(labels, 4);
        }
        // Clicks still draw as before: press, move, press.
        ClickOver(z.view, 200, 20);
        ClickOver(z.view, 200, 120);
        ASSERT_EQ(z.frame()->GetAnnotationCount(), 5u);
        EXPECT_EQ(Points(z.frame()->GetAnnotation(4ul), 2), "(200,20)(200,120)");

        // A drag from the free end of the second moves that end alone; the others stay.
        DragOver(z.view, 140, 80, 160, 100);
        ASSERT_EQ(z.frame()->GetAnnotationCount(), 5u);
        EXPECT_EQ(Points(z.frame()->GetAnnotation(1ul), 2), "(20,80)(160,100)");
        EXPECT_EQ(Points(z.frame()->GetAnnotation(0ul), 2), "(20,30)(140,30)");
        EXPECT_EQ(Points(z.frame()->GetAnnotation(2ul), 2), "(20,130)(140,130)");
        // The next drag away from every handle is a new one again.
        DragOver(z.view, 30, 240, 90, 240);
        ASSERT_EQ(z.frame()->GetAnnotationCount(), 6u);
        EXPECT_EQ(Points(z.frame()->GetAnnotation(5ul), 2), "(30,240)(90,240)");
    }
}

TEST(FramesViewToolRuns, AnglesCobbAnglesAndPolylinesTakeADragForTheirFirstStep)
{
    OnCT z;
    ASSERT_TRUE(z.on.series);
    // Angle, vertex first: a drag lays the first arm, a click ends the second.
    Tool(z.view, 14);
    for (int k = 0; k < 3; ++k)
    {
        const int y = 40 + 70 * k;
        DragOver(z.view, 20, y, 80, y);
        ClickOver(z.view, 20, y + 50);
    }
    ASSERT_EQ(z.frame()->GetAnnotationCount(), 3u);
    for (unsigned long k = 0; k < 3; ++k)
    {
        const int y = 40 + 70 * int(k);
        EXPECT_EQ(Points(z.frame()->GetAnnotation(k), 3),
                  "(20," + std::to_string(y) + ")(80," + std::to_string(y) + ")(20," + std::to_string(y + 50) + ")");
        EXPECT_STREQ(z.frame()->GetAnnotation(k)->GetText(), "90.0");
    }
    // A drag from the end of an arm moves that end.
    DragOver(z.view, 80, 110, 80, 60);
    EXPECT_EQ(Points(z.frame()->GetAnnotation(1ul), 3), "(20,110)(80,60)(20,160)");
    EXPECT_EQ(Points(z.frame()->GetAnnotation(0ul), 3), "(20,40)(80,40)(20,90)");

    // Cobb: two drags, one for each line; twice.
    Tool(z.view, 16);
    for (int k = 0; k < 2; ++k)
    {
        const int x = 110 + 80 * k, y = 20 + 80 * k;
        DragOver(z.view, x, y, x + 60, y);
        DragOver(z.view, x, y + 40, x + 60, y + 100);
    }
    ASSERT_EQ(z.frame()->GetCobbAngleCount(), 2);
    for (int k = 0; k < 2; ++k)
    {
        double angle = 0;
        ASSERT_TRUE(z.frame()->GetCobbAngle(k)->GetAngle(angle)) << k;
        EXPECT_NEAR(std::min(angle, 180 - angle), 45.0, 0.01) << k;
    }
    EXPECT_FALSE(z.view.bMeasureCobbAngle);

    // Polylines: a drag for the first segment, clicks for the rest, a double click to end; twice.
    Tool(z.view, 33);
    for (int k = 0; k < 2; ++k)
    {
        const int y = 180 + 30 * k;
        DragOver(z.view, 110, y, 150, y);
        ClickOver(z.view, 190, y, 2);
    }
    ASSERT_EQ(z.frame()->GetPolylineCount(), 2);
    for (int k = 0; k < 2; ++k)
    {
        // The drag is the first segment, the click the end of the second (the double click that ends the
        // polyline keeps the point it was made at).
        CPolyline* polyline = z.frame()->GetPolyline(k);
        ASSERT_GE(polyline->GetLineCount(), 2u) << k;
        EXPECT_EQ(polyline->GetLine(0)->GetFirstPoint(), CPoint(110, 180 + 30 * k));
        EXPECT_EQ(polyline->GetLine(0)->GetLastPoint(), CPoint(150, 180 + 30 * k));
        EXPECT_EQ(polyline->GetLine(1)->GetLastPoint(), CPoint(190, 180 + 30 * k));
        EXPECT_EQ(z.on.series->CalculatePolylineLength(z.on.series->GetActiveFrame(), polyline), CStringA(" 40.00mm "));
    }
    EXPECT_FALSE(z.view.bPolyline);
}

TEST(FramesViewToolRuns, RegionsOfInterestAndTextsComeOnePerDragOrClick)
{
    OnCT z;
    ASSERT_TRUE(z.on.series);
    const unsigned long f = (unsigned long)z.on.series->GetActiveFrame();
    for (const int tool : {31, 32})
    {
        SCOPED_TRACE(tool);
        Tool(z.view, tool);
        const unsigned long before = z.on.series->GetRoiCount(f);
        for (int k = 0; k < 3; ++k)
        {
            const int x = 20 + 70 * k, y = tool == 31 ? 20 : 120;
            DragOver(z.view, x, y, x + 50, y + 50);
        }
        ASSERT_EQ(z.on.series->GetRoiCount(f), before + 3);
        // A drag started inside an earlier region makes one more inside it.
        const int y = tool == 31 ? 20 : 120;
        DragOver(z.view, 30, y + 10, 60, y + 40);
        EXPECT_EQ(z.on.series->GetRoiCount(f), before + 4);
    }

    NSMacTestDriver driver;
    Tool(z.view, 21);
    QStringList fonts;
    for (const char* word : {"One", "Two", "Three"})
    {
        driver.answerModal(
            [word, &fonts](QWidget* window)
            {
                // The font box names the family the text will be drawn in, never nothing.
                if (auto* popup = window->findChild<NSPopUpButton*>(QStringLiteral("popupFontList")))
                    fonts << popup->currentText();
                if (auto* field = window->findChild<NSTextField*>(QStringLiteral("textFieldAnnotationText")))
                    field->setStringValue(QString::fromLatin1(word));
                NSMacTestDriver::click(window->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            });
    }
    ClickOver(z.view, 30, 200);
    ClickOver(z.view, 90, 200);
    ClickOver(z.view, 150, 200);
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_EQ(fonts.size(), 3);
    for (const QString& font : fonts)
        EXPECT_FALSE(font.isEmpty());
    ASSERT_EQ(z.frame()->GetAnnotationCount(), 3u);
    EXPECT_STREQ(z.frame()->GetAnnotation(0ul)->GetText(), "One");
    EXPECT_STREQ(z.frame()->GetAnnotation(2ul)->GetText(), "Three");
    EXPECT_EQ(z.frame()->GetAnnotation(1ul)->GetOffsetX(), 90);
}
