// The drawing surface the windows paint on: rectangles, lines, ellipses, closed figures, arcs, bitmaps,
// text in a box or at a point (also turned), dashed outlines and clipping.
#pragma once

#include "CRect.h"
#include "GfxArc.h"
#include "GfxBitmap.h"
#include "GfxTypes.h"

#include <optional>
#include <span>
#include <string_view>

class ICanvas
{
  public:
    virtual ~ICanvas() = default;

    virtual void FillRect(const CRect& rect, GfxColor color) = 0;
    // A rectangle outlined with a pen of penWidth pixels and filled with the brush.
    virtual void Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush) = 0;
    virtual void Line(const CPoint& from, const CPoint& to, GfxColor color, int width) = 0;
    // Text laid out in the box by the GfxTextFormat flags; an opaque
    // background is filled behind the text only when given.
    virtual void DrawText(std::u16string_view text, const CRect& box, unsigned format, const GfxFont& font,
                          GfxColor color, std::optional<GfxColor> background) = 0;
    // A smoothed line between points that may fall between pixels.
    virtual void DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width) = 0;
    // One line of text whose top-left corner lies at the point, turned clockwise on the screen about
    // that point by angle degrees (0: upright, 90: reading downwards).
    virtual void DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                            double angle) = 0;
    // The dash of every outline drawn after it (lines, rectangles, ellipses, figures, arcs) until the
    // next call; a canvas starts solid.
    virtual void SetDash(const GfxDash& dash) = 0;
    // Ellipses by centre and radii; shapes below are smoothed at their edges like the views' own.
    virtual void DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color,
                             double width) = 0;
    virtual void FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color) = 0;
    // A closed figure through the points, outlined or filled.
    virtual void DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width) = 0;
    virtual void FillPolygon(std::span<const GfxPointF> points, GfxColor color,
                             GfxFillRule rule = GfxFillRule::Winding) = 0;
    // An open figure of one arc segment.
    virtual void DrawArc(const GfxArc& arc, GfxColor color, double width) = 0;
    // Part of the ellipse inside the box: from start degrees over sweep degrees, both counted clockwise
    // on the screen from the positive x axis; a sweep of 360 or more is the whole ellipse.
    virtual void DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                         double width) = 0;
    // Whether everything drawn after it has smoothed edges, until the next call. Before the first call
    // integer lines and rectangles are sharp and the other shapes smoothed.
    virtual void SetSmoothing(bool on) = 0;
    // Horizontal dots per inch of the surface: a font given in points is that many pixels per 72 points.
    virtual double GetDpiX() const { return 96; }
    // The source part of the bitmap stretched over the destination.
    virtual void DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source) = 0;
    virtual CSize MeasureText(std::u16string_view text, const GfxFont& font) = 0;
    // Clip rectangles nest: each push intersects with the current clip.
    virtual void PushClip(const CRect& rect) = 0;
    virtual void PopClip() = 0;
};
