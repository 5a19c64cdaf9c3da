/*
 * Holds one shared set of burn options, replaced and read as a whole, and turns pixel sizes into
 * point fonts for text drawn with an optional shadow.
 */
#include "BurnStyle.h"

#include "ICanvas.h"
#include "LockedValue.h"

#include <cmath>

namespace
{
LockedValue<BurnOptions> g_options;
} // namespace

void SetBurnOptions(const BurnOptions& options)
{
    g_options.Set(options);
}

BurnOptions GetBurnOptions()
{
    return g_options.Get();
}

GfxFont BurnStyle::Font(ICanvas& canvas, std::u16string_view face, double px, int weight, bool italic,
                        bool underline)
{
    GfxFont font;
    font.face = face.empty() ? std::u16string(u"Arial") : std::u16string(face);
    const double dpi = canvas.GetDpiX() > 0 ? canvas.GetDpiX() : 96;
    // 16 px at 96 dpi gives 16 * 72 / 96 * 10 = 120, so 12 points; the lower bound keeps a tiny px
    // from rounding to 0.
    font.pointSize10 = std::max(1, static_cast<int>(std::lround(px * 72 / dpi * 10)));
    font.weight = weight == 400 ? 400 : 700;
    font.italic = italic;
    font.underline = underline;
    return font;
}

void BurnStyle::Text(ICanvas& canvas, std::u16string_view text, GfxPointF at, const GfxFont& font,
                     GfxColor color, bool shadow)
{
    // Drawn first, so the text covers its shadow where they overlap.
    if (shadow) canvas.DrawTextAt(text, GfxPointF{at.x + 1, at.y + 1}, font, Shadow(color), 0);
    canvas.DrawTextAt(text, at, font, color, 0);
}
