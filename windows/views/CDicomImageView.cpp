/*
 * Shows a series as a grid of tiles under a title band, with consecutive frames in the tiles. The
 * layout object m_clViewMode holds the tiles, and sizing, fitting, hit testing and painting all
 * read it. A change of size, grid or series first hands it the image sizes, ruler strips and
 * client area, then sets the tile scales and asks for a repaint. OnDraw then paints from the
 * rectangles the tiles hold at that moment, so a change must go through the layout methods before
 * it is drawn. OnCreate has to run first, as it registers the view with the document and reads the
 * saved grid.
 */
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CLocale.h"
#include "CWinApp.h"
#include "D2DDrawing.h"
#include "DicomUnicode.h"
#include "FrameBitmaps.h"
#include "FrameOverlays.h"
#include "ICanvas.h"
#include "MCImage.h"
#include "MakeValidFileName.h"

#include <algorithm>
#include <array>
#include <cmath>

// A scale of zero or less counts as 1.0. The title height is 22 units scaled and rounded half up:
// at 1.25, 27.5 gives 28. Its initializer reads m_dDesktopScale, so the class must declare the
// scale before the height.
CDicomImageView::CDicomImageView(CDicomDoc* pDoc, double dDesktopScale)
    : m_pDoc(pDoc), m_dDesktopScale(dDesktopScale > 0 ? dDesktopScale : 1.0),
      m_nTitleHeight(static_cast<int>(std::trunc(22 * m_dDesktopScale + 0.5)))
{
    m_clViewMode.SetLayout(1, 1, 1);
    // Commands the view does not take go on to its document, with or without a window.
    m_pDocument = pDoc;
    MapZoomCommands();
    MapAnnotationCommands();
    MapPrintCommands();
}

CDicomImageView::~CDicomImageView()
{
    // OnDestroy removes the view from the document as well, so RemoveView can be called for a view
    // that has already been taken out.
    if (m_pDoc) m_pDoc->RemoveView(this);
    m_clViewMode.Clear();
}

// The "User Defined" flag picks which pair of entries gives the grid, and a missing entry counts
// as 1. After clamping, a stored 0 becomes 1 and a stored 40 becomes 16; a negative number turns
// into a huge unsigned one and also ends at 16.
int CDicomImageView::OnCreate()
{
    CWinApp* pApp = AfxGetApp();
    const LPCTSTR section = u"ImageView Tiles Layout";
    const bool bUser = pApp->GetProfileInt(section, u"User Defined", 0) != 0;
    const unsigned nRows = pApp->GetProfileInt(section, bUser ? u"User Rows" : u"Rows", 1);
    const unsigned nColumns = pApp->GetProfileInt(section, bUser ? u"User Columns" : u"Columns", 1);
    // A damaged value must not ask for millions of tiles.
    OnCreate(std::clamp(nRows, 1u, 16u), std::clamp(nColumns, 1u, 16u));
    return 0;
}

void CDicomImageView::OnCreate(unsigned nRows, unsigned nColumns)
{
    // The view is registered before the layout is set, because SetTilesLayout already makes the
    // document show its active frame.
    if (m_pDoc) m_pDoc->AddView(this);
    SetTilesLayout(nRows, nColumns, 1);
}

void CDicomImageView::OnSize(UINT, int cx, int cy)
{
    OnSize(cx, cy);
}

void CDicomImageView::OnMove(int, int)
{
    RecalcLayout(true);
}

void CDicomImageView::OnSize(int cx, int cy)
{
    // Negative sizes are taken as 0, so the client rectangle is never inverted. While
    // m_bKeepFitted is set, the images are fitted again to the new size.
    m_rcClient = CRect(0, 0, std::max(cx, 0), std::max(cy, 0));
    if (m_bKeepFitted)
        RecalcLayoutAndFit();
    else
        RecalcLayout(true);
}

void CDicomImageView::OnDestroy()
{
    if (m_pDoc) m_pDoc->RemoveView(this);
}

void CDicomImageView::InvalidateView(bool bErase)
{
    // A callback, when one is set, takes the place of the window's own invalidation.
    if (m_fnInvalidate)
        m_fnInvalidate(bErase);
    else
        CWnd::Invalidate(bErase);
}

// The tile number is ignored: all tiles show the document's active series and differ only in their
// frame.
CDicomSeries* CDicomImageView::GetTileSeries(int)
{
    return m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
}

// The result is -1 without a series, which DrawFrameImage checks before it looks the ID up.
int64_t CDicomImageView::GetTileSeriesID(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    return pSeries ? static_cast<int64_t>(pSeries->GetSeriesID()) : -1;
}

bool CDicomImageView::GetApplyZoomToRange()
{
    return m_pDoc && m_pDoc->m_bApplyZoomToRange;
}

bool CDicomImageView::GetApplyAnnotationsToRange()
{
    return m_pDoc && m_pDoc->m_bApplyAnnotationsToRange;
}

// Takes the size from the tile's own frame if that frame has its image, else from the series'
// current frame. With neither, 512 x 512 stands in so the tile can still be laid out; an image
// object without pixel data gives 0 x 0. UpdateTileImageSizes later corrects a borrowed size that
// turns out to differ.
void CDicomImageView::RefreshTileImageSize(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return;
    const int nFrame = GetTileFrame(nTile);
    CDicomFrame* pFrame = nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    MCImage* pImage = pFrame && pFrame->HasImage() ? pFrame->GetImage() : nullptr;
    if (!pImage)
    {
        CDicomFrame* pCurrent = pSeries->GetFrame();
        pImage = pCurrent ? pCurrent->GetImage() : nullptr;
    }
    int w = 512, h = 512;
    if (pImage)
    {
        w = pImage->GetImage() ? static_cast<int>(pImage->GetWidth()) : 0;
        h = pImage->GetImage() ? static_cast<int>(pImage->GetHeight()) : 0;
    }
    m_clViewMode.SetTileImageSize(static_cast<uint32_t>(nTile), w, h);
}

namespace
{

// Height of the ruler strips: a measured "9999" in the ruler font plus 8, or 0 without rulers.
int RulerStripSize(const std::u16string& strFont)
{
    if (!g_DisplaySwitches.bShowRulers) return 0;
    GfxFont font;
    font.face = strFont;
    // The unit is a tenth of a point: 7.5 points at 96 / 72 make the 10 DIP.
    font.pointSize10 = 75; // 10 DIP
    const CSize size = MeasureText(u"9999", CRect(0, 0, 1000, 1000), font);
    // A fixed sample text keeps the strip the same whatever the labels read; a measured height of
    // 12 gives a strip of 20. If nothing could be measured there is no strip, rather than one of
    // bare padding.
    return size.cy > 0 ? size.cy + 8 : 0;
}

} // namespace

// The area goes in last, after the image sizes and ruler strips that have to be fitted into it.
// The title band is cut off the top: at scale 1 a client area 600 high leaves the tiles 22 to 600.
void CDicomImageView::LayOutTiles(bool bRulers, bool bRefit)
{
    for (int i = 0; i < GetTileCount(); ++i)
        RefreshTileImageSize(i);
    CRect rc = m_rcClient;
    rc.top += m_nTitleHeight;
    const int nRuler = bRulers ? RulerStripSize(m_strRulerFont) : 0;
    m_clViewMode.SetRulerSize(nRuler, nRuler);
    m_clViewMode.SetRect(rc, bRefit);
}

void CDicomImageView::RecalcLayout(bool bRedraw)
{
    LayOutTiles(true, false);
    if (bRedraw) UpdateTileImageSizes(false);
}

void CDicomImageView::RecalcLayoutAndFit()
{
    LayOutTiles(true, true);
    FitAllTiles();
}

void CDicomImageView::SetTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize)
{
    // The first tile cannot span more cells than the shorter side of the grid: 2 rows, 3 columns
    // and a wish for 4 give 2.
    m_clViewMode.SetLayout(nRows, nColumns, std::min({nRows, nColumns, nFirstTileSize}));
    RecalcLayoutAndFit();
    if (m_pDoc) m_pDoc->ShowActiveFrame();
    // Showing the active frame can bring other frames into the tiles, so their sizes are compared
    // once more.
    UpdateTileImageSizes(false);
}

void CDicomImageView::GetTilesLayout(unsigned& nRows, unsigned& nColumns) const
{
    nRows = m_clViewMode.m_nRows;
    nColumns = m_clViewMode.m_nColumns;
}

void CDicomImageView::SetTargetTile(int nTile)
{
    m_nTargetTile = nTile;
    UpdateTileImageSizes(false);
}

void CDicomImageView::FitAllTiles()
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (CTile* pTile = m_clViewMode.GetTile(static_cast<uint32_t>(i))) pTile->SetScale(GetFitScale(i));
    // From here on OnSize refits the images instead of only laying them out again.
    m_bKeepFitted = true;
    UpdateTileImageSizes(false);
}

double CDicomImageView::GetFitScale(int nTile) const
{
    // A negative number is caught before the cast, which would turn -1 into 4294967295.
    const CTile* pTile = nTile >= 0 ? m_clViewMode.GetTile(static_cast<uint32_t>(nTile)) : nullptr;
    return pTile ? pTile->GetFillScale() : 1.0;
}

// Refits only the tiles whose image size really changed, so a zoom set by the user survives a step
// to another frame of the same size. Tiles without a series, frame or pixel data keep what they
// had. The repaint is requested in every case, which callers rely on even when no size changed.
void CDicomImageView::UpdateTileImageSizes(bool bErase)
{
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CDicomSeries* pSeries = GetTileSeries(i);
        CTile* pTile = m_clViewMode.GetTile(static_cast<uint32_t>(i));
        if (!pSeries || !pTile) continue;
        const int nFrame = GetTileFrame(i);
        CDicomFrame* pFrame = nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
        MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
        if (!pImage || !pImage->GetImage()) continue;
        const uint32_t w = pImage->GetWidth(), h = pImage->GetHeight();
        if (w == 0 || h == 0 || (w == pTile->m_nImageWidth && h == pTile->m_nImageHeight)) continue;
        // The new image size must be in place before GetFitScale, which works out the scale from
        // the tile.
        pTile->SetImageSize(static_cast<int>(w), static_cast<int>(h));
        pTile->SetScale(GetFitScale(i));
    }
    InvalidateView(bErase);
}

void CDicomImageView::OnSeriesChanged(bool bFit)
{
    CDicomSeries* pSeries = GetTileSeries(GetActiveTile());
    if (!pSeries)
    {
        UpdateTileImageSizes(false);
        return;
    }
    // bFit only decides how the tiles are laid out here; FitAllTiles at the end sets the scales
    // either way.
    if (bFit)
        RecalcLayoutAndFit();
    else
        RecalcLayout(true);
    m_clViewMode.SetFrameCount(static_cast<uint32_t>(pSeries->GetFrameCount()));
    CancelMouseTool();
    FitAllTiles();
}

// The active frame's distance from the first visible one, or -1 when it is outside the grid. With
// 4 tiles starting at frame 4, frame 7 is in tile 3 and frame 8 in none. The signed 64-bit
// difference keeps a frame before the first visible one negative instead of wrapping round.
int CDicomImageView::GetActiveTile()
{
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    if (!pSeries) return -1;
    const long long d = static_cast<long long>(pSeries->GetActiveFrame()) - m_clViewMode.GetFirstVisible();
    return d >= 0 && d <= GetTileCount() - 1 ? static_cast<int>(d) : -1;
}

int CDicomImageView::GetTileAtPoint(CPoint pt) const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (const CTile* pTile = m_clViewMode.GetTile(static_cast<uint32_t>(i)))
        {
            // The comparisons are strict, so a point exactly on an edge belongs to no tile.
            const CRect& rc = pTile->m_rcInner;
            if (rc.left < pt.x && pt.x < rc.right && rc.top < pt.y && pt.y < rc.bottom) return i;
        }
    return -1;
}

std::u16string CDicomImageView::GetTitleText()
{
    std::u16string strTitle = CLocale::LoadText(u"Image Window");
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (pFile)
    {
        const std::string strName = MakeValidFileName(pFile->GetPatientName().GetString());
        if (!strName.empty())
        {
            // The name is still in the file's own character set and needs the file's code page to
            // join the UTF-16 title.
            const CString strWide =
                DicomStringToUnicode(CStringA(strName.c_str()), pFile->GetCodePageString());
            strTitle += u" - ";
            strTitle += strWide.str();
        }
    }
    return strTitle;
}

CRect CDicomImageView::DrawTitleBand(ICanvas& canvas) const
{
    CRect rcBand = m_rcClient;
    rcBand.bottom = rcBand.top + m_nTitleHeight;
    canvas.FillRect(rcBand, kBlue);
    return rcBand;
}

CRect CDicomImageView::TitleButtonRect(const CRect& rcBand, bool bRightEnd) const
{
    // Margin and button are truncated separately, so they stay within the band: at scale 1, 3 + 16
    // + 3 fills its 22 exactly, and at 1.5, 4 + 24 + 4 = 32 fits into 33.
    const int c = static_cast<int>(3 * m_dDesktopScale);
    const int nButton = static_cast<int>(16 * m_dDesktopScale);
    if (bRightEnd)
        return CRect(rcBand.right - nButton - c, rcBand.top + c, rcBand.right - c, rcBand.top + c + nButton);
    return CRect(rcBand.left + c, rcBand.top + c, rcBand.left + c + nButton, rcBand.top + c + nButton);
}

// A tiles grid: the square with a cross through its middle.
void CDicomImageView::DrawTilesButton(ICanvas& canvas, const CRect& rcBand)
{
    // The button's rectangle is renewed by each paint, so it follows a new window size only once
    // the title has been drawn again.
    m_rcTiles = TitleButtonRect(rcBand, false);
    const GfxColor clrTiles = m_bImgTilesChecked ? kMagenta : kWhite;
    const CPoint mid((m_rcTiles.left + m_rcTiles.right) / 2, (m_rcTiles.top + m_rcTiles.bottom) / 2);
    canvas.Rectangle(m_rcTiles, clrTiles, 1, kBlue);
    canvas.Line(CPoint(mid.x, m_rcTiles.top), CPoint(mid.x, m_rcTiles.bottom), clrTiles, 1);
    canvas.Line(CPoint(m_rcTiles.left, mid.y), CPoint(m_rcTiles.right, mid.y), clrTiles, 1);
}

void CDicomImageView::DrawCloseButton(ICanvas& canvas, const CRect& rcBand)
{
    m_rcClose = TitleButtonRect(rcBand, true);
    const GfxColor clrClose = m_bImgCloseChecked ? kMagenta : kWhite;
    canvas.Line(CPoint(m_rcClose.left, m_rcClose.top), CPoint(m_rcClose.right, m_rcClose.bottom), clrClose,
                1);
    canvas.Line(CPoint(m_rcClose.left, m_rcClose.bottom), CPoint(m_rcClose.right, m_rcClose.top), clrClose,
                1);
}

GfxFont CDicomImageView::TitleFont() const
{
    GfxFont font;
    font.face = u"Arial";
    font.weight = 600;
    font.height = -static_cast<int>(std::lround(14 * m_dDesktopScale));
    return font;
}

void CDicomImageView::DrawTitleBar(ICanvas& canvas)
{
    const CRect rcBand = DrawTitleBand(canvas);
    DrawTilesButton(canvas, rcBand);
    DrawCloseButton(canvas, rcBand);
    canvas.DrawText(GetTitleText(), CRect(rcBand.left, rcBand.top + 4, rcBand.right, rcBand.bottom),
                    GFX_CENTER, TitleFont(), kWhite, std::nullopt);
}

// Paints from back to front: background, title and tiles, then the window rectangle and the
// selection, which may not be covered by any tile.
void CDicomImageView::OnDraw(ICanvas& canvas)
{
    canvas.FillRect(m_rcClient, GfxColor{0, 0, 0, 255});
    DrawTitleBar(canvas);
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = m_clViewMode.GetTile(static_cast<uint32_t>(i));
        if (!pTile) continue;
        CDicomSeries* pSeries = GetTileSeries(i);
        const int f = GetTileFrame(i);
        CRect rcBorder = pTile->m_rcInner;
        rcBorder.InflateRect(1, 1);
        DrawRulers(canvas, i);
        const bool bActive = pSeries && f == pSeries->GetActiveFrame();
        // The fill is fully transparent, so the border leaves the rulers just drawn visible.
        canvas.Rectangle(rcBorder, bActive ? kMagenta : kBlue, 2, GfxColor{0, 0, 0, 0});
        if (!pSeries) continue;
        // Tiles past the last frame keep only border and rulers: 10 frames in a grid of 12 leave
        // two such tiles.
        if (f >= 0 && static_cast<unsigned long>(f) < pSeries->GetFrameCount())
        {
            DrawTileFrame(canvas, i, f, *pTile, rcBorder, true);
            DrawGrid(canvas, i);
        }
    }
    DrawWindowRectangle(canvas, m_rcWindow, m_nDashPhase);
    DrawSelection(canvas, GetActiveTile());
}

void CDicomImageView::DrawTileFrame(ICanvas& canvas, int nTile, int nFrame, const CTile& tile,
                                    const CRect& rcBorder, bool bUSRegions)
{
    CRect rcClip = tile.m_rcTile;
    rcClip.DeflateRect(1, 1);
    // Everything up to PopClip stays inside the tile, one unit in from its edge. A return added in
    // between would leave the clip on the canvas for the tiles that follow.
    canvas.PushClip(rcClip);
    // The image comes first because the texts, rulers, regions and annotations are drawn over it.
    DrawFrameImage(canvas, nTile, nFrame, tile.m_rcDest, tile.m_rcSource);
    DrawCornerTexts(canvas, tile.m_rcSource, rcBorder, nFrame, nTile);
    CRect rcRulers = rcBorder;
    rcRulers.left += 2;
    rcRulers.bottom -= 2;
    DrawImageRulers(canvas, rcRulers, nFrame, nTile);
    if (bUSRegions) DrawUSRegions(canvas, nTile);
    DrawKeptSelections(canvas, nFrame, nTile);
    DrawAnnotationsAndMeasurements(canvas, nFrame, nTile);
    DrawPixelValueAndROIs(canvas, nFrame, nTile);
    canvas.PopClip();
}

CDicomImageView::Placeholder CDicomImageView::ChoosePlaceholder(CDicomSeries& series)
{
    CDicomFrame* pFrame = series.GetFrame();
    CDicomHeader* pHeader = pFrame ? pFrame->GetDicomFile() : series.GetDicomFile(0);
    if (!pHeader) return Placeholder::NonImage;
    static constexpr std::array<const char*, 8> kReports = {
        "1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22", "1.2.840.10008.5.1.4.1.1.88.33",
        "1.2.840.10008.5.1.4.1.1.88.50", "1.2.840.10008.5.1.4.1.1.88.59", "1.2.840.10008.5.1.4.1.1.88.65",
        "1.2.840.10008.5.1.4.1.1.88.67", "1.2.840.10008.5.1.4.1.1.104.1"};
    CStringA strClass = pHeader->GetSOPClassUID();
    // DICOM pads values to an even length, and a padded value would fail the exact comparisons
    // below.
    strClass.Trim();
    CStringA strModality = pHeader->GetModality();
    strModality.Trim();
    if (strModality == CStringA("SR") ||
        std::any_of(kReports.begin(), kReports.end(),
                    [&](const char* uid) { return strClass == CStringA(uid); }))
        return Placeholder::StructuredReport;
    // MPEG-2 and MPEG-4 streams are stored under the 1.2.840.10008.1.2.4.10x syntaxes.
    if (IsVideoTransferSyntax(pHeader->GetEncodingTransferSyntax()))
    {
        CDicomFrame* pFirst = series.GetFrame(0);
        if (!pFirst || !pFirst->GetImage()) return Placeholder::Mpeg;
    }
    return Placeholder::NonImage;
}

void CDicomImageView::DrawFrameImage(ICanvas& canvas, int nTile, int nFrame, const CRect& rcDest,
                                     const CRect& rcSource)
{
    const int64_t nID = GetTileSeriesID(nTile);
    CDicomSeries* pSeries = m_pDoc && nID >= 0 ? m_pDoc->FindSeriesByID(static_cast<uint64_t>(nID)) : nullptr;
    if (!pSeries) return;
    CDicomFrame* pFrame = nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    if (pFrame)
    {
        // A bitmap made for this paint gets the overlay planes burnt in once, when they are shown.
        const bool bNew = !pFrame->GetCachedUIImage();
        auto pBitmap = bNew ? nullptr : CreateFrameD2DBitmap(*pFrame, &canvas);
        // The overlay planes go into the frame's UI image before the canvas bitmap is made from
        // it. As this happens only when no cached image existed, switching overlays on or off does
        // not show on a frame that still has one.
        if (bNew && pFrame->GetImage() && pFrame->CreateUIImage(false))
        {
            if (g_DisplaySwitches.bShowOverlays)
                DrawOverlays(*pFrame, pFrame->GetFrameNumber(), g_DisplaySwitches.clrOverlay);
            pBitmap = CreateFrameD2DBitmap(*pFrame, &canvas);
        }
        if (pBitmap)
        {
            // The visible range names its last column and row; the surface's source rectangle ends after
            // them.
            canvas.DrawBitmap(*pBitmap, rcDest,
                              CRect(rcSource.left, rcSource.top, rcSource.right + 1, rcSource.bottom + 1));
            return;
        }
    }
    // Reached when the frame is missing or gives no bitmap; the whole placeholder is stretched
    // over the image's destination.
    const GfxBitmap* pPicture = GetPlaceholderBitmap(static_cast<int>(ChoosePlaceholder(*pSeries)));
    if (auto pCopy = pPicture ? CreateD2DBitmap(&canvas, pPicture) : nullptr)
        canvas.DrawBitmap(*pCopy, rcDest, CRect(0, 0, pCopy->GetWidth(), pCopy->GetHeight()));
}
