/*
 * Lays out the axial, coronal and sagittal planes of the document's active series in tiles,
 * optionally with a scout, and lets the user move the planes together. GetPlanes gathers the
 * current state of the three series, GetCrossing turns it into a point in a tile, and MovePlanes
 * does the reverse, turning a point into new active frames. Drawing, hit testing and dragging are
 * built on these, so the forward and backward formulas have to stay matched. The mode flag shifts
 * the tile numbers by one, which is why code goes through GetAxialTile and GetTileSeries. The
 * mouse handlers set one drag flag on a press at the crossing, and the release clears it.
 */
#include "CDicomMPRView.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLocale.h"
#include "CWinApp.h"
#include "CommandIds.h"
#include "DicomUnicode.h"
#include "ICanvas.h"
#include "MCImage.h"
#include "MakeValidFileName.h"
#include "MouseTools.h"
#include "WinInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr GfxColor kActiveBorder{255, 0, 255, 255};
// Alpha 0: rectangles drawn with this brush show only their outline.
constexpr GfxColor kNoBrush{0, 0, 0, 0};

bool InButton(const CRect& rc, CPoint pt)
{
    // All four edges count as inside, so even an empty rectangle at the origin contains the point
    // (0, 0). OnLButtonDown therefore also checks that the button rectangle is not empty.
    return rc.left <= pt.x && pt.x <= rc.right && rc.top <= pt.y && pt.y <= rc.bottom;
}

// a * b / d in unsigned 64-bit arithmetic, truncated; false for a zero divisor or a product past the
// range, so that no plane moves or is drawn from an undefined quotient.
bool MulDiv(uint64_t a, uint64_t b, uint64_t d, uint64_t& result)
{
    // The overflow test divides instead of multiplying, so it cannot overflow itself; b is checked
    // first because it is the divisor there.
    if (d == 0 || (b != 0 && a > std::numeric_limits<uint64_t>::max() / b)) return false;
    result = a * b / d;
    return true;
}

// Succeeds only for a decoded image with nonzero sides. GetPlanes relies on this: the geometry
// subtracts 1 from these unsigned sizes, and a zero would wrap to a huge number.
bool ImageSize(CDicomSeries* pSeries, uint64_t& w, uint64_t& h)
{
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    if (!pImage || !pImage->GetImage() || pImage->GetWidth() == 0 || pImage->GetHeight() == 0) return false;
    w = pImage->GetWidth();
    h = pImage->GetHeight();
    return true;
}

// The size a tile lays its series' current frame out at: 512 x 512 without a frame or image.
void CurrentImageSize(CDicomSeries* pSeries, int& w, int& h)
{
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    w = h = 512;
    // An image object without decoded data gives 0 x 0, not the 512 x 512 default.
    if (pImage)
    {
        w = pImage->GetImage() ? static_cast<int>(pImage->GetWidth()) : 0;
        h = pImage->GetImage() ? static_cast<int>(pImage->GetHeight()) : 0;
    }
}
} // namespace

CDicomMPRView::CDicomMPRView(CDicomDoc* pDoc, double dDesktopScale) : CDicomImageView(pDoc, dDesktopScale)
{
    MapCommand(ID_ALL_LOCALIZER_LINES,
               [this]
               {
                   m_bShowAllLocalizerLines = !m_bShowAllLocalizerLines;
                   UpdateTileImageSizes(false);
               });
    MapUpdateCommandUI(ID_ALL_LOCALIZER_LINES,
                       [this](CCmdUI* pUI) { pUI->SetCheck(m_bShowAllLocalizerLines ? 1 : 0); });
    // Hiding the lines also turns off dragging the crossing, since OnLButtonDown and SetToolCursor
    // test the same flag.
    MapCommand(ID_CROSS_REFERENCE_LINES,
               [this]
               {
                   m_bDrawCrossReferenceLines = !m_bDrawCrossReferenceLines;
                   UpdateTileImageSizes(false);
               });
    MapUpdateCommandUI(ID_CROSS_REFERENCE_LINES,
                       [this](CCmdUI* pUI) { pUI->SetCheck(m_bDrawCrossReferenceLines ? 1 : 0); });
}

CDicomMPRView::~CDicomMPRView() = default;

int CDicomMPRView::OnCreate()
{
    // The flag has to be set before the layout is applied, because GetTileSeries reads it to
    // decide which series belongs to which tile. Without a stored value the view starts with three
    // tiles.
    m_bImgMPRChecked = AfxGetApp()->GetProfileInt(u"Settings", u"MPR Mode", 0) != 0;
    if (m_bImgMPRChecked)
        ApplyTilesLayout(2, 2, 1);
    else
        ApplyTilesLayout(1, 3, 1);
    // Registered after the mode and the layout are set, since OnSeriesChanged depends on both.
    if (m_pDoc) m_pDoc->AddView(this);
    return 0;
}

void CDicomMPRView::OnDestroy()
{
    AfxGetApp()->WriteProfileInt(u"Settings", u"MPR Mode", m_bImgMPRChecked ? 1 : 0);
    CDicomImageView::OnDestroy();
}

// ---- tiles and their series ----

CDicomSeries* CDicomMPRView::GetTileSeries(int nTile)
{
    // The series at the document's active index, whatever tile the document takes as active.
    CDicomSeries* A = m_pDoc ? m_pDoc->GetSeries(m_pDoc->GetActiveSeriesIndex()) : nullptr;
    if (!A || nTile < 0) return nullptr;
    // With three tiles, 0, 1 and 2 are axial, coronal and sagittal. With four, tile 0 is the scout
    // and the planes are 1, 2 and 3. Any other number gives null, so callers can pass the result
    // of GetTileAtPoint unchecked.
    const int ax = GetAxialTile();
    if (m_bImgMPRChecked && nTile == 0) return A->GetScoutSeries();
    if (nTile == ax) return A;
    if (nTile == ax + 1) return A->GetXZSeries();
    if (nTile == ax + 2) return A->GetYZSeries();
    return nullptr;
}

int CDicomMPRView::GetTileFrame(int nTile)
{
    // A tile without a series reports frame -1.
    CDicomSeries* pSeries = GetTileSeries(nTile);
    return pSeries ? pSeries->GetActiveFrame() : -1;
}

void CDicomMPRView::ApplyTilesLayout(UINT nRows, UINT nColumns, UINT nFirstTileSize)
{
    m_clViewMode.SetSpecialLayout(0);
    // The first tile's size is capped by the grid: 2 rows, 2 columns and a size of 3 would give 2.
    m_clViewMode.SetLayout(nRows, nColumns, std::min({nRows, nColumns, nFirstTileSize}));
    RecalcLayoutAndFit();
    UpdateTileImageSizes(false);
}

void CDicomMPRView::RecalcLayout(bool bRedraw)
{
    // No ruler strips beside the planes.
    LayOutTiles(false, false);
    if (bRedraw) UpdateTileImageSizes(false);
}

void CDicomMPRView::RecalcLayoutAndFit()
{
    LayOutTiles(false, true);
    FitAllTiles();
}

void CDicomMPRView::FitAllTiles()
{
    // Only the scale changes here; RefitTiles also renews the image size that a tile is laid out
    // for.
    for (int i = 0; i < GetTileCount(); ++i)
        if (CTile* pTile = GetTileRecord(i); pTile && GetTileSeries(i)) pTile->SetScale(GetFitScale(i));
    UpdateTileImageSizes(false);
}

void CDicomMPRView::RefitTiles()
{
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = GetTileRecord(i);
        CDicomSeries* pSeries = GetTileSeries(i);
        if (!pTile || !pSeries) continue;
        int w, h;
        CurrentImageSize(pSeries, w, h);
        // The new series' image may differ in size from the previous one, so the size is set
        // before the tile is fitted and its scale computed.
        pTile->SetImageSize(w, h);
        pTile->FitToArea();
        const double s = GetFitScale(i);
        pTile->m_dScaleX = pTile->m_dScaleY = s;
        pTile->SetScale(s, s);
    }
}

void CDicomMPRView::OnSeriesChanged(bool)
{
    // Without an axial series no tile is active. The index -1 makes GetActiveTileSeries return
    // null and the wheel do nothing.
    if (!GetTileSeries(GetAxialTile()))
    {
        m_nActiveTile = -1;
        UpdateTileImageSizes(false);
        return;
    }
    // A new series makes the axial tile active, whichever tile was active before, and refits the
    // tiles whatever the caller passed for bFit.
    m_nActiveTile = GetAxialTile();
    RefitTiles();
    UpdateTileImageSizes(false);
}

// ---- plane geometry ----

bool CDicomMPRView::GetPlanes(Planes& p)
{
    CDicomSeries* A = m_pDoc ? m_pDoc->GetSeries(m_pDoc->GetActiveSeriesIndex()) : nullptr;
    if (!A) return false;
    p.A = A;
    p.XZ = A->GetXZSeries();
    p.YZ = A->GetYZSeries();
    if (!p.XZ || !p.YZ) return false;
    if (!ImageSize(A, p.Wa, p.Ha) || !ImageSize(p.XZ, p.Wc, p.Hc) || !ImageSize(p.YZ, p.Ws, p.Hs))
        return false;
    // The volume is a range of the axial series' frames, S to E with both ends included; frames
    // outside it have no place in the reconstructions.
    if (A->GetVolumeCount() == 0) return false;
    p.S = A->GetVolumeStartFrame();
    p.E = A->GetVolumeEndFrame();
    const int k = A->GetActiveFrame();
    // The negative test comes before the casts, as a frame of -1 would become a huge unsigned
    // number.
    if (p.E < p.S || k < 0 || static_cast<uint64_t>(k) < p.S || static_cast<uint64_t>(k) > p.E) return false;
    p.N = p.E - p.S + 1;
    p.bInverted = A->IsInverted();
    // v is the slice's position within the volume, from 0 to N - 1, counted from the other end
    // when the series is inverted. With S = 2, E = 11 and frame 5, v is 3, or 6 when inverted.
    // MovePlanes undoes this in its axial lambda.
    p.v = p.bInverted ? p.E - static_cast<uint64_t>(k) : static_cast<uint64_t>(k) - p.S;
    // Frame numbers of the reconstructions serve directly as axial pixel positions: coronal frame
    // i lies on row i of the axial image, sagittal frame j on column j.
    const int i = p.XZ->GetActiveFrame(), j = p.YZ->GetActiveFrame();
    if (i < 0 || j < 0) return false;
    p.i = static_cast<uint64_t>(i);
    p.j = static_cast<uint64_t>(j);
    p.bXZRotated = A->IsXZRotated();
    p.bYZRotated = A->IsYZRotated();
    return true;
}

bool CDicomMPRView::GetCrossing(int nTile, CPoint& pt)
{
    Planes p;
    if (!GetPlanes(p)) return false;
    const int ax = GetAxialTile();
    uint64_t x = 0, y = 0;
    if (nTile == ax)
    {
        x = p.j;
        y = p.i;
    }
    else if (nTile == ax + 1)
    {
        // The slice axis runs down the unrotated coronal image and from right to left across the
        // rotated one. With 101 slices and v = 25, an unrotated image 201 pixels high gives y = 25
        // * 200 / 100 = 50; a rotated one 201 wide gives x = 200 * 75 / 100 = 150. A volume of a
        // single slice has E - S = 0, so MulDiv fails and the tile has no crossing.
        if (p.bXZRotated)
        {
            if (!MulDiv(p.Wc - 1, p.N - p.v - 1, p.E - p.S, x)) return false;
            y = p.j;
        }
        else
        {
            x = p.j;
            if (!MulDiv(p.v, p.Hc - 1, p.E - p.S, y)) return false;
        }
    }
    else if (nTile == ax + 2)
    {
        // The sagittal tile has the two cases the other way round: here the rotated image has the
        // slice axis running down, and the unrotated one has it running from right to left.
        if (p.bYZRotated)
        {
            x = p.i;
            if (!MulDiv(p.v, p.Hs - 1, p.E - p.S, y)) return false;
        }
        else
        {
            if (!MulDiv(p.Ws - 1, p.N - p.v - 1, p.E - p.S, x)) return false;
            y = p.i;
        }
    }
    else
        return false;
    // CPoint holds int, so a larger 64-bit coordinate is refused instead of being cut off.
    if (x > static_cast<uint64_t>(std::numeric_limits<int>::max()) ||
        y > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return false;
    pt = CPoint(static_cast<int>(x), static_cast<int>(y));
    return true;
}

// ---- drawing ----

void CDicomMPRView::DrawTitleBar(ICanvas& canvas)
{
    const CRect rcBand = DrawTitleBand(canvas);

    // The mode button: a two-by-two grid of coloured squares while the scout tile shows, grey ones
    // while it does not; 16 x 16 at scale 1.
    const int nButton = static_cast<int>(16 * m_dDesktopScale);
    // Kept in a member because OnLButtonDown tests presses against the rectangle of the last
    // drawing.
    m_rcMPR = TitleButtonRect(rcBand, false);
    static constexpr GfxColor kOn[4] = {
        {255, 0, 0, 255}, {0, 208, 0, 255}, {128, 192, 255, 255}, {255, 160, 0, 255}};
    static constexpr GfxColor kOff[4] = {
        {160, 160, 160, 255}, {128, 128, 128, 255}, {192, 192, 192, 255}, {96, 96, 96, 255}};
    const int half = nButton / 2;
    for (int q = 0; q < 4; ++q)
    {
        // q % 2 is the column and q / 2 the row, so q = 2 is the lower left square. Starting one
        // pixel in leaves a gap between squares: with half = 8 they span 1 to 8 and 9 to 16.
        const int x = m_rcMPR.left + (q % 2) * half, y = m_rcMPR.top + (q / 2) * half;
        canvas.FillRect(CRect(x + 1, y + 1, x + half, y + half), m_bImgMPRChecked ? kOn[q] : kOff[q]);
    }
    canvas.Rectangle(m_rcMPR, kBlue, 1, kNoBrush);

    DrawCloseButton(canvas, rcBand);

    std::u16string strTitle = CLocale::LoadText(u"Multiplanar Reconstruction Window");
    CDicomSeries* A = m_pDoc ? m_pDoc->GetSeries(m_pDoc->GetActiveSeriesIndex()) : nullptr;
    CDicomFrame* pFrame = A ? A->GetFrame() : nullptr;
    if (CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr)
    {
        std::string strName = MakeValidFileName(pFile->GetPatientName().GetString());
        // DICOM separates the parts of a person's name with '^'; a space reads better in a title.
        std::replace(strName.begin(), strName.end(), '^', ' ');
        if (!strName.empty())
        {
            strTitle += u" - ";
            strTitle += DicomStringToUnicode(CStringA(strName.c_str()), pFile->GetCodePageString()).str();
        }
    }
    canvas.DrawText(strTitle, CRect(rcBand.left + 10, rcBand.top + 4, rcBand.right, rcBand.bottom),
                    GFX_CENTER, TitleFont(), kWhite, std::nullopt);
}

void CDicomMPRView::OnDraw(ICanvas& canvas)
{
    canvas.FillRect(m_rcClient, GfxColor{0, 0, 0, 255});
    DrawTitleBar(canvas);
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = GetTileRecord(i);
        if (!pTile) continue;
        CDicomSeries* pSeries = GetTileSeries(i);
        const int f = pSeries ? pSeries->GetActiveFrame() : 0;
        CRect rcBorder = pTile->m_rcInner;
        rcBorder.InflateRect(1, 1);
        // The active colour needs a series as well, so an empty tile keeps the blue border even
        // when its index is the active one.
        canvas.Rectangle(rcBorder, i == m_nActiveTile && pSeries ? kActiveBorder : kBlue, 2, kNoBrush);
        // The frame must lie within both the volume and the series' frame count. f is tested for a
        // negative value before it is cast to unsigned. A tile failing this still gets its border.
        if (pSeries && pSeries->GetVolumeCount() > 0 && f >= 0 &&
            static_cast<unsigned long>(f) <= pSeries->GetVolumeEndFrame() &&
            static_cast<unsigned long>(f) < pSeries->GetFrameCount())
            DrawTileFrame(canvas, i, f, *pTile, rcBorder, false);
        DrawCrossReferenceLines(canvas, i);
    }
    // Drawn after the loop so that the lines lie on top of the scout's image.
    if (m_bImgMPRChecked) DrawScoutLines(canvas);
}

void CDicomMPRView::DrawAnnotationsAndMeasurements(ICanvas& canvas, int nFrame, int nTile)
{
    DrawTextAnnotations(canvas, nFrame, nTile);
    DrawArrows(canvas, nFrame, nTile);
    DrawDistances(canvas, nFrame, nTile);
    DrawAngles(canvas, nFrame, nTile);
    DrawPolylines(canvas, nFrame, nTile);
}

void CDicomMPRView::DrawCrossReferenceLines(ICanvas& canvas, int nTile)
{
    // The scout tile is not one of the three planes and has no crossing; its lines come from
    // DrawScoutLines.
    if (!m_bDrawCrossReferenceLines || (m_bImgMPRChecked && nTile == 0)) return;
    Planes p;
    CPoint cross;
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile || !GetPlanes(p) || !GetCrossing(nTile, cross)) return;
    const int ax = GetAxialTile();
    const int i = static_cast<int>(p.i), j = static_cast<int>(p.j);
    struct PlaneLine
    {
        CPoint start, end;
        GfxColor color;
    };
    std::vector<PlaneLine> lines;
    // Index of the last pixel: a width of 512 ends at 511. GetPlanes has already refused zero
    // sizes.
    auto last = [](uint64_t n) { return static_cast<int>(n) - 1; };
    // The axial tile shows both reconstructions as lines. Each reconstruction tile shows only the
    // line of the other one, turned with the image when it is rotated; the axial slice is marked
    // by the crossing's place along that line.
    if (nTile == ax)
    {
        lines.push_back({CPoint(0, i), CPoint(last(p.Wa), i), kCoronalGreen});
        lines.push_back({CPoint(j, 0), CPoint(j, last(p.Ha)), kSagittalCyan});
    }
    else if (nTile == ax + 1)
        lines.push_back(p.bXZRotated ? PlaneLine{CPoint(0, j), CPoint(last(p.Wc), j), kSagittalCyan}
                                     : PlaneLine{CPoint(j, 0), CPoint(j, last(p.Hc)), kSagittalCyan});
    else
        lines.push_back(p.bYZRotated ? PlaneLine{CPoint(i, 0), CPoint(i, last(p.Hs)), kCoronalGreen}
                                     : PlaneLine{CPoint(0, i), CPoint(last(p.Ws), i), kCoronalGreen});

    // The planes live in the shown images' pixels: the reconstructions were cut from them.
    const CRect& D = pTile->m_rcDest;
    auto clampIn = [&D](CPoint q)
    {
        // std::clamp requires the lower bound not to exceed the upper one, so std::max guards
        // against a rectangle whose right or bottom edge lies before its left or top.
        return CPoint(std::clamp(q.x, D.left, std::max(D.left, D.right)),
                      std::clamp(q.y, D.top, std::max(D.top, D.bottom)));
    };
    for (PlaneLine& line : lines)
    {
        CPoint s = line.start, e = line.end, c = cross;
        // From here on the points are in client coordinates, so the square and the gap keep their
        // size on screen at any zoom.
        ShownToClient(nTile, &s.x, &s.y);
        ShownToClient(nTile, &e.x, &e.y);
        ShownToClient(nTile, &c.x, &c.y);
        if (nTile != ax) canvas.FillRect(CRect(c.x - 3, c.y - 3, c.x + 3, c.y + 3), line.color);
        CPoint gap1, gap2;
        // The longer extent tells a horizontal line from a vertical one. The line is drawn in two
        // pieces that leave 10 pixels free on either side of the crossing, so the image stays
        // visible there.
        if (std::abs(e.x - s.x) > std::abs(e.y - s.y))
        {
            gap1 = CPoint(c.x - 10, c.y);
            gap2 = CPoint(c.x + 10, c.y);
        }
        else
        {
            gap1 = CPoint(c.x, c.y - 10);
            gap2 = CPoint(c.x, c.y + 10);
        }
        // Near an edge the gap would reach past the image: with the crossing 4 pixels from the
        // left edge, gap1 would lie 6 pixels outside and is pulled back onto the edge.
        gap1 = clampIn(gap1);
        gap2 = clampIn(gap2);
        canvas.DrawLine(GfxPointF{double(s.x), double(s.y)}, GfxPointF{double(gap1.x), double(gap1.y)},
                        line.color, 2.0);
        canvas.DrawLine(GfxPointF{double(gap2.x), double(gap2.y)}, GfxPointF{double(e.x), double(e.y)},
                        line.color, 2.0);
    }
}

void CDicomMPRView::DrawScoutLines(ICanvas& canvas)
{
    // Tiles 0 and 1 are the scout and the axial series only in four-tile mode.
    if (!m_bImgMPRChecked) return;
    DrawScoutLocalizerLines(canvas, 0, GetTileSeries(0), GetTileSeries(1), m_bShowAllLocalizerLines);
}

// ---- crossing hit test and drag ----

bool CDicomMPRView::IsPointOnCrossing(CPoint pt)
{
    const int t = GetTileAtPoint(pt);
    if (t < 0 || (m_bImgMPRChecked && t == 0) || !IsPointInImage(t, pt)) return false;
    CPoint cross;
    if (!GetCrossing(t, cross)) return false;
    CPoint q = pt;
    // Shown pixels, as the crossing.
    if (!ClientToImageClamped(t, &q, false)) return false;
    // The distance is measured in image pixels, so the area that catches the crossing grows on
    // screen as the image is enlarged.
    return std::abs(q.x - cross.x) <= 10 && std::abs(q.y - cross.y) <= 10;
}

void CDicomMPRView::SetSeriesFrame(CDicomSeries* pSeries, uint64_t nFrame)
{
    if (!pSeries || nFrame >= pSeries->GetFrameCount()) return;
    // Setting the frame already shown is skipped, so small drag steps that stay on one frame cost
    // nothing. The comparison is signed because the active frame can be negative.
    if (static_cast<int64_t>(nFrame) == pSeries->GetActiveFrame()) return;
    pSeries->SetActiveFrame(static_cast<unsigned long>(nFrame));
}

void CDicomMPRView::MovePlanes(int nTile, CPoint pt)
{
    Planes p;
    if (!GetPlanes(p)) return;
    CPoint q = pt;
    if (!ClientToImageClamped(nTile, &q, false)) return;
    // Negative coordinates are raised to 0 before the cast, which would otherwise wrap them to
    // huge values.
    const uint64_t x = static_cast<uint64_t>(std::max(q.x, 0)), y = static_cast<uint64_t>(std::max(q.y, 0));
    const int ax = GetAxialTile();
    uint64_t v = 0;
    auto axial = [&](uint64_t vNew)
    {
        // Turns a slice position back into a frame of the axial series, the reverse of v in
        // GetPlanes. With S = 2 and E = 11, position 3 is frame 5, or frame 8 when inverted.
        if (vNew >= p.N) return;
        SetSeriesFrame(p.A, p.bInverted ? p.E - vNew : p.S + vNew);
    };
    if (nTile == ax)
    {
        // A point in the axial image picks the coronal plane by its row and the sagittal plane by
        // its column; the axial slice stays.
        SetSeriesFrame(p.XZ, y);
        SetSeriesFrame(p.YZ, x);
    }
    else if (nTile == ax + 1)
    {
        if (p.bXZRotated)
        {
            // Reverses the rotated case of GetCrossing: with Wc = 201 and 101 slices, x = 150
            // gives 50 * 100 / 200 = 25. The test of x keeps the unsigned subtraction from
            // wrapping. Returning before SetSeriesFrame means that a failed computation moves
            // neither plane.
            if (x >= p.Wc || !MulDiv(p.Wc - x - 1, p.E - p.S, p.Wc - 1, v)) return;
            SetSeriesFrame(p.YZ, y);
        }
        else
        {
            // The division truncates, so neighbouring rows can share a slice: with Hc = 201 and
            // 101 slices, y = 50 and y = 51 both give slice 25, and the crossing is then drawn at
            // 50.
            if (!MulDiv(y, p.E - p.S, p.Hc - 1, v)) return;
            SetSeriesFrame(p.YZ, x);
        }
        axial(v);
    }
    else if (nTile == ax + 2)
    {
        if (p.bYZRotated)
        {
            if (!MulDiv(y, p.E - p.S, p.Hs - 1, v)) return;
            SetSeriesFrame(p.XZ, x);
        }
        else
        {
            if (x >= p.Ws || !MulDiv(p.Ws - x - 1, p.E - p.S, p.Ws - 1, v)) return;
            SetSeriesFrame(p.XZ, y);
        }
        axial(v);
    }
}

void CDicomMPRView::MoveCrossing(int nAction, UINT, CPoint pt)
{
    Planes p;
    // The planes are read only as a condition here: without a complete geometry no step of the
    // drag does anything. MovePlanes reads them again for itself.
    if (!GetPlanes(p)) return;
    const int t = GetTileAtPoint(pt);
    const int ax = GetAxialTile();
    switch (nAction)
    {
    case 0:
        // A drag can begin only on the crossing. The flag remembers the tile, and the planes move
        // at once to the pressed point, which may be up to 10 pixels away.
        if (!IsPointOnCrossing(pt)) return;
        if (t == ax)
            m_bMoveAxialCross = true;
        else if (t == ax + 1)
            m_bMoveCoronalCross = true;
        else if (t == ax + 2)
            m_bMoveSagittalCross = true;
        else
            return;
        MovePlanes(t, pt);
        break;
    case 1:
    case 2:
    {
        // Planes follow the pointer only inside the tile where the drag began. Over another tile
        // the drag pauses with its flag still set, and it resumes when the pointer comes back.
        const bool bMine = (t == ax && m_bMoveAxialCross) || (t == ax + 1 && m_bMoveCoronalCross) ||
                           (t == ax + 2 && m_bMoveSagittalCross);
        if (bMine) MovePlanes(t, pt);
        if (nAction == 2)
        {
            // Only the flag of the tile under the pointer is cleared; for a release elsewhere
            // OnLButtonUp clears all three.
            if (t == ax) m_bMoveAxialCross = false;
            if (t == ax + 1) m_bMoveCoronalCross = false;
            if (t == ax + 2) m_bMoveSagittalCross = false;
        }
        break;
    }
    default:
        return;
    }
    UpdateTileImageSizes(false);
}

// ---- mouse ----

void CDicomMPRView::ToggleMode()
{
    // Switched before the layout is applied, since the tiles look up their series through this
    // flag. The tile numbers shift with it, so the active tile is set to the axial one afterwards.
    m_bImgMPRChecked = !m_bImgMPRChecked;
    if (m_bImgMPRChecked)
    {
        ApplyTilesLayout(2, 2, 1);
        m_nActiveTile = 1;
    }
    else
    {
        ApplyTilesLayout(1, 3, 1);
        m_nActiveTile = 0;
    }
    UpdateTileImageSizes(false);
}

void CDicomMPRView::OnLButtonDown(UINT nFlags, CPoint pt)
{
    if (InButton(m_rcMPR, pt) && !m_rcMPR.IsRectEmpty())
    {
        ToggleMode();
        return;
    }
    const int t = GetTileAtPoint(pt);
    CDicomSeries* s = GetTileSeries(t);
    CDicomFrame* pFrame = s ? s->GetFrame() : nullptr;
    // Presses outside the tiles, or on one without a series, frame or image, are left to the base
    // class.
    if (!m_pDoc || !pFrame || !pFrame->GetImage())
    {
        CDicomImageView::OnLButtonDown(nFlags, pt);
        return;
    }
    if (t != m_nActiveTile)
    {
        // Set before the notifications below, because GetActiveTileSeries answers from this index.
        m_nActiveTile = t;
        if (m_pDoc->m_fnUpdateSeriesStatus) m_pDoc->m_fnUpdateSeriesStatus(true);
        m_pDoc->ShowActiveFrame();
        for (CDicomDocView* pView : m_pDoc->GetViews())
            if (pView != this &&
                (pView->GetViewKind() == Kind::Image || pView->GetViewKind() == Kind::Series))
                pView->OnSeriesChanged(true);
    }
    // The main window's level/window dialog is bound to the document again: it shows the window of
    // the active tile's series.
    if (m_pDoc->m_fnWindowLevelChanged) m_pDoc->m_fnWindowLevelChanged();
    // A wand or picker seed remembered on the series belongs to the press before this one.
    s->KeepSelectionInfo(g_nMouseTool, CPoint(0, 0), false);
    // Capture keeps the moves and the release coming to this view when the pointer leaves the
    // window during a drag.
    SetCapture(this);
    m_bLButtonDown = true;
    // A press on the crossing drags the planes while their lines show; anywhere else (or with the
    // lines hidden) it is the current tool's.
    if (m_bDrawCrossReferenceLines && IsPointOnCrossing(pt))
        MoveCrossing(0, nFlags, pt);
    else
        OnToolButtonDown(g_nMouseTool, nFlags, pt);
    // Comes after the press is handled, so that a drag just begun already shows the move cursor.
    SetToolCursor(s);
    Default();
}

void CDicomMPRView::OnMouseMove(UINT nFlags, CPoint pt)
{
    if (m_bMoveAxialCross || m_bMoveCoronalCross || m_bMoveSagittalCross) MoveCrossing(1, nFlags, pt);
    CDicomImageView::OnMouseMove(nFlags, pt);
}

void CDicomMPRView::OnLButtonUp(UINT nFlags, CPoint pt)
{
    // The last step needs the drag flags, so they are cleared only after it. Clearing all three
    // also ends a drag released outside its own tile.
    if (m_bMoveAxialCross || m_bMoveCoronalCross || m_bMoveSagittalCross) MoveCrossing(2, nFlags, pt);
    m_bMoveAxialCross = m_bMoveCoronalCross = m_bMoveSagittalCross = false;
    m_bLButtonDown = false;
    if (GetCapture() == this) ReleaseCapture();
    CDicomImageView::OnLButtonUp(nFlags, pt);
}

BOOL CDicomMPRView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // The wheel acts on the active tile, not on the one under the pointer. In four-tile mode it
    // leaves an active scout tile unchanged.
    const int t = m_nActiveTile;
    CDicomSeries* pSeries = GetTileSeries(t);
    if (!pSeries || zDelta == 0) return FALSE;
    const int ax = GetAxialTile();
    if (t == ax)
    {
        if (m_pDoc)
        {
            if (zDelta > 0)
                m_pDoc->PreviousFrame();
            else
                m_pDoc->NextFrame();
        }
        UpdateTileImageSizes(false);
    }
    else if (t == ax + 1 || t == ax + 2)
    {
        const int f = pSeries->GetActiveFrame();
        const long long count = static_cast<long long>(pSeries->GetFrameCount());
        // One event moves one frame, however large the delta. The arithmetic is signed, so
        // stepping back from frame 0 gives -1, which the range test refuses; the ends do not wrap
        // around.
        const int next = zDelta > 0 ? f - 1 : f + 1;
        if (next >= 0 && next < count)
        {
            pSeries->DiscardAllImages();
            pSeries->SetActiveFrame(static_cast<unsigned long>(next));
        }
        UpdateTileImageSizes(false);
    }
    Default();
    return FALSE;
}

BOOL CDicomMPRView::SetToolCursor(CDicomSeries* pSeries)
{
    if (!pSeries)
    {
        SetCursor(LoadStandardCursor(IDC_ARROW));
        return TRUE;
    }
    // During a drag the move cursor stays even when the pointer is no longer near the crossing, as
    // happens when a plane has reached its last frame.
    const bool bDragging = m_bMoveAxialCross || m_bMoveCoronalCross || m_bMoveSagittalCross;
    if (m_bDrawCrossReferenceLines && (bDragging || IsPointOnCrossing(GetCursorClientPos())))
    {
        SetCursor(CURSOR_MOVE_CROSSING);
        return TRUE;
    }
    return CDicomImageView::SetToolCursor(pSeries);
}

void CDicomMPRView::OnToolLevelWindow(int nKind, UINT nFlags, CPoint pt)
{
    // Only the press is handled here; the other steps go to the base class, which works with the
    // members set below.
    if (nKind != 0)
    {
        CDicomImageView::OnToolLevelWindow(nKind, nFlags, pt);
        return;
    }
    // The press keeps the series' VOI LUT: the reconstructions are windowed as their source.
    CDicomSeries* pSeries = GetTileSeries(GetTileAtPoint(pt));
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (!pFrame || !pFrame->GetImage()) return;
    m_bLevelWindow = true;
    m_ptStart = pt;
    // A negative active frame is read as frame 0, since the cast would otherwise turn it into a
    // huge index.
    const unsigned long nActive = static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0));
    m_nKeepWinCenter = pSeries->GetCurrentCenter(nActive);
    m_nKeepWinWidth = pSeries->GetCurrentWidth(nActive);
}
