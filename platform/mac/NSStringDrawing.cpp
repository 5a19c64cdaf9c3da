/*
 * Measures text and draws it into the current graphics context. Both size methods ask the
 * installed measurer first; without one, sizeWithFont uses the font's own Qt form, while
 * sizeAsDrawnWithFont goes through the same toGfxFont conversion as the drawing methods. These map
 * view coordinates to the canvas and do nothing without a current context or text.
 */
#include "NSStringDrawing.h"

#include "ICanvas.h"
#include "NSGraphicsContext.h"
#include "QtFonts.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <atomic>

namespace
{
class QtMetricsMeasurer : public INSTextMeasurer
{
  public:
    NSSize sizeOfText(const NSString& text, const NSFont& font) override
    {
        const QFontMetricsF metrics(font.toQFont());
        // An empty text is 0 wide but still one line high.
        if (text.isEmpty()) return NSSize(0, metrics.height());
        return metrics.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, text).size();
    }
};

QtMetricsMeasurer g_qtMeasurer;
// Not owned: the measurer must outlive its use here, until another one or null replaces it.
INSTextMeasurer* g_measurer = nullptr;
std::atomic<unsigned long> g_generation{0};
} // namespace

NSSize NSFixedTextMeasurer::sizeOfText(const NSString& text, const NSFont& font)
{
    // Splitting an empty text gives one empty line, so its height is still one line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    // With charWidth 0.5, lineHeight 1.2 and point size 10, the lines abc and de measure 15 by 24.
    return NSSize(double(longest) * m_charWidth * font.pointSize(),
                  double(lines.size()) * m_lineHeight * font.pointSize());
}

NSSize NSStringDrawing::sizeWithFont(const NSString& text, const NSFont& font)
{
    return measurer()->sizeOfText(text, font);
}

NSSize NSStringDrawing::sizeAsDrawnWithFont(const NSString& text, const NSFont& font)
{
    if (g_measurer) return g_measurer->sizeOfText(text, font);
    const QFontMetricsF metrics(QtFonts::ToQFont(font.toGfxFont()));
    if (text.isEmpty()) return NSSize(0, metrics.height());
    return metrics.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, text).size();
}

void NSStringDrawing::setMeasurer(INSTextMeasurer* measurer)
{
    g_measurer = measurer;
    // Raised on each call, even for the same measurer or null, so a size stored with an older
    // number can be recognised as stale.
    ++g_generation;
}

unsigned long NSStringDrawing::measurerGeneration()
{
    return g_generation;
}

INSTextMeasurer* NSStringDrawing::measurer()
{
    return g_measurer ? g_measurer : &g_qtMeasurer;
}

void NSStringDrawing::drawAtPoint_withAttributes(const NSString& text, const NSPoint& point,
                                                 const NSStringAttributes& attributes)
{
    NSGraphicsContext* c = NSGraphicsContext::currentContext();
    if (!c || text.isEmpty()) return;
    // The mapped point carries the position alone, so the angle of the transform is handed to the
    // canvas separately.
    c->canvas().DrawTextAt(text.toStdU16String(), c->map(point), attributes.font.toGfxFont(),
                           NSGraphicsContext::toGfx(attributes.foregroundColor),
                           c->transform().rotationDegrees());
}

void NSStringDrawing::drawInRect_withAttributes(const NSString& text, const NSRect& rect,
                                                const NSStringAttributes& attributes)
{
    NSGraphicsContext* c = NSGraphicsContext::currentContext();
    if (!c || text.isEmpty()) return;
    // Unlike drawAtPoint_withAttributes, this passes no rotation on; only the box is mapped.
    c->canvas().DrawText(
        text.toStdU16String(), c->mapRect(rect), (attributes.centred ? GFX_CENTER : GFX_LEFT) | GFX_NOPREFIX,
        attributes.font.toGfxFont(), NSGraphicsContext::toGfx(attributes.foregroundColor), std::nullopt);
}
