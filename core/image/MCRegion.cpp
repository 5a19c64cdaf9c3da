/*
 * Keeps a pixel selection whose parts have to agree: byte mask, outline points, bounding rectangle
 * and pixel count. After a mask changes, the order matters: old outline bytes become interior, the
 * outline is marked and collected again, the rectangle is taken from the outline bytes, and the
 * count is taken inside that rectangle. History entries are complete copies of the selection, and
 * m_nUndoIndex moves through them. The ray sweeps use a further mask value, 64, for pixels reached
 * from a point. The seed search looks for a solid spot shared by a candidate mask and the
 * selection.
 */
#include "MCRegion.h"
#include "SamePoint.h"
#include "MCRegionDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace mcregion;

MCRegion::MCRegion() = default;

MCRegion::MCRegion(int nWidth, int nHeight)
{
    m_nXDim = std::max(nWidth, 0);
    m_nYDim = std::max(nHeight, 0);
}

MCRegion::MCRegion(MCRegion* lpSource)
{
    if (!lpSource) return;
    m_nPointsNum = lpSource->m_lpPoint ? lpSource->m_nPointsNum : 0;
    m_lpPoint = AllocPoints(lpSource->m_lpPoint, size_t(std::max(m_nPointsNum, 0)));
    m_nColor = lpSource->m_nColor;
    m_nXDim = lpSource->m_nXDim;
    m_nYDim = lpSource->m_nYDim;
    m_nPixels = lpSource->m_nPixels;
    m_dScale = lpSource->m_dScale;
    m_rcOuter = lpSource->m_rcOuter;
    // MaskSize works from this object's own dimensions, so they have to be copied before the mask.
    if (lpSource->m_lpImage && m_nXDim > 0 && m_nYDim > 0)
        m_lpImage = CopyMask(lpSource->m_lpImage, MaskSize()).release();
}

MCRegion::~MCRegion()
{
    Delete();
    ClearUndoBuffer();
}

void MCRegion::Create(int nWidth, int nHeight)
{
    Delete();
    ClearUndoBuffer();
    m_nXDim = std::max(nWidth, 0);
    m_nYDim = std::max(nHeight, 0);
}

void MCRegion::Delete()
{
    ClearRegionPoints();
    std::free(m_lpImage);
    m_lpImage = nullptr;
    m_nColor = 0;
    m_dScale = 1.0;
    m_nPixels = 0;
    m_ptClick = CPoint(-1, -1);
}

// The selection is cleared first so that the snapshot records the empty state and one Undo brings
// the former selection back. With no history yet, AddToUndoBuffer records nothing here, because
// Delete has set the count to 0.
void MCRegion::DeleteRegionWithUndo()
{
    Delete();
    AddToUndoBuffer();
}

void MCRegion::DeleteRegion(MCRegion** lppRegion)
{
    if (!lppRegion || !*lppRegion) return;
    delete *lppRegion;
    *lppRegion = nullptr;
}

void MCRegion::ClearRegionPoints()
{
    std::free(m_lpPoint);
    m_lpPoint = nullptr;
    m_nPointsNum = 0;
}

void MCRegion::SetPoints(const std::vector<CPoint>& points)
{
    CPoint* p = AllocPoints(points.data(), points.size());
    ClearRegionPoints();
    m_lpPoint = p;
    m_nPointsNum = int(points.size());
}

MCRegion* MCRegion::CopyRegion() const
{
    auto copy = std::make_unique<MCRegion>();
    copy->Create(m_nXDim, m_nYDim);
    copy->m_dScale = m_dScale;
    copy->m_nPixels = m_nPixels;
    copy->m_nPointsNum = m_lpPoint ? m_nPointsNum : 0;
    copy->m_lpPoint = AllocPoints(m_lpPoint, size_t(std::max(copy->m_nPointsNum, 0)));
    copy->m_rcOuter = m_rcOuter;
    if (m_lpImage) copy->m_lpImage = CopyMask(m_lpImage, MaskSize()).release();
    return copy.release();
}

// The point count alone decides that there is no selection, even if a mask exists. Otherwise the
// pixel count must equal the full area, so m_nPixels has to be current; the product is formed in
// 64 bits to avoid overflow.
bool MCRegion::IsAllSelected() const
{
    return m_nPointsNum == 0 || int64_t(m_nXDim) * m_nYDim == m_nPixels;
}

bool MCRegion::IsInsideRegion(int x, int y) const
{
    if (!m_lpImage) return IsAllSelected();
    if (x < 0 || y < 0 || x >= m_nXDim || y >= m_nYDim) return false;
    const unsigned char b = m_lpImage[size_t(y) * size_t(m_nXDim) + size_t(x)];
    return b == 255 || b == 128;
}

bool MCRegion::IsInsideRegion(const unsigned char* lpMask, int x, int y) const
{
    if (!m_lpImage) return IsAllSelected();
    if (x < 0 || y < 0 || x >= m_nXDim || y >= m_nYDim || !lpMask) return false;
    const size_t k = size_t(y) * size_t(m_nXDim) + size_t(x);
    // The AND is 255 only if both bytes are 255, so outline pixels (128) in either mask do not
    // count, unlike in the overload above.
    return (m_lpImage[k] & lpMask[k]) == 255;
}

// --- history ---------------------------------------------------------------------------------------

void MCRegion::AddToUndoBuffer()
{
    // An empty selection is not worth a first snapshot, since Undo past the first one already ends
    // in the cleared state.
    if (m_nUndoLevels == 0 && m_nPixels == 0) return;
    // A new change ends the redo branch. With 5 snapshots and two undos the index is 2, so 3 are
    // kept, the new one becomes the fourth and the index moves to 3.
    FreeExtraUndo();
    m_history.emplace_back(CopyRegion());
    if (m_history.size() > size_t(kMaxUndoLevels)) m_history.erase(m_history.begin());
    m_nUndoLevels = short(m_history.size());
    m_nUndoIndex = short(m_nUndoLevels - 1);
}

// Keeps the snapshots up to and including the current one; with the index at -1 the whole history
// goes.
void MCRegion::FreeExtraUndo()
{
    m_history.resize(size_t(m_nUndoIndex + 1));
    m_nUndoLevels = short(m_history.size());
}

// Callers have to run Delete first: the mask pointer is overwritten here without being freed. The
// colour is not restored and stays at the 0 that Delete set.
void MCRegion::RestoreFrom(const MCRegion& snapshot)
{
    m_dScale = snapshot.m_dScale;
    m_nPixels = snapshot.m_nPixels;
    std::vector<CPoint> pts;
    if (snapshot.m_lpPoint) pts.assign(snapshot.m_lpPoint, snapshot.m_lpPoint + snapshot.m_nPointsNum);
    SetPoints(pts);
    m_rcOuter = snapshot.m_rcOuter;
    if (snapshot.m_lpImage)
    {
        // The mask copy must match the snapshot's size, so a region rescaled since then takes it back.
        m_nXDim = snapshot.m_nXDim;
        m_nYDim = snapshot.m_nYDim;
        m_lpImage = CopyMask(snapshot.m_lpImage, MaskSize()).release();
    }
}

bool MCRegion::Undo()
{
    if (m_nUndoIndex < 0) return false;
    Delete();
    --m_nUndoIndex;
    // Stepping back from the first snapshot leaves the index at -1 and the selection as Delete
    // left it, with nothing to restore.
    if (m_nUndoIndex >= 0) RestoreFrom(*m_history[size_t(m_nUndoIndex)]);
    return true;
}

bool MCRegion::Redo()
{
    if (!CanRedo()) return false;
    Delete();
    ++m_nUndoIndex;
    RestoreFrom(*m_history[size_t(m_nUndoIndex)]);
    return true;
}

// Drops the newest snapshot and makes the one before it current in the history, while the
// selection itself stays unchanged. At least two are needed, so one always remains.
void MCRegion::RemovePreviousUndo()
{
    if (m_nUndoLevels < 2) return;
    m_history.pop_back();
    m_nUndoLevels = short(m_history.size());
    m_nUndoIndex = short(m_nUndoLevels - 1);
}

void MCRegion::ClearUndoBuffer()
{
    m_history.clear();
    m_nUndoLevels = 0;
    m_nUndoIndex = -1;
}

// --- outline points -----------------------------------------------------------------------------------

namespace
{
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

// Fills the gap between two outline points with a straight run of pixels, one per step along the
// longer axis, ends excluded. From (0,0) to (4,2) the ratio is 0.5 and the added points are (1,1),
// (2,1) and (3,2).
void MCRegion::ConnectPoints(MCRegion* r, int nFirst, int nSecond)
{
    if (!r || !r->m_lpPoint || nFirst < 0 || nSecond < 0 || nFirst >= r->m_nPointsNum ||
        nSecond >= r->m_nPointsNum)
        return;
    const CPoint p = r->m_lpPoint[nFirst], q = r->m_lpPoint[nSecond];
    const int dx = q.x - p.x, dy = q.y - p.y;
    // Neighbouring or equal points, diagonals included, need no filling; this also keeps n from
    // being 0 in the division below.
    if (std::abs(dx) <= 1 && std::abs(dy) <= 1) return;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int n = xMajor ? std::abs(dx) : std::abs(dy);
    const int m = xMajor ? std::abs(dy) : std::abs(dx);
    const double ratio = double(m) / n;
    std::vector<CPoint> added;
    for (int k = 1; k < n; ++k)
    {
        const int t = std::min(int(k * ratio + 0.5), m);
        added.push_back(xMajor ? CPoint(p.x + k * Sign(dx), p.y + t * Sign(dy))
                               : CPoint(p.x + t * Sign(dx), p.y + k * Sign(dy)));
    }
    // New points go ahead of the last point whichever pair was connected: that closes a polygon too.
    std::vector<CPoint> all(r->m_lpPoint, r->m_lpPoint + r->m_nPointsNum - 1);
    for (const CPoint& pt : added)
        all.push_back(pt);
    all.push_back(r->m_lpPoint[r->m_nPointsNum - 1]);
    r->SetPoints(all);
}

void MCRegion::ConnectLastPoints(MCRegion* r)
{
    if (r && r->m_nPointsNum > 1) ConnectPoints(r, r->m_nPointsNum - 2, r->m_nPointsNum - 1);
}

void MCRegion::ConnectStartEndPoints(MCRegion* r)
{
    if (r && r->m_nPointsNum >= 2) ConnectPoints(r, 0, r->m_nPointsNum - 1);
}

// Replaces the vertex list by the closed pixel path through all vertices, the first one repeated
// at the end. An inner vertex can appear twice in a row, as the end of one edge and the start of
// the next: (0,0), (2,0) becomes (0,0), (1,0), (2,0), (2,0), (1,0), (0,0).
void MCRegion::ConnectRegionPoints(MCRegion* r)
{
    if (!r || !r->m_lpPoint || r->m_nPointsNum <= 0) return;
    std::vector<CPoint> closed(r->m_lpPoint, r->m_lpPoint + r->m_nPointsNum);
    closed.push_back(closed.front());
    const size_t n = closed.size() - 1;
    std::vector<CPoint> out;
    for (size_t i = 1; i <= n; ++i)
    {
        const CPoint p = closed[i - 1], q = closed[i];
        out.push_back(p);
        const int dx = q.x - p.x, dy = q.y - p.y;
        const bool xMajor = std::abs(dx) > std::abs(dy);
        const int major = xMajor ? std::abs(dx) : std::abs(dy);
        const int minor = xMajor ? std::abs(dy) : std::abs(dx);
        for (int k = 0; k <= major; ++k)
        {
            CPoint pt = p;
            if (major)
            {
                const float frac = float(k) / float(major);
                const int t = std::min(int(double(float(minor) * frac) + 0.5), minor);
                pt = xMajor ? CPoint(p.x + k * Sign(dx), p.y + t * Sign(dy))
                            : CPoint(p.x + t * Sign(dx), p.y + k * Sign(dy));
            }
            if (SamePoint(pt, out.back())) continue;
            if (i + 1 <= n && SamePoint(pt, closed[i + 1])) break; // the path turns back onto the next vertex
            out.push_back(pt);
        }
    }
    // Delete also drops the mask, count and colour, so only the outline survives; the old points
    // were copied into closed beforehand.
    r->Delete();
    r->SetPoints(out);
}

void MCRegion::RemoveRegionPoint(int nIndex)
{
    if (!m_lpPoint || nIndex < 0 || nIndex >= m_nPointsNum) return;
    std::vector<CPoint> pts(m_lpPoint, m_lpPoint + m_nPointsNum);
    pts.erase(pts.begin() + nIndex);
    SetPoints(pts);
}

// --- border bookkeeping -------------------------------------------------------------------------------

namespace
{
// The part of an inclusive rectangle that lies on the mask; false when none does.
bool ClipToMask(CRect& rc, int w, int h)
{
    rc.left = std::max(rc.left, 0);
    rc.top = std::max(rc.top, 0);
    rc.right = std::min(rc.right, w - 1);
    rc.bottom = std::min(rc.bottom, h - 1);
    return rc.left <= rc.right && rc.top <= rc.bottom;
}
} // namespace

// Outline pixels turn into interior, which keeps them selected. RefindBorder needs this
// beforehand, because it collects only pixels that are still 255.
void MCRegion::ClearBorder(unsigned char* lpMask, const CRect& rect) const
{
    CRect rc = rect;
    if (!lpMask || !ClipToMask(rc, m_nXDim, m_nYDim)) return;
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x)
        {
            unsigned char& b = lpMask[size_t(y) * m_nXDim + x];
            if (b == 128) b = 255;
        }
}

void MCRegion::DeleteBorder(unsigned char* lpMask, const CRect& rect) const
{
    CRect rc = rect;
    if (!lpMask || !ClipToMask(rc, m_nXDim, m_nYDim)) return;
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x)
        {
            unsigned char& b = lpMask[size_t(y) * m_nXDim + x];
            if (b == 128) b = 0;
        }
}

// Peels the selection down to its outline: the former interior is cleared and the outline becomes
// the new interior. Other byte values pass unchanged.
void MCRegion::DeleteSelectionExceptBorder(unsigned char* lpMask, const CRect& rect) const
{
    CRect rc = rect;
    if (!lpMask || !ClipToMask(rc, m_nXDim, m_nYDim)) return;
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x)
        {
            unsigned char& b = lpMask[size_t(y) * m_nXDim + x];
            b = b == 255 ? 0 : b == 128 ? 255 : b;
        }
}

// Marks interior pixels that touch an empty one above, below, left or right, and hands them to
// lpTarget as its new points. Diagonal contact does not count. Finding nothing still replaces the
// target's points with an empty list.
void MCRegion::RefindBorder(unsigned char* lpMask, MCRegion* lpTarget, const CRect& rect) const
{
    CRect rc = rect;
    if (!lpMask) return;
    std::vector<CPoint> pts;
    if (ClipToMask(rc, m_nXDim, m_nYDim))
    {
        const size_t w = size_t(m_nXDim);
        auto at = [&](int x, int y) -> unsigned char& { return lpMask[size_t(y) * w + x]; };
        for (int y = rc.top + 1; y < rc.bottom; ++y)
            for (int x = rc.left + 1; x < rc.right; ++x)
                if (at(x, y) == 255 &&
                    (at(x, y - 1) == 0 || at(x - 1, y) == 0 || at(x + 1, y) == 0 || at(x, y + 1) == 0))
                {
                    // Marking while scanning does not disturb later tests, since they look for
                    // neighbours equal to 0 and 128 is not 0.
                    at(x, y) = 128;
                    pts.emplace_back(x, y);
                }
        // Interior pixels on the rectangle's rim become outline whatever lies beyond it, so a
        // rectangle that cuts through a selection gets an outline along the cut. Corners are
        // visited twice but collected once, as the first visit changes them to 128.
        auto edge = [&](int x, int y)
        {
            if (at(x, y) != 255) return;
            at(x, y) = 128;
            pts.emplace_back(x, y);
        };
        for (int y = rc.top; y <= rc.bottom; ++y)
        {
            edge(rc.left, y);
            edge(rc.right, y);
        }
        for (int x = rc.left; x <= rc.right; ++x)
        {
            edge(x, rc.top);
            edge(x, rc.bottom);
        }
    }
    if (lpTarget) lpTarget->SetPoints(pts);
}

// Only outline bytes are looked at, so the border must be marked before this call. Without any,
// the rectangle stays the whole image and the result is false; outline pixels at (3,2) and (7,5)
// alone give 3, 2, 7, 5.
bool MCRegion::FindOuterRect(const unsigned char* lpMask)
{
    m_rcOuter = ImageRect();
    if (!lpMask) return false;
    int l = m_nXDim, t = m_nYDim, r = -1, b = -1;
    for (int y = 0; y < m_nYDim; ++y)
    {
        const unsigned char* row = lpMask + size_t(y) * m_nXDim;
        for (int x = 0; x < m_nXDim; ++x)
            if (row[x] == 128)
            {
                l = std::min(l, x), r = std::max(r, x);
                t = std::min(t, y), b = std::max(b, y);
            }
    }
    if (r < 0) return false;
    m_rcOuter = CRect(l, t, r, b);
    return true;
}

// Counts interior and outline pixels of the own mask inside m_rcOuter only. The rectangle must be
// up to date, or selected pixels beyond it are missed.
bool MCRegion::SetPixelNumber()
{
    m_nPixels = 0;
    CRect rc = m_rcOuter;
    if (m_lpImage && ClipToMask(rc, m_nXDim, m_nYDim))
        for (int y = rc.top; y <= rc.bottom; ++y)
            for (int x = rc.left; x <= rc.right; ++x)
            {
                const unsigned char b = m_lpImage[size_t(y) * m_nXDim + x];
                m_nPixels += b == 255 || b == 128;
            }
    return m_nPixels != 0;
}

void MCRegion::FindExpandedBorder(unsigned char* lpMask, MCRegion* lpTarget, const CRect& rect) const
{
    CRect rc = rect;
    if (!lpMask || !ClipToMask(rc, m_nXDim, m_nYDim)) return;
    const size_t w = size_t(m_nXDim);
    auto at = [&](int x, int y) -> unsigned char& { return lpMask[size_t(y) * w + x]; };
    auto border = [&](int x, int y) { return rc.PtInRect(CPoint(x, y)) && at(x, y) == 128; };
    // Grows by one pixel in all eight directions. New pixels get 255, not 128, so that they do not
    // trigger further growth within the same pass. Growth stops at rc, which therefore needs a
    // margin around the selection.
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x)
            if (at(x, y) == 0 && (border(x, y - 1) || border(x - 1, y) || border(x + 1, y) ||
                                  border(x, y + 1) || border(x - 1, y - 1) || border(x + 1, y - 1) ||
                                  border(x - 1, y + 1) || border(x + 1, y + 1)))
                at(x, y) = 255;
    ClearBorder(lpMask, rc);
    if (!lpTarget) return;
    // The old outline has just become interior, so the new rim can be found. The count comes from
    // lpTarget's own mask rather than from lpMask, so it matches only if lpMask is that mask.
    lpTarget->RefindBorder(lpMask, lpTarget, rc);
    lpTarget->FindOuterRect(lpMask);
    lpTarget->SetPixelNumber();
}

// --- ray sweeps ---------------------------------------------------------------------------------------

namespace
{
// The pixels of a straight walk from (x0, y0) to (x1, y1), ends included; stops when fn returns false.
template <class Fn> void Walk(int x0, int y0, int x1, int y1, Fn fn)
{
    const int dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int n = xMajor ? std::abs(dx) : std::abs(dy);
    const int m = xMajor ? std::abs(dy) : std::abs(dx);
    for (int i = 0; i <= n; ++i)
    {
        int t;
        if (xMajor)
            t = int(double(float(i) * (float(m) / float(n))) + 0.5);
        else
            t = m == 0 ? 0 : int(double(float(i) / (float(n) / float(m))) + 0.5);
        if (t > m) break;
        const int x = xMajor ? x0 + i * Sign(dx) : x0 + t * Sign(dx);
        const int y = xMajor ? y0 + t * Sign(dy) : y0 + i * Sign(dy);
        if (!fn(i, n, xMajor, x, y)) break;
    }
}
} // namespace

// Marks pixels with 64 along the ray until it meets an empty pixel or leaves the image. Any
// nonzero value is overwritten, outline included; pixels marked by earlier rays do not stop later
// ones.
void MCRegion::NextPoint(unsigned char* lpMask, int x0, int y0, int x1, int y1) const
{
    if (!lpMask) return;
    const CRect image = ImageRect();
    Walk(x0, y0, x1, y1,
         [&](int, int, bool, int x, int y)
         {
             if (!image.PtInRect(CPoint(x, y))) return false;
             unsigned char& b = lpMask[size_t(y) * m_nXDim + x];
             if (b == 0) return false;
             b = 64;
             return true;
         });
}

// Sends a ray to each pixel on the four image edges, so the pixels marked 64 are those reached
// from (x, y) without crossing an empty one. If the start pixel is empty, nothing is marked.
bool MCRegion::Rotate(unsigned char* lpMask, int x, int y) const
{
    if (!lpMask) return false;
    for (int k = 0; k < m_nXDim; ++k)
        NextPoint(lpMask, x, y, k, 0);
    for (int k = 0; k < m_nYDim; ++k)
        NextPoint(lpMask, x, y, m_nXDim - 1, k);
    for (int k = m_nXDim - 1; k >= 0; --k)
        NextPoint(lpMask, x, y, k, m_nYDim - 1);
    for (int k = m_nYDim - 1; k >= 0; --k)
        NextPoint(lpMask, x, y, 0, k);
    return true;
}

// Clears pixels equal to nValue along the ray and stops at the outline. Pixels with other values
// stay as they are and do not block the ray.
void MCRegion::NextPointInv(unsigned char* lpMask, int nValue, int x0, int y0, int x1, int y1) const
{
    if (!lpMask) return;
    const CRect image = ImageRect();
    auto at = [&](int x, int y)
    { return image.PtInRect(CPoint(x, y)) ? lpMask[size_t(y) * m_nXDim + x] : 0; };
    Walk(x0, y0, x1, y1,
         [&](int i, int n, bool xMajor, int x, int y)
         {
             if (!image.PtInRect(CPoint(x, y))) return false;
             unsigned char& b = lpMask[size_t(y) * m_nXDim + x];
             if (b == 128) return false;
             // Stop where the walk would slip diagonally between two border pixels.
             const bool increasing = xMajor ? x1 > x0 : y1 > y0;
             if (n > 0)
             {
                 // The pixel one step back on the longer axis is checked: going from (4,4) to
                 // (5,5) with x as that axis, an outline pixel at (4,5) ends the walk before (5,5)
                 // is cleared. On a straight step that pixel was already passed, so it cannot be
                 // 128.
                 if (increasing && i >= 1 && (xMajor ? at(x - 1, y) : at(x, y - 1)) == 128) return false;
                 if (!increasing && i <= n - 1 && (xMajor ? at(x + 1, y) : at(x, y + 1)) == 128) return false;
             }
             if (b == nValue) b = 0;
             return true;
         });
}

// Erases marks of 64, the value NextPoint writes, that are reachable from (x, y) without meeting
// the outline. Rays aim at m_rcOuter rather than the image edges, so the rectangle has to be set
// first.
bool MCRegion::RotateInv(unsigned char* lpMask, int x, int y) const
{
    if (!lpMask) return false;
    const CRect& r = m_rcOuter;
    for (int k = r.left; k <= r.right - 1; ++k)
        NextPointInv(lpMask, 64, x, y, k, r.top);
    for (int k = r.top; k <= r.bottom - 1; ++k)
        NextPointInv(lpMask, 64, x, y, r.right - 1, k);
    for (int k = r.right - 1; k >= r.left; --k)
        NextPointInv(lpMask, 64, x, y, k, r.bottom - 1);
    for (int k = r.bottom - 1; k >= r.top; --k)
        NextPointInv(lpMask, 64, x, y, r.left, k);
    return true;
}

// --- seed search --------------------------------------------------------------------------------------

int MCRegion::GetRegionPointCount(const unsigned char* lpMask, CRect rc) const
{
    int count = 0;
    for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, m_nYDim); ++y)
        for (int x = std::max(rc.left, 0); x < std::min(rc.right, m_nXDim); ++x)
            count += IsInsideRegion(lpMask, x, y);
    return count;
}

// Finds the first pixel, row by row, whose full 3 x 3 block is interior in both masks. The scan
// starts one pixel in and ends two before the exclusive right and bottom, so that the block stays
// inside the rectangle and the image.
bool MCRegion::GetRegionPoint(const unsigned char* lpMask, CRect rc, CPoint& pt) const
{
    for (int y = std::max(rc.top + 1, 1); y <= std::min(rc.bottom - 2, m_nYDim - 2); ++y)
        for (int x = std::max(rc.left + 1, 1); x <= std::min(rc.right - 2, m_nXDim - 2); ++x)
        {
            if (!IsInsideRegion(x, y)) continue;
            bool block = true;
            for (int j = -1; j <= 1 && block; ++j)
                for (int i = -1; i <= 1 && block; ++i)
                    block = IsInsideRegion(lpMask, x + i, y + j);
            if (block)
            {
                pt = CPoint(x, y);
                return true;
            }
        }
    // Without a block the answer tells whether pt already held a point on entry, so callers have
    // to set it to (-1, -1) to get false for a failed search.
    return pt.x != -1 && pt.y != -1;
}

bool MCRegion::GetRegionPoint(const unsigned char* lpMask, CPoint& pt)
{
    pt = CPoint(-1, -1);
    const CRect& o = m_rcOuter;
    const int w = o.right - o.left, h = o.bottom - o.top;
    bool found;
    if (w <= 9)
        found = GetRegionPoint(lpMask, o, pt);
    else
    {
        // Only the middle 3 x 3 cells are compared, which keeps the seed away from the rim. For w
        // = 52, cw is 10 and ox is 1, so the columns start 11, 21 and 31 pixels from the left.
        const int cw = w / 5, ch = h / 5, ox = (w - 5 * cw) / 2, oy = (h - 5 * ch) / 2;
        CRect best;
        int bestCount = -1;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
            {
                // The cells of a 5 x 5 grid centred on the rectangle; every cell keeps the full size.
                const CRect cell(o.left + ox + c * cw, o.top + oy + r * ch, o.left + ox + (c + 1) * cw,
                                 o.top + oy + (r + 1) * ch);
                const int count = GetRegionPointCount(lpMask, cell);
                // On a tie the earlier cell stays. Starting from -1 makes the first cell the
                // choice even when no pixel is shared.
                if (count > bestCount) bestCount = count, best = cell;
            }
        found = GetRegionPoint(lpMask, best, pt);
    }
    // The click point is stored on failure too, and is then (-1, -1).
    m_ptClick = pt;
    return found;
}
