// Localizer and cross-reference lines: where the slices of one series cut the image another tile shows.
#include "CDicomImageView.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CPlaneGeometry.h"
#include "ICanvas.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>

namespace
{
// Trimmed so that padding around the value does not reach the geometry code. The tag is used
// unchecked, so callers must rule out null first, as GetLocalizerPlane does.
CStringA ElementText(const CDicomTag* pTag)
{
    CStringA text = pTag->DataToCString(CStringA("ISO_IR 100"));
    text.Trim();
    return text;
}

// The part of the segment a-b inside the rectangle (edges included); false when none is.
bool ClipSegment(GfxPointF& a, GfxPointF& b, const CRect& rc)
{
    // The part still inside, as fractions of the way from a to b. Each edge can only narrow it.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // p * t <= q for each edge.
    const double p[4] = {-dx, dx, -dy, dy};
    // How far a lies inside each edge; negative means outside it.
    const double q[4] = {a.x - rc.left, rc.right - a.x, a.y - rc.top, rc.bottom - a.y};
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this edge, so it is either wholly on the right side or
        // wholly out, and there is no t to divide for.
        if (p[i] == 0)
        {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the line enters across this edge, a positive one that it leaves. From
        // (-50, 50) to (150, 50) with x bounds 0 and 100, t0 becomes 0.25 and t1 0.75, giving (0,
        // 50) and (100, 50).
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both ends are worked out from the old a before either is written back.
    const GfxPointF start{a.x + t0 * dx, a.y + t0 * dy};
    const GfxPointF end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

// The file a frame's image comes from, else the series' current or first file.
CDicomFile* FrameFile(CDicomSeries& series, CDicomFrame* pFrame)
{
    if (pFrame && pFrame->GetDicomFile()) return pFrame->GetDicomFile();
    if (CDicomFrame* pCurrent = series.GetFrame(); pCurrent && pCurrent->GetDicomFile())
        return pCurrent->GetDicomFile();
    return series.GetDicomFile(0);
}

// A missing frame or a negative number becomes 0, so nothing wraps round in the cast.
unsigned long FrameNumber(CDicomFrame* pFrame)
{
    return pFrame && pFrame->GetFrameNumber() > 0 ? static_cast<unsigned long>(pFrame->GetFrameNumber()) : 0;
}

// The frames of the series' current volume, held inside its frame list.
void CurrentVolume(CDicomSeries& series, unsigned long& first, unsigned long& last, bool& any)
{
    const unsigned long count = series.GetFrameCount();
    first = series.GetVolumeStartFrame();
    // With 20 frames and a volume end of 25, last becomes 19. An empty series must not reach count
    // - 1, which would wrap round; any is then false and the range must not be used.
    last = std::min(series.GetVolumeEndFrame(), count ? count - 1 : 0);
    any = count > 0 && first <= last;
}

// Pushes a clip for its lifetime.
class ClipScope
{
  public:
    ClipScope(ICanvas& canvas, const CRect& rc) : m_canvas(canvas) { m_canvas.PushClip(rc); }
    // Being in the destructor, the pop happens on every way out of the drawing methods, early
    // returns included.
    ~ClipScope() { m_canvas.PopClip(); }
    // A copy would pop the same clip a second time.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    ICanvas& m_canvas;
};
} // namespace

// Needs position, orientation and spacing together; if one is missing the result is false and
// plane is left as it was.
bool CDicomImageView::GetLocalizerPlane(CDicomFile* pFile, unsigned long nFrame, LocalizerPlane& plane)
{
    if (!pFile) return false;
    const CDicomTag* pPosition = pFile->GetImagePositionTag(nFrame);
    const CDicomTag* pOrientation = pFile->GetImageOrientationTag(nFrame);
    const CDicomTag* pSpacing = pFile->GetPixelSpacingTag(nFrame);
    if (!pPosition || !pOrientation || !pSpacing) return false;
    plane.position = ElementText(pPosition);
    plane.orientation = ElementText(pOrientation);
    plane.spacing = ElementText(pSpacing);
    // The stored size: the decoded image may have been stretched to square pixels.
    plane.rows = pFile->m_nRows;
    plane.columns = pFile->m_nColumns;
    return true;
}

// The same mapping as ImageToClient, but kept in floating point so that rounding does not tilt a
// slanted line. The point may lie outside the tile; GetLocalizerSegment cuts it afterwards.
bool CDicomImageView::StoredToClient(int nTile, double x, double y, GfxPointF& pt)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile || !GetTileSeries(nTile)) return false;
    const PixelShape shape = GetTilePixelShape(nTile);
    const double s = pTile->GetScale();
    const CRect& D = pTile->m_rcDest;
    const CRect& S = pTile->m_rcSource;
    pt.x = (x * shape.ScaleX() - S.left) * s + D.left;
    pt.y = (y * shape.ScaleY() - S.top) * s + D.top;
    return true;
}

// The geometry gives the ends of the cut in the target's stored pixels; they are then mapped to
// client pixels and cut to rcBound. False means there is nothing to draw, and a and b may already
// have been changed.
bool CDicomImageView::GetLocalizerSegment(int nTile, const LocalizerPlane& target,
                                          const LocalizerPlane& reference, const CRect& rcBound, GfxPointF& a,
                                          GfxPointF& b)
{
    CPlaneGeometry geometry;
    geometry.SetPlanes(target.position, target.orientation, target.spacing, target.rows, target.columns,
                       reference.position, reference.orientation, reference.spacing, reference.rows,
                       reference.columns);
    double x1, y1, x2, y2;
    if (!geometry.GetLocalizerEnds(x1, y1, x2, y2)) return false;
    if (!StoredToClient(nTile, x1, y1, a) || !StoredToClient(nTile, x2, y2, b)) return false;
    // Comparisons with NaN are false, so ClipSegment would let such an end through instead of
    // rejecting it.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    // Cut down rather than clamp each end: clamping x and y apart would bend an oblique line and lay
    // a line that misses the image along its edge.
    return ClipSegment(a, b, rcBound);
}

// The callers add the result to their line counts, where true counts as 1.
bool CDicomImageView::DrawLocalizerLine(ICanvas& canvas, int nTile, const LocalizerPlane& target,
                                        const LocalizerPlane& reference, const CRect& rcBound, GfxColor color,
                                        double dWidth)
{
    GfxPointF a, b;
    if (!GetLocalizerSegment(nTile, target, reference, rcBound, a, b)) return false;
    canvas.DrawLine(a, b, color, dWidth);
    return true;
}

// Draws on the tile's image where the active series cuts it and returns the number of lines drawn.
// Nothing is drawn on the active series itself, on one with the same orientation or on one of
// another study.
int CDicomImageView::DrawSeriesLocalizerLines(ICanvas& canvas, int nTile, const CRect& rcDest,
                                              CDicomSeries* pActive, bool bAllFrames)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomSeries* pTarget = GetTileSeries(nTile);
    if (!pTile || !pActive || !pTarget || pTarget == pActive) return 0;
    if (pTarget->HasTheSameOrientation(*pActive) || !pTarget->IsTheSameStudy(*pActive)) return 0;
    CDicomFrame* pActiveFrame = pActive->GetFrame();
    if (!pActiveFrame || !pActiveFrame->GetDicomFile()) return 0;

    // The target is the image the tile shows.
    CDicomFrame* pTargetFrame = GetTileFrameObject(nTile);
    if (!pTargetFrame) pTargetFrame = pTarget->GetFrame();
    LocalizerPlane target;
    if (!pTargetFrame ||
        !GetLocalizerPlane(FrameFile(*pTarget, pTargetFrame), FrameNumber(pTargetFrame), target))
        return 0;

    CRect rcClip = pTile->m_rcTile;
    // Keeps the lines off the tile's outermost pixels.
    rcClip.DeflateRect(1, 1);
    ClipScope clip(canvas, rcClip);
    int nDrawn = 0;
    // Here the current frame gets no yellow line of its own: the whole volume is drawn in green,
    // or just the current frame in yellow.
    if (bAllFrames) return DrawVolumeLocalizerLines(canvas, nTile, target, *pActive, rcDest, 1.0);
    LocalizerPlane reference;
    if (GetLocalizerPlane(pActiveFrame->GetDicomFile(), FrameNumber(pActiveFrame), reference))
        nDrawn += DrawLocalizerLine(canvas, nTile, target, reference, rcDest, kLocalizerYellow, 1.5);
    return nDrawn;
}

// Unlike DrawSeriesLocalizerLines, this takes the scout series' current frame as the target, cuts
// the lines to the tile instead of the image, and draws the current slice's line in both modes.
int CDicomImageView::DrawScoutLocalizerLines(ICanvas& canvas, int nScoutTile, CDicomSeries* pScout,
                                             CDicomSeries* pAxial, bool bAllFrames)
{
    CTile* pTile = GetTileRecord(nScoutTile);
    if (!pTile || !pScout || !pAxial) return 0;
    CDicomFrame* pScoutFrame = pScout->GetFrame();
    CDicomFile* pScoutFile = FrameFile(*pScout, pScoutFrame);
    CDicomFrame* pAxialFrame = pAxial->GetFrame();
    CDicomFile* pAxialFile = FrameFile(*pAxial, pAxialFrame);
    if (!pScoutFile || !pAxialFile) return 0;

    // A scout lying parallel to the slices has no lines.
    CStringA scoutLabels[4], axialLabels[4];
    pScoutFile->GetImageOrientation(FrameNumber(pScoutFrame), scoutLabels);
    pAxialFile->GetImageOrientation(FrameNumber(pAxialFrame), axialLabels);
    // All four orientation labels must agree for the two to count as parallel.
    if (std::equal(scoutLabels, scoutLabels + 4, axialLabels)) return 0;

    LocalizerPlane target;
    if (!GetLocalizerPlane(pScoutFile, FrameNumber(pScoutFrame), target)) return 0;

    CRect rcClip = pTile->m_rcTile;
    rcClip.DeflateRect(1, 1);
    ClipScope clip(canvas, rcClip);
    int nDrawn = 0;
    // Drawn first so that the cyan line of the current slice lies over the green ones. If that
    // slice is in the volume, its line is counted twice.
    if (bAllFrames) nDrawn += DrawVolumeLocalizerLines(canvas, nScoutTile, target, *pAxial, rcClip, 1.5);
    LocalizerPlane reference;
    if (pAxialFrame && pAxialFrame->GetDicomFile() &&
        GetLocalizerPlane(pAxialFrame->GetDicomFile(), FrameNumber(pAxialFrame), reference))
        nDrawn += DrawLocalizerLine(canvas, nScoutTile, target, reference, rcClip, kLocalizerCyan, 1.5);
    return nDrawn;
}

// Draws one line for each frame of the series' current volume that cuts the target inside rcBound,
// and returns how many were drawn.
int CDicomImageView::DrawVolumeLocalizerLines(ICanvas& canvas, int nTile, const LocalizerPlane& target,
                                              CDicomSeries& series, const CRect& rcBound, double dWidth)
{
    unsigned long first, last;
    bool any;
    CurrentVolume(series, first, last, any);
    int nDrawn = 0;
    // any is tested before b, so an empty series never enters the loop.
    for (unsigned long b = first; any && b <= last; ++b)
    {
        CDicomFrame* pFrame = series.GetFrame(b);
        // A frame without a file is only passed over, whereas one whose plane cannot be read ends
        // the loop.
        if (!pFrame || !pFrame->GetDicomFile()) continue;
        LocalizerPlane reference;
        // Frames after one without its place in space are left out too.
        if (!GetLocalizerPlane(pFrame->GetDicomFile(), FrameNumber(pFrame), reference)) break;
        nDrawn += DrawLocalizerLine(canvas, nTile, target, reference, rcBound, kLocalizerGreen, dWidth);
    }
    return nDrawn;
}
