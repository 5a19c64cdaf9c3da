#include "CRect.h"

#include <algorithm>
#include <cassert>

CRect::CRect(const _RECT* r) : _RECT{0, 0, 0, 0}
{
    assert(r);
    if (r) *static_cast<_RECT*>(this) = *r;
}

void CRect::CopyRect(const _RECT* r)
{
    assert(r);
    if (r) *static_cast<_RECT*>(this) = *r;
}

bool CRect::EqualRect(const _RECT* r) const
{
    assert(r);
    return r && left == r->left && top == r->top && right == r->right && bottom == r->bottom;
}

void CRect::InflateRect(const _RECT* r)
{
    assert(r);
    if (r) InflateRect(r->left, r->top, r->right, r->bottom);
}

void CRect::DeflateRect(const _RECT* r)
{
    assert(r);
    if (r) DeflateRect(r->left, r->top, r->right, r->bottom);
}

void CRect::NormalizeRect()
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}

CRect& CRect::operator+=(const _RECT* r)
{
    assert(r);
    if (r)
    {
        left += r->left;
        top += r->top;
        right += r->right;
        bottom += r->bottom;
    }
    return *this;
}

CRect& CRect::operator-=(const _RECT* r)
{
    assert(r);
    if (r)
    {
        left -= r->left;
        top -= r->top;
        right -= r->right;
        bottom -= r->bottom;
    }
    return *this;
}

namespace
{
bool HasArea(const _RECT& r)
{
    return r.right != r.left && r.bottom != r.top;
}

bool Overlap(const _RECT& a, const _RECT& b)
{
    // Edges count: rectangles that only touch do overlap here.
    int l = std::max(std::min(a.left, a.right), std::min(b.left, b.right));
    int r = std::min(std::max(a.left, a.right), std::max(b.left, b.right));
    int t = std::max(std::min(a.top, a.bottom), std::min(b.top, b.bottom));
    int btm = std::min(std::max(a.top, a.bottom), std::max(b.top, b.bottom));
    return l <= r && t <= btm;
}

// Either rectangle alone when the other has no area; else the inner edges of both (inner) or the outer ones.
_RECT Combined(const _RECT& a, const _RECT& b, bool inner)
{
    if (!HasArea(a)) return b;
    if (!HasArea(b)) return a;
    auto low = [inner](auto x, auto y) { return inner ? std::max(x, y) : std::min(x, y); };
    auto high = [inner](auto x, auto y) { return inner ? std::min(x, y) : std::max(x, y); };
    return _RECT{low(a.left, b.left), low(a.top, b.top), high(a.right, b.right), high(a.bottom, b.bottom)};
}
} // namespace

bool CRect::IntersectRect(const _RECT* pa, const _RECT* pb)
{
    assert(pa && pb);
    if (!pa || !pb || !Overlap(*pa, *pb)) return false;
    *static_cast<_RECT*>(this) = Combined(*pa, *pb, true);
    return HasArea(*this);
}

bool CRect::UnionRect(const _RECT* pa, const _RECT* pb)
{
    assert(pa && pb);
    if (!pa || !pb) return false;
    *static_cast<_RECT*>(this) = Combined(*pa, *pb, false);
    return HasArea(*this);
}

CRect CRect::operator&(const _RECT& r) const
{
    CRect t;
    if (!t.IntersectRect(this, &r) && !Overlap(*this, r)) return CRect();
    return t;
}

namespace
{
CRect Moved(const _RECT* r, int dx, int dy)
{
    assert(r);
    CRect t(r);
    t.OffsetRect(dx, dy);
    return t;
}
} // namespace

CRect CPoint::operator+(const _RECT* r) const
{
    return Moved(r, x, y);
}

CRect CPoint::operator-(const _RECT* r) const
{
    return Moved(r, -x, -y);
}

CRect CSize::operator+(const _RECT* r) const
{
    return Moved(r, cx, cy);
}

CRect CSize::operator-(const _RECT* r) const
{
    return Moved(r, -cx, -cy);
}
