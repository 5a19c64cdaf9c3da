// A canvas that keeps every drawing call, so tests can check the exact geometry asked for.
#pragma once

#include "ICanvas.h"
#include "ITextMeasurer.h"

#include <string>
#include <vector>

class RecordingCanvas : public ICanvas
{
  public:
    struct Op
    {
        enum Kind
        {
            FillRect,
            Rectangle,
            Line,
            Text,
            PushClip,
            PopClip,
            Ellipse,
            FillEllipse,
            Polygon,
            FillPolygon,
            Arc,
            Bitmap,
            LineF,
            TextAt,
            BoxArc
        } kind;
        CRect rect;
        CPoint from, to;
        GfxColor color;
        GfxColor brush;
        std::optional<GfxColor> background;
        int width = 0;
        std::u16string text;
        unsigned format = 0;
        GfxFont font;
        CRect clip; // the clip in force when the call was made (empty rect = none)
        GfxPointF centre;
        double radiusX = 0, radiusY = 0;
        double strokeWidth = 0;
        std::vector<GfxPointF> points;
        GfxArc arc;
        CRect source; // of a bitmap; rect holds its destination
        int bitmapWidth = 0, bitmapHeight = 0;
        GfxPointF at;     // of a text at a point; a smoothed line runs from centre to at
        double angle = 0; // of a text at a point, clockwise degrees
        GfxDash dash;     // in force when an outline was drawn
        // Smoothing set by the last SetSmoothing before the call; empty before any.
        std::optional<bool> smoothing;
        GfxFillRule fillRule = GfxFillRule::Winding; // of a filled polygon
        GfxRectF box;                                // of an arc in a box, with its angles in degrees
        double startAngle = 0, sweepAngle = 0;
    };

    explicit RecordingCanvas(ITextMeasurer& measurer, double dpiX = 96) : m_measurer(measurer), m_dpiX(dpiX)
    {
    }

    void FillRect(const CRect& rect, GfxColor color) override;
    void Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush) override;
    void Line(const CPoint& from, const CPoint& to, GfxColor color, int width) override;
    void DrawText(std::u16string_view text, const CRect& box, unsigned format, const GfxFont& font,
                  GfxColor color, std::optional<GfxColor> background) override;
    void DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width) override;
    void DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                    double angle) override;
    void SetDash(const GfxDash& dash) override { m_dash = dash; }
    void DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color, double width) override;
    void FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color) override;
    void DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width) override;
    void FillPolygon(std::span<const GfxPointF> points, GfxColor color,
                     GfxFillRule rule = GfxFillRule::Winding) override;
    void DrawArc(const GfxArc& arc, GfxColor color, double width) override;
    void DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                 double width) override;
    void SetSmoothing(bool on) override { m_smoothing = on; }
    double GetDpiX() const override { return m_dpiX; }
    void DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source) override;
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override;
    void PushClip(const CRect& rect) override;
    void PopClip() override;

    const std::vector<Op>& Ops() const { return m_ops; }
    // The text calls only (in a box and at a point), in order.
    std::vector<Op> Texts() const;
    // The calls of one kind, in order.
    std::vector<Op> OfKind(Op::Kind kind) const;

  private:
    Op Make(Op::Kind kind) const;

    ITextMeasurer& m_measurer;
    std::vector<Op> m_ops;
    std::vector<CRect> m_clips;
    GfxDash m_dash;
    std::optional<bool> m_smoothing;
    double m_dpiX;
};
