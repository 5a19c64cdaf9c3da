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

namespace
{
uint32_t Pixel(const GfxBitmap& b, int x, int y)
{
    const uint8_t* p = b.Row(y) + x * b.BytesPerPixel();
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
} // namespace

TEST(FrameCompositionQt, LayersArePaintedIntoTheComposedRows)
{
    InstallFrameBitmapServices();
    SetBitmapCanvasFactory(&QPainterCanvas::ForBitmap);
    SetFontFitOptions({});
    SetOverlayTextOptions({});
    SetBurnOptions({});
    CDicomSeries series;
    CStringA path(BurnTestFiles().File("ct512.dcm").c_str());
    ASSERT_TRUE(series.OpenFile(path));
    CAnnotation* text = series.GetFrame(0ul)->CreateTextAnnotation("HHHH");
    text->SetFontSize(40);
    text->SetOffsetX(300);
    text->SetOffsetY(40);
    _MRGBQUAD green{0, 255, 0, 0};
    text->SetColor(green);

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
