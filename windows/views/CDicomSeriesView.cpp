/*
 * Shows series of a document in a grid of tiles and keeps, for each tile, a record of the series
 * ID, the image size and the lock. Current records are mirrored in a second list through
 * SaveRecord, and ApplyTilesLayout rebuilds the grid from that list, so a change that skips the
 * mirror is lost at the next layout change. Menu commands and mouse handlers change the records
 * and the active tile, tell the document which series is active, then ask for a refresh. OnDraw
 * looks each series up by ID and paints its image and overlays. Right-click stores the point that
 * the send and load commands use later.
 */
#include "CDicomSeriesView.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDlgImportSeries.h"
#include "CDlgSelectTile.h"
#include "CLocale.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "DicomUnicode.h"
#include "ICanvas.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "MakeValidFileName.h"
#include "MouseTools.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr GfxColor kYellowTarget{255, 255, 64, 255};
// Used as a transparency key: DrawPadlock skips pixels of exactly this colour, so no visible part
// of the picture drawn over an image may use it.
constexpr GfxColor kLockMagenta{255, 0, 255, 255};

// The 16 x 16 padlock pictures: '.' background, 'o' outline, 's' shackle, 'b' body, 'k' keyhole.
constexpr const char* kPadlock[16] = {
    "................", "......oooo......", ".....osssso.....", "....os....so....",
    "....os....so....", "....os....so....", "....os....so....", "...oooooooooo...",
    "...obbbbbbbbo...", "...obbbbkbbbo...", "...obbbkkkbbo...", "...obbbbkbbbo...",
    "...obbbbkbbbo...", "...obbbbbbbbo...", "...oooooooooo...", "................"};

// Paints one character of the pattern per pixel. With nFrame 0 there is no frame; otherwise the
// outermost pixels are overwritten by the light and dark edges, swapped when bPressed is set.
// Returns an empty pointer when the bitmap can't be created, so callers have to test the picture
// before use.
std::unique_ptr<GfxBitmap> MakePadlock(GfxColor background, GfxColor outline, GfxColor shackle, GfxColor body,
                                       int nFrame, bool bPressed)
{
    auto bitmap = GfxBitmap::Create(16, 16, GfxBitmap::Format::Bgr24);
    if (!bitmap) return bitmap;
    const GfxColor light{255, 255, 255, 255}, dark{96, 96, 96, 255};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            GfxColor c = background;
            switch (kPadlock[y][x])
            {
            case 'o':
                c = outline;
                break;
            case 's':
                c = shackle;
                break;
            case 'b':
                c = body;
                break;
            case 'k':
                c = outline;
                break;
            default:
                break;
            }
            // A button picture has a raised or pressed frame.
            if (nFrame && (x == 0 || y == 0)) c = bPressed ? dark : light;
            // This test runs after the top and left one, so it wins at the two shared corners,
            // (15, 0) and (0, 15).
            if (nFrame && (x == 15 || y == 15)) c = bPressed ? light : dark;
            // Three bytes per pixel, stored blue first; PixelOf reads them back in the same order.
            uint8_t* p = bitmap->Row(y) + x * 3;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return bitmap;
}

GfxColor PixelOf(const GfxBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.Row(y) + x * bitmap.BytesPerPixel();
    return GfxColor{p[2], p[1], p[0], 255};
}

// Points on the edge don't count, on any of the four sides. GetTileAtDropPoint relies on this when
// it widens the rectangle.
bool Strictly(const CRect& rc, CPoint pt)
{
    return rc.left < pt.x && pt.x < rc.right && rc.top < pt.y && pt.y < rc.bottom;
}
} // namespace

CDicomSeriesView::CDicomSeriesView(CDicomDoc* pDoc, double dDesktopScale)
    : CDicomImageView(pDoc, dDesktopScale)
{
    const GfxColor grey{160, 160, 160, 255}, face{212, 208, 200, 255}, gold{230, 180, 40, 255},
        steel{150, 150, 160, 255}, black{0, 0, 0, 255};
    // The first picture is drawn over images, so its background is the transparent key colour. The
    // other three are title bar buttons on an opaque face, and only the unchecked and checked ones
    // have a frame.
    m_imgLock = MakePadlock(kLockMagenta, black, steel, gold, 0, false);
    m_imgLockDisabled = MakePadlock(face, grey, grey, face, 0, false);
    m_imgLockUnchecked = MakePadlock(face, black, steel, gold, 1, false);
    m_imgLockChecked = MakePadlock(grey, black, steel, gold, 1, true);

    MapCommand(ID_EMPTY_TILE,
               [this]
               {
                   EmptyTile(m_nActiveTile);
                   UpdateTileImageSizes(false);
               });
    MapCommand(ID_EMPTY_ALL_TILES, [this] { OnEmptyAllTiles(); });
    MapCommand(ID_SEND_SERIES_TO_TILE, [this] { OnSendSeriesToTile(); });
    MapCommand(ID_LOAD_SERIES, [this] { OnLoadSeries(); });
    MapCommand(ID_CLOSE_SERIES, [this] { OnCloseSeries(); });
    MapCommand(ID_LOCK_SERIES, [this] { ToggleLock(); });
    MapCommand(ID_ALL_LOCALIZER_LINES,
               [this]
               {
                   m_bShowAllLocalizerLines = !m_bShowAllLocalizerLines;
                   UpdateTileImageSizes(false);
               });
    MapCommand(ID_CROSS_REFERENCE_LINES,
               [this]
               {
                   m_bDrawCrossReferenceLines = !m_bDrawCrossReferenceLines;
                   UpdateTileImageSizes(false);
               });
    MapCommand(ID_ACTIVE_SERIES_TO_3D, [this] { OnSeriesTo3D(); });
    MapCommand(ID_ROIS_TO_3D, [this] { OnSeriesTo3D(); });
    // One update handler serves all ten commands. It asks IsCommandEnabled each time, as the
    // context menu does for its own items, so a new command needs a case there or it stays
    // disabled.
    for (UINT nID : {ID_EMPTY_TILE, ID_EMPTY_ALL_TILES, ID_SEND_SERIES_TO_TILE, ID_LOAD_SERIES,
                     ID_CLOSE_SERIES, ID_LOCK_SERIES, ID_ALL_LOCALIZER_LINES, ID_CROSS_REFERENCE_LINES,
                     ID_ACTIVE_SERIES_TO_3D, ID_ROIS_TO_3D})
        MapUpdateCommandUI(nID,
                           [this](CCmdUI* pUI)
                           {
                               pUI->Enable(IsCommandEnabled(pUI->m_nID));
                               if (pUI->m_nID == ID_LOCK_SERIES)
                                   pUI->SetCheck(IsValidTile(m_nActiveTile) &&
                                                 m_vcTileContents[m_nActiveTile].m_bHasSeries &&
                                                 m_vcTileContents[m_nActiveTile].m_bLocked);
                               else if (pUI->m_nID == ID_ALL_LOCALIZER_LINES)
                                   pUI->SetCheck(m_bShowAllLocalizerLines);
                               else if (pUI->m_nID == ID_CROSS_REFERENCE_LINES)
                                   pUI->SetCheck(m_bDrawCrossReferenceLines);
                           });
}

CDicomSeriesView::~CDicomSeriesView() = default;

// Reads the user's own grid when that flag is set, otherwise the standard one. Without an
// application object the result is 1 x 1.
void CDicomSeriesView::ReadStoredGrid(unsigned& nRows, unsigned& nColumns) const
{
    CWinApp* pApp = AfxGetApp();
    const LPCTSTR section = u"SeriesView Tiles Layout";
    const bool bUser = pApp && pApp->GetProfileInt(section, u"User Defined", 0) != 0;
    nRows = pApp ? pApp->GetProfileInt(section, bUser ? u"User Rows" : u"Rows", 1) : 1;
    nColumns = pApp ? pApp->GetProfileInt(section, bUser ? u"User Columns" : u"Columns", 1) : 1;
    // A damaged value must not ask for millions of tiles.
    nRows = std::clamp(nRows, 1u, 16u);
    // Examples: a stored 0 becomes 1, and a stored -1, which turns into 4294967295 as unsigned,
    // becomes 16. The largest grid is therefore 256 tiles.
    nColumns = std::clamp(nColumns, 1u, 16u);
}

int CDicomSeriesView::OnCreate()
{
    unsigned nRows = 1, nColumns = 1;
    ReadStoredGrid(nRows, nColumns);
    // The grid and its records are built before the view is registered, so the document never gets
    // hold of a view without tiles.
    ApplyTilesLayout(nRows, nColumns, 1);
    if (m_pDoc) m_pDoc->AddView(this);
    return 0;
}

// ---- records ----

void CDicomSeriesView::SaveRecord(int nTile)
{
    if (!IsValidTile(nTile)) return;
    if (m_vcTileOldContents.size() <= static_cast<size_t>(nTile))
        m_vcTileOldContents.resize(static_cast<size_t>(nTile) + 1);
    m_vcTileOldContents[static_cast<size_t>(nTile)] = m_vcTileContents[static_cast<size_t>(nTile)];
}

// Takes the size from the image of the series' current frame, or 512 x 512 when there is no
// series, frame or usable image, so that no scale is ever worked out from a zero size. The size
// goes into both the record and the layout tile. nTile must be valid, as the record is indexed
// without a check.
void CDicomSeriesView::SetTileImageSizeFromSeries(int nTile, CDicomSeries* pSeries)
{
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    int w = 512, h = 512;
    if (pImage && pImage->GetImage() && pImage->GetWidth() > 0 && pImage->GetHeight() > 0)
    {
        w = static_cast<int>(pImage->GetWidth());
        h = static_cast<int>(pImage->GetHeight());
    }
    CTileContents& record = m_vcTileContents[static_cast<size_t>(nTile)];
    record.m_nImageWidth = w;
    record.m_nImageHeight = h;
    if (CTile* pTile = GetTileRecord(nTile))
    {
        pTile->SetImageSize(w, h);
        pTile->FitToArea();
        // The fit scale is asked for only after the new image size has been set on the tile. Both
        // axes get the same value, which keeps the proportions of the picture.
        const double dScale = GetFitScale(nTile);
        pTile->m_dScaleX = pTile->m_dScaleY = dScale;
        pTile->SetScale(dScale, dScale);
        m_bKeepFitted = true;
    }
}

// Common end of every drop: replaces whatever the tile held, makes it the active tile and tells
// the document.
void CDicomSeriesView::FillTile(int nTile, CDicomSeries& series)
{
    if (!IsValidTile(nTile)) return;
    CTileContents& record = m_vcTileContents[static_cast<size_t>(nTile)];
    // Starting from a blank record also drops the lock of the former series, whose frame number
    // would mean nothing for the new one.
    record = CTileContents();
    record.m_bHasSeries = true;
    record.m_nSeriesID = series.GetSeriesID();
    m_nActiveTile = nTile;
    SetTileImageSizeFromSeries(nTile, &series);
    UpdateTileImageSizes(false);
    if (m_pDoc) m_pDoc->SetActiveSeries(m_pDoc->FindSeriesIndex(series.GetSeriesID()), true);
    // Saved last, so that the remembered copy includes the image size set above.
    SaveRecord(nTile);
}

// Rebuilds the current records from the remembered ones, which are never shortened. Going from 2 x
// 2 to 1 x 1 and back therefore brings the series of tiles 1 to 3 back with their locks. Anything
// in a current record that was not saved with SaveRecord disappears here.
void CDicomSeriesView::ApplyTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize)
{
    nRows = std::max(nRows, 1u);
    nColumns = std::max(nColumns, 1u);
    // The enlarged first tile can't span more than the shorter side of the grid: with 2 rows, 3
    // columns and a requested size of 4 it gets 2.
    m_clViewMode.SetLayout(nRows, nColumns, std::min({nRows, nColumns, nFirstTileSize}));
    const int nCount = GetTileCount();
    // An active tile outside the new grid is given up, and the loop below then picks the first
    // tile that holds a series. An active tile that still exists is kept.
    if (m_nActiveTile >= nCount) m_nActiveTile = -1;
    m_vcTileContents.clear();
    for (int i = 0; i < nCount; ++i)
    {
        if (static_cast<size_t>(i) < m_vcTileOldContents.size())
        {
            m_vcTileContents.push_back(m_vcTileOldContents[static_cast<size_t>(i)]);
            if (m_vcTileContents.back().m_bHasSeries && m_nActiveTile == -1) m_nActiveTile = i;
        }
        else
        {
            // Both lists grow by one here. At this point i equals the length of the remembered
            // list, so the two stay aligned by tile number.
            m_vcTileContents.emplace_back();
            m_vcTileOldContents.emplace_back();
        }
    }
    // The layout has new tile rectangles, so the image sizes from the records are handed over
    // again and each tile is refitted.
    for (int i = 0; i < nCount; ++i)
        if (CTile* pTile = GetTileRecord(i))
        {
            const CTileContents& record = m_vcTileContents[static_cast<size_t>(i)];
            pTile->SetImageSize(record.m_nImageWidth, record.m_nImageHeight);
            pTile->FitToArea();
        }
    RecalcLayout(true);
}

void CDicomSeriesView::SetTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize)
{
    ApplyTilesLayout(nRows, nColumns, nFirstTileSize);
    // A destination chosen for a tile that is gone is no destination.
    if (m_nTargetTile >= GetTileCount()) m_nTargetTile = -1;
}

// Records hold an ID and not a pointer, so the series is looked up in the document on each call.
// Null means there is no document, no such tile or no series in it; callers use this as their test
// for an empty tile.
CDicomSeries* CDicomSeriesView::GetTileSeries(int nTile)
{
    if (!m_pDoc || !IsValidTile(nTile) || !m_vcTileContents[static_cast<size_t>(nTile)].m_bHasSeries)
        return nullptr;
    return m_pDoc->FindSeriesByID(m_vcTileContents[static_cast<size_t>(nTile)].m_nSeriesID);
}

// Returns -1 for an invalid or empty tile, which is why the result is signed although series IDs
// are not.
int64_t CDicomSeriesView::GetTileSeriesID(int nTile)
{
    if (!IsValidTile(nTile) || !m_vcTileContents[static_cast<size_t>(nTile)].m_bHasSeries) return -1;
    return static_cast<int64_t>(m_vcTileContents[static_cast<size_t>(nTile)].m_nSeriesID);
}

int CDicomSeriesView::GetTileFrame(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    return pSeries ? pSeries->GetActiveFrame() : -1;
}

// Lays the tiles out in the client area below the title bar. The size of the active tile's image
// is refreshed first, before the layout is given its rectangle.
void CDicomSeriesView::RecalcLayout(bool bRedraw)
{
    if (IsValidTile(m_nActiveTile) && GetTileSeries(m_nActiveTile)) RefreshTileImageSize(m_nActiveTile);
    CRect rc = m_rcClient;
    rc.top += m_nTitleHeight;
    m_clViewMode.SetRulerSize(0, 0);
    m_clViewMode.SetRect(rc, false);
    if (bRedraw) UpdateTileImageSizes(false);
}

void CDicomSeriesView::RecalcLayoutAndFit()
{
    CRect rc = m_rcClient;
    rc.top += m_nTitleHeight;
    m_clViewMode.SetRulerSize(0, 0);
    m_clViewMode.SetRect(rc, true);
    FitAllTiles();
}

// Returns each filled tile to its own fit scale, so zoom set by hand is lost. Empty tiles are
// passed over.
void CDicomSeriesView::FitAllTiles()
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (IsValidTile(i) && m_vcTileContents[static_cast<size_t>(i)].m_bHasSeries)
            if (CTile* pTile = GetTileRecord(i)) pTile->SetScale(GetFitScale(i));
    m_bKeepFitted = true;
    UpdateTileImageSizes(false);
}

// Acts on the series in the active tile: the layout takes over its frame count and a running mouse
// tool is cancelled. With an empty active tile only the refresh happens.
void CDicomSeriesView::OnSeriesChanged(bool)
{
    CDicomSeries* pSeries = GetTileSeries(m_nActiveTile);
    if (pSeries)
    {
        m_clViewMode.SetFrameCount(static_cast<uint32_t>(pSeries->GetFrameCount()));
        CancelMouseTool();
    }
    UpdateTileImageSizes(false);
}

// ---- putting series in and taking them out ----

int CDicomSeriesView::GetTileAtDropPoint(CPoint pt) const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (const CTile* pTile = m_clViewMode.GetTile(static_cast<uint32_t>(i)))
        {
            CRect rc = pTile->m_rcInner;
            // Widened by 2 and tested strictly, a tile accepts points one pixel outside its inner
            // area. With an inner left edge of 10 the test is 8 < x, so x = 9 still hits.
            rc.InflateRect(2, 2);
            if (Strictly(rc, pt)) return i;
        }
    return -1;
}

// A point outside every tile puts the series nowhere; the view is just refreshed.
void CDicomSeriesView::DropOnPoint(CPoint pt, CDicomSeries* pSeries)
{
    if (!pSeries) return;
    const int t = GetTileAtDropPoint(pt);
    if (t >= 0) FillTile(t, *pSeries);
    UpdateTileImageSizes(false);
}

void CDicomSeriesView::DropSeries(CDicomSeries* pSeries, bool bNewTile)
{
    if (!pSeries) return;
    // Finds the first tile, in tile order, that is empty or, unless a new tile is asked for,
    // already shows this series. It reads the members afresh, so it can be run again after the
    // grid has grown.
    const auto choose = [&]()
    {
        for (int i = 0; i < GetTileCount(); ++i)
            if (IsValidTile(i) && GetTileRecord(i) &&
                (!m_vcTileContents[static_cast<size_t>(i)].m_bHasSeries ||
                 (!bNewTile && GetTileSeries(i) == pSeries)))
                return i;
        return -1;
    };
    int t = choose();
    if (t < 0)
    {
        unsigned nRows = 1, nColumns = 1;
        GetTilesLayout(nRows, nColumns);
        const double w = m_rcClient.Width(), h = m_rcClient.Height();
        // Splits the longer side of a tile to keep tiles near square. In a 1200 x 800 area, 1 x 1
        // gains a column because 1200 > 800; the next time 600 > 800 fails, so a row is added and
        // the grid is 2 x 2.
        if (w / nColumns > h / nRows)
            ++nColumns;
        else
            ++nRows;
        ApplyTilesLayout(nRows, nColumns, 1);
        FitAllTiles();
        t = choose();
    }
    if (t >= 0) FillTile(t, *pSeries);
    UpdateTileImageSizes(false);
}

void CDicomSeriesView::InvalidateStrip()
{
    // The callback is optional; with none set the call does nothing.
    if (m_fnInvalidateStrip) m_fnInvalidateStrip();
}

// Clears one tile without closing its series. If it was the active tile, the first tile still
// holding a series takes over: with A, B and C in tiles 0 to 2, emptying active tile 0 activates
// tile 1 and series B. When none is left, the document is told that no series is active.
void CDicomSeriesView::EmptyTile(int nTile)
{
    if (!IsValidTile(nTile)) return;
    m_vcTileContents[static_cast<size_t>(nTile)] = CTileContents();
    // The blank record has to be remembered too, or the next layout change would bring the series
    // back.
    SaveRecord(nTile);
    if (nTile == m_nActiveTile)
    {
        m_nActiveTile = -1;
        for (int i = 0; i < static_cast<int>(m_vcTileContents.size()); ++i)
            if (m_vcTileContents[static_cast<size_t>(i)].m_bHasSeries)
            {
                m_nActiveTile = i;
                if (m_pDoc)
                    m_pDoc->SetActiveSeriesByID(m_vcTileContents[static_cast<size_t>(i)].m_nSeriesID, false);
                break;
            }
        if (m_nActiveTile == -1 && m_pDoc) m_pDoc->SetActiveSeries(-1, false);
    }
    if (m_pDoc) m_pDoc->RedrawImageViews(false);
    InvalidateStrip();
}

void CDicomSeriesView::RemoveSeries(uint64_t nSeriesID)
{
    // Read before the loops below, because they may blank the very record that the ID comes from.
    const uint64_t a =
        IsValidTile(m_nActiveTile) ? m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_nSeriesID : 0;
    for (CTileContents& record : m_vcTileContents)
        if (record.m_bHasSeries && record.m_nSeriesID == nSeriesID) record = CTileContents();
    // The remembered list can be longer than the grid, so it is searched separately. A record left
    // in it would return with a larger layout and name a series that has been removed.
    for (CTileContents& record : m_vcTileOldContents)
        if (record.m_bHasSeries && record.m_nSeriesID == nSeriesID) record = CTileContents();
    if (a == nSeriesID)
    {
        for (int i = 0; i < static_cast<int>(m_vcTileContents.size()); ++i)
            if (m_vcTileContents[static_cast<size_t>(i)].m_bHasSeries)
            {
                m_nActiveTile = i;
                if (m_pDoc)
                    m_pDoc->SetActiveSeries(
                        m_pDoc->FindSeriesIndex(m_vcTileContents[static_cast<size_t>(i)].m_nSeriesID), false);
                break;
            }
    }
    else if (a != 0)
    {
        for (int i = 0; i < static_cast<int>(m_vcTileContents.size()); ++i)
            if (m_vcTileContents[static_cast<size_t>(i)].m_bHasSeries &&
                m_vcTileContents[static_cast<size_t>(i)].m_nSeriesID == a)
            {
                m_nActiveTile = i;
                if (m_pDoc) m_pDoc->SetActiveSeriesByID(a, false);
                break;
            }
    }
    UpdateTileImageSizes(false);
}

void CDicomSeriesView::OnEmptyAllTiles()
{
    m_nActiveTile = -1;
    for (int i = 0; i < static_cast<int>(m_vcTileContents.size()); ++i)
    {
        m_vcTileContents[static_cast<size_t>(i)] = CTileContents();
        // ApplyTilesLayout below refills the tiles from the remembered records, so each one has to
        // be blanked there first.
        SaveRecord(i);
    }
    if (m_pDoc) m_pDoc->SetActiveSeries(-1, false);
    unsigned nRows = 1, nColumns = 1;
    ReadStoredGrid(nRows, nColumns);
    ApplyTilesLayout(nRows, nColumns, 1);
    InvalidateStrip();
}

// Locking stores the frame the series shows at this moment, and OnDraw then uses that number in
// place of the active frame. Locked at frame 12, the tile keeps showing 12 while the series moves
// on to 13. A tile without a series can't be locked.
void CDicomSeriesView::ToggleLock()
{
    if (IsValidTile(m_nActiveTile))
    {
        CTileContents& record = m_vcTileContents[static_cast<size_t>(m_nActiveTile)];
        if (record.m_bLocked)
        {
            record.m_bLocked = false;
            record.m_nLockedFrame = 0;
        }
        else if (CDicomSeries* pSeries = GetTileSeries(m_nActiveTile))
        {
            record.m_bLocked = true;
            record.m_nLockedFrame = pSeries->GetActiveFrame();
        }
        SaveRecord(m_nActiveTile);
    }
    UpdateTileImageSizes(false);
}

// ---- commands ----

bool CDicomSeriesView::IsCommandEnabled(UINT nID)
{
    CDicomSeries* pActive = GetTileSeries(m_nActiveTile);
    switch (nID)
    {
    case ID_EMPTY_TILE:
    case ID_SEND_SERIES_TO_TILE:
    case ID_CLOSE_SERIES:
    case ID_LOCK_SERIES:
        return pActive != nullptr;
    case ID_EMPTY_ALL_TILES:
        return std::any_of(m_vcTileContents.begin(), m_vcTileContents.end(),
                           [](const CTileContents& r) { return r.m_bHasSeries; });
    case ID_LOAD_SERIES:
        return m_pDoc && m_pDoc->GetSeriesCount() > 0;
    case ID_ALL_LOCALIZER_LINES:
    case ID_CROSS_REFERENCE_LINES:
        return true;
    case ID_ACTIVE_SERIES_TO_3D:
    case ID_ROIS_TO_3D:
    {
        if (!pActive || pActive->GetFrameCount() < 2) return false;
        CDicomFrame* pFrame = pActive->GetFrame();
        // When the current frame gives no file, the first file of the series decides the modality.
        CDicomFile* pFile =
            pFrame && pFrame->GetDicomFile() ? pFrame->GetDicomFile() : pActive->GetDicomFile(0UL);
        if (!pFile) return false;
        const bool bKind = pFile->IsCTModality() || pFile->IsMRModality() || pFile->IsPTModality() ||
                           (pFile->IsUSModality() && pFile->IsEnhancedUSModality());
        if (!bKind) return false;
        // Both commands need at least two frames and a fitting modality; the ROI command also
        // needs a ROI on the current frame.
        return nID == ID_ACTIVE_SERIES_TO_3D || (pFrame && !pFrame->GetRois().empty());
    }
    default:
        return false;
    }
}

void CDicomSeriesView::OnCloseSeries()
{
    // The main window carries out the closing. SendMessage returns only after it has been handled,
    // so tile contents may have changed by then.
    if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(WM_COMMAND, ID_CLOSE, 0);
}

// Moves a series, with its lock, to the tile chosen in the dialog; whatever the destination held
// is replaced and the source is left empty. Choosing the source tile itself changes nothing.
void CDicomSeriesView::OnSendSeriesToTile()
{
    CDlgSelectTile dlg;
    dlg.m_nTileCount = GetTileCount();
    dlg.m_nTile = 0;
    dlg.m_pView = this;
    const bool bOK = dlg.DoModal() == IDOK;
    if (bOK)
    {
        // The source is the tile under the point stored by OnRButtonDown, not simply the active
        // tile.
        const int nSource = GetTileAtPoint(m_ptDragOver);
        const int nDest = dlg.m_nTile;
        // Only a tile that holds a series has anything to send: an empty or missing source moves nothing.
        if (nSource != nDest && IsValidTile(nSource) && IsValidTile(nDest) &&
            m_vcTileContents[static_cast<size_t>(nSource)].m_bHasSeries)
        {
            m_vcTileContents[static_cast<size_t>(nDest)] = m_vcTileContents[static_cast<size_t>(nSource)];
            m_vcTileContents[static_cast<size_t>(nSource)] = CTileContents();
            SaveRecord(nSource);
            m_nActiveTile = nDest;
            const CTileContents keep = m_vcTileContents[static_cast<size_t>(nDest)];
            SetTileImageSizeFromSeries(nDest, GetTileSeries(nDest));
            // The lock travels with the series; the image size is that of its current frame.
            m_vcTileContents[static_cast<size_t>(nDest)].m_bLocked = keep.m_bLocked;
            m_vcTileContents[static_cast<size_t>(nDest)].m_nLockedFrame = keep.m_nLockedFrame;
            UpdateTileImageSizes(false);
            SaveRecord(nDest);
        }
    }
    // Cleared after Cancel as well as OK, because OnDraw gives this tile the yellow border for as
    // long as the number is set.
    m_nTargetTile = -1;
    UpdateTileImageSizes(false);
    if (bOK) InvalidateStrip();
}

void CDicomSeriesView::OnLoadSeries()
{
    if (!m_pDoc) return;
    CDlgImportSeries dlg;
    dlg.m_pDoc = m_pDoc;
    dlg.m_nSelected = -1;
    if (dlg.DoModal() != IDOK) return;
    // The series lands in the tile where the context menu was opened, since OnRButtonDown stored
    // that point.
    if (CDicomSeries* pSeries = m_pDoc->GetSeries(dlg.m_nSelected)) DropOnPoint(m_ptDragOver, pSeries);
}

void CDicomSeriesView::OnSeriesTo3D()
{
    if (!m_pDoc || !IsValidTile(m_nActiveTile)) return;
    CDicomSeries* pSeries =
        m_pDoc->FindSeriesByID(m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_nSeriesID);
    if (!pSeries) return;
    const C3DModelExtents extents = CDicomDoc::Get3DModelExtents(*pSeries, m_pDoc->GetActiveSeries());
    // Extents without a series mean there is nothing to build a model from.
    if (!extents.pSeries) return;
    m_pDoc->Create3DModel(extents);
}

// ---- drawing ----

void CDicomSeriesView::DrawPadlock(ICanvas& canvas, CPoint at)
{
    if (!m_imgLock) return;
    for (int y = 0; y < m_imgLock->GetHeight(); ++y)
        for (int x = 0; x < m_imgLock->GetWidth(); ++x)
        {
            const GfxColor c = PixelOf(*m_imgLock, x, y);
            if (c.r == 255 && c.g == 0 && c.b == 255) continue;
            canvas.Rectangle(CRect(at.x + x, at.y + y, at.x + x + 1, at.y + y + 1), c, 1,
                             GfxColor{0, 0, 0, 0});
        }
}

// Paints the title bar, then every tile with its overlays, and last the marks that lie over the
// whole view. Each PushClip needs its PopClip, so no early exit may be added between the two.
void CDicomSeriesView::OnDraw(ICanvas& canvas)
{
    canvas.FillRect(m_rcClient, GfxColor{0, 0, 0, 255});
    DrawTitleBar(canvas);
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = GetTileRecord(i);
        if (!pTile || !IsValidTile(i)) continue;
        const CTileContents& record = m_vcTileContents[static_cast<size_t>(i)];
        CRect rcBorder = pTile->m_rcInner;
        rcBorder.InflateRect(1, 1);
        GfxColor border = kBlue;
        // The order sets the priority: an active tile with a series stays magenta even when it is
        // also the target, and yellow comes before the plain blue.
        if (i == m_nActiveTile && record.m_bHasSeries)
            border = kMagenta;
        else if (i == m_nTargetTile || (m_bDragOver && i == GetTileAtDropPoint(m_ptDragOver)))
            border = kYellowTarget;
        canvas.Rectangle(rcBorder, border, 2, GfxColor{0, 0, 0, 0});
        if (!record.m_bHasSeries) continue;
        CDicomSeries* pSeries = m_pDoc ? m_pDoc->FindSeriesByID(record.m_nSeriesID) : nullptr;
        const int64_t f =
            record.m_bLocked ? record.m_nLockedFrame : (pSeries ? pSeries->GetActiveFrame() : 0);
        // The frame number is 64 bits wide and the drawing calls take an int, so it is limited
        // before the cast. -1 passes unchanged.
        const int nFrame = static_cast<int>(std::clamp<int64_t>(f, -1, INT32_MAX));
        CRect rcClip = pTile->m_rcTile;
        rcClip.DeflateRect(1, 1);
        canvas.PushClip(rcClip);
        // Uses the unlimited number. A locked frame beyond the end of the series draws no image,
        // and the f >= 0 test comes first because -1 cast to unsigned would be huge.
        if (pSeries && f >= 0 && static_cast<unsigned long>(f) < pSeries->GetFrameCount())
        {
            DrawFrameImage(canvas, i, nFrame, pTile->m_rcDest, pTile->m_rcSource);
            DrawCornerTexts(canvas, pTile->m_rcSource, rcBorder, nFrame, i);
            CRect rcRulers = rcBorder;
            rcRulers.left += 2;
            rcRulers.bottom -= 2;
            DrawImageRulers(canvas, rcRulers, nFrame, i);
            if (record.m_bLocked && m_imgLock)
                DrawPadlock(canvas, CPoint(rcClip.right - (m_imgLock->GetWidth() + 2), rcClip.top + 4));
        }
        DrawAllLocalizerLines(canvas, i, pTile->m_rcDest);
        DrawCrossReferenceLine(canvas, i, pTile->m_rcDest);
        DrawUSRegions(canvas, i);
        DrawKeptSelections(canvas, nFrame, i);
        DrawAnnotationsAndMeasurements(canvas, nFrame, i);
        DrawPixelValueAndROIs(canvas, nFrame, i);
        canvas.PopClip();
    }
    DrawWindowRectangle(canvas, m_rcWindow, m_nDashPhase);
    DrawSelection(canvas, m_nActiveTile);
}

// Ignores the tile argument and outlines the selection in all tiles. Nothing is drawn during
// zooming, scrolling or window levelling.
void CDicomSeriesView::DrawSelection(ICanvas& canvas, int)
{
    if (m_bZoomDynamic || m_bZoomWindow || m_bScroll || m_bLevelWindow) return;
    // Every tile outlines the selection of its own series' active frame.
    for (int i = 0; i < GetTileCount(); ++i)
    {
        CTile* pTile = GetTileRecord(i);
        CDicomSeries* pSeries = GetTileSeries(i);
        CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
        if (!pTile || !pFrame || !pFrame->GetRegion()->Exists()) continue;
        MCRegion* pRegion = pFrame->GetZoomedRegion(pTile->GetScale());
        if (!pRegion || pRegion->m_nPointsNum <= 0 || !pRegion->m_lpPoint) continue;
        CRect rcClip = pTile->m_rcInner;
        rcClip.DeflateRect(1, 1);
        canvas.PushClip(rcClip);
        const double s = pTile->GetScale();
        // Region points are already in zoomed pixels, so only a shift is needed. With a source
        // left of 10, scale 2 and a destination left of 300 the shift is 280, and zoomed x = 20
        // lands on 300, the tile's left edge.
        const int ox = pTile->m_rcDest.left - static_cast<int>(std::trunc(pTile->m_rcSource.left * s));
        const int oy = pTile->m_rcDest.top - static_cast<int>(std::trunc(pTile->m_rcSource.top * s));
        for (int k = 0; k < pRegion->m_nPointsNum; ++k)
        {
            const int x = pRegion->m_lpPoint[k].x + ox, y = pRegion->m_lpPoint[k].y + oy;
            // Gives dashes of six white and six black pixels along x + y. At phase 0 a sum of 6
            // gives v = 12, remainder 0, white; a sum of 0 gives 6, black. A larger phase moves
            // the pattern along. Negative v is drawn black, as its remainder would be negative and
            // pass the <= 5 test.
            const int v = x + y + 6 - m_nDashPhase;
            canvas.FillRect(CRect(x, y, x + 1, y + 1),
                            v >= 0 && v % 12 <= 5 ? GfxColor{255, 255, 255, 255} : GfxColor{0, 0, 0, 255});
        }
        canvas.PopClip();
    }
}

// Returns the series whose slice positions are to be drawn on this tile, or null for none. Tiles
// showing the active series itself get none, including a second tile with the same series.
CDicomSeries* CDicomSeriesView::GetLinesSource(int nTile)
{
    if (!m_pDoc || !GetTileRecord(nTile)) return nullptr;
    CDicomSeries* pActive = m_pDoc->GetActiveSeries();
    if (!pActive) return nullptr;
    // The first tile of the active series shows it; the lines go on the tiles of other series.
    for (int i = 0; i < GetTileCount(); ++i)
        if (GetTileSeries(i) == pActive)
        {
            if (i == nTile) return nullptr;
            break;
        }
    CDicomSeries* pSeries = GetTileSeries(nTile);
    return pSeries && pSeries != pActive ? pActive : nullptr;
}

void CDicomSeriesView::DrawAllLocalizerLines(ICanvas& canvas, int nTile, const CRect& rcDest)
{
    if (!m_bShowAllLocalizerLines) return;
    if (CDicomSeries* pActive = GetLinesSource(nTile))
        DrawSeriesLocalizerLines(canvas, nTile, rcDest, pActive, true);
}

void CDicomSeriesView::DrawCrossReferenceLine(ICanvas& canvas, int nTile, const CRect& rcDest)
{
    if (!m_bDrawCrossReferenceLines) return;
    if (CDicomSeries* pActive = GetLinesSource(nTile))
        DrawSeriesLocalizerLines(canvas, nTile, rcDest, pActive, false);
}

// Besides painting, it sets m_rcLock, which InLockButton tests. The clickable area is therefore
// the one last drawn.
void CDicomSeriesView::DrawTitleBar(ICanvas& canvas)
{
    const double a = m_dDesktopScale;
    const int c = static_cast<int>(3 * a);
    const CRect rcBand = DrawTitleBand(canvas);
    const int nButton = static_cast<int>(16 * a);
    DrawTilesButton(canvas, rcBand);

    // The lock button after the tiles button.
    const double x = m_rcTiles.left + nButton + a + 4 * a;
    const GfxBitmap* pLock = m_imgLockUnchecked.get();
    if (m_nActiveTile < 0)
        pLock = m_imgLockDisabled.get();
    else if (m_bImgLockChecked)
        pLock = m_bImgLockShowLocked ? m_imgLockChecked.get() : m_imgLockUnchecked.get();
    else if (IsValidTile(m_nActiveTile) &&
             m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_bHasSeries &&
             m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_bLocked)
        pLock = m_imgLockChecked.get();
    int nLockWidth = 0;
    if (pLock)
    {
        const double left = x + 2 * a, top = rcBand.top + c;
        m_rcLock = CRect(static_cast<int>(left), static_cast<int>(top),
                         static_cast<int>(left + pLock->GetWidth() * a),
                         static_cast<int>(top + pLock->GetHeight() * a));
        nLockWidth = m_rcLock.Width();
        canvas.DrawBitmap(*pLock, m_rcLock, CRect(0, 0, pLock->GetWidth(), pLock->GetHeight()));
    }
    DrawCloseButton(canvas, rcBand);

    std::u16string strTitle = CLocale::LoadText(u"Series Window");
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetSeries(m_pDoc->GetActiveSeriesIndex()) : nullptr;
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr)
    {
        const std::string strName = MakeValidFileName(pFile->GetPatientName().GetString());
        if (!strName.empty())
        {
            strTitle += u" - ";
            // The name's bytes are decoded with the code page of the same file, because each file
            // may use its own character set. An empty name leaves the plain window title.
            strTitle += DicomStringToUnicode(CStringA(strName.c_str()), pFile->GetCodePageString()).str();
        }
    }
    const int nLeft = rcBand.left + 2 * nButton + nLockWidth + static_cast<int>(9 * a) + 1;
    canvas.DrawText(strTitle, CRect(nLeft, rcBand.top + 4, rcBand.right, rcBand.bottom), GFX_CENTER,
                    TitleFont(), kWhite, std::nullopt);
}

// ---- mouse ----

bool CDicomSeriesView::InLockButton(CPoint pt) const
{
    return m_rcLock.left <= pt.x && pt.x <= m_rcLock.right && m_rcLock.top <= pt.y && pt.y <= m_rcLock.bottom;
}

void CDicomSeriesView::OnLButtonDown(UINT nFlags, CPoint pt)
{
    if (InLockButton(pt) && m_nActiveTile >= 0)
    {
        // The press only arms the button. OnLButtonUp toggles the lock if the pointer is still on
        // it, and OnMouseMove disarms it as soon as the pointer leaves.
        m_bImgLockChecked = true;
        m_bImgLockShowLocked = true;
        UpdateTileImageSizes(false);
    }
    const int t = GetTileAtDropPoint(pt);
    if (t >= 0 && t != m_nActiveTile && IsValidTile(t))
    {
        const CTileContents& record = m_vcTileContents[static_cast<size_t>(t)];
        // A click on an empty tile keeps the present active tile as long as the document has any
        // series; only with none loaded is the active tile cleared.
        if (record.m_bHasSeries)
        {
            m_nActiveTile = t;
            if (m_pDoc) m_pDoc->SetActiveSeriesByID(record.m_nSeriesID, false);
        }
        else if (!m_pDoc || m_pDoc->GetSeriesCount() == 0)
        {
            m_nActiveTile = -1;
            if (m_pDoc) m_pDoc->SetActiveSeries(-1, false);
        }
        UpdateTileImageSizes(false);
    }
    // The base class gets the event in every case, even after a button press or a tile change, so
    // drawing tools work with the tile that has just become active.
    CDicomImageView::OnLButtonDown(nFlags, pt);
}

void CDicomSeriesView::OnMouseMove(UINT nFlags, CPoint pt)
{
    // Moving back onto the button with the mouse still down doesn't arm it again; a new press is
    // needed.
    if (m_bImgLockChecked && !InLockButton(pt))
    {
        m_bImgLockChecked = false;
        m_bImgLockShowLocked =
            IsValidTile(m_nActiveTile) && m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_bLocked;
        UpdateTileImageSizes(false);
    }
    CDicomImageView::OnMouseMove(nFlags, pt);
}

void CDicomSeriesView::OnLButtonUp(UINT nFlags, CPoint pt)
{
    if (m_bImgLockChecked && InLockButton(pt))
    {
        // Disarmed before toggling, so that the refresh inside ToggleLock draws the button from
        // the tile's new lock state.
        m_bImgLockChecked = false;
        ToggleLock();
    }
    CDicomImageView::OnLButtonUp(nFlags, pt);
}

// Makes the clicked tile active first, so that the menu's states describe that tile. A click on an
// annotation, measurement or ROI, or during an unfinished polyline, goes to the base class instead
// of opening the menu.
void CDicomSeriesView::OnRButtonDown(UINT nFlags, CPoint pt)
{
    const int t = GetTileAtPoint(pt);
    if (GetTileSeries(t) && t != m_nActiveTile)
    {
        m_nActiveTile = t;
        if (m_pDoc) m_pDoc->SetActiveSeriesByID(m_vcTileContents[static_cast<size_t>(t)].m_nSeriesID, false);
        UpdateTileImageSizes(false);
    }
    const bool bOnItem =
        t >= 0 && (IsPointOnAnglePoint(t, pt) || IsPointOnArrowPoint(t, pt) ||
                   IsPointOnDistancePoint(t, pt) || IsPointOnText(t, pt) || IsPointOnAngle(t, pt) ||
                   IsPointOnArrow(t, pt) || IsPointOnDistance(t, pt) || GetROIPartAtPoint(t, pt) != 0);
    if (!bOnItem && !(g_nMouseTool == TOOL_POLYLINE && m_bPolyline))
    {
        // Has to be stored before the menu opens: sending and loading a series find their tile
        // from this point.
        m_ptDragOver = pt;
        ShowContextMenu(pt);
        return;
    }
    CDicomImageView::OnRButtonDown(nFlags, pt);
}

void CDicomSeriesView::ShowContextMenu(CPoint pt)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_SERIES_POPUP)) return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    CLocale::TranslateMenu(*pPopup);
    // States are set by hand from the same rules as the update handlers, just before the menu is
    // shown.
    for (UINT nID : {ID_EMPTY_TILE, ID_EMPTY_ALL_TILES, ID_SEND_SERIES_TO_TILE, ID_LOAD_SERIES,
                     ID_CLOSE_SERIES, ID_LOCK_SERIES})
        pPopup->EnableMenuItem(nID, MF_BYCOMMAND | (IsCommandEnabled(nID) ? MF_ENABLED : MF_GRAYED));
    const bool bLocked = IsValidTile(m_nActiveTile) &&
                         m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_bHasSeries &&
                         m_vcTileContents[static_cast<size_t>(m_nActiveTile)].m_bLocked;
    pPopup->CheckMenuItem(ID_LOCK_SERIES, MF_BYCOMMAND | (bLocked ? MF_CHECKED : MF_UNCHECKED));
    CPoint at = pt;
    // The popup is placed in screen coordinates while mouse points are relative to the window, so
    // a copy is converted.
    ClientToScreen(&at);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}
