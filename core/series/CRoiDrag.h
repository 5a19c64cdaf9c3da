// How an ROI's rectangle follows the pointer in both viewers: one axis at a time, in stored pixels.
#pragma once

// An axis is [low, high] of an image size pixels long, and d the pointer's travel along it (positive
// towards high). A dragged edge advances at most half the gap it has left minus 3 towards its opposite
// edge, so it stops 3 pixels short of it, and stays inside the image; an ellipse keeps its centre, so
// its opposite edge moves the other way. A region moved whole keeps its size and stops at the edges.
class CRoiDrag
{
  public:
    // The low edge (left or top) dragged by d.
    static void DragLowEdge(long& low, long& high, long d, long size, bool keepCentre);
    // The high edge (right or bottom) dragged by d.
    static void DragHighEdge(long& low, long& high, long d, long size, bool keepCentre);
    // The whole span moved by d.
    static void Shift(long& low, long& high, long d, long size);
};
