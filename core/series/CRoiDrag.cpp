/*
 * Changes an axis span in place: the drags cap the travel first and then clamp to the image, while
 * Shift snaps to the border it would pass.
 */
#include "CRoiDrag.h"

#include <algorithm>

void CRoiDrag::DragLowEdge(long& low, long& high, long d, long size, bool keepCentre)
{
    // For 0 to 13 and d = 8, d becomes 5: low ends at 5, and a kept centre brings high to 8.
    if (low + d > high - 3 - d) d = (high - low - 3) / 2;
    if (d == 0) return;
    low = std::max(0L, low + d);
    if (keepCentre) high = std::min(size - 1, high - d);
}

void CRoiDrag::DragHighEdge(long& low, long& high, long d, long size, bool keepCentre)
{
    if (high + d < low + 3 - d) d = -(high - low - 3) / 2;
    if (d == 0) return;
    high = std::min(size - 1, high + d);
    if (keepCentre) low = std::max(0L, low - d);
}

void CRoiDrag::Shift(long& low, long& high, long d, long size)
{
    const long width = high - low;
    if (low + d < 0)
        low = 0, high = width;
    else if (high + d > size - 1)
        low = size - 1 - width, high = size - 1;
    else
        low += d, high += d;
}
