/*
 * Turns drawing calls into an ordered list of entries that can be read back whole, by kind or as
 * texts; nothing is painted. An entry starts in Make, which stamps it with the clip, dash and
 * smoothing then in force; Record usually appends it with its colour, and the drawing method fills
 * in the rest in place. What an entry says about state therefore depends on the calls made before
 * it. Text is measured by the injected measurer, which must outlive the canvas.
 */
#include "RecordingCanvas.h"

#include <algorithm>

namespace
{
// Keeps a call made in the colour (and stroke width) given, with the canvas state Make took; the caller
// adds the rest.
RecordingCanvas::Op& Record(std::vector<RecordingCanvas::Op>& ops, RecordingCanvas::Op op, GfxColor color,
                            double strokeWidth = 0)
{
    op.color = color;
    op.strokeWidth = strokeWidth;
    ops.push_back(std::move(op));
    // The reference points into the vector, so it holds only until the next entry is appended;
    // callers fill it in at once.
    return ops.back();
}
} // namespace

RecordingCanvas::Op RecordingCanvas::Make(Op::Kind kind) const
{
    Op op{};
    op.kind = kind;
    // The top of the stack is already the intersection of all open clips, so one rectangle
    // describes the whole clip. With no clip open the field keeps its default.
    if (!m_clips.empty()) op.clip = m_clips.back();
    op.dash = m_dash;
    op.smoothing = m_smoothing;
    return op;
}

void RecordingCanvas::FillRect(const CRect& rect, GfxColor color)
{
    Op& op = Record(m_ops, Make(Op::FillRect), color);
    op.rect = rect;
}

void RecordingCanvas::Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush)
{
    // The pen colour goes into color and its whole-pixel width into width; strokeWidth stays 0
    // here, as it does for Line.
    Op& op = Record(m_ops, Make(Op::Rectangle), pen);
    op.rect = rect;
    op.width = penWidth;
    op.brush = brush;
}

void RecordingCanvas::Line(const CPoint& from, const CPoint& to, GfxColor color, int width)
{
    Op& op = Record(m_ops, Make(Op::Line), color);
    op.from = from;
    op.to = to;
    op.width = width;
}

void RecordingCanvas::DrawText(std::u16string_view text, const CRect& box, unsigned format,
                               const GfxFont& font, GfxColor color, std::optional<GfxColor> background)
{
    Op& op = Record(m_ops, Make(Op::Text), color);
    op.text = std::u16string(text);
    op.rect = box;
    op.format = format;
    op.font = font;
    op.background = background;
}

void RecordingCanvas::DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width)
{
    Op& op = Record(m_ops, Make(Op::LineF), color, width);
    // The fields from and to hold integer points, so the fractional start is kept in centre and
    // the end in at.
    op.centre = from;
    op.at = to;
}

void RecordingCanvas::DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                                 double angle)
{
    Op& op = Record(m_ops, Make(Op::TextAt), color);
    op.text = std::u16string(text);
    op.at = at;
    op.font = font;
    op.angle = angle;
}

void RecordingCanvas::DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color,
                                  double width)
{
    Op& op = Record(m_ops, Make(Op::Ellipse), color, width);
    op.centre = centre;
    op.radiusX = radiusX;
    op.radiusY = radiusY;
}

void RecordingCanvas::FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color)
{
    Op& op = Record(m_ops, Make(Op::FillEllipse), color);
    op.centre = centre;
    op.radiusX = radiusX;
    op.radiusY = radiusY;
}

void RecordingCanvas::DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width)
{
    Op& op = Record(m_ops, Make(Op::Polygon), color, width);
    // The span only refers to the caller's points, so they are copied to outlast the call.
    op.points.assign(points.begin(), points.end());
}

void RecordingCanvas::FillPolygon(std::span<const GfxPointF> points, GfxColor color, GfxFillRule rule)
{
    Op& op = Record(m_ops, Make(Op::FillPolygon), color);
    op.points.assign(points.begin(), points.end());
    op.fillRule = rule;
}

void RecordingCanvas::DrawArc(const GfxArc& arc, GfxColor color, double width)
{
    Op& op = Record(m_ops, Make(Op::Arc), color, width);
    op.arc = arc;
}

void RecordingCanvas::DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                              double width)
{
    Op& op = Record(m_ops, Make(Op::BoxArc), color, width);
    op.box = box;
    op.startAngle = startAngle;
    op.sweepAngle = sweepAngle;
}

void RecordingCanvas::DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source)
{
    // A bitmap has no colour, so Record is bypassed. Only its size is kept, not its pixels.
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
        // Each clip can only narrow the one outside it: (50, 50, 200, 200) pushed inside (0, 0,
        // 100, 100) becomes (50, 50, 100, 100).
        clip = CRect(std::max(rect.left, outer.left), std::max(rect.top, outer.top),
                     std::min(rect.right, outer.right), std::min(rect.bottom, outer.bottom));
    }
    m_clips.push_back(clip);
    // Make runs after the push, so the entry's clip is the narrowed one, while rect keeps what the
    // caller asked for.
    Op op = Make(Op::PushClip);
    op.rect = rect;
    m_ops.push_back(op);
}

void RecordingCanvas::PopClip()
{
    // Popping before Make gives the entry the clip that is in force again afterwards. A pop with
    // no clip open leaves the stack alone but is still recorded.
    if (!m_clips.empty()) m_clips.pop_back();
    m_ops.push_back(Make(Op::PopClip));
}

std::vector<RecordingCanvas::Op> RecordingCanvas::Texts() const
{
    // The entries are copied, so the result stays valid when later calls grow the list.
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
