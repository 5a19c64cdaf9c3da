#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CTile.h"
#include "FontFitThreads.h"
#include "FontFitting.h"
#include "GuiTestSupport.h"
#include "ImageInformation.h"
#include "OverlayDetails.h"
#include "OverlayTextModel.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"
#include "RecordingCanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
void Add(CDicomHeader& header, unsigned short group, unsigned short element, const char* vr,
         const char* value)
{
    CDicomTag tag(group, element, CStringA(vr), CStringA(value), CStringA("ISO_IR 100"));
    ASSERT_TRUE(header.AddTag(&tag));
}
} // namespace

// The detail rows of the profile (here none, so the CT defaults) reach the corners through the
// source the application installs.
TEST(ImageInformationQt, DetailLinesComeFromTheProfileRows)
{
    ProfileScope profile;
    SetOverlayDetailSource(GetOverlayDetailLines);
    CDicomHeader header;
    Add(header, 0x0008, 0x0060, "CS", "CT");
    Add(header, 0x0008, 0x0080, "LO", "General Hospital");
    Add(header, 0x0018, 0x0060, "DS", "120");
    Add(header, 0x0018, 0x1150, "IS", "800");
    FixedTextMeasurer measurer(6, 13);
    RecordingCanvas canvas(measurer);
    CTile tile;
    tile.SetTileRect(CRect(0, 0, 400, 300));
    DrawImageInformationD2D(canvas, tile, 0, &header, 40, 400, 2, 2, 396, 296, 1.0, 1.0, 0);
    SetOverlayDetailSource(nullptr);

    std::map<std::u16string, CPoint> at;
    for (const auto& op : canvas.Texts())
        if (op.color == kScreenInformationColor) at[op.text] = CPoint(int(op.at.x), int(op.at.y));
    // kV is the lowest line at the bottom left (its neighbours below are absent); the exposure time
    // sits above the zoom line at the bottom right; the institution heads the top right.
    EXPECT_EQ(at.at(u"kV: 120"), CPoint(2, 298 - 13));
    EXPECT_EQ(at.at(u"800 ms"), CPoint(398 - 6 * 6, 298 - 2 * 13));
    EXPECT_EQ(at.at(u"Zoom: 100%"), CPoint(398 - 10 * 6, 298 - 13));
    EXPECT_EQ(at.at(u"General Hospital"), CPoint(398 - 16 * 6, 2));
}

// Loader threads and movie workers fit with the real measurer at once.
TEST(ImageInformationQt, EightThreadsFitTheSerialSizesWithTheQtMeasurer)
{
    QtTextMeasurer measurer;
    SetFontFitOptions({});
    const int widths[] = {0, 10, 64, 128, 256, 300, 512, 640, 1024, 2048, 20000};
    std::vector<int> annotation, measurement;
    for (int w : widths)
    {
        annotation.push_back(GetAnnotationFontSize(measurer, w));
        measurement.push_back(FitMeasurementFontSize(measurer, w));
    }
    EXPECT_EQ(annotation.front(), 12);
    EXPECT_EQ(measurement.front(), 1);
    EXPECT_EQ(annotation.back(), 144);
    // The sample at the fitted size fits within 40 % of 512 columns, one size more does not.
    const int at512 = measurement[6];
    const FontFitStyle style = GetFontFitOptions().measurement;
    EXPECT_LE(measurer.MeasureText(kFontFitSample, FontFitFont(style, at512)).cx, 204);
    EXPECT_GT(measurer.MeasureText(kFontFitSample, FontFitFont(style, at512 + 1)).cx, 204);

    const auto fit = [&](int t, std::atomic<int>& wrong)
    {
        for (size_t i = 0; i < std::size(widths); ++i)
        {
            const size_t k = (i + t) % std::size(widths);
            if (GetAnnotationFontSize(measurer, widths[k]) != annotation[k]) ++wrong;
            if (FitMeasurementFontSize(measurer, widths[k]) != measurement[k]) ++wrong;
        }
    };
    EXPECT_EQ(WrongFitsOfEightThreads(fit), 0);
}

// Real pixels: a bitmap paint through the QPainter canvas puts the option colour inside the boxes the
// layout gives for the same texts, and nowhere else.
TEST(ImageInformationQt, BitmapPaintInksOnlyTheLaidOutBoxes)
{
    SetFontFitOptions({});
    SetOverlayTextOptions({});
    CDicomHeader header;
    Add(header, 0x0008, 0x0060, "CS", "CT");
    Add(header, 0x0010, 0x0010, "PN", "DOE^JOHN");
    Add(header, 0x0010, 0x0040, "CS", "M");
    Add(header, 0x0028, 0x0011, "US", "512");
    header.m_nColumns = 512;
    QtTextMeasurer measurer;
    QImage image(512, 256, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter, measurer);
        DrawImageInformation(canvas, 0, &header, 40, 400, 0, 0, 512, 256, -0.01, 3.0, false);
    }
    RecordingCanvas recording(measurer);
    DrawImageInformation(recording, 0, &header, 40, 400, 0, 0, 512, 256, -0.01, 3.0, false);
    std::vector<QRect> boxes;
    for (const auto& op : recording.Texts())
    {
        const CSize size = measurer.MeasureText(op.text, op.font);
        boxes.emplace_back(int(op.at.x) - 1, int(op.at.y) - 1, size.cx + 2, size.cy + 2);
    }
    ASSERT_EQ(boxes.size(), 2u); // the patient and the frame line
    int inside = 0, outside = 0, orange = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            if (qGray(image.pixel(x, y)) < 40) continue;
            const bool in =
                std::any_of(boxes.begin(), boxes.end(), [&](const QRect& r) { return r.contains(x, y); });
            (in ? inside : outside)++;
            if (image.pixel(x, y) == qRgb(255, 128, 0)) ++orange;
        }
    EXPECT_GT(inside, 50);
    EXPECT_GT(orange, 10); // the option colour, fully opaque
    EXPECT_EQ(outside, 0);
}
