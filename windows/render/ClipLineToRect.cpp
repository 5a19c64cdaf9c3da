/*
 * Pulls a line's end back onto the image in two steps, x before y, each working on the end the
 * previous one left.
 */
#include "ClipLineToRect.h"

#include "MCImage.h"

#include <cmath>

bool ClipLineToRect(const MCImage* image, CPoint start, CPoint& end)
{
    if (!image) return false;
    return ClipLineToRect(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()), start,
                          end);
}

bool ClipLineToRect(int width, int height, CPoint start, CPoint& end)
{
    const double sx = start.x, sy = start.y;
    auto toX = [&](int x)
    {
        // Along the line to column x; a vertical line has no such point and stays.
        if (end.x == start.x) return;
        // Uses the old end.x, so x is set last. From (50, 10) to (149, 43) at width 100, y becomes
        // 10 + 33 * 49 / 99 = 26.
        end.y = static_cast<int>(std::trunc(sy + (end.y - sy) * (x - sx) / (end.x - sx)));
        end.x = x;
    };
    auto toY = [&](int y)
    {
        if (end.y == start.y) return;
        end.x = static_cast<int>(std::trunc(sx + (end.x - sx) * (y - sy) / (end.y - sy)));
        end.y = y;
    };
    if (end.x < 0)
        toX(0);
    else if (end.x > width - 1)
        toX(width - 1);
    // Tests the y the x step may have changed.
    if (end.y < 0)
        toY(0);
    else if (end.y > height - 1)
        toY(height - 1);
    return true;
}
