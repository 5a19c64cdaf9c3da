// Draws a frame's information texts (orientation letters and the four corner blocks) onto a canvas:
// on screen into a view's tile with its own size fitting and fixed colours, and into bitmaps (printing,
// export, movies, the series preview) with the option colour. One text model and one layout serve both.
#pragma once

#include "CRect.h"
#include "GfxTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CDicomHeader;
class CTile;
class ICanvas;
class ITextMeasurer;
class OverlayTextModel;

// One laid-out text: its top-left corner and measured size.
struct PlacedOverlayText
{
    std::u16string text;
    CPoint at;
    CSize size;
};

enum class OverlayTarget
{
    Screen,
    Bitmap
};

// Width and height of one text in the font of the drawing.
using OverlayMeasure = std::function<CSize(std::u16string_view)>;

// Places the model's texts in the area, measuring each with measure; the target decides the few pixel
// offsets in which the screen and bitmaps differ. Empty texts take no place.
std::vector<PlacedOverlayText> LayoutImageInformation(const OverlayTextModel& model, const CRect& area,
                                                      OverlayTarget target, const OverlayMeasure& measure);

// Bitmaps: the frame's texts over the area of the canvas, in the option font at the fitted size times
// scale. Zoom -0.01 (every bitmap caller) shows no zoom line; shadow draws each text first one pixel
// right and down in the colour halved.
// A text that would cover one of the avoided rectangles (the rulers' labels drawn with them) is left out
// as one that would cover another text is.
void DrawImageInformation(ICanvas& canvas, int frame, CDicomHeader* header, int windowCentre, int windowWidth,
                          int left, int top, int width, int height, double zoom, double scale, bool shadow,
                          const std::vector<CRect>& avoid = {});
// Screen: the same texts in the tile's area, every one shadowed, at the screen fitting plus the view's
// font increment; the tile rectangle bounds each text's layout.
void DrawImageInformationD2D(ICanvas& canvas, const CTile& tile, int frame, CDicomHeader* header,
                             int windowCentre, int windowWidth, int left, int top, int width, int height,
                             double zoom, double scale, int fontIncrement);

// Bitmap fitting: the largest size from 48 down at which every sample line fits in a third of the image
// columns (12 without columns, 0 without a data set), else 1.
int GetOverlayFontSize(ITextMeasurer& measurer, CDicomHeader* header, int frame);
// Screen fitting: the smallest size from 4 to 17 at which the longest sample line reaches the
// annotation factor's share of the smaller tile side, else 18 (12 for an empty tile, 0 without data set).
int GetOverlayFontSizeD2D(ITextMeasurer& measurer, const CRect& tileRect, CDicomHeader* header, int frame,
                          double scale);
// The text laid out within the rectangle's width (wrapping at blanks, or inside a word wider than it):
// the widest line and the height of all lines; 1 x 1 for a rectangle without room.
CSize MeasureTextD2D(ITextMeasurer& measurer, const CRect& rect, std::u16string_view text,
                     const GfxFont& font);

// The screen colours, fixed whatever the options hold.
inline constexpr GfxColor kScreenInformationColor{255, 153, 51};
inline constexpr GfxColor kScreenInformationShadow{64, 38, 13};
