// Set operations of a selection with polygons, rectangles, discs, ellipses, wand areas and picker masks.
#include "MCRegion.h"
#include "MCRegionDetail.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace mcregion;

namespace
{
// Clamps while still 64-bit, so that narrowing to int cannot wrap.
int ClampInt(int64_t v, int lo, int hi)
{
    return int(std::clamp<int64_t>(v, lo, hi));
}

// Clears to 0 every unclassified cell (64) of the box that its corners reach through others, four
// ways: what stays at 64 lies inside an outline (128).
void FloodFromCorners(unsigned char* mask, int stride, const CRect& box)
{
    // An explicit stack rather than recursion, so a large area cannot exhaust the call stack.
    std::vector<int> stack;
    auto push = [&](int x, int y)
    {
        if (!box.PtInRect(CPoint(x, y))) return;
        unsigned char& v = mask[size_t(y) * stride + x];
        if (v != 64) return;
        // Cleared before it is stacked, so a cell enters the stack at most once.
        v = 0;
        stack.push_back(y * stride + x);
    };
    // A corner that is part of the outline is ignored by push; the other corners can still start
    // the flood.
    push(box.left, box.top);
    push(box.left, box.bottom);
    push(box.right, box.top);
    push(box.right, box.bottom);
    while (!stack.empty())
    {
        const int k = stack.back();
        stack.pop_back();
        const int x = k % stride, y = k / stride;
        push(x, y - 1);
        push(x - 1, y);
        push(x + 1, y);
        push(x, y + 1);
    }
}

// The step the three combinations share: both masks' image borders cleared, then `rule(mask, shape)`
// for each pixel of the normalised box.
template <class Rule>
void CombineMasks(const MCRegion& region, unsigned char* lpMask, unsigned char* lpShape, const CRect& rect,
                  Rule rule)
{
    if (!lpMask || !lpShape) return;
    const CRect whole(0, 0, region.GetXDim() - 1, region.GetYDim() - 1);
    // Clearing covers the whole image, while the rule below runs in the box alone. Mask pixels
    // outside the box never reach the rule.
    region.ClearBorder(lpMask, whole);
    region.ClearBorder(lpShape, whole);
    // A copy, because NormalizeRect changes its argument and the caller's rectangle is const.
    CRect rc = rect;
    region.NormalizeRect(rc);
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x)
        {
            const size_t k = size_t(y) * region.GetXDim() + x;
            rule(lpMask[k], lpShape[k]);
        }
}
} // namespace

// Orders the corners, then clamps them into the image. On a 100 pixel wide image, left 120 and
// right -5 become 0 and 99; a rectangle wholly to the right, 150..200, collapses to 99..99. A
// dimension of 0 gives coordinate 0.
void MCRegion::NormalizeRect(CRect& rc) const
{
    if (rc.right < rc.left) std::swap(rc.left, rc.right);
    if (rc.bottom < rc.top) std::swap(rc.top, rc.bottom);
    const int w = std::max(m_nXDim - 1, 0), h = std::max(m_nYDim - 1, 0);
    rc.left = std::clamp(rc.left, 0, w);
    rc.right = std::clamp(rc.right, 0, w);
    rc.top = std::clamp(rc.top, 0, h);
    rc.bottom = std::clamp(rc.bottom, 0, h);
}

// Expects a normalised rectangle and a mask of full image size, since the writes are not
// bounds-checked.
void MCRegion::DrawRect(Shape& shape, const CRect& rc) const
{
    const size_t w = size_t(m_nXDim);
    unsigned char* m = shape.mask.get();
    auto mark = [&](int x, int y)
    {
        m[size_t(y) * w + x] = 128;
        shape.points.emplace_back(x, y);
    };
    // Clockwise from the top left. Each side includes both its ends, so corners are listed twice:
    // a 4 by 3 rectangle gives 14 points for 10 border pixels.
    for (int x = rc.left; x <= rc.right; ++x)
        mark(x, rc.top);
    for (int y = rc.top; y <= rc.bottom; ++y)
        mark(rc.right, y);
    for (int x = rc.right; x >= rc.left; --x)
        mark(x, rc.bottom);
    for (int y = rc.bottom; y >= rc.top; --y)
        mark(rc.left, y);
    // Starts one pixel in on each side, so a rectangle two pixels wide or high has no interior.
    for (int y = rc.top + 1; y < rc.bottom; ++y)
        for (int x = rc.left + 1; x < rc.right; ++x)
            m[size_t(y) * w + x] = 255;
    shape.rect = rc;
    shape.empty = false;
}

// Discs and ellipses are drawn by straight walks outward from the centre, first along columns, then
// along rows; each walk marks the first ring pixel it meets and stops there. rx, ry give the clip
// rectangle; a disc tests rounded distances against rx - 1, an ellipse its normalised distance with
// semi-axes ax, ay. A zero semi-axis leaves the one-pixel line along the other axis, all of it border.
bool MCRegion::DrawRound(Shape& shape, int cx, int cy, int rx, int ry, bool bDisc, double ax, double ay) const
{
    // 64-bit, so that centre plus or minus radius cannot overflow before it is clipped to the
    // image.
    const int64_t w = m_nXDim, h = m_nYDim;
    CRect c(ClampInt(std::max<int64_t>(int64_t(cx) - rx, 0), INT32_MIN, INT32_MAX),
            ClampInt(std::max<int64_t>(int64_t(cy) - ry, 0), INT32_MIN, INT32_MAX),
            ClampInt(std::min<int64_t>(int64_t(cx) + rx, w - 1), INT32_MIN, INT32_MAX),
            ClampInt(std::min<int64_t>(int64_t(cy) + ry, h - 1), INT32_MIN, INT32_MAX));
    shape.rect = c;
    // Entirely off the image: the mask is untouched and shape.empty keeps its initial true.
    if (c.left > c.right || c.top > c.bottom) return false;
    const bool degenerate = !bDisc && (ax == 0 || ay == 0);
    const double a = double(rx) - 1;
    // 0 neither, 1 inside, 2 on the ring
    auto classify = [&](int x, int y) -> int
    {
        const double dx = double(x) - cx, dy = double(y) - cy;
        if (bDisc)
        {
            // Distance rounded to the nearest integer. For radius 5 the ring is at 4: offset (3,
            // 1) gives 3.16, rounded to 3 and inside, while (3, 2) gives 3.61, rounded to 4 and on
            // the ring.
            const double d = std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5);
            return d < a ? 1 : d == a ? 2 : 0;
        }
        auto term = [](double d, double axis)
        {
            // Avoids 0/0 on the axis and puts everything off it infinitely far out, which leaves
            // just the line.
            if (axis == 0) return d == 0 ? 0.0 : std::numeric_limits<double>::infinity();
            return d * d / (axis * axis);
        };
        // With semi-axes 10 and 5, offset (9, 2) gives 0.81 + 0.16 = 0.97 and is inside; (10, 0)
        // gives 1 and is on the ring; (9, 3) gives 1.17 and is outside.
        const double q = term(dx, ax) + term(dy, ay);
        // With both axes zero the centre is the whole shape. It would otherwise count as inside,
        // since 0 < 1.
        if (degenerate && q == 0 && ax == 0 && ay == 0) return 2;
        return q < 1.0 ? 1 : (q >= 1.0 && q < 1.02) ? 2 : 0;
    };
    unsigned char* m = shape.mask.get();
    bool drawn = false;
    // Returns whether the walk goes on. A pixel that is neither inside nor on the ring does not
    // stop it, so such a walk runs on to the clip rectangle.
    auto visit = [&](int x, int y) -> bool
    {
        const int k = classify(x, y);
        if (k == 0) return true;
        unsigned char& b = m[size_t(y) * size_t(w) + x];
        drawn = true;
        // An inside pixel on the clip rectangle becomes border, which closes the outline where the
        // image edge cuts the shape. The walk still continues past it.
        const bool strict = c.left < x && x < c.right && c.top < y && y < c.bottom;
        if (k == 1 && strict && !degenerate)
        {
            b = 255;
            return true;
        }
        b = 128;
        // Column and row walks overlap, so a border pixel can be listed more than once. Its class
        // depends on position alone, so a later visit writes the same value again.
        shape.points.emplace_back(x, y);
        return k == 1;
    };
    // Walks up and then down from the centre row. The start is clamped to the clip rectangle; with
    // the centre above or below it, just one of the two loops runs.
    auto column = [&](int x)
    {
        for (int y = std::min(cy, c.bottom); y >= c.top; --y)
            if (!visit(x, y)) break;
        for (int y = std::max(cy, c.top); y <= c.bottom && cy <= c.bottom; ++y)
            if (y >= cy && !visit(x, y)) break;
    };
    auto row = [&](int y)
    {
        for (int x = std::min(cx, c.right); x >= c.left; --x)
            if (!visit(x, y)) break;
        for (int x = std::max(cx, c.left); x <= c.right && cx <= c.right; ++x)
            if (x >= cx && !visit(x, y)) break;
    };
    if (cx >= c.left)
        for (int x = std::min(cx, c.right); x >= c.left; --x)
            column(x);
    if (c.right >= cx)
        for (int x = std::max(cx, c.left); x <= c.right; ++x)
            column(x);
    // The row pass reaches ring pixels that the column pass stopped short of. For a disc of radius
    // 5, column 4 stops at offset (4, 0), and row 1 then finds (4, 1).
    if (cy >= c.top)
        for (int y = std::min(cy, c.bottom); y >= c.top; --y)
            row(y);
    if (cy <= c.bottom)
        for (int y = std::max(cy, c.top); y <= c.bottom; ++y)
            row(y);
    shape.empty = !drawn;
    return drawn;
}

// The pixels enclosed by the polygon's outline points, the outline included; a hole-free selection
// whose outside is the 4-connected background reached from beyond the outline.
bool MCRegion::DrawPolygon(Shape& shape, MCRegion* lpPolygon) const
{
    const int w = m_nXDim, h = m_nYDim;
    shape.rect = ImageRect();
    if (!lpPolygon || !lpPolygon->m_lpPoint || lpPolygon->m_nPointsNum <= 0 || w <= 0 || h <= 0)
    {
        // No mask is allocated on this path, so callers that go on to combine supply a zeroed one.
        shape.empty = true;
        return false;
    }
    // Clamps the argument's own points in place, so the polygon passed in may be changed. The same
    // pass collects their bounding box, starting from inverted limits so that the first point sets
    // all four sides.
    CPoint* pts = lpPolygon->m_lpPoint;
    int l = w, t = h, r = -1, b = -1;
    for (int k = 0; k < lpPolygon->m_nPointsNum; ++k)
    {
        pts[k].x = std::clamp(pts[k].x, 0, w - 1);
        pts[k].y = std::clamp(pts[k].y, 0, h - 1);
        l = std::min(l, pts[k].x), r = std::max(r, pts[k].x);
        t = std::min(t, pts[k].y), b = std::max(b, pts[k].y);
    }
    // A two-pixel margin keeps the outside connected all round the outline.
    const int pw = w + 4, ph = h + 4;
    std::vector<unsigned char> pad(size_t(pw) * ph, 64);
    for (int k = 0; k < lpPolygon->m_nPointsNum; ++k)
        pad[size_t(pts[k].y + 2) * pw + pts[k].x + 2] = 128;
    // The outline's box in padded coordinates, widened by 2.
    FloodFromCorners(pad.data(), pw, CRect(l, t, r + 4, b + 4));
    // What the flood did not reach, outline and enclosed cells alike, becomes 255. As the flood
    // moves in four directions, an outline whose points touch only diagonally still holds it back.
    shape.mask = AllocMask(MaskSize(), 0);
    unsigned char* m = shape.mask.get();
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            m[size_t(y) * w + x] = pad[size_t(y + 2) * pw + x + 2] ? 255 : 0;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
        {
            unsigned char& v = m[size_t(y) * w + x];
            if (v != 255) continue;
            // Tested first, so that the neighbour reads after it stay inside the mask. Those reads
            // compare with 0 alone, so pixels already turned to 128 in this pass still count as
            // filled.
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (edge || !m[size_t(y - 1) * w + x] || !m[size_t(y + 1) * w + x] || !m[size_t(y) * w + x - 1] ||
                !m[size_t(y) * w + x + 1])
                v = 128;
        }
    shape.rect = CRect(l, t, r, b);
    shape.empty = false;
    return true;
}

void MCRegion::FindBorderInv(unsigned char* lpMask) const
{
    // Stand-alone form on a mask of 64 (unclassified) and 128 (outline) within m_rcOuter.
    if (!lpMask) return;
    CRect rp = m_rcOuter;
    const int w = m_nXDim;
    // A rectangle that is inverted or leaves the image returns with the mask unchanged.
    if (rp.left < 0 || rp.top < 0 || rp.right >= m_nXDim || rp.bottom >= m_nYDim || rp.left > rp.right ||
        rp.top > rp.bottom)
        return;
    // Reached cells become 0. Outline and enclosed cells are then merged into 255, and the pass
    // after that marks as 128 those with an empty neighbour on one of four sides.
    FloodFromCorners(lpMask, w, rp);
    auto at = [&](int x, int y) -> unsigned char& { return lpMask[size_t(y) * w + x]; };
    for (int y = rp.top; y <= rp.bottom; ++y)
        for (int x = rp.left; x <= rp.right; ++x)
            if (at(x, y) == 128 || at(x, y) == 64) at(x, y) = 255;
    // Skips the rectangle's own edge, where a neighbour could lie outside the mask; those pixels
    // keep 255.
    for (int y = rp.top + 1; y < rp.bottom; ++y)
        for (int x = rp.left + 1; x < rp.right; ++x)
            if (at(x, y) == 255 && (!at(x, y - 1) || !at(x - 1, y) || !at(x + 1, y) || !at(x, y + 1)))
                at(x, y) = 128;
    // Cells outside the rectangle were never flooded, so their 64 is cleared here.
    for (size_t k = 0; k < MaskSize(); ++k)
        if (lpMask[k] == 64) lpMask[k] = 0;
}

// --- combinations -----------------------------------------------------------------------------------

void MCRegion::AddArrays(unsigned char* lpMask, unsigned char* lpShape, const CRect& rect) const
{
    CombineMasks(*this, lpMask, lpShape, rect,
                 [](unsigned char& mask, unsigned char shape)
                 {
                     // A shape pixel of 255 selects. Where the shape is 0, a mask pixel stays
                     // selected only if it is already 255, and other values drop to 0.
                     if (shape == 255)
                         mask = 255;
                     else if (shape == 0 && mask != 255)
                         mask = 0;
                 });
}

// Outside rect nothing is cleared, so a true intersection needs the whole image as rect, which is
// what CombineShape passes.
void MCRegion::IntersectArrays(unsigned char* lpMask, unsigned char* lpShape, const CRect& rect) const
{
    CombineMasks(*this, lpMask, lpShape, rect,
                 [](unsigned char& mask, unsigned char shape)
                 { mask = mask == 255 && shape == 255 ? 255 : 0; });
}

void MCRegion::SubArrays(unsigned char* lpMask, unsigned char* lpShape, const CRect& rect) const
{
    CombineMasks(*this, lpMask, lpShape, rect,
                 [](unsigned char& mask, unsigned char shape)
                 {
                     if (shape == 255) mask = 0;
                 });
}

// Scans m_rcOuter only, so that rectangle must already enclose the mask's border. The points come
// out row by row, not in order along the outline.
void MCRegion::CollectBorder(std::vector<CPoint>& points) const
{
    points.clear();
    CRect rc = m_rcOuter;
    NormalizeRect(rc);
    if (!m_lpImage) return;
    for (int y = rc.top; y <= rc.bottom; ++y)
        for (int x = rc.left; x <= rc.right; ++x)
            if (m_lpImage[size_t(y) * m_nXDim + x] == 128) points.emplace_back(x, y);
}

// The common end of the set operations: bounds, pixel count, then the history step. The step comes
// last, so that a selection which turned out empty is already deleted when it is recorded.
void MCRegion::Finish()
{
    FindOuterRect(m_lpImage);
    if (!SetPixelNumber()) Delete();
    AddToUndoBuffer();
}

// Add, Intersect or Sub of a drawn shape; bKeepOutline: a region without a mask takes the shape's own
// point list (rectangles, discs, ellipses, picker results) rather than its border scanned row by row.
void MCRegion::CombineShape(Op op, Shape& shape, bool bKeepOutline)
{
    const CRect whole = ImageRect();
    // An empty shape may carry no usable rectangle, so the whole image stands in for it.
    const CRect rc = shape.empty ? whole : shape.rect;
    // CollectBorder reads m_rcOuter, so it is set before the branch that adopts the shape.
    // FindOuterRect later replaces it with the real bounds.
    m_rcOuter = rc;
    if (m_lpImage)
    {
        // Add and Sub change nothing outside the shape, so its rectangle is enough. Intersect has
        // to clear everything outside the shape and therefore covers the whole image.
        if (op == Op::Add)
            AddArrays(m_lpImage, shape.mask.get(), rc);
        else if (op == Op::Intersect)
            IntersectArrays(m_lpImage, shape.mask.get(), whole);
        else
            SubArrays(m_lpImage, shape.mask.get(), rc);
        shape.mask.reset();
        RefindBorder(m_lpImage, this, whole);
        FindOuterRect(m_lpImage);
    }
    else if (op == Op::Add)
    {
        // Without a mask, Add takes over the shape's buffer, and release passes its ownership to
        // m_lpImage. Intersect and Sub have nothing to work on here and leave the mask null, which
        // several callers answer with Delete.
        ClearRegionPoints();
        m_lpImage = shape.mask.release();
        if (bKeepOutline)
            SetPoints(shape.points);
        else
        {
            std::vector<CPoint> pts;
            CollectBorder(pts);
            SetPoints(pts);
        }
        m_nColor = 0;
    }
}

// --- polygons ---------------------------------------------------------------------------------------

void MCRegion::NewRegion(MCRegion* lpPolygon)
{
    if (!lpPolygon) return;
    // Runs before the polygon is read, so lpPolygon must be another object; Expand and AddInterior
    // pass a copy for this reason.
    Delete();
    Shape shape;
    // Four points or fewer build no selection, and the region stays empty.
    const bool enough = lpPolygon->m_lpPoint && lpPolygon->m_nPointsNum > 4;
    if (!enough)
        DrawPolygon(shape, lpPolygon); // clamps the argument's points whatever their number
    else if (DrawPolygon(shape, lpPolygon))
    {
        m_lpImage = shape.mask.release();
        m_rcOuter = shape.rect;
        std::vector<CPoint> pts;
        CollectBorder(pts);
        SetPoints(pts);
        m_ptClick = lpPolygon->m_ptClick;
        FindOuterRect(m_lpImage);
        if (!SetPixelNumber()) Delete();
    }
    // Reached on each path past the null check, so replacing a selection with nothing is a history
    // step too.
    AddToUndoBuffer();
}

void MCRegion::AddRegion(MCRegion* lpPolygon)
{
    if (!lpPolygon || m_nXDim <= 0 || m_nYDim <= 0) return;
    Shape shape;
    // CombineShape needs a real mask even for an empty polygon: a region without one would
    // otherwise adopt a null buffer. The zeroed mask adds nothing.
    if (!DrawPolygon(shape, lpPolygon)) shape.mask = AllocMask(MaskSize(), 0);
    CombineShape(Op::Add, shape, false);
    m_ptClick = lpPolygon->m_ptClick;
    Finish();
}

bool MCRegion::IntersectRegion(MCRegion* lpPolygon)
{
    // Returns before anything is drawn, so neither the click point nor the history changes.
    if (!lpPolygon || m_nPointsNum == 0) return false;
    Shape shape;
    if (!DrawPolygon(shape, lpPolygon))
    {
        // An empty polygon leaves the mask as it was.
        m_ptClick = lpPolygon->m_ptClick;
        if (!m_lpImage) Delete();
        Finish();
        return true;
    }
    CombineShape(Op::Intersect, shape, false);
    m_ptClick = lpPolygon->m_ptClick;
    Finish();
    return true;
}

bool MCRegion::SubRegion(MCRegion* lpPolygon)
{
    if (!lpPolygon || m_nPointsNum == 0) return false;
    Shape shape;
    // A zeroed mask removes nothing, so an empty polygon keeps the selected pixels and still sets
    // the click point and records a step.
    if (!DrawPolygon(shape, lpPolygon)) shape.mask = AllocMask(MaskSize(), 0);
    CombineShape(Op::Sub, shape, false);
    m_ptClick = lpPolygon->m_ptClick;
    Finish();
    return true;
}

// --- rectangles -------------------------------------------------------------------------------------

void MCRegion::NewRegion(CRect& rc)
{
    Delete();
    NormalizeRect(rc);
    // Checked after normalising, so a rectangle that lies wholly beyond one image edge has
    // collapsed to a line and is refused as well.
    if (rc.left != rc.right && rc.top != rc.bottom && m_nXDim > 0 && m_nYDim > 0)
    {
        Shape shape;
        shape.mask = AllocMask(MaskSize(), 0);
        DrawRect(shape, rc);
        m_lpImage = shape.mask.release();
        SetPoints(shape.points);
        m_rcOuter = rc;
        FindOuterRect(m_lpImage);
        // Half the extent is added to the near side: 10..21 gives 10 + 5 = 15. It uses the bounds
        // that FindOuterRect has just updated.
        m_ptClick = CPoint(m_rcOuter.left + (m_rcOuter.right - m_rcOuter.left) / 2,
                           m_rcOuter.top + (m_rcOuter.bottom - m_rcOuter.top) / 2);
        if (!SetPixelNumber()) Delete();
    }
    AddToUndoBuffer();
}

// Add, Intersect or Sub of a rectangle; the click goes to the middle of what the region then covers.
bool MCRegion::CombineRect(Op op, CRect& rc)
{
    Shape shape;
    shape.mask = AllocMask(MaskSize(), 0);
    // Must precede DrawRect, which writes without bounds checks. The caller's rectangle is changed
    // with it.
    NormalizeRect(rc);
    DrawRect(shape, rc);
    CombineShape(op, shape, true);
    // Refreshes m_rcOuter so that the click lands in the middle of the combined selection, not of
    // the rectangle just drawn.
    FindOuterRect(m_lpImage);
    m_ptClick = CPoint(m_rcOuter.left + (m_rcOuter.right - m_rcOuter.left) / 2,
                       m_rcOuter.top + (m_rcOuter.bottom - m_rcOuter.top) / 2);
    if (op != Op::Add && !m_lpImage) Delete();
    Finish();
    return true;
}

void MCRegion::AddRegion(CRect& rc)
{
    // A click without a drag gives a rectangle of no width or height: it adds nothing, and must not
    // throw away what the user had selected.
    if (rc.Width() == 0 || rc.Height() == 0 || m_nXDim <= 0 || m_nYDim <= 0) return;
    CombineRect(Op::Add, rc);
}

// The short circuit returns false without drawing when there is no outline, which leaves rc and
// the history as they were.
bool MCRegion::IntersectRegion(CRect& rc)
{
    return m_nPointsNum != 0 && CombineRect(Op::Intersect, rc);
}

bool MCRegion::SubRegion(CRect& rc)
{
    return m_nPointsNum != 0 && CombineRect(Op::Sub, rc);
}

// --- discs and ellipses -------------------------------------------------------------------------------

// A disc or an ellipse as the new selection, clicked at its centre; one that is not drawn (a disc below a
// radius of 2, an ellipse without both radii) leaves an empty mask.
#define QM_NEW_ROUND(Params, drawn, ...)                                                                     \
    void MCRegion::NewRegion Params                                                                          \
    {                                                                                                        \
        Delete();                                                                                            \
        if (m_nXDim <= 0 || m_nYDim <= 0)                                                                    \
        {                                                                                                    \
            AddToUndoBuffer();                                                                               \
            return;                                                                                          \
        }                                                                                                    \
        Shape shape;                                                                                         \
        shape.mask = AllocMask(MaskSize(), 0);                                                               \
        const bool draw = drawn;                                                                             \
        if (draw) DrawRound(shape, __VA_ARGS__);                                                             \
        m_lpImage = shape.mask.release();                                                                    \
        if (draw)                                                                                            \
        {                                                                                                    \
            SetPoints(shape.points);                                                                         \
            m_rcOuter = shape.rect;                                                                          \
            m_ptClick = CPoint(cx, cy);                                                                      \
            FindOuterRect(m_lpImage);                                                                        \
            if (!SetPixelNumber()) Delete();                                                                 \
        }                                                                                                    \
        AddToUndoBuffer();                                                                                   \
    }
// Away from the image edges, radius 2 gives a plus of five pixels: the centre at 255 and its four
// neighbours at 128. The ellipse uses its full radii as semi-axes here, unlike CombineRound.
QM_NEW_ROUND((int cx, int cy, int radius), radius >= 2, cx, cy, radius, radius, true, 0, 0)
QM_NEW_ROUND((int cx, int cy, int rx, int ry), rx > 0 && ry > 0, cx, cy, rx, ry, false, rx, ry)
#undef QM_NEW_ROUND

namespace
{
// Add, Intersect and Sub measure an ellipse one pixel inside its stated radii.
double InnerAxis(int r)
{
    // A radius of 1 becomes a zero axis, DrawRound's line case: radii 1 and 5 give axes 0 and 4,
    // so a column of nine pixels, all of them border.
    return double(r) - 1;
}
} // namespace

// Add, Intersect or Sub of a disc (bDisc, of radius rx) or an ellipse, clicked at its centre.
bool MCRegion::CombineRound(Op op, int cx, int cy, int rx, int ry, bool bDisc)
{
    Shape shape;
    // Zeroed up front, because DrawRound may draw nothing and CombineShape still needs a mask.
    shape.mask = AllocMask(MaskSize(), 0);
    if (bDisc)
        DrawRound(shape, cx, cy, rx, rx, true, 0, 0);
    else
        DrawRound(shape, cx, cy, rx, ry, false, InnerAxis(rx), InnerAxis(ry));
    CombineShape(op, shape, true);
    m_ptClick = CPoint(cx, cy);
    if (op != Op::Add && !m_lpImage) Delete();
    Finish();
    return true;
}

// There is no minimum radius as in NewRegion: for radius 1 the ring distance is 0, so the centre
// pixel alone is marked.
void MCRegion::AddRegion(int cx, int cy, int radius)
{
    if (m_nXDim > 0 && m_nYDim > 0) CombineRound(Op::Add, cx, cy, radius, radius, true);
}

void MCRegion::AddRegion(int cx, int cy, int rx, int ry)
{
    if (m_nXDim > 0 && m_nYDim > 0) CombineRound(Op::Add, cx, cy, rx, ry, false);
}

// False means there was no selection to narrow. True says that the operation ran, not that any
// pixel is left.
bool MCRegion::IntersectRegion(int cx, int cy, int radius)
{
    return m_nPointsNum != 0 && CombineRound(Op::Intersect, cx, cy, radius, radius, true);
}

bool MCRegion::IntersectRegion(int cx, int cy, int rx, int ry)
{
    return m_nPointsNum != 0 && CombineRound(Op::Intersect, cx, cy, rx, ry, false);
}

bool MCRegion::SubRegion(int cx, int cy, int radius)
{
    return m_nPointsNum != 0 && CombineRound(Op::Sub, cx, cy, radius, radius, true);
}

bool MCRegion::SubRegion(int cx, int cy, int rx, int ry)
{
    return m_nPointsNum != 0 && CombineRound(Op::Sub, cx, cy, rx, ry, false);
}

// --- magic wand and colour picker -----------------------------------------------------------------------

void MCRegion::FindBorder(unsigned char* lpWork, int nSeedX, int nSeedY) const
{
    const int w = m_nXDim, h = m_nYDim;
    if (!lpWork || w <= 0 || h <= 0) return;
    // A seed outside the image moves to the nearest edge pixel. If the seed pixel is not 255,
    // nothing is stacked and the mask ends up all 0.
    const int sx = std::clamp(nSeedX, 0, w - 1), sy = std::clamp(nSeedY, 0, h - 1);
    // The whole 8-connected area of the seed, also where it is joined only along the image's edge.
    std::vector<int> stack;
    auto push = [&](int x, int y)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        unsigned char& v = lpWork[size_t(y) * w + x];
        if (v != 255) return;
        // 64 marks a pixel as reached and keeps it from being stacked twice.
        v = 64;
        stack.push_back(y * w + x);
    };
    push(sx, sy);
    while (!stack.empty())
    {
        const int k = stack.back();
        stack.pop_back();
        const int x = k % w, y = k / w;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i || j) push(x + i, y + j);
    }
    // Candidates still at 255 belong to other areas and are dropped before borders are sought, so
    // that they cannot pass for filled neighbours.
    for (size_t k = 0; k < MaskSize(); ++k)
        if (lpWork[k] == 255) lpWork[k] = 0;
    auto at = [&](int x, int y) -> unsigned char& { return lpWork[size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (at(x, y) != 64) continue;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // The area grows in eight directions, but its border is judged by four neighbours.
            // Interior pixels stay at 64, which WandResult turns into 255.
            if (edge || !at(x, y - 1) || !at(x - 1, y) || !at(x + 1, y) || !at(x, y + 1)) at(x, y) = 128;
        }
}

namespace
{
// The caller's candidates as a working copy of 255 and 0 only.
MaskPtr Candidates(const unsigned char* lpMask, size_t bytes)
{
    // Reducing the input to two values matters because FindBorder uses 64 and 128 as its own
    // marks. The caller's mask is not modified.
    MaskPtr m = AllocMask(bytes, 0);
    for (size_t k = 0; k < bytes; ++k)
        m.get()[k] = lpMask[k] == 255 ? 255 : 0;
    return m;
}
} // namespace

// Clamps x and y through the references, so callers store the corrected seed as the click point.
// Both dimensions must be positive, or the clamp limits would be reversed; the callers check this.
bool MCRegion::WandResult(Shape& shape, const unsigned char* lpMask, int& x, int& y)
{
    x = std::clamp(x, 0, m_nXDim - 1);
    y = std::clamp(y, 0, m_nYDim - 1);
    shape.mask = Candidates(lpMask, MaskSize());
    unsigned char* m = shape.mask.get();
    FindBorder(m, x, y);
    shape.empty = !FindOuterRect(m);
    // FindOuterRect leaves its result in m_rcOuter, so this region's own bounds are overwritten
    // here. Callers restore them through CombineShape and Finish.
    shape.rect = m_rcOuter;
    if (!shape.empty)
        for (int yy = m_rcOuter.top; yy <= m_rcOuter.bottom; ++yy)
            for (int xx = m_rcOuter.left; xx <= m_rcOuter.right; ++xx)
                if (m[size_t(yy) * m_nXDim + xx] == 128) shape.points.emplace_back(xx, yy);
    for (size_t k = 0; k < MaskSize(); ++k)
        if (m[k] == 64) m[k] = 255;
    return !shape.empty;
}

// Unlike the wand there is no seed: each candidate pixel counts, whether or not it is connected to
// the others.
bool MCRegion::PickerResult(Shape& shape, const unsigned char* lpMask)
{
    shape.mask = Candidates(lpMask, MaskSize());
    // A temporary region receives the outline, so that this region's own points stay untouched
    // until the shape is combined. It needs the same dimensions, as the mask is indexed by them.
    MCRegion list;
    list.m_nXDim = m_nXDim;
    list.m_nYDim = m_nYDim;
    RefindBorder(shape.mask.get(), &list, ImageRect());
    if (list.m_lpPoint) shape.points.assign(list.m_lpPoint, list.m_lpPoint + list.m_nPointsNum);
    shape.empty = !FindOuterRect(shape.mask.get());
    shape.rect = m_rcOuter;
    return !shape.empty;
}

void MCRegion::NewMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY)
{
    if (!lpMask || m_nXDim <= 0 || m_nYDim <= 0) return;
    // Comes after the argument check, so a null mask keeps the old selection. It also comes before
    // lpMask is read, so that buffer must not be this region's own; SeparateAreas calls this on a
    // fresh region.
    Delete();
    Shape shape;
    int x = nSeedX, y = nSeedY;
    WandResult(shape, lpMask, x, y);
    m_lpImage = shape.mask.release();
    SetPoints(shape.points);
    m_ptClick = CPoint(x, y);
    Finish();
}

void MCRegion::AddMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY)
{
    if (!lpMask || m_nXDim <= 0 || m_nYDim <= 0) return;
    Shape shape;
    int x = nSeedX, y = nSeedY;
    // An empty result is not treated apart: its mask is all 0, so the combination adds no pixels,
    // yet the click point and the history still change.
    WandResult(shape, lpMask, x, y);
    CombineShape(Op::Add, shape, true);
    m_ptClick = CPoint(x, y);
    Finish();
}

// Intersect and Sub need a selection to work on, and one that leaves no mask leaves no selection.
bool MCRegion::NarrowByWand(Op op, const unsigned char* lpMask, int nSeedX, int nSeedY)
{
    if (!lpMask || m_nPointsNum == 0 || m_nXDim <= 0 || m_nYDim <= 0) return false;
    Shape shape;
    int x = nSeedX, y = nSeedY;
    WandResult(shape, lpMask, x, y);
    CombineShape(op, shape, true);
    m_ptClick = CPoint(x, y);
    // CombineShape leaves a missing mask missing for Intersect and Sub, so the leftover outline is
    // deleted before the step is recorded.
    if (!m_lpImage) Delete();
    Finish();
    return true;
}

bool MCRegion::IntersectMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY)
{
    return NarrowByWand(Op::Intersect, lpMask, nSeedX, nSeedY);
}

bool MCRegion::SubMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY)
{
    return NarrowByWand(Op::Sub, lpMask, nSeedX, nSeedY);
}

// The click point is not set from the picker, which has no seed pixel. A null mask returns before
// Delete and keeps the selection.
void MCRegion::NewColorPicker(const unsigned char* lpMask)
{
    if (!lpMask || m_nXDim <= 0 || m_nYDim <= 0) return;
    Delete();
    Shape shape;
    PickerResult(shape, lpMask);
    m_lpImage = shape.mask.release();
    SetPoints(shape.points);
    Finish();
}

void MCRegion::AddColorPicker(const unsigned char* lpMask)
{
    if (!lpMask || m_nXDim <= 0 || m_nYDim <= 0) return;
    Shape shape;
    PickerResult(shape, lpMask);
    // Passing true lets a region without a mask take the outline that PickerResult collected
    // instead of scanning the mask again.
    CombineShape(Op::Add, shape, true);
    Finish();
}

// As for the wand: Intersect and Sub need a selection, and one left without a mask ends.
bool MCRegion::NarrowByPicker(Op op, const unsigned char* lpMask)
{
    // Checked before PickerResult, which overwrites m_rcOuter, so a refused call leaves the bounds
    // alone.
    if (!lpMask || m_nPointsNum == 0 || m_nXDim <= 0 || m_nYDim <= 0) return false;
    Shape shape;
    PickerResult(shape, lpMask);
    CombineShape(op, shape, true);
    if (!m_lpImage) Delete();
    Finish();
    return true;
}

bool MCRegion::IntersectColorPicker(const unsigned char* lpMask)
{
    return NarrowByPicker(Op::Intersect, lpMask);
}

bool MCRegion::SubColorPicker(const unsigned char* lpMask)
{
    return NarrowByPicker(Op::Sub, lpMask);
}
