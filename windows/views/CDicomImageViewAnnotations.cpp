// The frames view's text and arrow annotations, the zoom-window band and the selection outlines.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "D2DDrawing.h"
#include "DicomUnicode.h"
#include "ICanvas.h"
#include "MCRegion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace
{
// Factor from degrees to radians, with pi taken as 3.14159. DrawArrows needs it because the angle
// it gets is in degrees while std::sin and std::cos take radians.
constexpr double kDegree = 0.017453277777777776;
constexpr GfxColor kAntWhite{255, 255, 255, 255};
constexpr GfxColor kAntBlack{0, 0, 0, 255};

// Cuts towards zero. Callers that want the nearest pixel add 0.5 first, which rounds positive
// values: 2.6 gives 3. Below zero the cut goes the other way, so -2.6 gives -2.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}
} // namespace

// Alpha is fixed at 255, so annotations are drawn opaque whatever the stored quad holds in its
// fourth byte.
GfxColor CDicomImageView::AnnotationColor(const CAnnotation& annotation)
{
    const _MRGBQUAD c = annotation.GetColor();
    return GfxColor{c.rgbRed, c.rgbGreen, c.rgbBlue, 255};
}

// Collects the annotations of one type in painting order. The pointers are borrowed, so the list
// must not outlive a change to the frame's annotations. A missing series or frame leaves just the
// annotation being made, if it fits.
std::vector<CAnnotation*> CDicomImageView::GetTileAnnotations(int nFrame, int nTile, int nType)
{
    std::vector<CAnnotation*> items;
    CDicomSeries* pSeries = GetTileSeries(nTile);
    // The sign is tested before the cast, because -1 as an unsigned long would become a huge frame
    // index.
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    // The annotation being made shows in the active tile only, before the stored ones.
    if (m_pAnnotation && nTile == GetActiveTile() && static_cast<int>(m_pAnnotation->GetType()) == nType)
        items.push_back(m_pAnnotation);
    // m_pAnnotation is skipped here because the editing drags point it at an annotation already
    // stored in the frame. Without the test the active tile would draw it twice.
    if (pFrame)
        for (unsigned long i = 0; i < pFrame->GetAnnotationCount(); ++i)
            if (CAnnotation* pAnno = pFrame->GetAnnotation(i);
                pAnno && pAnno != m_pAnnotation && static_cast<int>(pAnno->GetType()) == nType)
                items.push_back(pAnno);
    return items;
}

// Decodes the stored bytes with the code page of the current frame's own file, and falls back to
// the first file of the series if that frame has none. Null text becomes an empty string.
CString CDicomImageView::AnnotationText(int nTile, const char* text)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pCurrent = pSeries ? pSeries->GetFrame() : nullptr;
    CDicomFile* pFile = pCurrent && pCurrent->GetDicomFile()
                            ? pCurrent->GetDicomFile()
                            : (pSeries ? pSeries->GetDicomFile(0ul) : nullptr);
    return DicomStringToUnicode(CStringA(text ? text : ""), pFile ? pFile->GetCodePageString() : CStringA());
}

// Works on its own copy of p, since ImageToClient writes its result back through the pointers. The
// caller's image point stays as it was.
CPoint CDicomImageView::ToClient(int nTile, CPoint p)
{
    ImageToClient(nTile, &p.x, &p.y);
    return p;
}

void CDicomImageView::DrawTextAnnotations(ICanvas& canvas, int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!GetTileSeries(nTile) || !g_DisplaySwitches.bShowTextsAndArrows || !pTile) return;
    const double s = pTile->GetScale();
    const CRect& D = pTile->m_rcDest;
    for (CAnnotation* pAnno : GetTileAnnotations(nFrame, nTile, _MANNOTATION::TEXT))
    {
        if (!pAnno->GetText() || !*pAnno->GetText()) continue;
        // The stored size is in image pixels, so a zoomed tile shows the text zoomed alike.
        const char* face = pAnno->GetFontName();
        // Weight 400 stays regular and every other stored weight is drawn as 700. A 12 point size
        // in a tile at scale 1.5 is asked for as 18.
        const GfxFont font = ViewFont(CString(face ? face : "Verdana").str(), pAnno->GetFontSize() * s,
                                      pAnno->GetFontWeight() == 400 ? 400 : 700, pAnno->GetItalics());
        const GfxColor color = AnnotationColor(*pAnno);
        const CPoint p = ToClient(nTile, CPoint(pAnno->GetOffsetX(), pAnno->GetOffsetY()));
        const std::u16string text = AnnotationText(nTile, pAnno->GetText()).str();
        // The measuring box is as large as the drawn picture and starts at 0,0, so the distance
        // from p to the picture's right edge does not narrow the text.
        const CSize size = MeasureText(text, CRect(0, 0, D.Width(), D.Height()), font);
        // The shadow is the same box one pixel right and down. It must go first so that the
        // coloured text lies on top of it.
        canvas.DrawText(text, CRect(p.x + 1, p.y + 1, p.x + size.cx + 1, p.y + size.cy + 1),
                        GFX_WORDBREAK | GFX_NOPREFIX, font, ShadowOf(color), std::nullopt);
        canvas.DrawText(text, CRect(p.x, p.y, p.x + size.cx, p.y + size.cy), GFX_WORDBREAK | GFX_NOPREFIX,
                        font, color, std::nullopt);
    }
}

int CDicomImageView::GetArrowHeadSize(int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    // Heads grow with the image, 4 pixels for every 256 columns.
    int c = 4;
    if (pFile && pFile->m_nColumns > 256) c = Trunc(pFile->m_nColumns / 256.0 * 4);
    int f = Trunc(c * (pTile ? pTile->GetScale() : 1.0) + 0.5);
    if (f % 2 == 0) ++f;
    return f;
}

void CDicomImageView::DrawArrows(ICanvas& canvas, int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!GetTileSeries(nTile) || !g_DisplaySwitches.bShowTextsAndArrows || !pTile) return;
    // The size depends on the tile alone, so one value serves all its arrows and is worked out
    // before the loop.
    const int f = GetArrowHeadSize(nTile);
    for (CAnnotation* pAnno : GetTileAnnotations(nFrame, nTile, _MANNOTATION::ARROW))
    {
        const GfxColor color = AnnotationColor(*pAnno), shadow = ShadowOf(color);
        const CPoint offset(pAnno->GetOffsetX(), pAnno->GetOffsetY());
        const CPoint a = pAnno->GetPoint(0), b = pAnno->GetPoint(1);
        // Both ends are stored relative to the annotation's offset, so it has to be added before
        // the change to client coordinates.
        const CPoint P0 = ToClient(nTile, CPoint(a.x + offset.x, a.y + offset.y));
        const CPoint P1 = ToClient(nTile, CPoint(b.x + offset.x, b.y + offset.y));
        // The head points at P0; its base lies f pixels towards P1.
        const double theta = CAnnotation::CalculateAngle(P0, P1) * kDegree;
        // Screen y grows downwards, hence the minus before f * sn. C1 and C2 lie N to either side
        // of the base point B, at right angles to the shaft. With P0 at (100,100), f 9 and theta
        // 0, B is (109,100), N is 4, and the corners are (109,96) and (109,104).
        const double sn = std::sin(theta), cs = std::cos(theta);
        const int Bx = Trunc(cs * f + P0.x + 0.5), By = Trunc(P0.y - f * sn + 0.5);
        const double N = f / 3.0 + 1;
        const CPoint C1(Trunc(Bx - N * sn + 0.5), Trunc(By - N * cs + 0.5));
        const CPoint C2(Trunc(Bx + N * sn + 0.5), Trunc(By + N * cs + 0.5));

        const std::array<CPoint, 3> head{P0, C1, C2};
        const std::array<CPoint, 3> headShadow{CPoint(P0.x + 1, P0.y + 1), CPoint(C1.x + 1, C1.y + 1),
                                               CPoint(C2.x + 1, C2.y + 1)};
        // All shadow parts come before the coloured ones. Drawn part by part, the shadow of the
        // head or of the tail dot would cover some of the coloured shaft.
        canvas.Line(CPoint(P0.x + 1, P0.y + 1), CPoint(P1.x + 1, P1.y + 1), shadow, 1);
        DrawTriangleD2D(&canvas, shadow, headShadow);
        FillTriangleD2D(&canvas, shadow, headShadow);
        FillEllipseD2D(&canvas, shadow, CRect(P1.x - 2, P1.y - 2, P1.x + 4, P1.y + 4));
        canvas.Line(P0, P1, color, 1);
        DrawTriangleD2D(&canvas, color, head);
        FillTriangleD2D(&canvas, color, head);
        // The dot marks the tail end, 3 pixels to each side of P1. Its shadow box above is the
        // same box moved by one pixel.
        FillEllipseD2D(&canvas, color, CRect(P1.x - 3, P1.y - 3, P1.x + 3, P1.y + 3));
    }
}

// Draws the band as dashes of 6 white and 6 black pixels. Raising nPhase by one moves the pattern
// one pixel further along both runs, away from the top-left corner.
void CDicomImageView::DrawWindowRectangle(ICanvas& canvas, const CRect& rc, int nPhase)
{
    if (!m_bZoomWindow) return;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    // An empty or inverted rectangle has no edges to walk, and the position ranges below would run
    // backwards.
    if (R - L <= 0 || B - T <= 0) return;
    // Two runs from the top-left corner: along the top then down the right edge, and down the left edge
    // then along the bottom. Positions count along each run; pieces cut at the ends of their edge.
    struct Edge
    {
        int first, last; // positions on the run
        CPoint origin;   // the point of position first
        int dx, dy;      // one position further
    };
    // Right and bottom are exclusive, so those edges lie at R - 1 and B - 1. For a 10 by 5 band at
    // 0,0 the first run has positions 0 to 9 on the top and 10 to 14 on the right edge; the corner
    // pixel (9,0) is both 9 and 10. The second run also ends at 14 on (9,4), so the colours agree
    // where the runs meet.
    const std::array<std::array<Edge, 2>, 2> runs{{
        {{{0, R - 1 - L, CPoint(L, T), 1, 0}, {R - L, R - L + B - 1 - T, CPoint(R - 1, T), 0, 1}}},
        {{{0, B - 1 - T, CPoint(L, T), 0, 1}, {B - T, B - T + R - 1 - L, CPoint(L, B - 1), 1, 0}}},
    }};
    const int nEnd = std::max(R - L + B - 1 - T, B - T + R - 1 - L);
    for (const auto& run : runs)
        for (int k = -((nPhase + 12) / 12) - 1; nPhase + 1 + 12 * k <= nEnd; ++k)
            for (int piece = 0; piece < 2; ++piece)
            {
                // The first k puts the start before position 0, so the run has no gap at its
                // beginning. With nPhase 0, the pair for k = 0 is white on 1 to 6 and black on 7
                // to 12, while position 0 belongs to the black piece of k = -1.
                const int start = nPhase + 1 + 12 * k + 6 * piece, end = start + 5;
                const GfxColor color = piece == 0 ? kAntWhite : kAntBlack;
                for (const Edge& e : run)
                {
                    // Cuts the piece to this edge; a > b means that they do not overlap. On the 10
                    // by 5 band the black piece 7 to 12 becomes (7,0) to (9,0) on the top and
                    // (9,0) to (9,2) on the right edge, so a dash bends round the corner.
                    const int a = std::max(start, e.first), b = std::min(end, e.last);
                    if (a > b) continue;
                    const CPoint from(e.origin.x + (a - e.first) * e.dx, e.origin.y + (a - e.first) * e.dy);
                    const CPoint to(e.origin.x + (b - e.first) * e.dx, e.origin.y + (b - e.first) * e.dy);
                    canvas.Line(from, to, color, 1);
                }
            }
}

// One call covers every tile: nTile just names the series, while each tile of the loop gives its
// own frame number, scale and position. Nothing is drawn during the listed drags.
void CDicomImageView::DrawSelection(ICanvas& canvas, int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries || m_bZoomDynamic || m_bZoomWindow || m_bScroll || m_bLevelWindow || m_bFrameBrowser) return;
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = GetTileRecord(i);
        if (!pTile) continue;
        const int nFrame = GetTileFrame(i);
        CDicomFrame* pFrame = nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
        MCRegion* pRegion =
            pFrame && pFrame->GetRegion()->Exists() ? pFrame->GetZoomedRegion(pTile->GetScale()) : nullptr;
        if (!pRegion || pRegion->m_nPointsNum <= 0 || !pRegion->m_lpPoint) continue;
        CRect rcClip = pTile->m_rcInner;
        rcClip.DeflateRect(1, 1);
        // The tests that skip a tile all come before this push, so each push meets its PopClip at
        // the end of the loop body.
        canvas.PushClip(rcClip);
        const double s = pTile->GetScale();
        // Region points are zoomed but count from the image's origin, so the scrolled-off part is
        // taken away. With the destination at 100, the source at 40 and scale 1.5, ox is 40; image
        // column 60, zoomed to 90, lands at 130.
        const int ox = pTile->m_rcDest.left - Trunc(pTile->m_rcSource.left * s);
        const int oy = pTile->m_rcDest.top - Trunc(pTile->m_rcSource.top * s);
        for (int k = 0; k < pRegion->m_nPointsNum; ++k)
        {
            const int x = pRegion->m_lpPoint[k].x + ox, y = pRegion->m_lpPoint[k].y + oy;
            // The colour follows from the screen position, not from the point's place in the list,
            // so the points may come in any order. At phase 0, x + y from 6 to 11 is white and 12
            // to 17 black. The test for v >= 0 is needed because % gives negative remainders,
            // which would all pass as white.
            const int v = x + y + 6 - m_nDashPhase;
            canvas.FillRect(CRect(x, y, x + 1, y + 1), v >= 0 && v % 12 <= 5 ? kAntWhite : kAntBlack);
        }
        canvas.PopClip();
    }
}

void CDicomImageView::DrawKeptSelections(ICanvas& canvas, int nFrame, int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CTile* pTile = GetTileRecord(nTile);
    if (!pSeries || !pTile || nFrame < 0 || !g_DisplaySwitches.bShowROIs) return;
    // While the picture moves under a drag the outlines would lag behind it.
    if (m_bScroll || m_bFrameBrowser || m_bZoomWindow || m_bZoomDynamic || m_bLevelWindow) return;
    CDicomFrame* pFrame = pSeries->GetFrame(static_cast<unsigned long>(nFrame));
    if (!pFrame) return;
    const double s = pTile->GetScale();
    const int dx = pTile->m_rcDest.left - Trunc(pTile->m_rcSource.left * s);
    const int dy = pTile->m_rcDest.top - Trunc(pTile->m_rcSource.top * s);
    for (unsigned long n = 0; n < pFrame->GetSelectionCount(); ++n)
    {
        MCRegion* pKept = nullptr;
        // Regions that are absent or have no outline points are passed over, and the rest are
        // still drawn.
        if (!pFrame->GetSelection(n, &pKept) || !pKept || pKept->m_nPointsNum <= 0) continue;
        // A selection of the whole image has no outline worth drawing.
        if (static_cast<long long>(pKept->GetXDim()) * pKept->GetYDim() == pKept->GetPixelNumber()) continue;
        // The zoomed copy belongs to this function and is made anew at each draw; the unique_ptr
        // frees it on the early continue as well.
        std::unique_ptr<MCRegion> zoomed(MCRegion::ZoomRegion(pKept, s, nullptr));
        if (!zoomed || zoomed->m_nPointsNum <= 0 || !zoomed->m_lpPoint) continue;
        // The colour is read from the kept region, not from its zoomed copy.
        const GfxColor color = GfxColor::FromColorRef(static_cast<uint32_t>(pKept->GetColor()));
        for (int k = 0; k < zoomed->m_nPointsNum; ++k)
        {
            const int x = dx + zoomed->m_lpPoint[k].x, y = dy + zoomed->m_lpPoint[k].y;
            canvas.FillRect(CRect(x, y, x + 1, y + 1), color);
        }
        if (g_DisplaySwitches.bDrawShapeCenter)
        {
            const CRect rc = zoomed->GetRegionRect();
            // This is the middle of the bounding rectangle, not the centre of mass, so for a
            // hollow or bent shape the 2 by 2 mark can lie outside the region.
            const int cx = dx + (rc.left + rc.right) / 2, cy = dy + (rc.top + rc.bottom) / 2;
            canvas.FillRect(CRect(cx - 1, cy - 1, cx + 1, cy + 1), color);
        }
    }
}

void CDicomImageView::DrawAnnotationsAndMeasurements(ICanvas& canvas, int nFrame, int nTile)
{
    // Later calls paint over earlier ones, so the order of these lines decides which kind lies on
    // top where items overlap.
    DrawTextAnnotations(canvas, nFrame, nTile);
    DrawArrows(canvas, nFrame, nTile);
    DrawDistances(canvas, nFrame, nTile);
    DrawAngles(canvas, nFrame, nTile);
    DrawCobbAngles(canvas, nFrame, nTile);
    DrawPolylines(canvas, nFrame, nTile);
}
