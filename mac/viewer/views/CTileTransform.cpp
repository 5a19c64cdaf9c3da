#include "CTileTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Whole numbers of the view's arithmetic: +0.5, then truncated toward zero.
double Round(double v)
{
    return std::trunc(v + 0.5);
}

// A computed coordinate as an int; far-off or broken values are held to a range no view reaches.
int ToInt(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// The image row drawn at the destination's top edge. The source rectangle counts rows upwards from the
// image's bottom edge and its bottom is the last row drawn (inclusive, as the picture is drawn), so
// the whole image starts at row 0.
double TopRow(const CTile& tile)
{
    return static_cast<double>(tile.m_nImageHeight) - 1 - tile.m_rcSource.bottom;
}

double UsableScale(const CTile& tile)
{
    const double s = tile.GetScale();
    return s > 0 && std::isfinite(s) ? s : 0;
}

// Fit factor of an extent over an image side; 0 when there is no image side.
double FitOf(int nExtent, uint32_t nImage)
{
    return nImage == 0 ? 0 : CTile::FitFactor(nExtent, nImage);
}
} // namespace

double CTileTransform::ZoomIn(double dScale)
{
    return std::min(dScale + kZoomStep, kMaxScale);
}

double CTileTransform::ZoomOut(double dScale)
{
    return std::max(dScale - kZoomStep, kMinScale);
}

double CTileTransform::ZoomWindowScale(double dFactor)
{
    if (!std::isfinite(dFactor)) return kMaxScale;
    // Two decimals through their text, kept at single precision: 1.234 gives 1.23, exactly 1 gives 0.99.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", std::clamp(dFactor, -1e6, 1e6) - 0.005);
    const double s = static_cast<float>(std::strtod(text, nullptr));
    return std::clamp(s, kMinScale, kMaxScale);
}

double CTileTransform::FitWidth(const CTile& tile)
{
    const double f = FitOf(tile.m_rcInner.Width() - 4, tile.m_nImageWidth);
    return f > 0 ? f : 1.0;
}

double CTileTransform::FitHeight(const CTile& tile)
{
    const double f = FitOf(tile.m_rcInner.Height() - 4, tile.m_nImageHeight);
    return f > 0 ? f : 1.0;
}

double CTileTransform::Fit(const CTile& tile)
{
    if (tile.m_nImageWidth == 0 || tile.m_nImageHeight == 0) return 1.0;
    const double f = std::min(FitOf(tile.m_rcInner.Width() - 4, tile.m_nImageWidth),
                              FitOf(tile.m_rcInner.Height() - 4, tile.m_nImageHeight));
    return f > 0 ? f : 1.0;
}

bool CTileTransform::Scroll(CTile& tile, int dx, int dy)
{
    const double s = tile.GetScale();
    const double fw = FitWidth(tile), fh = FitHeight(tile);
    if (fw >= s && fh >= s) return false;
    CRect rc = tile.GetSourceRect();
    const int w = static_cast<int>(tile.m_nImageWidth), h = static_cast<int>(tile.m_nImageHeight);
    if (s > fw)
    {
        if (rc.left < dx) dx = rc.left;
        if (rc.right - dx > w - 1) dx = rc.right - (w - 1);
        rc.left -= dx;
        rc.right -= dx;
    }
    if (s > fh)
    {
        if (rc.top < dy) dy = rc.top;
        if (rc.bottom - dy > h - 1) dy = rc.bottom - (h - 1);
        rc.top -= dy;
        rc.bottom -= dy;
    }
    tile.SetSourceRect(rc);
    return true;
}

void CTileTransform::ViewToImage(double& x, double& y, bool bStored) const
{
    const double s = UsableScale(m_tile);
    if (s == 0) return;
    const CRect& d = m_tile.m_rcDest;
    const CRect& src = m_tile.m_rcSource;
    x = src.left + Round((x - d.left) / s);
    y = TopRow(m_tile) + Round((y - d.top) / s);
    if (!bStored) return;
    int ix = ToInt(x), iy = ToInt(y);
    m_shape.ToStored(ix, iy);
    x = ix;
    y = iy;
}

void CTileTransform::StoredImageSize(int& nWidth, int& nHeight) const
{
    // The inverse of the stretch's rounding of the size, so the last stored row and column stay reachable.
    nWidth = ToInt(Round(m_tile.m_nImageWidth / m_shape.ScaleX()));
    nHeight = ToInt(Round(m_tile.m_nImageHeight / m_shape.ScaleY()));
}

void CTileTransform::ClampToImage(double& x, double& y, bool bStored) const
{
    int w = static_cast<int>(m_tile.m_nImageWidth), h = static_cast<int>(m_tile.m_nImageHeight);
    if (bStored) StoredImageSize(w, h);
    x = std::clamp(x, 0.0, static_cast<double>(std::max(w - 1, 0)));
    y = std::clamp(y, 0.0, static_cast<double>(std::max(h - 1, 0)));
}

void CTileTransform::ImageToView(double& x, double& y) const
{
    const double s = UsableScale(m_tile);
    int ix = ToInt(Round(x)), iy = ToInt(Round(y));
    m_shape.ToDisplayed(ix, iy);
    const CRect& d = m_tile.m_rcDest;
    const CRect& src = m_tile.m_rcSource;
    x = d.left + Round((ix - src.left) * s);
    y = d.top + Round((iy - TopRow(m_tile)) * s);
}

void CTileTransform::ImageToViewUnrounded(double& x, double& y) const
{
    const double s = UsableScale(m_tile);
    m_shape.ToDisplayed(x, y);
    x = m_tile.m_rcDest.left + (x - m_tile.m_rcSource.left) * s;
    y = m_tile.m_rcDest.top + (y - TopRow(m_tile)) * s;
}

void CTileTransform::ViewToShownUnrounded(double& x, double& y) const
{
    const double s = UsableScale(m_tile);
    if (s == 0) return;
    x = m_tile.m_rcSource.left + (x - m_tile.m_rcDest.left) / s;
    y = TopRow(m_tile) + (y - m_tile.m_rcDest.top) / s;
    x = std::clamp(x, 0.0, std::max(0.0, double(m_tile.m_nImageWidth) - 1));
    y = std::clamp(y, 0.0, std::max(0.0, double(m_tile.m_nImageHeight) - 1));
}

void CTileTransform::ClipToImage(int nWidth, int nHeight, double cx, double cy, double& px, double& py)
{
    // Each bound moves the point along the line from the centre; a line parallel to the bound (the
    // centre outside too) only has the coordinate held to the bound.
    auto alongX = [&](double bound)
    {
        if (px != cx) py = std::trunc((bound - cx) * (py - cy) / (px - cx) + cy);
        px = bound;
    };
    auto alongY = [&](double bound)
    {
        if (py != cy) px = std::trunc((bound - cy) * (px - cx) / (py - cy) + cx);
        py = bound;
    };
    if (px < 0) alongX(0);
    if (px > nWidth - 1) alongX(nWidth - 1);
    if (py < 0) alongY(0);
    if (py > nHeight - 1) alongY(nHeight - 1);
}

void CTileTransform::ClipToRect(const CRect& rc, double p1x, double p1y, double& p2x, double& p2y)
{
    // Both directions come from the point as it was, before either bound moved it; a vertical line
    // has no slope to follow across a side edge and a horizontal one none across the top or bottom.
    const double dx = p2x - p1x, dy = p2y - p1y;
    auto atX = [&](double bound)
    {
        if (dx != 0) p2y = std::trunc((bound - p1x) * dy / dx + p1y);
        p2x = bound;
    };
    auto atY = [&](double bound)
    {
        if (dy != 0) p2x = std::trunc((bound - p1y) * dx / dy + p1x);
        p2y = bound;
    };
    if (p2x < rc.left)
        atX(rc.left);
    else if (p2x > rc.right)
        atX(rc.right);
    if (p2y < rc.top)
        atY(rc.top);
    else if (p2y > rc.bottom)
        atY(rc.bottom);
    // A line that starts outside the rectangle may miss it: the point then ends on its nearest edge.
    p2x = std::clamp(p2x, static_cast<double>(rc.left), static_cast<double>(std::max(rc.left, rc.right)));
    p2y = std::clamp(p2y, static_cast<double>(rc.top), static_cast<double>(std::max(rc.top, rc.bottom)));
}

bool CTileTransform::Near(double qx, double qy, double x, double y)
{
    return qx - kPointTolerance <= x && x <= qx + kPointTolerance && qy - kPointTolerance <= y &&
           y <= qy + kPointTolerance;
}

namespace
{
// Handles of a rectangle in the order they are tried: corners and edge centres, clockwise by rows.
int HandleOf(const CRect& rc, int x, int y, int nBand, int nCentreBelow, int nCentreAbove)
{
    const int mx = rc.left + (rc.right - rc.left) / 2, my = rc.top + (rc.bottom - rc.top) / 2;
    const bool left = x <= rc.left + nBand, right = x >= rc.right - nBand;
    const bool top = y <= rc.top + nBand, bottom = y >= rc.bottom - nBand;
    const bool column = mx - nCentreBelow <= x && x <= mx + nCentreAbove;
    const bool row = my - nCentreBelow <= y && y <= my + nCentreAbove;
    if (left && top) return 2;
    if (column && top) return 3;
    if (right && top) return 4;
    if (left && row) return 5;
    if (right && row) return 6;
    if (left && bottom) return 7;
    if (column && bottom) return 8;
    if (right && bottom) return 9;
    return 0;
}
} // namespace

int CTileTransform::CropPart(const CRect& rc, int x, int y)
{
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom) return 0;
    const int nHandle = HandleOf(rc, x, y, 5, 3, 2);
    return nHandle ? nHandle : 1;
}

int CTileTransform::RoiPart(const CRect& rc, int x, int y, bool bInside)
{
    const int b = 3;
    if (bInside && rc.left + b <= x && x <= rc.right - b && rc.top + b <= y && y <= rc.bottom - b) return 1;
    if (x < rc.left - b || x > rc.right + b || y < rc.top - b || y > rc.bottom + b) return 0;
    return HandleOf(rc, x, y, b, b, b);
}
