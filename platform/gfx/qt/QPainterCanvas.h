// A canvas that draws for real through a QPainter: on a widget's or image's painter, or straight into a
// bitmap's rows.
#pragma once

#include "ICanvas.h"
#include "ITextMeasurer.h"

#include <QImage>

#include <memory>
#include <optional>

class QPainter;
class QPen;

class QPainterCanvas : public ICanvas
{
  public:
    QPainterCanvas(QPainter& painter, ITextMeasurer& measurer);
    // Draws into the bitmap's own memory until the canvas ends; the bitmap must outlive it.
    QPainterCanvas(GfxBitmap& bitmap, ITextMeasurer& measurer);
    ~QPainterCanvas() override;
    QPainterCanvas(const QPainterCanvas&) = delete;
    QPainterCanvas& operator=(const QPainterCanvas&) = delete;

    // The canvas the front end installs for drawing into bitmaps, measuring with the installed measurer.
    static std::unique_ptr<ICanvas> ForBitmap(GfxBitmap& bitmap);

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
    double GetDpiX() const override;
    void DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source) override;
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override;
    void PushClip(const CRect& rect) override;
    void PopClip() override;

  private:
    // The text as the surface shows it: numbers kept in reading order on a right-to-left surface.
    QString Shown(std::u16string_view text) const;
    // A pen of the colour and width carrying the current dash.
    QPen MakePen(GfxColor color, double width) const;
    // Antialiasing as the last SetSmoothing asked, else as the shape draws by default.
    void Smooth(bool byDefault);

    QImage m_image; // over a bitmap's rows, when the canvas draws into one
    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_painter;
    ITextMeasurer& m_measurer;
    int m_depth = 0;
    GfxDash m_dash;
    std::optional<bool> m_smoothing;
};
