#include "WinTypes.h"

#include <cstdint>

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t num = product < 0 ? -product : product;
    const int64_t den = c < 0 ? -static_cast<int64_t>(c) : c;
    // Adding half the divisor to the absolute values rounds halves away from zero: 5 * 3 / 2 gives
    // (15 + 1) / 2 = 8.
    const int64_t q = (num + den / 2) / den;
    return static_cast<int>(negative ? -q : q);
}

COLORREF GetSysColor(int index)
{
    switch (index)
    {
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    default:
        return RGB(0, 0, 0);
    }
}
