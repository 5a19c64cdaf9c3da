// The frames view's mapping between client pixels and image pixels, and its hit tests.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "CUSRegion.h"
#include "MCImage.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rounds toward zero, not down: 0.7 and -0.7 both become 0.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// The reach is a square, not a circle: a point 3 to the right and 3 below still counts as near.
// The hit tests pass image pixels, so the reach on screen follows the zoom: at scale 2 it is 6
// client pixels.
bool Near(CPoint a, CPoint b, int nTolerance = 3)
{
    return std::abs(a.x - b.x) <= nTolerance && std::abs(a.y - b.y) <= nTolerance;
}
} // namespace

// Null when the tile has no series or its frame index is negative. The sign must be tested before
// the cast, since -1 would become a huge unsigned index.
CDicomFrame* CDicomImageView::GetTileFrameObject(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    const int nFrame = GetTileFrame(nTile);
    return pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
}

// Falls back step by step: the file of the frame the tile shows, then that of the series' current
// frame, then the series' first file. Null if the tile has no series.
CDicomFile* CDicomImageView::GetTileDicomFile(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return nullptr;
    if (CDicomFrame* pFrame = GetTileFrameObject(nTile); pFrame && pFrame->GetDicomFile())
        return pFrame->GetDicomFile();
    if (CDicomFrame* pCurrent = pSeries->GetFrame(); pCurrent && pCurrent->GetDicomFile())
        return pCurrent->GetDicomFile();
    return pSeries->GetDicomFile(0);
}

PixelShape CDicomImageView::GetTilePixelShape(int nTile)
{
    // The shape of the file whose image the tile shows: frames of other files may be shaped otherwise.
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    // A tile without a frame of its own takes the shape from the series' current frame; with no
    // file at all a default PixelShape is returned.
    if (!pFrame && pSeries) pFrame = pSeries->GetFrame();
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    return pFile ? PixelShape::Of(*pFile) : PixelShape();
}

// Takes off the destination's corner, divides by the scale and adds the source's corner. With
// D.left 100, S.left 20 and scale 2, client x 150 gives 50 / 2 + 20 = 45. The result is not held
// inside the image; ClientToImageClamped does that.
void CDicomImageView::ClientToImage(int nTile, CPoint* pt, bool bAspect)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pt || !GetTileSeries(nTile) || !pTile) return;
    const double s = pTile->GetScale();
    // Guards the divisions below. On this and the other early return the point keeps its client
    // coordinates, and the caller is not told.
    if (s <= 0) return;
    const CRect& D = pTile->m_rcDest;
    const CRect& S = pTile->m_rcSource;
    pt->x = Trunc((pt->x - D.left) / s) + S.left;
    pt->y = Trunc((pt->y - D.top) / s) + S.top;
    if (bAspect)
    {
        // With bAspect the point ends in stored pixels, which annotations and ROIs are tested in;
        // without it, in pixels of the shown image, which ultrasound regions use.
        GetTilePixelShape(nTile).ToStored(pt->x, pt->y);
    }
}

// The way back from ClientToImage, in reverse order: stored pixels are stretched to shown ones
// first, then scaled and moved to the destination. The input is taken as stored pixels in every
// case, as there is no bAspect switch here.
void CDicomImageView::ImageToClient(int nTile, int* x, int* y)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!x || !y || !GetTileSeries(nTile) || !pTile) return;
    int sx = *x, sy = *y;
    GetTilePixelShape(nTile).ToDisplayed(sx, sy);
    // The 0.5 added below makes Trunc round to the nearest pixel for offsets that are not
    // negative: 3 image pixels at scale 1.2 are 3.6, which becomes 4 instead of 3.
    const double s = pTile->GetScale();
    const CRect& D = pTile->m_rcDest;
    const CRect& S = pTile->m_rcSource;
    *x = Trunc((sx - S.left) * s + 0.5) + D.left;
    *y = Trunc((sy - S.top) * s + 0.5) + D.top;
}

// True does not mean that the point was over the image: a point outside is moved to the nearest
// edge pixel and still reported as true. Callers that must tell the two apart have to test the
// position first.
bool CDicomImageView::ClientToImageClamped(int nTile, CPoint* pt, bool bAspect)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile || !pt) return false;
    ClientToImage(nTile, pt, bAspect);
    int w = static_cast<int>(pTile->m_nImageWidth), h = static_cast<int>(pTile->m_nImageHeight);
    // The tile knows the shown size; stored points stay inside the stored one.
    if (bAspect) GetTilePixelShape(nTile).ToStored(w, h);
    // The last valid index is one less than the size, so a width of 512 allows 0 to 511. The inner
    // max keeps the upper bound from falling below the lower one when the size is 0, which
    // std::clamp does not allow.
    pt->x = std::clamp(pt->x, 0, std::max(w - 1, 0));
    pt->y = std::clamp(pt->y, 0, std::max(h - 1, 0));
    return true;
}

// Each corner is clamped by itself, so a rectangle that reaches past the image is cut to it, and
// one wholly beside it collapses onto an edge.
bool CDicomImageView::ClientToImageRect(int nTile, CRect* rc, bool bAspect)
{
    if (!rc) return false;
    // A drag up or to the left gives swapped edges; they are put in order before the corners are
    // taken.
    rc->NormalizeRect();
    if (GetTileSeries(nTile) && GetTileRecord(nTile))
    {
        CPoint a(rc->left, rc->top), b(rc->right, rc->bottom);
        ClientToImageClamped(nTile, &a, bAspect);
        ClientToImageClamped(nTile, &b, bAspect);
        *rc = CRect(a.x, a.y, b.x, b.y);
    }
    // The result only says that the tile index is not negative. For a tile without a series or
    // record the rectangle is still in client pixels here, merely normalized.
    return nTile >= 0;
}

// Moves the point into the file's ultrasound region and returns true only if it already lay there.
// A false from the checks leaves the point in client pixels, whereas a false from the final
// comparison comes with a converted, clamped point.
bool CDicomImageView::ClientToUSRegion(int nTile, CPoint* pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (!pt || !pSeries || !pSeries->IsUSModality() || !pFile) return false;
    CRect rc;
    // An empty rectangle counts as no region, which also keeps the bounds of the clamps below in
    // order.
    if (!pFile->GetUSRegionRect(rc) || rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0) return false;
    // Regions lie on the shown image, so the point is not brought back to stored pixels.
    ClientToImage(nTile, pt, false);
    // Kept to see whether clamping moved the point: with rc.right at 300, x 310 becomes 300 and
    // the result is false, while 300 itself is inside.
    const CPoint before = *pt;
    pt->x = std::clamp(pt->x, static_cast<int>(rc.left), static_cast<int>(rc.right));
    pt->y = std::clamp(pt->y, static_cast<int>(rc.top), static_cast<int>(rc.bottom));
    return *pt == before;
}

// Pulls the point back along its line to the anchor until it meets the image edge, so the line
// keeps its direction. With a width of 100, anchor (50, 50) and point (150, 70), y becomes 20 /
// 100 * 49 + 50 = 59.8 and the result is (99, 59).
bool CDicomImageView::ClipToImage(int nTile, CPoint anchor, CPoint* pt)
{
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    if (!pt || !GetTileSeries(nTile) || !pImage || !pImage->GetImage()) return false;
    // Stored pixels: the image is the shown one, so its size goes back through the pixel shape.
    int w = static_cast<int>(pImage->GetWidth()), h = static_cast<int>(pImage->GetHeight());
    GetTilePixelShape(nTile).ToStored(w, h);
    double x = pt->x, y = pt->y;
    const double xa = anchor.x, ya = anchor.y;
    // The comparison with xa keeps a vertical line from dividing by zero; the y tests below do the
    // same for a horizontal one.
    if (x < 0 && x != xa)
    {
        y = ya - (y - ya) / (x - xa) * xa;
        x = 0;
    }
    else if (x > w - 1 && x != xa)
    {
        y = (y - ya) / (x - xa) * (w - 1 - xa) + ya;
        x = w - 1;
    }
    // The point moved above still lies on the same line, so its slope can be taken anew. In a 100
    // by 100 image with anchor (50, 50), point (-50, -150) first becomes (0, -50) and then (25,
    // 0).
    if (y < 0 && y != ya)
    {
        x = xa - (x - xa) / (y - ya) * ya;
        y = 0;
    }
    else if (y > h - 1 && y != ya)
    {
        x = (x - xa) / (y - ya) * (h - 1 - ya) + xa;
        y = h - 1;
    }
    pt->x = Trunc(x);
    pt->y = Trunc(y);
    return true;
}

// Does for client pixels what ClipToImage does for stored ones, with the tile's destination
// rectangle as the bound and its right and bottom edges included. With D.right 400, anchor (100,
// 100) and point (500, 300) become (400, 250).
void CDicomImageView::ClipToTileImage(int nTile, CPoint anchor, CPoint* pt)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pt || !pTile) return;
    const CRect& D = pTile->m_rcDest;
    const double xa = anchor.x, ya = anchor.y;
    double x = pt->x, y = pt->y;
    // Both slopes come from the point as it was dragged, before either bound moved it.
    const double dx = x - xa, dy = y - ya;
    if (x < D.left && dx != 0)
    {
        y = ya + dy / dx * (D.left - xa);
        x = D.left;
    }
    else if (x > D.right && dx != 0)
    {
        y = ya + dy / dx * (D.right - xa);
        x = D.right;
    }
    if (y < D.top && dy != 0)
    {
        x = xa + dx / dy * (D.top - ya);
        y = D.top;
    }
    else if (y > D.bottom && dy != 0)
    {
        x = xa + dx / dy * (D.bottom - ya);
        y = D.bottom;
    }
    pt->x = Trunc(x);
    pt->y = Trunc(y);
}

// The entry to the annotation and ROI tests below. Success guarantees that the tile has a frame
// object, which is why those callers use GetTileFrameObject without a null check. The point comes
// back in stored pixels, clamped to the image.
bool CDicomImageView::GetImagePoint(int nTile, CPoint pt, CPoint& ptImage)
{
    if (!GetTileSeries(nTile) || !GetTileRecord(nTile) || !GetTileFrameObject(nTile)) return false;
    ptImage = pt;
    return ClientToImageClamped(nTile, &ptImage, true);
}

// Returns the number of the tile hit plus one, so that 0 can mean none: a hit in tile 0 gives 1.
// nTile only has to have a series; the search runs over all tiles and may answer with another one.
int CDicomImageView::IsPointInImage(int nTile, CPoint pt)
{
    if (!GetTileSeries(nTile)) return 0;
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = GetTileRecord(i);
        if (!pTile) continue;
        const CRect& D = pTile->m_rcDest;
        // The first rectangle that holds the point ends the search, even if its tile shows no
        // frame and the answer is therefore 0.
        if (D.left <= pt.x && pt.x <= D.right && D.top <= pt.y && pt.y <= D.bottom)
            return GetTileFrame(i) < 0 ? 0 : i + 1;
    }
    return 0;
}

bool CDicomImageView::IsPointInUSRegion(int nTile, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (!pSeries || !GetTileRecord(nTile) || !pSeries->IsUSModality() || !pFile) return false;
    CRect rc;
    if (!pFile->GetUSRegionRect(rc) || rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0) return false;
    CPoint p = pt;
    // Regions are given in shown pixels, hence no aspect correction. Clamping lets a point beside
    // the image hit a region that touches that edge.
    ClientToImageClamped(nTile, &p, false);
    return rc.left <= p.x && p.x <= rc.right && rc.top <= p.y && p.y <= rc.bottom;
}

// Makes the smallest region under the point current, so one nested in a larger one can be reached:
// 100 by 50 wins over the 400 by 300 around it. With fewer than two regions there is nothing to
// choose.
void CDicomImageView::SelectUSRegionAtPoint(int nTile, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (!pSeries || !GetTileRecord(nTile) || !pSeries->IsUSModality() || !pFile ||
        pFile->GetUSRegionCount() < 2 || !pFile->GetUSRegion())
        return;
    CPoint p = pt;
    ClientToImageClamped(nTile, &p, false);
    // Stays 0 when no region holds the point, so such a click selects the first region.
    unsigned long nChosen = 0;
    long long nBestArea = -1;
    for (unsigned long i = 0; i < pFile->GetUSRegionCount(); ++i)
    {
        CRect rc;
        if (!pFile->GetUSRegionRect(i, rc) || rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0) continue;
        if (p.x < rc.left || p.x > rc.right || p.y < rc.top || p.y > rc.bottom) continue;
        // One factor is widened before the multiplication, so the product is not formed in a
        // narrower type.
        const long long nArea = static_cast<long long>(rc.right - rc.left) * (rc.bottom - rc.top);
        // The negative start value accepts the first match; of equal areas the earlier region
        // stays chosen.
        if (nBestArea < 0 || nArea < nBestArea)
        {
            nBestArea = nArea;
            nChosen = i;
        }
    }
    if (nChosen != pFile->GetCurrentUSRegion())
    {
        pFile->SetCurrentUSRegion(nChosen);
        UpdateTileImageSizes(false);
    }
}

namespace
{
// The codes used below are 1 for text, 2 for an arrow, 3 for a distance and 4 for an angle. The
// frame gives one code per call, so where annotations overlap its answer decides which of the four
// tests succeeds.
int AnnotationTypeAt(CDicomFrame* pFrame, CPoint p)
{
    return pFrame ? pFrame->IsInsideAnnotation(p) : 0;
}
} // namespace

bool CDicomImageView::IsPointOnText(int nTile, CPoint pt)
{
    CPoint p;
    return GetImagePoint(nTile, pt, p) && AnnotationTypeAt(GetTileFrameObject(nTile), p) == 1;
}

bool CDicomImageView::IsPointOnArrow(int nTile, CPoint pt)
{
    CPoint p;
    return GetImagePoint(nTile, pt, p) && AnnotationTypeAt(GetTileFrameObject(nTile), p) == 2;
}

bool CDicomImageView::IsPointOnDistance(int nTile, CPoint pt)
{
    CPoint p;
    return GetImagePoint(nTile, pt, p) && AnnotationTypeAt(GetTileFrameObject(nTile), p) == 3;
}

bool CDicomImageView::IsPointOnAngle(int nTile, CPoint pt)
{
    CPoint p;
    return GetImagePoint(nTile, pt, p) && AnnotationTypeAt(GetTileFrameObject(nTile), p) == 4;
}

// Tests the defining points of the annotations of one type, not their lines. nType uses the codes
// of AnnotationTypeAt.
bool CDicomImageView::IsPointOnAnnotationPoint(int nTile, CPoint pt, int nType)
{
    CPoint p;
    if (!GetImagePoint(nTile, pt, p)) return false;
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    for (unsigned long i = 0; i < pFrame->GetAnnotationCount(); ++i)
    {
        const CAnnotation* pAnno = pFrame->GetAnnotation(i);
        if (!pAnno || static_cast<int>(pAnno->GetType()) != nType) continue;
        // Arrows and distances keep their points relative to an offset; angles do not.
        const bool bOffset = nType != 4;
        const CPoint offset = bOffset ? CPoint(pAnno->GetOffsetX(), pAnno->GetOffsetY()) : CPoint(0, 0);
        // An angle has three points, an arrow or a distance two.
        const int nPoints = nType == 4 ? 3 : 2;
        for (int k = 0; k < nPoints; ++k)
        {
            const CPoint q = pAnno->GetPoint(k);
            // With offset (10, 5) a point kept as (100, 40) is tested at (110, 45), so x from 107
            // to 113 hits.
            if (Near(p, CPoint(q.x + offset.x, q.y + offset.y))) return true;
        }
    }
    return false;
}

bool CDicomImageView::IsPointOnArrowPoint(int nTile, CPoint pt)
{
    return IsPointOnAnnotationPoint(nTile, pt, 2);
}

bool CDicomImageView::IsPointOnDistancePoint(int nTile, CPoint pt)
{
    return IsPointOnAnnotationPoint(nTile, pt, 3);
}

bool CDicomImageView::IsPointOnAnglePoint(int nTile, CPoint pt)
{
    return IsPointOnAnnotationPoint(nTile, pt, 4);
}

// Searches the frame's ROIs in list order and stops at the first hit, storing that ROI's address
// in m_pActiveRoi. On a miss m_pActiveRoi keeps its earlier value, so the return value must be
// looked at first.
int CDicomImageView::HitTestROIs(int nTile, CPoint pt, bool bHandles, bool bText)
{
    // Needed because GetImagePoint clamps: without it a click beside the image would count as one
    // on its edge pixel.
    if (!IsPointInImage(nTile, pt)) return 0;
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CPoint p;
    if (!pSeries || pSeries->GetFrameCount() == 0 || !GetImagePoint(nTile, pt, p)) return 0;
    // Only the ROIs of the frame this tile shows: another frame's ROI is not under the pointer.
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    for (CRoi& roi : pFrame->GetRois())
    {
        // Text mode looks at the label rectangles alone; the shape is skipped even when the point
        // is on it.
        if (bText)
        {
            const CRect rc = roi.GetTextRect();
            if (rc.left <= p.x && p.x <= rc.right && rc.top <= p.y && p.y <= rc.bottom)
            {
                m_pActiveRoi = &roi;
                return 1;
            }
            continue;
        }
        const CRect rc = roi.GetROIRect();
        const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
        // The inside begins 3 pixels in from the border: for edges at 100 and 200 it runs from 103
        // to 197. With bHandles it is never reported.
        if (!bHandles && L + 3 <= p.x && p.x <= R - 3 && T + 3 <= p.y && p.y <= B - 3)
        {
            m_pActiveRoi = &roi;
            return ROI_HIT_INSIDE;
        }
        // Having dropped points more than 3 pixels outside, the one-sided tests below are enough:
        // nearL then means L - 3 to L + 3.
        if (p.x < L - 3 || p.x > R + 3 || p.y < T - 3 || p.y > B + 3) continue;
        const int cx = L + (R - L) / 2, cy = T + (B - T) / 2;
        const bool nearL = p.x <= L + 3, nearT = p.y <= T + 3, nearR = p.x >= R - 3, nearB = p.y >= B - 3;
        const bool midX = cx - 3 <= p.x && p.x <= cx + 3, midY = cy - 3 <= p.y && p.y <= cy + 3;
        // In a small ROI the zones overlap and the first match in this order wins, so the top left
        // corner comes before all others. A border point between two handles matches none, and the
        // search goes on with the next ROI.
        int nCode = ROI_HIT_NONE;
        if (nearL && nearT)
            nCode = ROI_HIT_TOP_LEFT;
        else if (midX && nearT)
            nCode = ROI_HIT_TOP;
        else if (nearR && nearT)
            nCode = ROI_HIT_TOP_RIGHT;
        else if (nearL && midY)
            nCode = ROI_HIT_LEFT;
        else if (nearR && midY)
            nCode = ROI_HIT_RIGHT;
        else if (nearL && nearB)
            nCode = ROI_HIT_BOTTOM_LEFT;
        else if (midX && nearB)
            nCode = ROI_HIT_BOTTOM;
        else if (nearR && nearB)
            nCode = ROI_HIT_BOTTOM_RIGHT;
        if (nCode != ROI_HIT_NONE)
        {
            m_pActiveRoi = &roi;
            return nCode;
        }
    }
    return 0;
}

// Reports the inside as well as the handles, and makes the ROI hit the active one.
int CDicomImageView::GetROIPartAtPoint(int nTile, CPoint pt)
{
    return HitTestROIs(nTile, pt, false, false);
}

// Reports handles only, never ROI_HIT_INSIDE.
int CDicomImageView::GetROIHandleAtPoint(int nTile, CPoint pt)
{
    return HitTestROIs(nTile, pt, true, false);
}

bool CDicomImageView::IsPointOnROIText(int nTile, CPoint pt)
{
    return HitTestROIs(nTile, pt, false, true) != 0;
}

// Either end of any line of the frame's Cobb angles counts. The points are compared as they are,
// with no offset added.
bool CDicomImageView::IsPointOnCobbAnglePoint(int nTile, CPoint pt)
{
    CPoint p;
    if (!GetImagePoint(nTile, pt, p)) return false;
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    for (long long i = 0; i < pFrame->GetCobbAngleCount(); ++i)
        if (const CCobbAngle* pCobb = pFrame->GetCobbAngle(i))
            for (unsigned long k = 0; k < pCobb->GetLineCount(); ++k)
                if (const CLine* pLine = pCobb->GetLine(k))
                    if (Near(p, pLine->GetFirstPoint()) || Near(p, pLine->GetLastPoint())) return true;
    return false;
}

// Works as the Cobb angle test does, on the ends of each polyline's segments.
bool CDicomImageView::IsPointOnPolylinePoint(int nTile, CPoint pt)
{
    CPoint p;
    if (!GetImagePoint(nTile, pt, p)) return false;
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    for (long long i = 0; i < pFrame->GetPolylineCount(); ++i)
        if (const CPolyline* pPoly = pFrame->GetPolyline(i))
            for (unsigned long k = 0; k < pPoly->GetLineCount(); ++k)
                if (const CLine* pLine = pPoly->GetLine(k))
                    if (Near(p, pLine->GetFirstPoint()) || Near(p, pLine->GetLastPoint())) return true;
    return false;
}
