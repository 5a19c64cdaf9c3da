// A canvas that draws on another one at a larger (or equal) scale, with a smallest text size: pictures
// of small images are composed at the size they are shown or printed at, in the small image's own
// coordinates, and every text stays readable there.
#pragma once

#include "ICanvas.h"

class ScaledCanvas : public ICanvas
{
  public:
    // Coordinates given to this canvas are multiplied by scale on target. A text whose size comes out
    // below minTextPixels pixels of target is drawn and measured at that size instead (0: no floor).
    ScaledCanvas(ICanvas& target, double scale, double minTextPixels);

    // The font as the target draws it: its size multiplied by the scale, raised to the floor.
    GfxFont TargetFont(const GfxFont& font) const;

    void FillRect(const CRect& rect, GfxColor color) override;
    void Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush) override;
    void Line(const CPoint& from, const CPoint& to, GfxColor color, int width) override;
    void DrawText(std::u16string_view text, const CRect& box, unsigned format, const GfxFont& font,
                  GfxColor color, std::optional<GfxColor> background) override;
    void DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width) override;
    void DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                    double angle) override;
    void SetDash(const GfxDash& dash) override;
    void DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color, double width) override;
    void FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color) override;
    void DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width) override;
    void FillPolygon(std::span<const GfxPointF> points, GfxColor color, GfxFillRule rule) override;
    void DrawArc(const GfxArc& arc, GfxColor color, double width) override;
    void DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                 double width) override;
    void SetSmoothing(bool on) override;
    double GetDpiX() const override;
    void DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source) override;
    // In this canvas's units, rounded up so that boxes laid out from it hold the target's text.
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override;
    void PushClip(const CRect& rect) override;
    void PopClip() override;

  private:
    GfxPointF P(GfxPointF p) const { return GfxPointF{p.x * m_scale, p.y * m_scale}; }
    CRect R(const CRect& r) const;
    double W(double width) const { return width * m_scale; }

    ICanvas& m_target;
    double m_scale;
    double m_minText;
};
