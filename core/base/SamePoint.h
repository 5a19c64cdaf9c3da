// Whether two points lie at the same place. CPoint's own operator takes the base struct, so comparing two
// CPoints with it is ambiguous against its reversed form under C++20's rules; this compares coordinates.
#pragma once

#include "CRect.h"

inline bool SamePoint(const _POINT& a, const _POINT& b)
{
    return a.x == b.x && a.y == b.y;
}
