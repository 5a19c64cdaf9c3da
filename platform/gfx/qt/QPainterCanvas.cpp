/*
 * Draws the canvas calls with a QPainter, either one lent by the caller or one it owns on a
 * bitmap. Calls that change the pen, brush, font or transform do so between save and restore, so
 * nothing leaks into the next call. The dash and smoothing live in the canvas instead and are
 * applied afresh by MakePen and Smooth. Clips use the same save stack of the painter, so each
 * drawing method must balance its own saves. Wrapping and measuring go through the injected
 * measurer, not through Qt's layout.
 */
#include "QPainterCanvas.h"

#include "BidiText.h"

#include "QtBitmaps.h"
#include "QtFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cmath>
#include <numbers>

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

QPolygonF ToQPolygon(std::span<const GfxPointF> points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const GfxPointF& p : points)
        polygon << QPointF(p.x, p.y);
    return polygon;
}
} // namespace

// The painter is only borrowed: it must outlive the canvas and is not ended by it. Each PushClip
// needs its PopClip before the painter is used elsewhere, since the destructor does not undo open
// ones.
QPainterCanvas::QPainterCanvas(QPainter& painter, ITextMeasurer& measurer)
    : m_painter(&painter), m_measurer(measurer)
{
}

// The image wraps the bitmap's pixels, so the bitmap must stay alive as long as the canvas.
QPainterCanvas::QPainterCanvas(GfxBitmap& bitmap, ITextMeasurer& measurer)
    : m_image(QtBitmaps::Wrap(bitmap)), m_painter(nullptr), m_measurer(measurer)
{
    m_ownPainter = std::make_unique<QPainter>();
    m_painter = m_ownPainter.get();
    // A null bitmap leaves an inactive painter: every call then draws nothing.
    if (!m_image.isNull()) m_painter->begin(&m_image);
}

QPainterCanvas::~QPainterCanvas()
{
    // Ending the painter in the destructor body makes it let go of m_image before any member is
    // destroyed.
    if (m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
}

std::unique_ptr<ICanvas> QPainterCanvas::ForBitmap(GfxBitmap& bitmap)
{
    // The measurer is taken once, here. Installing another one later does not affect this canvas,
    // and the one taken must outlive it.
    return std::make_unique<QPainterCanvas>(bitmap, *GetTextMeasurer());
}

double QPainterCanvas::GetDpiX() const
{
    // An inactive painter has no device, as after a null bitmap, so a resolution of 96 stands in.
    const QPaintDevice* device = m_painter->device();
    return device ? device->logicalDpiX() : 96.0;
}

// A value set by the caller wins over the default of the single call. It changes the painter's
// state, so it belongs after save.
void QPainterCanvas::Smooth(bool byDefault)
{
    m_painter->setRenderHint(QPainter::Antialiasing, m_smoothing.value_or(byDefault));
}

// Builds the pen for outlines, dashed if a pattern is set. With width 2, the pattern 6, 3 and
// phase 4 become 3, 1.5 and offset 2 in Qt's units.
QPen QPainterCanvas::MakePen(GfxColor color, double width) const
{
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    if (m_dash.IsSolid()) return pen;
    // Qt counts dashes and their offset in pen widths (a cosmetic 0-width pen counts as 1).
    const double unit = width > 0 ? width : 1.0;
    QList<qreal> pattern;
    double total = 0;
    for (double d : m_dash.pattern)
    {
        // A negative length counts as 0.
        pattern << std::max(d, 0.0) / unit;
        total += std::max(d, 0.0);
    }
    if (!(total > 0)) return pen; // a pattern of no length has nothing to repeat
    // Qt needs dash and gap in pairs, so the last length is repeated: 4, 2, 1 becomes 4, 2, 1, 1.
    if (pattern.size() % 2) pattern << pattern.back();
    // Qt's default square cap would lengthen each dash by half a pen width at both ends and eat
    // into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(pattern);
    pen.setDashOffset(m_dash.phase / unit);
    return pen;
}

void QPainterCanvas::DrawLine(GfxPointF from, GfxPointF to, GfxColor color, double width)
{
    m_painter->save();
    Smooth(true);
    m_painter->setPen(MakePen(color, width));
    m_painter->drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    m_painter->restore();
}

QString QPainterCanvas::Shown(std::u16string_view text) const
{
    // A right-to-left surface would show "1.25 mm" as "mm 1.25" and "-500" as "500-".
    if (m_painter->layoutDirection() == Qt::RightToLeft)
    {
        const std::u16string marked = BidiText::IsolateNumbers(text);
        return QString::fromStdU16String(marked);
    }
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void QPainterCanvas::DrawTextAt(std::u16string_view text, GfxPointF at, const GfxFont& font, GfxColor color,
                                double angle)
{
    m_painter->save();
    const QFont qfont = QtFonts::ToQFont(font);
    m_painter->setFont(qfont);
    m_painter->setPen(ToQColor(color));
    // Moving the origin before turning makes the text rotate about at rather than about the
    // surface's corner.
    m_painter->translate(at.x, at.y);
    // Qt turns clockwise for positive angles on its y-down surface, as the callers mean it.
    if (angle != 0) m_painter->rotate(angle);
    const QString s = Shown(text);
    // Qt places text by its baseline, so it is lowered by the ascent to make at the top left
    // corner of the unturned text. The shift turns along: with ascent 12 and angle 90, the
    // baseline starts 12 to the left of at.
    m_painter->drawText(QPointF(0, QFontMetricsF(qfont).ascent()), s);
    m_painter->restore();
}

void QPainterCanvas::DrawEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color,
                                 double width)
{
    m_painter->save();
    Smooth(true);
    m_painter->setPen(MakePen(color, width));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
    m_painter->restore();
}

void QPainterCanvas::FillEllipse(GfxPointF centre, double radiusX, double radiusY, GfxColor color)
{
    m_painter->save();
    Smooth(true);
    // Without a pen the filled shape is not widened by an outline.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQColor(color));
    m_painter->drawEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
    m_painter->restore();
}

void QPainterCanvas::DrawPolygon(std::span<const GfxPointF> points, GfxColor color, double width)
{
    m_painter->save();
    Smooth(true);
    m_painter->setPen(MakePen(color, width));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolygon(ToQPolygon(points), Qt::WindingFill);
    m_painter->restore();
}

void QPainterCanvas::FillPolygon(std::span<const GfxPointF> points, GfxColor color, GfxFillRule rule)
{
    m_painter->save();
    Smooth(true);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQColor(color));
    m_painter->drawPolygon(ToQPolygon(points),
                           rule == GfxFillRule::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
    m_painter->restore();
}

void QPainterCanvas::DrawArc(const GfxArc& arc, GfxColor color, double width)
{
    GfxArc::CentreForm form;
    // An arc that has no centre form draws nothing.
    if (!arc.ToCentreForm(form)) return;
    // Qt counts angles in degrees counter-clockwise on the screen; the centre form counts them with y down.
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    const double r = form.radius;
    // arcTo joins the current point to the start of the arc with a straight line. Starting the
    // path at arc.start leaves that line with no visible length.
    QPainterPath path(QPointF(arc.start.x, arc.start.y));
    // Both angles change sign for Qt: a sweep of pi/2, clockwise on the screen, is passed as -90.
    path.arcTo(QRectF(form.centre.x - r, form.centre.y - r, 2 * r, 2 * r), -form.startAngle * kDegrees,
               -form.sweep * kDegrees);
    m_painter->save();
    Smooth(true);
    m_painter->setPen(MakePen(color, width));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPath(path);
    m_painter->restore();
}

void QPainterCanvas::DrawArc(const GfxRectF& box, double startAngle, double sweepAngle, GfxColor color,
                             double width)
{
    m_painter->save();
    Smooth(true);
    m_painter->setPen(MakePen(color, width));
    m_painter->setBrush(Qt::NoBrush);
    const QRectF rect(box.x, box.y, box.width, box.height);
    // A sweep of a full turn or more is drawn as a closed ellipse. Otherwise a start of 30 and a
    // sweep of 90 are passed as -480 and -1440.
    if (std::fabs(sweepAngle) >= 360)
        m_painter->drawEllipse(rect);
    else // Qt counts sixteenths of a degree counter-clockwise on the screen
        m_painter->drawArc(rect, static_cast<int>(std::lround(-startAngle * 16)),
                           static_cast<int>(std::lround(-sweepAngle * 16)));
    m_painter->restore();
}

void QPainterCanvas::DrawBitmap(const GfxBitmap& bitmap, const CRect& destination, const CRect& source)
{
    if (bitmap.IsNull()) return;
    m_painter->drawImage(ToQRect(destination), QtBitmaps::Wrap(bitmap), ToQRect(source));
}

void QPainterCanvas::FillRect(const CRect& rect, GfxColor color)
{
    m_painter->fillRect(ToQRect(rect), ToQColor(color));
}

void QPainterCanvas::Rectangle(const CRect& rect, GfxColor pen, int penWidth, GfxColor brush)
{
    // The fill comes first so that the outline lies on top of it; with no pen width the fill is
    // all that is drawn.
    m_painter->fillRect(ToQRect(rect), ToQColor(brush));
    if (penWidth <= 0) return;
    // The outline lies inside the rectangle, as the system draws it.
    m_painter->save();
    QPen p = MakePen(pen, penWidth);
    // Qt's default bevel join would cut off the corners of a wide outline.
    p.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(p);
    m_painter->setBrush(Qt::NoBrush);
    // Qt centres a stroke on its path, so the path moves in by half the width. For a 10 by 10
    // rectangle and a pen of 2 it is (1, 1, 8, 8), and the stroke fills 0 to 2 and 8 to 10.
    const double inset = penWidth / 2.0;
    m_painter->drawRect(
        QRectF(rect.left + inset, rect.top + inset, rect.Width() - penWidth, rect.Height() - penWidth));
    m_painter->restore();
}

void QPainterCanvas::Line(const CPoint& from, const CPoint& to, GfxColor color, int width)
{
    m_painter->save();
    // Integer lines are not smoothed unless the caller asked for it, unlike the fractional shapes.
    Smooth(false);
    m_painter->setPen(MakePen(color, std::max(1, width)));
    m_painter->drawLine(from.x, from.y, to.x, to.y);
    m_painter->restore();
}

void QPainterCanvas::DrawText(std::u16string_view text, const CRect& box, unsigned format,
                              const GfxFont& font, GfxColor color, std::optional<GfxColor> background)
{
    m_painter->save();
    m_painter->setFont(QtFonts::ToQFont(font));
    m_painter->setPen(ToQColor(color));
    int flags = 0;
    flags |=
        (format & GFX_CENTER) ? Qt::AlignHCenter : ((format & GFX_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    // Vertical centring and bottom alignment count only for single-line text; other text starts at
    // the top.
    if (format & GFX_SINGLELINE)
        flags |= (format & GFX_VCENTER) ? Qt::AlignVCenter
                                        : ((format & GFX_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    else
        flags |= Qt::AlignTop;
    if (format & GFX_SINGLELINE) flags |= Qt::TextSingleLine;
    QString s = Shown(text);
    if ((format & GFX_WORDBREAK) && !(format & GFX_SINGLELINE))
    {
        // Callers size the box by the measurer's wrapping; Qt's own would break by its fractional
        // advances and push the last word of a line that just fits onto a line below the box. So
        // the lines break here as they were measured, and rounding may overhang the box a little.
        QStringList lines;
        // Lines are cut from the plain text and prepared for display afterwards, so marks added by
        // Shown do not enter the measured widths.
        for (std::u16string_view line : WrapTextLines(text, box.Width(), font, m_measurer))
            lines << Shown(line);
        s = lines.join(QLatin1Char('\n'));
        flags |= Qt::TextDontClip;
    }
    // Unless the caller turns it off, an ampersand underlines the next character instead of being
    // shown.
    if (!(format & GFX_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    if (background)
    {
        // The bounds use the final string and flags, so the background matches the lines as drawn.
        // It is cut to the box even where the text overhangs, and is painted first so that it does
        // not cover the text.
        const QRect used = m_painter->boundingRect(ToQRect(box), flags, s);
        m_painter->fillRect(used & ToQRect(box), ToQColor(*background));
    }
    m_painter->drawText(ToQRect(box), flags, s);
    m_painter->restore();
}

CSize QPainterCanvas::MeasureText(std::u16string_view text, const GfxFont& font)
{
    // The measurer answers instead of the painter's font metrics, so sizes agree with the line
    // breaks in DrawText.
    return m_measurer.MeasureText(text, font);
}

void QPainterCanvas::PushClip(const CRect& rect)
{
    // The saved state holds the previous clip, and PopClip brings it back by restoring.
    // Intersecting keeps nested clips within the outer one.
    m_painter->save();
    m_painter->setClipRect(ToQRect(rect), Qt::IntersectClip);
    ++m_depth;
}

void QPainterCanvas::PopClip()
{
    // A pop without a matching push is ignored; restoring anyway could undo a save made by the
    // owner of a borrowed painter.
    if (m_depth > 0)
    {
        m_painter->restore();
        --m_depth;
    }
}
