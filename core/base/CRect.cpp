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
} // namespace

bool CRect::IntersectRect(const _RECT* pa, const _RECT* pb)
{
    assert(pa && pb);
    if (!pa || !pb) return false;
    const _RECT a = *pa, b = *pb;
    if (!Overlap(a, b)) return false;
    _RECT res;
    if (!HasArea(a))
        res = b;
    else if (!HasArea(b))
        res = a;
    else
        res = _RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    *static_cast<_RECT*>(this) = res;
    return HasArea(res);
}

bool CRect::UnionRect(const _RECT* pa, const _RECT* pb)
{
    assert(pa && pb);
    if (!pa || !pb) return false;
    const _RECT a = *pa, b = *pb;
    _RECT res;
    if (!HasArea(a))
        res = b;
    else if (!HasArea(b))
        res = a;
    else
        res = _RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    *static_cast<_RECT*>(this) = res;
    return HasArea(res);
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
