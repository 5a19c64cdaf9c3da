// A canvas that draws for real through a QPainter.
#pragma once

#include "ICanvas.h"
#include "ITextMeasurer.h"

class QPainter;
class QPen;

class QPainterCanvas : public ICanvas
{
  public:
    QPainterCanvas(QPainter& painter, ITextMeasurer& measurer) : m_painter(painter), m_measurer(measurer) {}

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
    void FillPolygon(std::span<const GfxPointF> points, GfxColor color) override;
    void DrawArc(const GfxArc& arc, GfxColor color, double width) override;
    void DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source) override;
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override;
    void PushClip(const CRect& rect) override;
    void PopClip() override;

  private:
    // A pen of the colour and width carrying the current dash.
    QPen MakePen(GfxColor color, double width) const;

    QPainter& m_painter;
    ITextMeasurer& m_measurer;
    int m_depth = 0;
    GfxDash m_dash;
};
