// A part of a view that asks for pointer-movement and enter/exit events while the pointer is in it.
#pragma once

#include "MacTypes.h"

using NSTrackingAreaOptions = unsigned long;
constexpr NSTrackingAreaOptions NSTrackingMouseEnteredAndExited = 0x01;
constexpr NSTrackingAreaOptions NSTrackingMouseMoved = 0x02;
constexpr NSTrackingAreaOptions NSTrackingCursorUpdate = 0x04;
constexpr NSTrackingAreaOptions NSTrackingActiveWhenFirstResponder = 0x10;
constexpr NSTrackingAreaOptions NSTrackingActiveInKeyWindow = 0x20;
constexpr NSTrackingAreaOptions NSTrackingActiveInActiveApp = 0x40;
constexpr NSTrackingAreaOptions NSTrackingActiveAlways = 0x80;
constexpr NSTrackingAreaOptions NSTrackingInVisibleRect = 0x200;

class NSTrackingArea
{
  public:
    NSTrackingArea(const NSRect& rect, NSTrackingAreaOptions options) : m_rect(rect), m_options(options) {}

    const NSRect& rect() const { return m_rect; }
    NSTrackingAreaOptions options() const { return m_options; }
    // Whether the area covers the view point; one of the visible rectangle covers the whole view.
    bool covers(const NSPoint& point, const NSRect& bounds) const
    {
        return (m_options & NSTrackingInVisibleRect) ? bounds.contains(point) : m_rect.contains(point);
    }

  private:
    NSRect m_rect;
    NSTrackingAreaOptions m_options;
};
