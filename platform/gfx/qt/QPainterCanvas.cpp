#include "QPainterCanvas.h"

#include "QtFonts.h"

#include <QPainter>

namespace
{
QColor ToQColor(GfxColor c)
{
    return QColor(c.r, c.g, c.b, c.a);
}

// Windows rectangles exclude their right and bottom edges, as QRect's (x, y, w, h) form does.
QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}
} // namespace

void QPainterCanvas::FillRect(const CRect& rect, GfxColor color)
{
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}

void QPainterCanvas::Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush)
{
    m_painter.fillRect(ToQRect(rect), ToQColor(brush));
    if (penWidth <= 0) return;
    // The outline lies inside the rectangle, as the system draws it.
    m_painter.save();
    QPen p(ToQColor(pen));
    p.setWidth(penWidth);
    p.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(p);
    m_painter.setBrush(Qt::NoBrush);
    const double inset = penWidth / 2.0;
    m_painter.drawRect(
        QRectF(rect.left + inset, rect.top + inset, rect.Width() - penWidth, rect.Height() - penWidth));
    m_painter.restore();
}

void QPainterCanvas::Line(const CPoint& from, const CPoint& to, GfxColor color, int width)
{
    m_painter.save();
    QPen p(ToQColor(color));
    p.setWidth(std::max(1, width));
    m_painter.setPen(p);
    m_painter.drawLine(from.x, from.y, to.x, to.y);
    m_painter.restore();
}

void QPainterCanvas::DrawText(std::u16string_view text, const CRect& box, unsigned format,
                              const GfxFont& font, GfxColor color, std::optional<GfxColor> background)
{
    m_painter.save();
    m_painter.setFont(QtFonts::ToQFont(font));
    m_painter.setPen(ToQColor(color));
    int flags = 0;
    flags |=
        (format & GFX_CENTER) ? Qt::AlignHCenter : ((format & GFX_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    if (format & GFX_SINGLELINE)
        flags |= (format & GFX_VCENTER) ? Qt::AlignVCenter
                                        : ((format & GFX_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    else
        flags |= Qt::AlignTop;
    if (format & GFX_WORDBREAK) flags |= Qt::TextWordWrap;
    if (format & GFX_SINGLELINE) flags |= Qt::TextSingleLine;
    QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    if (!(format & GFX_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    if (background)
    {
        const QRect used = m_painter.boundingRect(ToQRect(box), flags, s);
        m_painter.fillRect(used & ToQRect(box), ToQColor(*background));
    }
    m_painter.drawText(ToQRect(box), flags, s);
    m_painter.restore();
}

CSize QPainterCanvas::MeasureText(std::u16string_view text, const GfxFont& font)
{
    return m_measurer.MeasureText(text, font);
}

void QPainterCanvas::PushClip(const CRect& rect)
{
    m_painter.save();
    m_painter.setClipRect(ToQRect(rect), Qt::IntersectClip);
    ++m_depth;
}

void QPainterCanvas::PopClip()
{
    if (m_depth > 0)
    {
        m_painter.restore();
        --m_depth;
    }
}
