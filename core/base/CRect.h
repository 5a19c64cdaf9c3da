// Integer geometry of the core with the Windows names: plain records and the CRect/CPoint/CSize classes.
#pragma once

struct _RECT
{
    int left;
    int top;
    int right;
    int bottom;
};

struct _POINT
{
    int x;
    int y;
};

struct _SIZE
{
    int cx;
    int cy;
};

class CRect;

class CSize : public _SIZE
{
  public:
    CSize() : _SIZE{0, 0} {}
    CSize(int cx_, int cy_) : _SIZE{cx_, cy_} {}
    CSize(const _SIZE& s) : _SIZE{s.cx, s.cy} {}
    explicit CSize(const _POINT& p) : _SIZE{p.x, p.y} {}

    bool operator==(const _SIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const _SIZE& s) const { return !(*this == s); }
    CSize& operator+=(const _SIZE& s)
    {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(const _SIZE& s)
    {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    CSize operator+(const _SIZE& s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(const _SIZE& s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CRect operator+(const _RECT* r) const;
    CRect operator-(const _RECT* r) const;
};

class CPoint : public _POINT
{
  public:
    CPoint() : _POINT{0, 0} {}
    CPoint(int x_, int y_) : _POINT{x_, y_} {}
    CPoint(const _POINT& p) : _POINT{p.x, p.y} {}
    explicit CPoint(const _SIZE& s) : _POINT{s.cx, s.cy} {}

    void SetPoint(int x_, int y_)
    {
        x = x_;
        y = y_;
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(const _POINT& p) { Offset(p.x, p.y); }
    void Offset(const _SIZE& s) { Offset(s.cx, s.cy); }
    bool operator==(const _POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const _POINT& p) const { return !(*this == p); }
    CPoint& operator+=(const _POINT& p)
    {
        Offset(p);
        return *this;
    }
    CPoint& operator+=(const _SIZE& s)
    {
        Offset(s);
        return *this;
    }
    CPoint& operator-=(const _POINT& p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint& operator-=(const _SIZE& s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint operator+(const _POINT& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator+(const _SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const _POINT& p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-(const _SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CRect operator+(const _RECT* r) const;
    CRect operator-(const _RECT* r) const;
};

class CRect : public _RECT
{
  public:
    CRect() : _RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : _RECT{l, t, r, b} {}
    CRect(const _RECT& r) : _RECT(r) {}
    CRect(const _RECT* r);
    CRect(const _POINT& p, const _SIZE& s) : _RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(const _POINT& a, const _POINT& b) : _RECT{a.x, a.y, b.x, b.y} {}

    operator _RECT*() { return this; }
    operator const _RECT*() const { return this; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    bool IsRectEmpty() const { return right == left || bottom == top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(const _POINT& p) const
    {
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const _RECT* r);
    CRect& operator=(const _RECT& r)
    {
        SetRect(r.left, r.top, r.right, r.bottom);
        return *this;
    }
    bool EqualRect(const _RECT* r) const;
    bool operator==(const _RECT& r) const { return EqualRect(&r); }
    bool operator!=(const _RECT& r) const { return !EqualRect(&r); }

    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(const _SIZE& s) { InflateRect(s.cx, s.cy); }
    void InflateRect(const _RECT* r);
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(const _SIZE& s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const _RECT* r);
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect();

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const _POINT& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(const _SIZE& s) { OffsetRect(s.cx, s.cy); }
    CRect& operator+=(const _POINT& p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator+=(const _SIZE& s)
    {
        OffsetRect(s);
        return *this;
    }
    CRect& operator-=(const _POINT& p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator-=(const _SIZE& s)
    {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    CRect operator+(const _POINT& p) const
    {
        CRect r(*this);
        r += p;
        return r;
    }
    CRect operator+(const _SIZE& s) const
    {
        CRect r(*this);
        r += s;
        return r;
    }
    CRect operator-(const _POINT& p) const
    {
        CRect r(*this);
        r -= p;
        return r;
    }
    CRect operator-(const _SIZE& s) const
    {
        CRect r(*this);
        r -= s;
        return r;
    }
    CRect& operator+=(const _RECT* r);
    CRect& operator-=(const _RECT* r);
    CRect operator+(const _RECT* r) const
    {
        CRect t(*this);
        t += r;
        return t;
    }
    CRect operator-(const _RECT* r) const
    {
        CRect t(*this);
        t -= r;
        return t;
    }

    bool IntersectRect(const _RECT* a, const _RECT* b);
    bool UnionRect(const _RECT* a, const _RECT* b);
    CRect& operator&=(const _RECT& r)
    {
        IntersectRect(this, &r);
        return *this;
    }
    CRect& operator|=(const _RECT& r)
    {
        UnionRect(this, &r);
        return *this;
    }
    CRect operator&(const _RECT& r) const;
    CRect operator|(const _RECT& r) const
    {
        CRect t;
        t.UnionRect(this, &r);
        return t;
    }
};
