#include "RecordingCanvas.h"

#include <algorithm>

RecordingCanvas::Op RecordingCanvas::Make(Op::Kind kind) const
{
    Op op{};
    op.kind = kind;
    if (!m_clips.empty()) op.clip = m_clips.back();
    op.dash = m_dash;
    op.smoothing = m_smoothing;
    return op;
}

void RecordingCanvas::FillRect(const CRect& rect, GfxColor color)
{
    Op op = Make(Op::FillRect);
    op.rect = rect;
    op.color = color;
    m_ops.push_back(op);
}

void RecordingCanvas::Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush)
{
    Op op = Make(Op::Rectangle);
    op.rect = rect;
    op.color = pen;
    op.width = penWidth;
    op.brush = brush;
    m_ops.push_back(op);
}

void RecordingCanvas::Line(const CPoint& from, const CPoint& to, GfxColor color, int width)
{
    Op op = Make(Op::Line);
    op.from = from;
    op.to = to;
    op.color = color;
    op.width = width;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawText(std::u16string_view text, const CRect& box, unsigned format,
                               const GfxFont& font, GfxColor color, std::optional<GfxColor> background)
{
    Op op = Make(Op::Text);
    op.text = std::u16string(text);
    op.rect = box;
    op.format = format;
    op.font = font;
    op.color = color;
    op.background = background;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width)
{
    Op op = Make(Op::LineF);
    op.centre = from;
    op.at = to;
    op.color = color;
    op.strokeWidth = width;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                                 double angle)
{
    Op op = Make(Op::TextAt);
    op.text = std::u16string(text);
    op.at = at;
    op.font = font;
    op.color = color;
    op.angle = angle;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color,
                                  double width)
{
    Op op = Make(Op::Ellipse);
    op.centre = centre;
    op.radiusX = radiusX;
    op.radiusY = radiusY;
    op.color = color;
    op.strokeWidth = width;
    m_ops.push_back(op);
}

void RecordingCanvas::FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color)
{
    Op op = Make(Op::FillEllipse);
    op.centre = centre;
    op.radiusX = radiusX;
    op.radiusY = radiusY;
    op.color = color;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width)
{
    Op op = Make(Op::Polygon);
    op.points.assign(points.begin(), points.end());
    op.color = color;
    op.strokeWidth = width;
    m_ops.push_back(op);
}

void RecordingCanvas::FillPolygon(std::span<const GfxPointF> points, GfxColor color, GfxFillRule rule)
{
    Op op = Make(Op::FillPolygon);
    op.points.assign(points.begin(), points.end());
    op.color = color;
    op.fillRule = rule;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawArc(const GfxArc& arc, GfxColor color, double width)
{
    Op op = Make(Op::Arc);
    op.arc = arc;
    op.color = color;
    op.strokeWidth = width;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                              double width)
{
    Op op = Make(Op::BoxArc);
    op.box = box;
    op.startAngle = startAngle;
    op.sweepAngle = sweepAngle;
    op.color = color;
    op.strokeWidth = width;
    m_ops.push_back(op);
}

void RecordingCanvas::DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source)
{
    Op op = Make(Op::Bitmap);
    op.rect = destination;
    op.source = source;
    op.bitmapWidth = bitmap.GetWidth();
    op.bitmapHeight = bitmap.GetHeight();
    m_ops.push_back(op);
}

CSize RecordingCanvas::MeasureText(std::u16string_view text, const GfxFont& font)
{
    return m_measurer.MeasureText(text, font);
}

void RecordingCanvas::PushClip(const CRect& rect)
{
    CRect clip = rect;
    if (!m_clips.empty())
    {
        const CRect& outer = m_clips.back();
        clip = CRect(std::max(rect.left, outer.left), std::max(rect.top, outer.top),
                     std::min(rect.right, outer.right), std::min(rect.bottom, outer.bottom));
    }
    m_clips.push_back(clip);
    Op op = Make(Op::PushClip);
    op.rect = rect;
    m_ops.push_back(op);
}

void RecordingCanvas::PopClip()
{
    if (!m_clips.empty()) m_clips.pop_back();
    m_ops.push_back(Make(Op::PopClip));
}

std::vector<RecordingCanvas::Op> RecordingCanvas::Texts() const
{
    std::vector<Op> out;
    std::copy_if(m_ops.begin(), m_ops.end(), std::back_inserter(out),
                 [](const Op& o) { return o.kind == Op::Text || o.kind == Op::TextAt; });
    return out;
}

std::vector<RecordingCanvas::Op> RecordingCanvas::OfKind(Op::Kind kind) const
{
    std::vector<Op> out;
    std::copy_if(m_ops.begin(), m_ops.end(), std::back_inserter(out),
                 [&](const Op& o) { return o.kind == kind; });
    return out;
}
