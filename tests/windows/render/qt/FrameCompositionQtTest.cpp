// Annotated images drawn for real: the canvas the application installs paints the layers into the
// composed bitmap's rows.
#include "BitmapCanvas.h"
#include "BurnStyle.h"
#include "BurnTestSupport.h"
#include "CAnnotation.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FontFitting.h"
#include "FrameBitmaps.h"
#include "FrameComposition.h"
#include "OverlayTextModel.h"
#include "QPainterCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
uint32_t Pixel(const GfxBitmap& b, int x, int y)
{
    const uint8_t* p = b.Row(y) + x * b.BytesPerPixel();
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Opens the file with the composition set up as the Qt program has it (QPainter canvases, every option
// at its default) and gives its first frame a green "HHHH" of the font size at the point; false when
// the file does not open.
bool OpenWithGreenText(CDicomSeries& series, const std::string& path, int size, int x, int y)
{
    InstallFrameBitmapServices();
    SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
    SetFontFitOptions({});
    SetOverlayTextOptions({});
    SetBurnOptions({});
    CStringA file(path.c_str());
    if (!series.OpenFile(file)) return false;
    CAnnotation* text = series.GetFrame(0ul)->CreateTextAnnotation("HHHH");
    text->SetFontSize(size);
    text->SetOffsetX(x);
    text->SetOffsetY(y);
    text->SetColor(_MRGBQUAD{0, 255, 0, 0});
    return true;
}
} // namespace

TEST(FrameCompositionQt, LayersArePaintedIntoTheComposedRows)
{
    CDicomSeries series;
    ASSERT_TRUE(OpenWithGreenText(series, BurnTestFiles().File("ct512.dcm"), 40, 300, 40));

    for (const auto& composed : {CreateAnnotatedImage(&series, 0, 1, 1, 0, 0, 0),
                                 CreateAnnotatedMovieFrame(&series, 0, 1, 1, 0, 0, 0)})
    {
        ASSERT_TRUE(composed);
        // The vertical ruler: its main line in column 1 from 156 to 356, its shadow in column 0.
        EXPECT_EQ(Pixel(*composed, 1, 200), 0xFF4040u);
        EXPECT_EQ(Pixel(*composed, 0, 200), 0x802020u);
        EXPECT_EQ(Pixel(*composed, 1, 100), Pixel(*GetFrameBitmap(&series, 0, 0), 1, 100));
        // The horizontal ruler two rows above the bottom.
        EXPECT_EQ(Pixel(*composed, 250, 510), 0xFF4040u);
        // The text's ink lies right of and below its point.
        int green = 0;
        for (int y = 40; y < 100; ++y)
            for (int x = 300; x < 420; ++x)
                green += Pixel(*composed, x, y) == 0x00FF00u;
        EXPECT_GT(green, 50);
    }
    SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
}

namespace
{
// Rows holding green ink (smoothed edges included, grey pixels not) inside the box.
int GreenRows(const GfxBitmap& b, int x0, int y0, int x1, int y1)
{
    int rows = 0;
    for (int y = y0; y < std::min(y1, b.GetHeight()); ++y)
    {
        bool ink = false;
        for (int x = x0; x < std::min(x1, b.GetWidth()) && !ink; ++x)
        {
            const uint32_t c = Pixel(b, x, y);
            const int r = c >> 16, g = (c >> 8) & 0xFF, bl = c & 0xFF;
            ink = g >= 160 && r <= 110 && bl <= 110;
        }
        rows += ink;
    }
    return rows;
}
} // namespace

// pydicom's 128 x 128 CT with a text of 3 pixels: printed large it is composed at the printed size, its
// pixels enlarged as blocks, and at any size no text stays below the floor asked for.
TEST(FrameCompositionQt, ASmallImageComposedLargerKeepsItsPixelsAndItsTextsReachTheFloor)
{
    CDicomSeries series;
    ASSERT_TRUE(OpenWithGreenText(
        series, "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm", 3, 10, 60));
    const GfxBitmap& frame = *GetFrameBitmap(&series, 0, 0);
    ASSERT_EQ(frame.GetWidth(), 128);

    const auto plain = CreateAnnotatedImage(&series, 0, 0, 1, 0, 0, 0);
    const auto floored = CreateAnnotatedImage(&series, 0, 0, 1, 0, 0, 0, AnnotatedOutput{1.0, 12});
    const auto large = CreateAnnotatedImage(&series, 0, 0, 1, 0, 0, 0, AnnotatedOutput{3.0, 30});
    ASSERT_TRUE(plain && floored && large);
    EXPECT_EQ(floored->GetWidth(), 128);
    ASSERT_EQ(large->GetWidth(), 384);
    ASSERT_EQ(large->GetHeight(), 384);
    // Away from the text every pixel of the frame is a 3 x 3 block of its own value.
    for (int y = 0; y < 128; y += 7)
        for (int x = 64; x < 128; x += 5)
            for (int d : {0, 2})
                ASSERT_EQ(Pixel(*large, 3 * x + d, 3 * y + d), Pixel(frame, x, y)) << x << ", " << y;
    // Capitals of a 3-pixel font ink two or three rows; at the floor of 12 pixels (30 when large) they
    // are about three quarters of that tall.
    EXPECT_LE(GreenRows(*plain, 10, 60, 60, 80), 3);
    EXPECT_GE(GreenRows(*floored, 10, 60, 128, 90), 8);
    EXPECT_GE(GreenRows(*large, 30, 180, 384, 260), 20);
}
