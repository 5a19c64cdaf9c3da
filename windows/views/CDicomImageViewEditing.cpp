// The frames view's editing of finished measurements: dragging their points and labels, resizing and
// moving ROIs, and erasing what lies under the pointer.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "MouseTools.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

bool Near(CPoint a, CPoint b)
{
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
}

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
    for (const CRoi& roi : pFrame->GetRois())
        if (&roi == pRoi) return true;
    return false;
}

CPoint CDicomImageView::DragInStoredPixels(int nTile, CPoint pt, bool bRound)
{
    CTile* pTile = GetTileRecord(nTile);
    const double s = pTile && pTile->GetScale() > 0 ? pTile->GetScale() : 1.0;
    const PixelShape shape = GetTilePixelShape(nTile);
    const double dx = (pt.x - m_ptStart.x) / (s * shape.ScaleX());
    const double dy = (pt.y - m_ptStart.y) / (s * shape.ScaleY());
    return bRound ? CPoint(Trunc(dx + 0.5), Trunc(dy + 0.5)) : CPoint(Trunc(dx), Trunc(dy));
}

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
        const CString text(pSeries->CalculatePolylineLength(GetTileFrame(nTile), pPoly));
        if (IsPointOnLabel(nTile, CPoint(pPoly->GetOffsetX(), pPoly->GetOffsetY()), text.str(), pt))
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- distance and angle points

bool CDicomImageView::MoveDistancePoint(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
        if (g_nMouseTool != TOOL_DISTANCE && g_nMouseTool != TOOL_MOVE) return false;
        CPoint p;
        if (!IsPointOnDistancePoint(nTile, pt) || !GetImagePoint(nTile, pt, p)) return false;
        CAnnotation* pAnno = pFrame->GetAnnotation(p);
        if (!pAnno || pAnno->GetType() != _MANNOTATION::DISTANCE) return false;
        const CPoint off(pAnno->GetOffsetX(), pAnno->GetOffsetY());
        const CPoint P0 = pAnno->GetPoint(0), P1 = pAnno->GetPoint(1);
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
    if (nKind == 1 && m_pAnnotation)
    {
        DragChangedEnd(pt);
        UpdateTileImageSizes(false);
        return true;
    }
    m_pAnnotation = nullptr;
    m_bMoveDistancePoint = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

void CDicomImageView::DragChangedEnd(CPoint pt)
{
    const int nTile = GetActiveTile();
    const CPoint off(m_pAnnotation->GetOffsetX(), m_pAnnotation->GetOffsetY());
    const CPoint d = DragInStoredPixels(nTile, pt, true);
    CPoint n(m_ptSecond.x + off.x + d.x, m_ptSecond.y + off.y + d.y);
    if (ClipToImage(nTile, CPoint(m_ptFirst.x + off.x, m_ptFirst.y + off.y), &n))
        m_pAnnotation->SetPoint(m_nChangedPoint, CPoint(n.x - off.x, n.y - off.y));
}

bool CDicomImageView::MoveAnglePoint(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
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
        ClientToImageClamped(nTile, &q, true);
        CPoint points[3] = {m_ptFirst, m_ptSecond, m_ptThird};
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
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
        if (g_nMouseTool != TOOL_COBB_ANGLE && g_nMouseTool != TOOL_MOVE) return false;
        CPoint p;
        if (!IsPointOnCobbAnglePoint(nTile, pt) || !GetImagePoint(nTile, pt, p)) return false;
        for (long long i = 0; i < pFrame->GetCobbAngleCount(); ++i)
        {
            CCobbAngle* pCobb = pFrame->GetCobbAngle(i);
            for (unsigned long k = 0; pCobb && k < pCobb->GetLineCount(); ++k)
            {
                CLine* pLine = pCobb->GetLine(k);
                if (!pLine) continue;
                const int nWhich = Near(p, pLine->GetFirstPoint())  ? 0
                                   : Near(p, pLine->GetLastPoint()) ? 1
                                                                    : -1;
                if (nWhich < 0) continue;
                m_pHitCobbAngle = pCobb;
                m_pHitLine = pLine;
                m_nChangedPoint = nWhich;
                m_bMoveCobbAnglePoint = true;
                UpdateTileImageSizes(false);
                return true;
            }
        }
        return false;
    }
    if (!m_bMoveCobbAnglePoint) return false;
    const int nTile = GetActiveTile();
    if (nKind == 1 && m_pHitCobbAngle && m_pHitLine)
    {
        CPoint q = pt;
        ClientToImage(nTile, &q, true);
        const CPoint other = m_nChangedPoint == 0 ? m_pHitLine->GetLastPoint() : m_pHitLine->GetFirstPoint();
        ClipToImage(nTile, other, &q);
        m_pHitCobbAngle->ModifyPoint(m_pHitLine, m_nChangedPoint, q);
        UpdateTileImageSizes(false);
        return true;
    }
    if (m_pHitCobbAngle)
    {
        const CSize image = GetStoredImageSize(nTile);
        m_pHitCobbAngle->Finalize(image.cx, image.cy);
        PlaceCobbAngleLabel(*m_pHitCobbAngle, nTile, image.cx, true);
    }
    m_pHitCobbAngle = nullptr;
    m_pHitLine = nullptr;
    m_bMoveCobbAnglePoint = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::MovePolylinePoint(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
        if (g_nMouseTool != TOOL_POLYLINE && g_nMouseTool != TOOL_MOVE) return false;
        CPoint p;
        if (!IsPointOnPolylinePoint(nTile, pt) || !GetImagePoint(nTile, pt, p)) return false;
        for (long long i = 0; i < pFrame->GetPolylineCount(); ++i)
        {
            CPolyline* pPoly = pFrame->GetPolyline(i);
            for (unsigned long k = 0; pPoly && k < pPoly->GetLineCount(); ++k)
            {
                CLine* pLine = pPoly->GetLine(k);
                if (!pLine) continue;
                const int nWhich = Near(p, pLine->GetFirstPoint())  ? 0
                                   : Near(p, pLine->GetLastPoint()) ? 1
                                                                    : -1;
                if (nWhich < 0) continue;
                m_pHitPolyline = pPoly;
                m_pHitLine = pLine;
                m_nChangedPoint = nWhich;
                m_bMovePolylinePoint = true;
                UpdateTileImageSizes(false);
                return true;
            }
        }
        return false;
    }
    if (!m_bMovePolylinePoint) return false;
    if (nKind == 1 && m_pHitPolyline && m_pHitLine)
    {
        const int nTile = GetActiveTile();
        CPoint q = pt;
        ClientToImage(nTile, &q, true);
        const CPoint other = m_nChangedPoint == 0 ? m_pHitLine->GetLastPoint() : m_pHitLine->GetFirstPoint();
        ClipToImage(nTile, other, &q);
        m_pHitPolyline->ModifyPoint(m_pHitLine, m_nChangedPoint, q);
        UpdateTileImageSizes(false);
        return true;
    }
    m_pHitPolyline = nullptr;
    m_pHitLine = nullptr;
    m_bMovePolylinePoint = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::MoveCobbAngleText(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
        if (g_nMouseTool != TOOL_COBB_ANGLE && g_nMouseTool != TOOL_MOVE) return false;
        if (!IsPointOnCobbAngleText(nTile, pt)) return false;
        const int i = GetCobbAngleAtPoint(nTile, pt);
        CCobbAngle* pCobb = i >= 0 ? pFrame->GetCobbAngle(i) : nullptr;
        if (!pCobb || !GetImagePoint(nTile, pt, m_ptStart)) return false;
        m_pHitCobbAngle = pCobb;
        m_bMoveCobbAngleText = true;
        return true;
    }
    if (!m_bMoveCobbAngleText) return false;
    if (nKind == 1 && m_pHitCobbAngle)
    {
        CPoint q = pt;
        ClientToImageClamped(GetActiveTile(), &q, true);
        m_pHitCobbAngle->SetOffsets(m_pHitCobbAngle->GetOffsetX() + q.x - m_ptStart.x,
                                    m_pHitCobbAngle->GetOffsetY() + q.y - m_ptStart.y);
        m_ptStart = q;
        UpdateTileImageSizes(false);
        return true;
    }
    m_pHitCobbAngle = nullptr;
    m_bMoveCobbAngleText = false;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::MovePolylineText(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        if (!GetTileSeries(nTile) || !pFrame) return false;
        if (g_nMouseTool != TOOL_POLYLINE && g_nMouseTool != TOOL_MOVE) return false;
        if (!IsPointOnPolylineText(nTile, pt)) return false;
        const int i = GetPolylineAtPoint(nTile, pt);
        CPolyline* pPoly = i >= 0 ? pFrame->GetPolyline(i) : nullptr;
        if (!pPoly || !GetImagePoint(nTile, pt, m_ptStart)) return false;
        m_pHitPolyline = pPoly;
        m_bMovePolylineText = true;
        return true;
    }
    if (!m_bMovePolylineText) return false;
    if (nKind == 1 && m_pHitPolyline)
    {
        CPoint q = pt;
        ClientToImageClamped(GetActiveTile(), &q, true);
        m_pHitPolyline->SetOffsets(m_pHitPolyline->GetOffsetX() + q.x - m_ptStart.x,
                                   m_pHitPolyline->GetOffsetY() + q.y - m_ptStart.y);
        m_ptStart = q;
        UpdateTileImageSizes(false);
        return true;
    }
    m_pHitPolyline = nullptr;
    m_bMovePolylineText = false;
    UpdateTileImageSizes(false);
    return true;
}

// ---------------------------------------------------------------- regions of interest

bool CDicomImageView::ChangeROI(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        if (!GetTileSeries(nTile)) return false;
        m_pActiveRoi = nullptr;
        const int nCode = GetROIPartAtPoint(nTile, pt);
        m_nROIHit = nCode;
        if (!m_pActiveRoi || nCode == ROI_HIT_NONE)
        {
            m_pActiveRoi = nullptr;
            m_nROIHit = 0;
            return false;
        }
        m_rcChangeROI = m_rcPrevROI = m_pActiveRoi->GetROIRect();
        m_ptStart = pt;
        m_bChangeROITool = nCode != ROI_HIT_INSIDE;
        m_bMoveROITool = nCode == ROI_HIT_INSIDE;
        return true;
    }
    if (!m_bChangeROITool && !m_bMoveROITool) return false;
    const int nTile = GetActiveTile();
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!HoldsRoi(pFrame, m_pActiveRoi))
    {
        // The ROI went away under the drag (another view erased it): nothing left to change.
        m_pActiveRoi = nullptr;
        m_bChangeROITool = m_bMoveROITool = false;
        m_nROIHit = 0;
        UpdateTileImageSizes(false);
        return true;
    }
    const bool bRectangle = m_pActiveRoi->IsRectangle();
    if (nKind == 1)
    {
        const CPoint d = DragInStoredPixels(nTile, pt, false);
        const CSize image = GetStoredImageSize(nTile);
        const int W = image.cx, H = image.cy;
        const int l = m_rcPrevROI.left, t = m_rcPrevROI.top, r = m_rcPrevROI.right, b = m_rcPrevROI.bottom;
        CRect rc = m_rcPrevROI;
        if (m_bChangeROITool)
        {
            const int code = m_nROIHit;
            const bool top = code == 2 || code == 3 || code == 4,
                       bottom = code == 7 || code == 8 || code == 9;
            const bool left = code == 2 || code == 5 || code == 7,
                       right = code == 4 || code == 6 || code == 9;
            // An edge advances at most half the remaining gap minus 3 towards its opposite edge; an
            // ellipse keeps its centre, so the opposite edge moves the other way.
            if (top)
            {
                int dy = d.y;
                if (t + dy > b - 3 - dy) dy = (b - t - 3) / 2;
                if (dy != 0)
                {
                    rc.top = std::max(0, t + dy);
                    if (!bRectangle) rc.bottom = std::min(H - 1, b - dy);
                }
            }
            if (bottom)
            {
                int dy = d.y;
                if (b + dy < t + 3 - dy) dy = -(b - t - 3) / 2;
                if (dy != 0)
                {
                    rc.bottom = std::min(H - 1, b + dy);
                    if (!bRectangle) rc.top = std::max(0, t - dy);
                }
            }
            if (left)
            {
                int dx = d.x;
                if (l + dx > r - 3 - dx) dx = (r - l - 3) / 2;
                if (dx != 0)
                {
                    rc.left = std::max(0, l + dx);
                    if (!bRectangle) rc.right = std::min(W - 1, r - dx);
                }
            }
            if (right)
            {
                int dx = d.x;
                if (r + dx < l + 3 - dx) dx = -(r - l - 3) / 2;
                if (dx != 0)
                {
                    rc.right = std::min(W - 1, r + dx);
                    if (!bRectangle) rc.left = std::max(0, l - dx);
                }
            }
        }
        else
        {
            // A move keeps the size and stops at the image's edges.
            rc.left = l + d.x;
            rc.right = r + d.x;
            if (rc.left < 0)
            {
                rc.left = 0;
                rc.right = r - l;
            }
            else if (rc.right > W - 1)
            {
                rc.right = W - 1;
                rc.left = W - 1 - (r - l);
            }
            rc.top = t + d.y;
            rc.bottom = b + d.y;
            if (rc.top < 0)
            {
                rc.top = 0;
                rc.bottom = b - t;
            }
            else if (rc.bottom > H - 1)
            {
                rc.bottom = H - 1;
                rc.top = H - 1 - (b - t);
            }
        }
        m_rcChangeROI = rc;
        UpdateTileImageSizes(false);
        return true;
    }

    // The release measures the ROI again where it now lies; it goes to the end of the frame's list.
    CRoi grabbed(*m_pActiveRoi);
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
        if (!IsPointOnROIText(nTile, pt) || !m_pActiveRoi) return false;
        GetImagePoint(nTile, pt, m_ptStart);
        m_bMoveROIText = true;
        return true;
    }
    if (!m_bMoveROIText) return false;
    const int nTile = GetActiveTile();
    if (nKind == 1 && HoldsRoi(GetTileFrameObject(nTile), m_pActiveRoi))
    {
        CPoint q = pt;
        ClientToImageClamped(nTile, &q, true);
        // The label's position is the ROI's offset pair, which the label is drawn from.
        const int x = m_pActiveRoi->GetOffsetX() + q.x - m_ptStart.x;
        const int y = m_pActiveRoi->GetOffsetY() + q.y - m_ptStart.y;
        m_pActiveRoi->SetOffsets(x, y);
        m_pActiveRoi->SetROITextPoint(CPoint(x, y));
        m_ptStart = q;
        UpdateTileImageSizes(false);
        return true;
    }
    m_pActiveRoi = nullptr;
    m_bMoveROIText = false;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::EraseROI(CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    if (!GetTileSeries(nTile) || !GetTileRecord(nTile)) return false;
    m_pActiveRoi = nullptr;
    const int nCode = GetROIHandleAtPoint(nTile, pt);
    const bool bHit =
        (nCode >= ROI_HIT_TOP_LEFT && nCode <= ROI_HIT_BOTTOM_RIGHT) || IsPointOnROIText(nTile, pt);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (bHit && HoldsRoi(pFrame, m_pActiveRoi))
    {
        CRoi grabbed(*m_pActiveRoi);
        pFrame->DeleteRoi(grabbed);
    }
    m_pActiveRoi = nullptr;
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::EraseItem(int nKind, UINT, CPoint pt)
{
    if (nKind == 2)
    {
        const bool bWas = m_bEraser;
        m_bEraser = false;
        return bWas;
    }
    if (nKind != 0) return false;
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!pSeries || !pFrame) return false;
    m_bEraser = true;
    CPoint p;
    GetImagePoint(nTile, pt, p);
    if (IsPointOnText(nTile, pt) || IsPointOnArrow(nTile, pt) || IsPointOnDistance(nTile, pt) ||
        IsPointOnAngle(nTile, pt))
    {
        // Every copy with the same id goes, on the range too while the annotation switch is on.
        if (CAnnotation* pAnno = pFrame->GetAnnotation(p)) pSeries->DeleteAnnotation(pAnno->GetID());
    }
    else if (IsPointOnCobbAnglePoint(nTile, pt) || IsPointOnCobbAngleText(nTile, pt))
    {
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
    return true;
}
