// The small drawing helpers the image, MPR and series views share: frame bitmaps for the view's surface,
// text measurement in a box, and ellipses, triangles and arcs given in integer coordinates.
#pragma once

#include "CRect.h"
#include "GfxBitmap.h"
#include "GfxTypes.h"

#include <memory>
#include <span>
#include <string_view>

class ICanvas;

// A 32-bit copy (blue, green, red, a fourth byte not shown) of a display bitmap for the view's surface;
// null for a null or empty bitmap or without memory. The target is the surface the copy is meant for.
std::unique_ptr<GfxBitmap> CreateD2DBitmap(ICanvas* target, const GfxBitmap* bitmap);

// Width and height of the text laid out in the format within the box: lines wrap at the box's width
// (inside a word when one word is wider), every line is one line of the measurer high. 0 x 0 for a box
// of negative size. Measures through the injected text measurer.
CSize MeasureText(std::u16string_view text, const CRect& box, const GfxFont& format);

// The ellipse inside the rectangle, centred one pixel right and down of its integer middle, with radii
// of half its width and height: outlined with the stroke width, or filled.
void DrawEllipseD2D(ICanvas* target, GfxColor brush, const CRect& rect, float width);
void FillEllipseD2D(ICanvas* target, GfxColor brush, const CRect& rect);

// The closed triangle through the three points, outlined one pixel wide or filled.
void DrawTriangleD2D(ICanvas* target, GfxColor brush, std::span<const CPoint, 3> points);
void FillTriangleD2D(ICanvas* target, GfxColor brush, std::span<const CPoint, 3> points);

// The shadow of an overlay colour: each component halved (rounded), fully opaque.
constexpr GfxColor ShadowOf(GfxColor c)
{
    return GfxColor{static_cast<uint8_t>((c.r + 1) / 2), static_cast<uint8_t>((c.g + 1) / 2),
                    static_cast<uint8_t>((c.b + 1) / 2), 255};
}

// A font of the face whose em height is size pixels (rounded, at least 1).
GfxFont ViewFont(std::u16string_view face, double size, int weight, bool italic = false);

// The smaller arc of the given radius from start to end, one pixel wide, turning counter-clockwise on the
// screen when the flag is set and clockwise otherwise.
void DrawArcD2D(ICanvas* target, GfxColor brush, CPoint start, CPoint end, float radius,
                bool bCounterClockwise);
