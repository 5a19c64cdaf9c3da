// The colours, fonts and option switches shared by everything burnt into a frame's bitmap: rulers,
// annotations, measurements, kept selections and panoramic lines.
#pragma once

#include "GfxTypes.h"

#include <cstdint>
#include <string_view>

class ICanvas;

// The options the burners read; the application publishes them from its user options at start and
// whenever they change. Colours are Windows colour values (red in bits 0-7).
struct BurnOptions
{
    uint32_t overlayColor = 0xFF80FF;
    uint32_t roiColor = 16769188;
    uint32_t cobbAngleColor = 33023;
    uint32_t polylineColor = 33023;
    bool drawShapeCenter = false;

    bool operator==(const BurnOptions&) const = default;
};

// Safe while other threads burn.
void SetBurnOptions(const BurnOptions& options);
BurnOptions GetBurnOptions();

class BurnStyle
{
  public:
    // The shadow of a burnt colour: red, green and blue halved (rounding down), opaque.
    static constexpr GfxColor Shadow(GfxColor c)
    {
        return GfxColor{static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                        static_cast<uint8_t>(c.b / 2), 255};
    }
    // A font of px pixels on the canvas, given in points at the canvas's resolution (tenths of a point);
    // bold for any weight but 400; an empty face takes the sans-serif default.
    static GfxFont Font(ICanvas& canvas, std::u16string_view face, double px, int weight, bool italic,
                        bool underline);
    // The text with its shadow one pixel right and down first, when asked for.
    static void Text(ICanvas& canvas, std::u16string_view text, GfxPointF at, const GfxFont& font,
                     GfxColor color, bool shadow);
};
