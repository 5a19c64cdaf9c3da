// Colours, fonts and text-format flags shared by every canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GfxColor
{
    uint8_t r = 0, g = 0, b = 0, a = 255;

    // From a Windows colour value, 0x00BBGGRR.
    static constexpr GfxColor FromColorRef(uint32_t c)
    {
        return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                static_cast<uint8_t>((c >> 16) & 0xFF), 255};
    }
    constexpr uint32_t ToColorRef() const { return r | (g << 8) | (b << 16); }
    constexpr bool operator==(const GfxColor&) const = default;
};

// A point of a drawing in pixels; fractions fall between pixel edges.
struct GfxPointF
{
    double x = 0, y = 0;
    constexpr bool operator==(const GfxPointF&) const = default;
};

// A box of a drawing in pixels, by its top-left corner and size.
struct GfxRectF
{
    double x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const GfxRectF&) const = default;
};

// Which parts of a self-crossing figure a fill covers: every enclosed part (winding), or only the parts
// a ray leaves after an odd number of crossings (alternate).
enum class GfxFillRule
{
    Winding,
    Alternate
};

// How outlines are stroked: solid when the pattern is empty, else dashes and gaps of the given
// lengths in pixels (on, off, on, off ...), repeated along the outline and shifted back by phase
// pixels, so that stepping the phase makes the dashes crawl (a selection's marching ants).
struct GfxDash
{
    std::vector<double> pattern;
    double phase = 0;

    bool IsSolid() const { return pattern.empty(); }
    bool operator==(const GfxDash&) const = default;
};

// A font as the Windows code describes it. With pointSize10 > 0 the size is in
// tenths of a point; otherwise height is a Windows font height in pixels:
// negative for the character height, positive for the cell height.
struct GfxFont
{
    std::u16string face;
    int height = 0;
    int pointSize10 = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;

    bool operator==(const GfxFont&) const = default;
};

// Text layout flags, with the values of the Windows text-drawing flags.
enum GfxTextFormat : unsigned
{
    GFX_LEFT = 0x0,
    GFX_CENTER = 0x1,
    GFX_RIGHT = 0x2,
    GFX_VCENTER = 0x4,
    GFX_BOTTOM = 0x8,
    GFX_WORDBREAK = 0x10,
    GFX_SINGLELINE = 0x20,
    GFX_NOPREFIX = 0x800
};
