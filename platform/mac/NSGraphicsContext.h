// The drawing destination of a view's drawing pass: a canvas with the graphics state the drawing
// classes share (transform, clip and the fill and stroke colours), saved and restored as a stack.
#pragma once

#include "CRect.h"
#include "GfxTypes.h"
#include "MacTypes.h"
#include "NSAffineTransform.h"
#include "NSColor.h"

#include <vector>

class ICanvas;
class NSImage;
class QPainter;

class NSGraphicsContext
{
  public:
    // A painter, when given, is the canvas's own: pictures then go to it straight, without the copy a
    // canvas bitmap would take.
    explicit NSGraphicsContext(ICanvas& canvas, QPainter* painter = nullptr);
    ~NSGraphicsContext();
    NSGraphicsContext(const NSGraphicsContext&) = delete;
    NSGraphicsContext& operator=(const NSGraphicsContext&) = delete;

    static NSGraphicsContext* currentContext();
    static void setCurrentContext(NSGraphicsContext* context);
    // Of the current context; nothing without one. A restore without a save is ignored.
    static void saveGraphicsState();
    static void restoreGraphicsState();

    ICanvas& canvas() { return m_canvas; }
    const NSAffineTransform& transform() const { return m_state.transform; }
    void setTransform(const NSAffineTransform& transform) { m_state.transform = transform; }
    // A point of the current user coordinates on the canvas.
    GfxPointF map(const NSPoint& point) const;
    // The smallest whole-pixel rectangle that holds the mapped rectangle.
    CRect mapRect(const NSRect& rect) const;
    // Narrows the clip to the rectangle until the graphics state that was current is restored.
    void clipToRect(const NSRect& rect);

    const NSColor& fillColor() const { return m_state.fill; }
    const NSColor& strokeColor() const { return m_state.stroke; }
    void setFillColor(const NSColor& colour) { m_state.fill = colour; }
    void setStrokeColor(const NSColor& colour) { m_state.stroke = colour; }

    // The source part of the picture (in the picture's own coordinates, whose origin is its lower-left
    // corner; an empty source is the whole picture) stretched over the destination.
    void drawImage(const NSImage& image, const NSRect& destination, const NSRect& source);

    static GfxColor toGfx(const NSColor& colour);

  private:
    struct State
    {
        NSAffineTransform transform;
        int clips = 0;
        NSColor fill = NSColor::whiteColor();
        NSColor stroke = NSColor::blackColor();
    };
    void popClips(int count);

    ICanvas& m_canvas;
    QPainter* m_painter;
    State m_state;
    std::vector<State> m_saved;
    NSGraphicsContext* m_previous = nullptr;
};

// Makes a context current for the time of a drawing pass and puts the previous one back.
class NSGraphicsContextScope
{
  public:
    explicit NSGraphicsContextScope(NSGraphicsContext& context);
    ~NSGraphicsContextScope();
    NSGraphicsContextScope(const NSGraphicsContextScope&) = delete;
    NSGraphicsContextScope& operator=(const NSGraphicsContextScope&) = delete;

  private:
    NSGraphicsContext* m_previous;
};

// The AppKit rectangle functions on the current context: filled with, and framed one pixel wide
// inside the rectangle in, the fill colour; clipped to.
void NSRectFill(const NSRect& rect);
void NSFrameRect(const NSRect& rect);
void NSRectClip(const NSRect& rect);
