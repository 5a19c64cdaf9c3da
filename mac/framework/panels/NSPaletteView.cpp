/*
 * Paints a palette as a strip of vertical colour lines, one per entry, from left to right. The
 * setter keeps the caller's array and asks for a repaint; paintEvent then wraps a QPainter in the
 * canvas that drawRect fills.
 */
#include "NSPaletteView.h"

#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "NSNib.h"
#include "QPainterCanvas.h"

#include <QPainter>

namespace
{
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSPaletteView"),
                                                [](QWidget* parent) { return new NSPaletteView(parent); }),
                           true);
}

NSPaletteView::NSPaletteView(QWidget* parent) : QWidget(parent) {}

// The array must stay valid until another is set, because each repaint reads it again. A null
// palette forces the size to 0, which leaves a plain white strip.
void NSPaletteView::setPalette_ofSize(const tagINVRGBQUAD* palette, NSUInteger size)
{
    pPalette = palette;
    nPaletteSize = palette ? size : 0;
    update();
}

void NSPaletteView::drawRect(ICanvas& canvas, const NSRect& bounds) const
{
    canvas.FillRect(CRect(int(bounds.left()), int(bounds.top()), int(bounds.right()), int(bounds.bottom())),
                    GfxColor{255, 255, 255, 255});
    if (!pPalette || nPaletteSize == 0) return;
    const double count = double(nPaletteSize), width = bounds.width();
    for (NSUInteger i = 0; i < nPaletteSize; ++i)
    {
        // With 256 entries over a width of 512 starting at 0, the lines are 2 apart and 2 wide:
        // entry 0 at 0.5, entry 255 at 510.5.
        const double x = (double(i) + bounds.x()) * width / count + 0.5;
        const tagINVRGBQUAD& e = pPalette[i];
        canvas.DrawLine(GfxPointF{x, bounds.bottom()}, GfxPointF{x, bounds.top()},
                        GfxColor{e.rgbRed, e.rgbGreen, e.rgbBlue, 255}, width / count);
    }
}

void NSPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterCanvas canvas(painter, *GetTextMeasurer());
    drawRect(canvas, NSRect(rect()));
}
