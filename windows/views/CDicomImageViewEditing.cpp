// The frames view's editing of finished measurements: dragging their points and labels, resizing and
// moving ROIs, and erasing what lies under the pointer.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "CRoiDrag.h"
#include "MouseTools.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Cuts towards zero, so a small drag to the left and an equal one to the right lose the same
// fraction.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Tests a square of 7 by 7 pixels around b, in the units of the points given. The callers here
// pass stored pixels, so at scale 2 the reach is about 6 pixels on the screen.
bool Near(CPoint a, CPoint b)
{
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
}

// The first item of a frame's list (nCount items, get(i) the i-th) with a line end near p (stored
// pixels), with that line and which end (0 first, 1 last) in pLine and nWhich; null when none is. An
// item or line that is missing is passed over.
template <class Get>
auto FindLineEnd(long long nCount, Get get, CPoint p, CLine*& pLine, int& nWhich) -> decltype(get(0))
{
    // The first match in list order wins, even if a later end is closer, and the first end wins if
    // both ends of a short line are near. pLine and nWhich are written just on a hit, so a miss
    // leaves the caller's earlier values standing.
    for (long long i = 0; i < nCount; ++i)
    {
        auto* pItem = get(i);
        for (unsigned long k = 0; pItem && k < pItem->GetLineCount(); ++k)
        {
            CLine* pCandidate = pItem->GetLine(k);
            if (!pCandidate) continue;
            const int nEnd = Near(p, pCandidate->GetFirstPoint())  ? 0
                             : Near(p, pCandidate->GetLastPoint()) ? 1
                                                                   : -1;
            if (nEnd < 0) continue;
            pLine = pCandidate;
            nWhich = nEnd;
            return pItem;
        }
    }
    return nullptr;
}

// Builds the label text that the hit test measures; 37.26 gives " 37.3° ". The spaces at both ends
// count towards the width. Widening byte by byte works because the formatted number is plain
// ASCII.
std::u16string DegreeLabel(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %.1f", value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer)) + u"\u00b0 ";
}
} // namespace

// ---------------------------------------------------------------- helpers

bool CDicomImageView::HoldsRoi(CDicomFrame* pFrame, const CRoi* pRoi)
{
    // The pointer was taken at the press; the frame's list may have changed since.
    if (!pFrame || !pRoi) return false;
    // Compares addresses and never reads through pRoi, so the pointer may be one whose ROI is
    // gone. The loop variable has to be a reference, as a copy would have an address of its own.
    for (const CRoi& roi : pFrame->GetRois())
        if (&roi == pRoi) return true;
    return false;
}

// Finds the frame under a press and accepts it under the tool that makes the item or under the
// move tool. nTile is filled in even when the result is null.
CDicomFrame* CDicomImageView::PressedFrame(CPoint pt, int nTool, int& nTile)
{
    nTile = GetTileAtPoint(pt);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!GetTileSeries(nTile) || !pFrame) return nullptr;
    if (g_nMouseTool != nTool && g_nMouseTool != TOOL_MOVE) return nullptr;
    return pFrame;
}

// Needs m_pHitLine to be set, which DragItemPoint checks before calling. The result is in stored
// pixels.
CPoint CDicomImageView::DraggedLineEnd(int nTile, CPoint pt)
{
    CPoint q = pt;
    ClientToImage(nTile, &q, true);
    // The end that stays put: with m_nChangedPoint 0 the first point is dragged, so the last one
    // is handed to ClipToImage as the fixed end.
    const CPoint other = m_nChangedPoint == 0 ? m_pHitLine->GetLastPoint() : m_pHitLine->GetFirstPoint();
    ClipToImage(nTile, other, &q);
    return q;
}

// Gives the whole drag since the press, not the step since the last move. m_ptStart must hold
// client coordinates here; the label drags keep an image point in it and so cannot use this
// function.
CPoint CDicomImageView::DragInStoredPixels(int nTile, CPoint pt, bool bRound)
{
    CTile* pTile = GetTileRecord(nTile);
    // A missing tile or a scale of zero or less counts as 1, which keeps the divisions below
    // defined.
    const double s = pTile && pTile->GetScale() > 0 ? pTile->GetScale() : 1.0;
    const PixelShape shape = GetTilePixelShape(nTile);
    // The pixel shape is divided out per axis, since stored pixels need not be square on the
    // screen. A drag of 7 pixels at scale 2 and shape 1 is 3.5 stored pixels, which gives 4 with
    // bRound and 3 without.
    const double dx = (pt.x - m_ptStart.x) / (s * shape.ScaleX());
    const double dy = (pt.y - m_ptStart.y) / (s * shape.ScaleY());
    return bRound ? CPoint(Trunc(dx + 0.5), Trunc(dy + 0.5)) : CPoint(Trunc(dx), Trunc(dy));
}

// Returns the index of the first angle hit by a line end or by its label, or -1. The index holds
// until the frame's list changes, so callers use it at once.
int CDicomImageView::GetCobbAngleAtPoint(int nTile, CPoint pt)
{
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CPoint q;
    if (!pFrame || !GetImagePoint(nTile, pt, q)) return -1;
    for (long long i = 0; i < pFrame->GetCobbAngleCount(); ++i)
    {
        const CCobbAngle* pCobb = pFrame->GetCobbAngle(i);
        if (!pCobb) continue;
        for (unsigned long k = 0; k < pCobb->GetLineCount(); ++k)
            if (const CLine* pLine = pCobb->GetLine(k))
                if (Near(q, pLine->GetFirstPoint()) || Near(q, pLine->GetLastPoint()))
                    return static_cast<int>(i);
        // The label is tested where it is drawn, as the hover test finds it, so that what that test
        // shows as hit is also what is erased or dragged.
        double phi = 0;
        // The label shows the smaller of the two angles between the lines, so 130 is tested as
        // 50.0. If no angle can be had, the line ends remain the one way to hit the item.
        if (pCobb->GetAngle(phi) && IsPointOnLabel(nTile, CPoint(pCobb->GetOffsetX(), pCobb->GetOffsetY()),
                                                   DegreeLabel(phi > 90 ? 180 - phi : phi), pt))
            return static_cast<int>(i);
    }
    return -1;
}

int CDicomImageView::GetPolylineAtPoint(int nTile, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CPoint q;
    if (!pSeries || !pFrame || !GetImagePoint(nTile, pt, q)) return -1;
    for (long long i = 0; i < pFrame->GetPolylineCount(); ++i)
    {
        CPolyline* pPoly = pFrame->GetPolyline(i);
        if (!pPoly) continue;
        for (unsigned long k = 0; k < pPoly->GetLineCount(); ++k)
            if (const CLine* pLine = pPoly->GetLine(k))
                if (Near(q, pLine->GetFirstPoint()) || Near(q, pLine->GetLastPoint()))
                    return static_cast<int>(i);
        // The length text is worked out anew for each polyline reached, because its width decides
        // how far the label extends. The line ends are tested first, which spares this step on a
        // hit.
        const CString text(pSeries->CalculatePolylineLength(GetTileFrame(nTile), pPoly));
        if (IsPointOnLabel(nTile, CPoint(pPoly->GetOffsetX(), pPoly->GetOffsetY()), text.str(), pt))
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- distance and angle points

bool CDicomImageView::MoveDistancePoint(int nKind, UINT, CPoint pt)
{
    // nKind 0 is the press, 1 a move, and any other value ends the drag. True tells the caller
    // that the event was taken. The press changes no drag state until it has found one of the two
    // points.
    if (nKind == 0)
    {
        int nTile = -1;
        CDicomFrame* pFrame = PressedFrame(pt, TOOL_DISTANCE, nTile);
        CPoint p;
        if (!pFrame || !IsPointOnDistancePoint(nTile, pt) || !GetImagePoint(nTile, pt, p)) return false;
        // Another kind of annotation may lie at the same place, so the type is checked before the
        // points are read as those of a distance.
        CAnnotation* pAnno = pFrame->GetAnnotation(p);
        if (!pAnno || pAnno->GetType() != _MANNOTATION::DISTANCE) return false;
        const CPoint off(pAnno->GetOffsetX(), pAnno->GetOffsetY());
        const CPoint P0 = pAnno->GetPoint(0), P1 = pAnno->GetPoint(1);
        // Points are stored relative to the offset while p is an image position, so the offset is
        // added for the test. m_ptFirst then keeps the fixed end and m_ptSecond the dragged one as
        // it was at the press, both without the offset.
        if (Near(p, CPoint(P0.x + off.x, P0.y + off.y)))
        {
            m_nChangedPoint = 0;
            m_ptFirst = P1;
            m_ptSecond = P0;
        }
        else if (Near(p, CPoint(P1.x + off.x, P1.y + off.y)))
        {
            m_nChangedPoint = 1;
            m_ptFirst = P0;
            m_ptSecond = P1;
        }
        else
            return false;
        m_pAnnotation = pAnno;
        m_ptStart = pt;
        m_bMoveDistancePoint = true;
        return true;
    }
    if (!m_bMoveDistancePoint) return false;
    // A move without an annotation falls through to the code below and ends the drag.
    if (nKind == 1 && m_pAnnotation)
    {
        DragChangedEnd(pt);
        UpdateTileImageSizes(false);
        return true;
    }
    // The annotation still belongs to the frame and already has its new point, so it is just let
    // go, not deleted. While m_pAnnotation points at it, GetTileAnnotations treats it as the one
    // being made.
    m_pAnnotation = nullptr;
    m_bMoveDistancePoint = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

// Needs m_pAnnotation and the state left by the press. It works in the active tile even when the
// pointer has moved over another one.
void CDicomImageView::DragChangedEnd(CPoint pt)
{
    const int nTile = GetActiveTile();
    const CPoint off(m_pAnnotation->GetOffsetX(), m_pAnnotation->GetOffsetY());
    const CPoint d = DragInStoredPixels(nTile, pt, true);
    // The whole drag is added to the point as it was at the press, so rounding does not build up
    // from move to move. With the point at (50,60), offset (10,0) and a drag of (5,-3), n is
    // (65,57), which is stored as (55,57) if clipping leaves it alone.
    CPoint n(m_ptSecond.x + off.x + d.x, m_ptSecond.y + off.y + d.y);
    // If clipping fails, the point keeps the place that the last successful move gave it.
    if (ClipToImage(nTile, CPoint(m_ptFirst.x + off.x, m_ptFirst.y + off.y), &n))
        m_pAnnotation->SetPoint(m_nChangedPoint, CPoint(n.x - off.x, n.y - off.y));
}

// Has the same three stages as the distance drag, but sets the dragged point to the pointer's
// image position instead of adding a drag distance.
bool CDicomImageView::MoveAnglePoint(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
        // Two tools make angles, one for each order of picking the vertex, so the single tool test
        // of PressedFrame does not fit here.
        if (g_nMouseTool != TOOL_ANGLE_VERTEX_FIRST && g_nMouseTool != TOOL_ANGLE_VERTEX_SECOND &&
            g_nMouseTool != TOOL_MOVE)
            return false;
        CPoint p;
        if (!IsPointOnAnglePoint(nTile, pt) || !GetImagePoint(nTile, pt, p)) return false;
        CAnnotation* pAnno = pFrame->GetAnnotation(p);
        if (!pAnno || pAnno->GetType() != _MANNOTATION::ANGLE) return false;
        m_ptFirst = pAnno->GetPoint(0);
        m_ptSecond = pAnno->GetPoint(1);
        m_ptThird = pAnno->GetPoint(2);
        // The points are compared as stored, with no offset added. Where two of them coincide, the
        // one with the lower index is taken.
        if (Near(p, m_ptFirst))
            m_nChangedPoint = 0;
        else if (Near(p, m_ptSecond))
            m_nChangedPoint = 1;
        else if (Near(p, m_ptThird))
            m_nChangedPoint = 2;
        else
            return false;
        m_pAnnotation = pAnno;
        m_ptStart = pt;
        m_bMoveAnglePoint = true;
        return true;
    }
    if (!m_bMoveAnglePoint) return false;
    if (nKind == 1 && m_pAnnotation)
    {
        const int nTile = GetActiveTile();
        CPoint q = pt;
        // Clamping keeps the dragged point within the image while the pointer is outside it.
        ClientToImageClamped(nTile, &q, true);
        CPoint points[3] = {m_ptFirst, m_ptSecond, m_ptThird};
        // The other two points are written back as they were at the press, so a move changes one
        // corner of the angle.
        if (m_nChangedPoint >= 0 && m_nChangedPoint < 3) points[m_nChangedPoint] = q;
        for (int k = 0; k < 3; ++k)
            m_pAnnotation->SetPoint(k, points[k]);
        UpdateTileImageSizes(false);
        return true;
    }
    m_pAnnotation = nullptr;
    m_bMoveAnglePoint = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

// ---------------------------------------------------------------- Cobb angles and polylines

bool CDicomImageView::MoveCobbAnglePoint(int nKind, UINT, CPoint pt)
{
    // The release puts the angle right again (its lines' order and its label) after the drag.
    const auto finish = [this](CCobbAngle& cobb, int nTile)
    {
        const CSize image = GetStoredImageSize(nTile);
        // Finalize may reorder the lines, so it has to run before the label is placed from the
        // result.
        cobb.Finalize(image.cx, image.cy);
        PlaceCobbAngleLabel(cobb, nTile, image.cx, true);
    };
    // The member pointers tell the shared code which hit test and which list to use. m_pHitLine
    // and m_nChangedPoint are shared with the polylines, so one such drag can run at a time.
    return DragItemPoint(nKind, pt, TOOL_COBB_ANGLE, &CDicomImageView::IsPointOnCobbAnglePoint,
                         &CDicomFrame::GetCobbAngleCount, &CDicomFrame::GetCobbAngle, finish, m_pHitCobbAngle,
                         m_bMoveCobbAnglePoint);
}

// A polyline needs no work at the release, hence the empty finish step.
bool CDicomImageView::MovePolylinePoint(int nKind, UINT, CPoint pt)
{
    return DragItemPoint(
        nKind, pt, TOOL_POLYLINE, &CDicomImageView::IsPointOnPolylinePoint, &CDicomFrame::GetPolylineCount,
        &CDicomFrame::GetPolyline, [](CPolyline&, int) {}, m_pHitPolyline, m_bMovePolylinePoint);
}

// The common drag of a line end for Cobb angles and polylines. The press finds item, line and end,
// each move changes the item in place, and the release calls finish and clears the state. pHit and
// bMoving are references to the view's own members, so they last between calls.
template <class Item, class Finish>
bool CDicomImageView::DragItemPoint(int nKind, CPoint pt, int nTool,
                                    bool (CDicomImageView::*isOnPoint)(int, CPoint),
                                    long long (CDicomFrame::*count)() const,
                                    Item* (CDicomFrame::*item)(long long) const, Finish finish, Item*& pHit,
                                    bool& bMoving)
{
    if (nKind == 0)
    {
        int nTile = -1;
        CDicomFrame* pFrame = PressedFrame(pt, nTool, nTile);
        CPoint p;
        // The point must pass the view's hit test and also turn into an image point, because the
        // search below compares stored pixels.
        if (!pFrame || !(this->*isOnPoint)(nTile, pt) || !GetImagePoint(nTile, pt, p)) return false;
        const auto get = [pFrame, item](long long i) { return (pFrame->*item)(i); };
        Item* pItem = FindLineEnd((pFrame->*count)(), get, p, m_pHitLine, m_nChangedPoint);
        if (!pItem) return false;
        pHit = pItem;
        bMoving = true;
        UpdateTileImageSizes(false);
        return true;
    }
    if (!bMoving) return false;
    const int nTile = GetActiveTile();
    if (nKind == 1 && pHit && m_pHitLine)
    {
        // The change goes through the item and not straight to the line, so the item can keep its
        // lines consistent.
        pHit->ModifyPoint(m_pHitLine, m_nChangedPoint, DraggedLineEnd(nTile, pt));
        UpdateTileImageSizes(false);
        return true;
    }
    // finish needs the item, so it runs before the pointers are cleared. The release's own
    // position is not used; the last move has already set the point.
    if (pHit) finish(*pHit, nTile);
    pHit = nullptr;
    m_pHitLine = nullptr;
    bMoving = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

// The common drag of a label. findLabel is called at the press alone and returns the item whose
// label was hit, or null.
template <class Item, class FindLabel>
bool CDicomImageView::DragItemLabel(int nKind, CPoint pt, int nTool, FindLabel findLabel, Item*& pHit,
                                    bool& bMoving)
{
    if (nKind == 0)
    {
        int nTile = -1;
        CDicomFrame* pFrame = PressedFrame(pt, nTool, nTile);
        Item* pItem = pFrame ? findLabel(nTile, *pFrame) : nullptr;
        // Here m_ptStart receives an image point, not the client point that the point drags store.
        if (!pItem || !GetImagePoint(nTile, pt, m_ptStart)) return false;
        pHit = pItem;
        bMoving = true;
        return true;
    }
    if (!bMoving) return false;
    if (nKind == 1 && pHit)
    {
        CPoint q = pt;
        ClientToImageClamped(GetActiveTile(), &q, true);
        // Each move adds the step since the last one. With offset 10 and start 40, a pointer at 46
        // gives offset 16 and start 46, and then 50 gives 20. Leaving m_ptStart unchanged would
        // add the first 6 again.
        pHit->SetOffsets(pHit->GetOffsetX() + q.x - m_ptStart.x, pHit->GetOffsetY() + q.y - m_ptStart.y);
        m_ptStart = q;
        UpdateTileImageSizes(false);
        return true;
    }
    pHit = nullptr;
    bMoving = false;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::MoveCobbAngleText(int nKind, UINT, CPoint pt)
{
    const auto findLabel = [this, pt](int nTile, CDicomFrame& frame) -> CCobbAngle*
    {
        // GetCobbAngleAtPoint accepts line ends as well, so this test comes first to keep presses
        // away from the label out of the label drag.
        if (!IsPointOnCobbAngleText(nTile, pt)) return nullptr;
        const int i = GetCobbAngleAtPoint(nTile, pt);
        return i >= 0 ? frame.GetCobbAngle(i) : nullptr;
    };
    return DragItemLabel(nKind, pt, TOOL_COBB_ANGLE, findLabel, m_pHitCobbAngle, m_bMoveCobbAngleText);
}

bool CDicomImageView::MovePolylineText(int nKind, UINT, CPoint pt)
{
    const auto findLabel = [this, pt](int nTile, CDicomFrame& frame) -> CPolyline*
    {
        if (!IsPointOnPolylineText(nTile, pt)) return nullptr;
        const int i = GetPolylineAtPoint(nTile, pt);
        return i >= 0 ? frame.GetPolyline(i) : nullptr;
    };
    // The point drag uses the same m_pHitPolyline; the separate flags tell which of the two drags
    // is running.
    return DragItemLabel(nKind, pt, TOOL_POLYLINE, findLabel, m_pHitPolyline, m_bMovePolylineText);
}

// ---------------------------------------------------------------- regions of interest

bool CDicomImageView::ChangeROI(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        if (!GetTileSeries(nTile)) return false;
        // Cleared first because the hit test reports the ROI through this member, and an old
        // pointer would look like a hit.
        m_pActiveRoi = nullptr;
        const int nCode = GetROIPartAtPoint(nTile, pt);
        m_nROIHit = nCode;
        if (!m_pActiveRoi || nCode == ROI_HIT_NONE)
        {
            m_pActiveRoi = nullptr;
            m_nROIHit = 0;
            return false;
        }
        // m_rcPrevROI keeps the rectangle as it was at the press, while m_rcChangeROI follows the
        // drag. The ROI itself is not touched until the release.
        m_rcChangeROI = m_rcPrevROI = m_pActiveRoi->GetROIRect();
        m_ptStart = pt;
        m_bChangeROITool = nCode != ROI_HIT_INSIDE;
        m_bMoveROITool = nCode == ROI_HIT_INSIDE;
        return true;
    }
    if (!m_bChangeROITool && !m_bMoveROITool) return false;
    const int nTile = GetActiveTile();
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    // Runs on every move and on the release, before the first read through m_pActiveRoi.
    if (!HoldsRoi(pFrame, m_pActiveRoi))
    {
        // The ROI went away under the drag (another view erased it): nothing left to change.
        m_pActiveRoi = nullptr;
        m_bChangeROITool = m_bMoveROITool = false;
        m_nROIHit = 0;
        UpdateTileImageSizes(false);
        return true;
    }
    // Read now because the release deletes the ROI before it needs to know the shape.
    const bool bRectangle = m_pActiveRoi->IsRectangle();
    if (nKind == 1)
    {
        // The whole drag is applied to the rectangle from the press, so the fractions cut off here
        // do not add up over many moves.
        const CPoint d = DragInStoredPixels(nTile, pt, false);
        const CSize image = GetStoredImageSize(nTile);
        const int W = image.cx, H = image.cy;
        long l = m_rcPrevROI.left, t = m_rcPrevROI.top, r = m_rcPrevROI.right, b = m_rcPrevROI.bottom;
        if (m_bChangeROITool)
        {
            const int code = m_nROIHit;
            // The codes run row by row: 2, 3, 4 along the top, 5 and 6 at the sides, 7, 8, 9 along
            // the bottom. A corner sets two flags, so code 4 drags the top and the right edge,
            // while code 3 drags the top alone.
            const bool top = code == 2 || code == 3 || code == 4,
                       bottom = code == 7 || code == 8 || code == 9;
            const bool left = code == 2 || code == 5 || code == 7,
                       right = code == 4 || code == 6 || code == 9;
            if (top) CRoiDrag::DragLowEdge(t, b, d.y, H, !bRectangle);
            if (bottom) CRoiDrag::DragHighEdge(t, b, d.y, H, !bRectangle);
            if (left) CRoiDrag::DragLowEdge(l, r, d.x, W, !bRectangle);
            if (right) CRoiDrag::DragHighEdge(l, r, d.x, W, !bRectangle);
        }
        else
        {
            // A move hands both edges of an axis to Shift together, along with the image's extent
            // on that axis.
            CRoiDrag::Shift(l, r, d.x, W);
            CRoiDrag::Shift(t, b, d.y, H);
        }
        m_rcChangeROI = CRect(int(l), int(t), int(r), int(b));
        UpdateTileImageSizes(false);
        return true;
    }

    // The release measures the ROI again where it now lies; it goes to the end of the frame's list.
    CRoi grabbed(*m_pActiveRoi);
    // DeleteRoi gets a copy, because the ROI that m_pActiveRoi points to goes away in this call.
    // The pointer is cleared straight after it for the same reason.
    pFrame->DeleteRoi(grabbed);
    m_pActiveRoi = nullptr;
    CDicomSeries* pSeries = GetTileSeries(nTile);
    const CRect rc = m_rcChangeROI;
    const unsigned long nFrame = static_cast<unsigned long>(GetTileFrame(nTile));
    if (pSeries && bRectangle)
        pSeries->CreateRoi(nFrame, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                           GetROITextPosition(pFrame, nTile, rc), true);
    else if (pSeries)
    {
        // An ellipse is created from its centre and whole radii, so an odd extent loses a pixel.
        // From left 20 to right 31, rx is 5, the centre is 25 and the shape spans 20 to 30. The
        // label is therefore placed for that smaller box and not for rc.
        const int rx = (rc.right - rc.left) / 2, ry = (rc.bottom - rc.top) / 2;
        const CPoint label =
            GetROITextPosition(pFrame, nTile, CRect(rc.left, rc.top, rc.left + 2 * rx, rc.top + 2 * ry));
        pSeries->CreateRoi(nFrame, rc.left + rx, rc.top + ry, rx, ry, label, false);
    }
    m_bChangeROITool = m_bMoveROITool = false;
    m_nROIHit = 0;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::MoveROIText(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        if (!GetTileSeries(nTile)) return false;
        // The hit test leaves the ROI it found in m_pActiveRoi, which the rest of the drag works
        // on.
        if (!IsPointOnROIText(nTile, pt) || !m_pActiveRoi) return false;
        GetImagePoint(nTile, pt, m_ptStart);
        m_bMoveROIText = true;
        return true;
    }
    if (!m_bMoveROIText) return false;
    const int nTile = GetActiveTile();
    // The ROI is looked up again at each move. If it has left the list, the move ends the drag
    // below without reading through the pointer.
    if (nKind == 1 && HoldsRoi(GetTileFrameObject(nTile), m_pActiveRoi))
    {
        CPoint q = pt;
        ClientToImageClamped(nTile, &q, true);
        // The label's position is the ROI's offset pair, which the label is drawn from.
        const int x = m_pActiveRoi->GetOffsetX() + q.x - m_ptStart.x;
        const int y = m_pActiveRoi->GetOffsetY() + q.y - m_ptStart.y;
        // Both records of the label's position get the same value, so they must be changed
        // together.
        m_pActiveRoi->SetOffsets(x, y);
        m_pActiveRoi->SetROITextPoint(CPoint(x, y));
        // The next move measures from here, since the offsets already contain this step.
        m_ptStart = q;
        UpdateTileImageSizes(false);
        return true;
    }
    m_pActiveRoi = nullptr;
    m_bMoveROIText = false;
    UpdateTileImageSizes(false);
    return true;
}

// Erases an ROI when a handle or its label is hit. It returns true for a press on any tile that
// has a series, even if nothing was erased.
bool CDicomImageView::EraseROI(CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    if (!GetTileSeries(nTile) || !GetTileRecord(nTile)) return false;
    m_pActiveRoi = nullptr;
    const int nCode = GetROIHandleAtPoint(nTile, pt);
    // The label is tested just when no handle was hit, so a handle's ROI in m_pActiveRoi is not
    // replaced by one whose label lies at the same place.
    const bool bHit =
        (nCode >= ROI_HIT_TOP_LEFT && nCode <= ROI_HIT_BOTTOM_RIGHT) || IsPointOnROIText(nTile, pt);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (bHit && HoldsRoi(pFrame, m_pActiveRoi))
    {
        // As in ChangeROI, a copy is passed because the listed ROI is destroyed by the call.
        CRoi grabbed(*m_pActiveRoi);
        pFrame->DeleteRoi(grabbed);
    }
    m_pActiveRoi = nullptr;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::EraseItem(int nKind, UINT, CPoint pt)
{
    // The release is reported as taken just when a press had switched the eraser on.
    if (nKind == 2)
    {
        const bool bWas = m_bEraser;
        m_bEraser = false;
        return bWas;
    }
    // Moves are ignored, so one press erases once however far the pointer is then dragged.
    if (nKind != 0) return false;
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!pSeries || !pFrame) return false;
    // Set before the hit tests, so the matching release is taken even when the press finds
    // nothing.
    m_bEraser = true;
    CPoint p;
    GetImagePoint(nTile, pt, p);
    // The order decides what goes where items overlap: annotations, then Cobb angles, then
    // polylines, then ROIs. One press reaches just one of these branches.
    if (IsPointOnText(nTile, pt) || IsPointOnArrow(nTile, pt) || IsPointOnDistance(nTile, pt) ||
        IsPointOnAngle(nTile, pt))
    {
        // Every copy with the same id goes, on the range too while the annotation switch is on.
        if (CAnnotation* pAnno = pFrame->GetAnnotation(p)) pSeries->DeleteAnnotation(pAnno->GetID());
    }
    else if (IsPointOnCobbAnglePoint(nTile, pt) || IsPointOnCobbAngleText(nTile, pt))
    {
        // The hit tests answer yes or no, so the index is looked up separately, and -1 must not
        // reach the delete call.
        if (const int i = GetCobbAngleAtPoint(nTile, pt); i >= 0) pFrame->DeleteCobbAngle(i);
    }
    else if (IsPointOnPolylinePoint(nTile, pt) || IsPointOnPolylineText(nTile, pt))
    {
        if (const int i = GetPolylineAtPoint(nTile, pt); i >= 0) pFrame->DeletePolyline(i);
    }
    else
        return EraseROI(pt);
    // The press ends here: the mouse input lets the capture go when the step reports it taken.
    UpdateTileImageSizes(false);
    // Reached from the first three branches even when the lookup found no item to delete.
    return true;
}
