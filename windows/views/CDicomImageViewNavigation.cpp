// The frames view's navigation: panning, frame browsing, level/window dragging and the zoom tools and
// commands. Image points here count pixels of the shown image, the one the tiles lay out.
#include "CDicomImageView.h"

#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CMouseOptions.h"
#include "CommandIds.h"
#include "MCImage.h"
#include "WinInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Cuts toward zero, so drags in opposite directions behave alike: 2.7 gives 2 and -2.7 gives -2,
// where rounding down would give -3.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

double HoldScale(double z)
{
    return std::clamp(z, CDicomImageView::kMinScale, CDicomImageView::kMaxScale);
}

// The band zoom keeps two decimals, cut down rather than rounded: w - 0.005 written with "%.2f".
double CutToTwoDecimals(double w)
{
    // For w = 1.237 the text is made from 1.232 and reads back as 1.23, where plain rounding would
    // give 1.24. Writing and reading go through the same locale, so the decimal sign matches.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", w - 0.005);
    return std::strtod(text, nullptr);
}
} // namespace

bool CDicomImageView::TileHasImage(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    return pFrame && pFrame->GetImage();
}

// Reads where the pointer is now, which may be a little past the point carried by the message
// being handled.
CPoint CDicomImageView::GetCursorClientPos()
{
    CPoint pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    return pt;
}

// One is added to the inner width because the rectangle names its last column. An image width of 0
// is replaced by 512, and a factor that is not positive by 1.0, so callers can divide by the
// result.
double CDicomImageView::GetFitWidthScale(int nTile) const
{
    const CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return 1.0;
    const double d =
        CTile::FitFactor(pTile->m_rcInner.Width() + 1, pTile->m_nImageWidth ? pTile->m_nImageWidth : 512);
    return d > 0 ? d : 1.0;
}

double CDicomImageView::GetFitHeightScale(int nTile) const
{
    const CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return 1.0;
    const double d =
        CTile::FitFactor(pTile->m_rcInner.Height() + 1, pTile->m_nImageHeight ? pTile->m_nImageHeight : 512);
    return d > 0 ? d : 1.0;
}

// Sets the scale as given: the limits are the caller's job, which is why callers clamp first. When
// zoom applies to the range, the tiles showing the same series follow. Nothing is repainted here;
// CenterTileOnPoint usually comes next and does that through PanTile.
void CDicomImageView::SetTileScale(int nTile, double dScale)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return;
    m_bKeepFitted = false;
    if (!GetApplyZoomToRange())
    {
        pTile->SetScale(dScale);
        return;
    }
    CDicomSeries* pSeries = GetTileSeries(nTile);
    for (int i = 0; i < GetTileCount(); ++i)
        if (CTile* p = GetTileRecord(i); p && GetTileSeries(i) == pSeries) p->SetScale(dScale);
}

void CDicomImageView::CenterTileOnPoint(int nTile, CPoint ptImage)
{
    if (!TileHasImage(nTile)) return;
    // The pan is measured from the middle of the range the new scale laid out, not from the image's
    // middle: the two differ by up to two pixels, which at high scales misses the clicked point.
    const auto centre = [&](int i)
    {
        // With columns 100 to 299 visible the middle is 199. To centre column 150, the pan is 199
        // - 150 = 49, which gives columns 51 to 250 with 150 in the middle. This reads the range
        // of the new scale, so SetTileScale must have run before.
        const CTile* p = GetTileRecord(i);
        if (!p) return;
        const CRect& S = p->m_rcSource;
        PanTile(i, (S.left + S.right) / 2 - ptImage.x, (S.top + S.bottom) / 2 - ptImage.y);
    };
    if (!GetApplyZoomToRange())
    {
        centre(nTile);
        return;
    }
    CDicomSeries* pSeries = GetTileSeries(nTile);
    for (int i = 0; i < GetTileCount(); ++i)
        if (GetTileSeries(i) == pSeries) centre(i);
}

// Moves the visible range against dx and dy, so a positive dx shows columns further left and the
// picture follows the hand. Both amounts are in image pixels, not client pixels.
void CDicomImageView::PanTile(int nTile, int dx, int dy)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile || !TileHasImage(nTile)) return;
    const double s = pTile->GetScale();
    const double fw = GetFitWidthScale(nTile), fh = GetFitHeightScale(nTile);
    if (fw >= s && fh >= s)
    {
        UpdateTileImageSizes(false);
        return;
    }
    // The visible range names its last column and row, so it may reach w - 1 and h - 1, never w and h.
    CRect rc = pTile->m_rcSource;
    const int w = static_cast<int>(pTile->m_nImageWidth), h = static_cast<int>(pTile->m_nImageHeight);
    // Each step is cut so that the range stops at the image's edge. With 512 columns, 300 to 499
    // visible and dx = -40, the right edge would reach 539; dx becomes 499 - 511 = -12 and the
    // range 312 to 511.
    if (rc.left - dx < 0) dx = rc.left;
    if (rc.right - dx > w - 1) dx = rc.right - (w - 1);
    if (rc.top - dy < 0) dy = rc.top;
    if (rc.bottom - dy > h - 1) dy = rc.bottom - (h - 1);
    // An axis moves only when the scale exceeds its fit scale; otherwise the whole image already
    // shows along it. Both edges shift by the same amount, so the range keeps its size.
    if (s > fw)
    {
        rc.left -= dx;
        rc.right -= dx;
    }
    if (s > fh)
    {
        rc.top -= dy;
        rc.bottom -= dy;
    }
    pTile->m_rcSource = rc;
    if (dx != 0 || dy != 0) m_bKeepFitted = false;
    UpdateTileImageSizes(false);
}

// ---- tool steps ----

void CDicomImageView::OnToolPan(int nKind, UINT, CPoint pt)
{
    switch (nKind)
    {
    case 0:
        if (GetTileSeries(GetTileAtPoint(pt)))
        {
            m_bScroll = true;
            m_ptStart = pt;
        }
        break;
    case 1:
    {
        if (!m_bScroll) return;
        const int t = GetActiveTile();
        const CTile* pTile = GetTileRecord(t);
        const double s = pTile ? pTile->GetScale() : 1.0;
        // Client pixels are divided by the scale to get image pixels. At scale 4 a move of 10
        // pixels pans by 2 and a move of 3 pans by 0.
        const int dx = Trunc((pt.x - m_ptStart.x) / s), dy = Trunc((pt.y - m_ptStart.y) / s);
        // Each move pans by its own truncated share: slow drags at high scales do not move the image.
        m_ptStart = pt;
        PanTile(t, dx, dy);
        break;
    }
    default:
        m_bScroll = false;
        UpdateTileImageSizes(false);
        break;
    }
}

void CDicomImageView::OnToolFrameBrowser(int nKind, UINT, CPoint pt)
{
    const int t = GetTileAtPoint(pt);
    CTile* pTile = GetTileRecord(t);
    CDicomSeries* pSeries = GetTileSeries(t);
    if (!pTile || !pSeries) return;
    switch (nKind)
    {
    case 0:
        m_bFrameBrowser = true;
        m_ptStart = pt;
        break;
    case 1:
    {
        if (!m_bFrameBrowser) return;
        const double H = pTile->m_rcInner.bottom - pTile->m_rcInner.top;
        const double n = static_cast<double>(pSeries->GetFrameCount());
        // Two thirds of the tile's height cover the whole series.
        const double e = H / n / 1.5;
        // A series without frames makes the division give infinity or NaN, and a tile of no height
        // gives 0. Either would spoil the division by e below.
        if (e == 0 || !std::isfinite(e)) return;
        // With a tile 600 high and 100 frames, e is 600 / 100 / 1.5 = 4 pixels per frame, so 10
        // pixels down give 2.5 + 0.5 = 3 frames forward.
        const int f = Trunc((pt.y - m_ptStart.y) / e + 0.5);
        if (f == 0) return;
        // The start point moves on only after a step of at least one frame, so small moves add up
        // until they make one, unlike in OnToolPan.
        m_ptStart = pt;
        const long nLast = static_cast<long>(pSeries->GetFrameCount()) - 1;
        const long nFrame = std::clamp<long>(pSeries->GetActiveFrame() + f, 0, std::max(nLast, 0L));
        if (m_pDoc)
        {
            m_pDoc->SetActiveFrame(static_cast<int>(nFrame));
            m_pDoc->ShowActiveFrame();
        }
        break;
    }
    default:
        m_bFrameBrowser = false;
        UpdateTileImageSizes(false);
        break;
    }
}

void CDicomImageView::OnToolLevelWindow(int nKind, UINT, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(GetTileAtPoint(pt));
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (!pFrame || !pFrame->GetImage()) return;
    // Width and centre change by k per pixel: the series' largest width at sensitivity 100 / 1024.
    const double k =
        pSeries->GetMaxWidth() * static_cast<double>(GetMouseOptions().m_nMouseSensitivity) / 102400.0;
    // Both values are computed from the press point and the window kept there, not from the last
    // move, so cut fractions do not pile up. With k = 4, 10 pixels right widen the window by 40
    // and 5 pixels down raise the centre by 20; the width never drops below 1.
    const auto window = [&](int& nCentre, int& nWidth)
    {
        nWidth = std::max(Trunc((pt.x - m_ptStart.x) * k) + m_nKeepWinWidth, 1);
        nCentre = Trunc((pt.y - m_ptStart.y) * k) + m_nKeepWinCenter;
    };
    int nCentre = 0, nWidth = 1;
    switch (nKind)
    {
    case 0:
        if (pSeries->HasVOILUT())
        {
            // The drag works on a linear window.
            pSeries->EnableVOILUT(false);
            UpdateTileImageSizes(false);
        }
        m_bLevelWindow = true;
        m_ptStart = pt;
        {
            // A negative active frame is raised to 0 before the cast, which would otherwise turn
            // it into a huge unsigned index.
            const unsigned long nActive = static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0));
            m_nKeepWinCenter = pSeries->GetCurrentCenter(nActive);
            m_nKeepWinWidth = pSeries->GetCurrentWidth(nActive);
        }
        break;
    case 1:
        window(nCentre, nWidth);
        // During the drag the window is only temporary on the series. The release computes it once
        // more from its own point and hands it to the document through ChangeWindowLevel.
        pSeries->SetTemporaryWindow(nCentre, nWidth);
        UpdateTileImageSizes(false);
        break;
    default:
        m_bLevelWindow = false;
        if (m_pDoc)
        {
            window(nCentre, nWidth);
            m_pDoc->ChangeWindowLevel(nCentre, nWidth);
        }
        UpdateTileImageSizes(false);
        break;
    }
}

void CDicomImageView::OnToolZoom(int nKind, UINT nFlags, CPoint pt)
{
    if (nKind != 0) return;
    const int t = GetTileAtPoint(pt);
    CTile* pTile = GetTileRecord(t);
    if (t < 0 || !pTile || !GetTileSeries(t)) return;
    // The shown image is what the tile lays out and centres, so the point is taken on it.
    CPoint p = GetCursorClientPos();
    ClientToImage(t, &p, false);
    // Valid columns run from 0 to width - 1, so 512 columns end at 511. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp does not allow, when the
    // width is 0.
    p.x = std::clamp(p.x, 0, std::max(static_cast<int>(pTile->m_nImageWidth) - 1, 0));
    p.y = std::clamp(p.y, 0, std::max(static_cast<int>(pTile->m_nImageHeight) - 1, 0));
    const double z = pTile->GetScale();
    SetTileScale(t, HoldScale((nFlags & MK_CONTROL) ? z - kZoomStep : z + kZoomStep));
    CenterTileOnPoint(t, p);
}

void CDicomImageView::OnToolZoomWindow(int nKind, UINT, CPoint pt)
{
    switch (nKind)
    {
    case 0:
    {
        const int t = GetTileAtPoint(pt);
        if (!GetTileSeries(t) || !IsPointInImage(t, pt)) return;
        // The band starts with no size, so a click without a drag leaves it empty, and
        // ZoomToWindowRect then repaints without zooming.
        m_rcWindow = CRect(pt.x, pt.y, pt.x, pt.y);
        m_nDashPhase = 0;
        m_bZoomWindow = true;
        m_ptStart = pt;
        SetTimer(TILES_TIMER_ID, 50);
        break;
    }
    case 1:
    {
        if (!m_bZoomWindow) return;
        m_rcWindow = CRect(std::min(m_ptStart.x, pt.x), std::min(m_ptStart.y, pt.y),
                           std::max(m_ptStart.x, pt.x), std::max(m_ptStart.y, pt.y));
        // The band is held within the drawn image of the tile under the pointer. Over no tile it
        // keeps the plain drag rectangle, and m_ptEnd is not updated.
        if (const CTile* pTile = GetTileRecord(GetTileAtPoint(pt)))
        {
            const CRect& D = pTile->m_rcDest;
            m_rcWindow.left = std::clamp(m_rcWindow.left, D.left, D.right);
            m_rcWindow.right = std::clamp(m_rcWindow.right, D.left, D.right);
            m_rcWindow.top = std::clamp(m_rcWindow.top, D.top, D.bottom);
            m_rcWindow.bottom = std::clamp(m_rcWindow.bottom, D.top, D.bottom);
            m_ptEnd = pt;
        }
        // The timer repaints the band.
        break;
    }
    default:
        m_bZoomWindow = false;
        KillTimer(TILES_TIMER_ID);
        m_nDashPhase = 0;
        ZoomToWindowRect();
        break;
    }
}

void CDicomImageView::ZoomToWindowRect()
{
    const int t = GetActiveTile();
    CTile* pTile = GetTileRecord(t);
    if (!pTile) return;
    const CRect& b = m_rcWindow;
    // Width and height are divisors below, so an empty band must leave here.
    if (b.right - b.left == 0 || b.bottom - b.top == 0)
    {
        UpdateTileImageSizes(false);
        return;
    }
    CPoint c(Trunc(0.5 * (b.right - b.left) + b.left), Trunc(0.5 * (b.bottom - b.top) + b.top));
    ClientToImage(t, &c, false);
    c.x = std::clamp(c.x, 0, std::max(static_cast<int>(pTile->m_nImageWidth) - 1, 0));
    c.y = std::clamp(c.y, 0, std::max(static_cast<int>(pTile->m_nImageHeight) - 1, 0));
    const CRect& a = pTile->m_rcInner;
    // The smaller factor is used so that the whole band fits. A band of 200 by 100 in an area of
    // 800 by 600 gives 4 and 6; at scale 0.5 the new scale is 4 * 0.5 = 2, before it is cut and
    // clamped.
    const double u = static_cast<double>(a.right - a.left) / (b.right - b.left);
    const double v = static_cast<double>(a.bottom - a.top) / (b.bottom - b.top);
    const double w = std::min(u, v) * pTile->GetScale();
    SetTileScale(t, HoldScale(CutToTwoDecimals(w)));
    CenterTileOnPoint(t, c);
}

void CDicomImageView::OnToolDynamicZoom(int nKind, UINT, CPoint pt)
{
    switch (nKind)
    {
    case 0:
    {
        CPoint p = GetCursorClientPos();
        if (ClientToImageClamped(GetTileAtPoint(pt), &p, false))
        {
            m_ptFirst = p;
            m_bZoomDynamic = true;
            m_ptStart = pt;
        }
        break;
    }
    case 1:
    {
        if (!m_bZoomDynamic) return;
        const int t = GetTileAtPoint(pt);
        const CTile* pTile = GetTileRecord(t);
        const double z = pTile ? pTile->GetScale() : 1.0;
        // Each pixel upward adds 0.02, so 10 pixels add 0.2. The image point taken at the press
        // stays the centre for the whole drag.
        SetTileScale(t, HoldScale(z + (m_ptStart.y - pt.y) * 0.02));
        CenterTileOnPoint(t, m_ptFirst);
        // Each move counts from the previous one and adds to the clamped scale, so turning back
        // after reaching a limit takes effect at once.
        m_ptStart.y = pt.y;
        break;
    }
    default:
        m_bZoomDynamic = false;
        UpdateTileImageSizes(false);
        break;
    }
}

// ---- zoom commands ----

void CDicomImageView::MapZoomCommands()
{
    MapCommand(ID_ACTUAL_SIZE, [this] { OnActualSize(); });
    MapCommand(ID_ZOOM_IN, [this] { OnZoomIn(); });
    MapCommand(ID_ZOOM_OUT, [this] { OnZoomOut(); });
    MapCommand(ID_FIT_ON_SCREEN, [this] { OnFitOnScreen(); });
    MapCommand(ID_FIT_WIDTH, [this] { OnFitWidth(); });
    MapCommand(ID_FIT_HEIGHT, [this] { OnFitHeight(); });
    // One handler serves the whole span of IDs, so the zoom commands must lie between
    // ID_ACTUAL_SIZE and ID_FIT_HEIGHT to be enabled and disabled by it.
    MapUpdateCommandUIRange(ID_ACTUAL_SIZE, ID_FIT_HEIGHT, [this](CCmdUI* pUI) { OnUpdateZoomCommand(pUI); });
}

// fnScale receives the active tile's scale for every tile, so zooming in or out over the range
// brings all tiles to one common scale. Unlike SetTileScale, the range here takes in tiles of
// other series as well.
void CDicomImageView::SetZoomOnTiles(const std::function<double(int nTile, double dScale)>& fnScale)
{
    const int t = GetActiveTile();
    if (!GetTileSeries(t)) return;
    const CTile* pActive = GetTileRecord(t);
    const double z = pActive ? pActive->GetScale() : 1.0;
    if (GetApplyZoomToRange())
    {
        for (int i = 0; i < GetTileCount(); ++i)
            if (CTile* p = GetTileRecord(i)) p->SetScale(fnScale(i, z));
    }
    else if (CTile* p = GetTileRecord(t))
        p->SetScale(fnScale(t, z));
    m_bKeepFitted = false;
    UpdateTileImageSizes(false);
}

void CDicomImageView::OnActualSize()
{
    SetZoomOnTiles([](int, double) { return 1.0; });
}

void CDicomImageView::OnZoomIn()
{
    SetZoomOnTiles([](int, double z) { return HoldScale(z + kZoomStep); });
}

void CDicomImageView::OnZoomOut()
{
    SetZoomOnTiles([](int, double z) { return HoldScale(z - kZoomStep); });
}

void CDicomImageView::OnFitOnScreen()
{
    // SetZoomOnTiles clears m_bKeepFitted, so it has to run before the flag is set below.
    SetZoomOnTiles([this](int i, double) { return GetFitScale(i); });
    // Fitted as the view opens a series: it stays fitted as the view's size changes, when every tile is.
    m_bKeepFitted = GetTileCount() == 1 || GetApplyZoomToRange();
}

void CDicomImageView::OnFitWidth()
{
    SetZoomOnTiles([this](int i, double) { return GetFitWidthScale(i); });
}

void CDicomImageView::OnFitHeight()
{
    SetZoomOnTiles([this](int i, double) { return GetFitHeightScale(i); });
}

void CDicomImageView::OnUpdateZoomCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI) pCmdUI->Enable(TileHasImage(GetActiveTile()));
}
