#include "BurnStyle.h"

#include "ICanvas.h"

#include <cmath>
#include <mutex>

namespace
{
std::mutex g_lock;
BurnOptions g_options;
} // namespace

void SetBurnOptions(const BurnOptions& options)
{
    std::lock_guard lock(g_lock);
    g_options = options;
}

BurnOptions GetBurnOptions()
{
    std::lock_guard lock(g_lock);
    return g_options;
}

GfxFont BurnStyle::Font(ICanvas& canvas, std::u16string_view face, double px, int weight, bool italic,
                        bool underline)
{
    GfxFont font;
    font.face = face.empty() ? std::u16string(u"Arial") : std::u16string(face);
    const double dpi = canvas.GetDpiX() > 0 ? canvas.GetDpiX() : 96;
    font.pointSize10 = std::max(1, static_cast<int>(std::lround(px * 72 / dpi * 10)));
    font.weight = weight == 400 ? 400 : 700;
    font.italic = italic;
    font.underline = underline;
    return font;
}

void BurnStyle::Text(ICanvas& canvas, std::u16string_view text, GfxPointF at, const GfxFont& font,
                     GfxColor color, bool shadow)
{
    if (shadow) canvas.DrawTextAt(text, GfxPointF{at.x + 1, at.y + 1}, font, Shadow(color), 0);
    canvas.DrawTextAt(text, at, font, color, 0);
}
