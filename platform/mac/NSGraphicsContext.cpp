/*
 * Draws on a canvas after mapping user coordinates through the current state's transform. Clips
 * are pushed on the canvas at once and counted in the state, so that a restore can pop just those
 * added since the save. Saving, restoring and the rectangle functions act on the current context,
 * which NSGraphicsContextScope sets for a drawing pass, and do nothing without one.
 */
#include "NSGraphicsContext.h"

#include "ICanvas.h"
#include "NSImage.h"
#include "QtBitmaps.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace
{
NSGraphicsContext* g_current = nullptr;
}

NSGraphicsContext::NSGraphicsContext(ICanvas& canvas, QPainter* painter)
    : m_canvas(canvas), m_painter(painter)
{
}

NSGraphicsContext::~NSGraphicsContext()
{
    // Clips still pushed when the pass ends go with the context.
    popClips(m_state.clips);
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        popClips(it->clips);
    // Cleared only when it points here, so another context that has become current stays so.
    if (g_current == this) g_current = nullptr;
}

NSGraphicsContext* NSGraphicsContext::currentContext()
{
    return g_current;
}

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context)
{
    g_current = context;
}

void NSGraphicsContext::saveGraphicsState()
{
    if (!g_current) return;
    g_current->m_saved.push_back(g_current->m_state);
    // The transform and colours carry on, but the count restarts. With two clips, a save and one
    // more clip, the canvas holds three; the restore pops one and brings the count back to two.
    g_current->m_state.clips = 0;
}

void NSGraphicsContext::restoreGraphicsState()
{
    if (!g_current || g_current->m_saved.empty()) return;
    // Must come before the state is replaced, since the number of clips to pop is in the state
    // about to be overwritten.
    g_current->popClips(g_current->m_state.clips);
    g_current->m_state = g_current->m_saved.back();
    g_current->m_saved.pop_back();
}

void NSGraphicsContext::popClips(int count)
{
    for (int i = 0; i < count; ++i)
        m_canvas.PopClip();
}

GfxPointF NSGraphicsContext::map(const NSPoint& point) const
{
    const NSPoint p = m_state.transform.transformPoint(point);
    return GfxPointF{p.x(), p.y()};
}

CRect NSGraphicsContext::mapRect(const NSRect& rect) const
{
    // All four corners are mapped because a flip or rotation changes which one is the upper left.
    // With y mapped to 100 - y, edges at 10 and 30 land on 90 and 70, and the top becomes 70.
    const GfxPointF corners[4] = {map(rect.topLeft()), map(rect.topRight()), map(rect.bottomLeft()),
                                  map(rect.bottomRight())};
    double l = corners[0].x, r = l, t = corners[0].y, b = t;
    for (const GfxPointF& c : corners)
    {
        l = std::min(l, c.x);
        r = std::max(r, c.x);
        t = std::min(t, c.y);
        b = std::max(b, c.y);
    }
    return CRect(int(std::floor(l)), int(std::floor(t)), int(std::ceil(r)), int(std::ceil(b)));
}

void NSGraphicsContext::clipToRect(const NSRect& rect)
{
    // The rectangle is mapped now, so a later change of transform does not move the clip.
    m_canvas.PushClip(mapRect(rect));
    ++m_state.clips;
}

GfxColor NSGraphicsContext::toGfx(const NSColor& c)
{
    // Clamped before scaling, as 1.2 would give 306, which does not fit a byte. A value of 0.5
    // becomes 128.
    const auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {byte(c.redComponent()), byte(c.greenComponent()), byte(c.blueComponent()),
            byte(c.alphaComponent())};
}

void NSGraphicsContext::drawImage(const NSImage& image, const NSRect& destination, const NSRect& source)
{
    const QImage& pixels = image.CGImage();
    if (pixels.isNull() || destination.isEmpty()) return;
    // In a picture 100 rows high, a source at y 10 with height 20 starts at row 100 - 10 - 20 = 70
    // from the top.
    NSRect from = source.isEmpty() ? NSRect(0, 0, pixels.width(), pixels.height()) : source;
    // The picture counts its rows from its lower edge; the canvas from its upper one.
    from = NSRect(from.x(), pixels.height() - from.y() - from.height(), from.width(), from.height())
               .intersected(NSRect(0, 0, pixels.width(), pixels.height()));
    if (from.isEmpty()) return;
    const CRect dst = mapRect(destination);
    if (m_painter)
    {
        // A painter of the canvas's own draws with the canvas's clip already set on it.
        m_painter->drawImage(QRectF(dst.left, dst.top, dst.Width(), dst.Height()), pixels, from);
        return;
    }
    // The canvas takes whole pixels, so the edges are rounded rather than the size; parts that
    // share an edge still meet. The painter above keeps the fractions.
    const CRect src(int(std::lround(from.left())), int(std::lround(from.top())),
                    int(std::lround(from.right())), int(std::lround(from.bottom())));
    if (const auto bitmap = QtBitmaps::FromImage(pixels)) m_canvas.DrawBitmap(*bitmap, dst, src);
}

NSGraphicsContextScope::NSGraphicsContextScope(NSGraphicsContext& context)
    : m_previous(NSGraphicsContext::currentContext())
{
    NSGraphicsContext::setCurrentContext(&context);
}

NSGraphicsContextScope::~NSGraphicsContextScope()
{
    // Nested scopes must end in reverse order, and the previous context, if there was one, must
    // still be alive here.
    NSGraphicsContext::setCurrentContext(m_previous);
}

void NSRectFill(const NSRect& rect)
{
    if (NSGraphicsContext* c = NSGraphicsContext::currentContext())
        c->canvas().FillRect(c->mapRect(rect), NSGraphicsContext::toGfx(c->fillColor()));
}

void NSFrameRect(const NSRect& rect)
{
    if (NSGraphicsContext* c = NSGraphicsContext::currentContext())
        c->canvas().Rectangle(c->mapRect(rect), NSGraphicsContext::toGfx(c->fillColor()), 1,
                              GfxColor{0, 0, 0, 0});
}

void NSRectClip(const NSRect& rect)
{
    if (NSGraphicsContext* c = NSGraphicsContext::currentContext()) c->clipToRect(rect);
}
