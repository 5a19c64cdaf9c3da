/*
 * Divides a rectangle into tiles, as a grid with an enlarged first tile or as one of two fixed
 * layouts, and tracks which frames the tiles show. Choosing a layout deletes the old tiles, makes
 * new ones and arranges them; a new rectangle only arranges the tiles that exist. Tile i takes
 * rectangle i, so CreateTiles and TileRects must agree on the number and order of tiles.
 */
#include "CMode.h"

#include <algorithm>

CMode::~CMode()
{
    DeleteTiles();
}

// The mode owns its tiles, so a tile pointer kept elsewhere is dangling after this, and thus after
// every change of layout.
void CMode::DeleteTiles()
{
    for (CTile* pTile : m_vTile)
        delete pTile;
    m_vTile.clear();
}

// Leaves no tiles at all, though the grid numbers say one by one; a layout must be set before
// anything can be shown.
void CMode::Clear()
{
    DeleteTiles();
    m_nRows = m_nColumns = m_nFirstTileSize = 1;
    m_nFirstVisible = m_nFrameCount = m_nActiveFrame = m_nActiveTile = 0;
    m_rcModeRect.SetRectEmpty();
}

void CMode::SetLayout(uint32_t nRows, uint32_t nColumns, uint32_t nFirstTileSize)
{
    m_nRows = std::max(nRows, 1u);
    m_nColumns = std::max(nColumns, 1u);
    // The first tile is a square of cells and must fit both ways: in a grid of 2 rows and 3
    // columns, a size of 5 becomes 2. Rows and columns are raised to 1 beforehand, so the upper
    // limit is never below the lower one.
    m_nFirstTileSize = std::clamp(nFirstTileSize, 1u, std::min(m_nRows, m_nColumns));
    m_nSpecialLayout = 0;
    CreateTiles();
}

void CMode::SetSpecialLayout(uint32_t nLayout)
{
    // 0 stands for the plain grid, which is chosen through SetLayout instead.
    if (nLayout == 0)
        return;
    m_nSpecialLayout = nLayout;
    // With no rows or columns, a layout number other than 1 or 2 gets neither tiles nor
    // rectangles.
    m_nRows = m_nColumns = m_nFirstTileSize = 0;
    CreateTiles();
}

void CMode::GetLayout(uint32_t& nRows, uint32_t& nColumns, uint32_t& nFirstTileSize) const
{
    nRows = m_nRows;
    nColumns = m_nColumns;
    nFirstTileSize = m_nFirstTileSize;
}

void CMode::SetRect(const CRect& rc, bool bRefit)
{
    m_rcModeRect = rc;
    ArrangeTiles(bRefit);
}

// In a grid, the cells covered by the enlarged first tile are not counted: 3 by 3 with a first
// tile of 2 gives 9 - 4 + 1 = 6 tiles. TileRects skips cells by the same condition, and a change
// must be made in both.
void CMode::CreateTiles()
{
    DeleteTiles();
    size_t nCount = 0;
    if (m_nSpecialLayout == 1)
        nCount = 3;
    else if (m_nSpecialLayout == 2)
        nCount = 4;
    else
        for (uint32_t j = 0; j < m_nRows; ++j)
            for (uint32_t k = 0; k < m_nColumns; ++k)
                if ((j == 0 && k == 0) || j >= m_nFirstTileSize || k >= m_nFirstTileSize)
                    ++nCount;
    m_vTile.reserve(nCount);
    for (size_t i = 0; i < nCount; ++i)
        m_vTile.push_back(new CTile);
    ArrangeTiles(true);
}

// These grids have 6 - 4 + 1 = 3 tiles. They are split in halves, where plain cells would give the
// first tile two thirds of the longer side.
bool CMode::IsThreeTileGrid() const
{
    return m_nSpecialLayout == 0 && m_nFirstTileSize == 2 &&
           ((m_nRows == 2 && m_nColumns == 3) || (m_nRows == 3 && m_nColumns == 2));
}

std::vector<CRect> CMode::TileRects() const
{
    CRect r = m_rcModeRect;
    r.DeflateRect(2, 2);
    const int W = r.Width();
    const int H = r.Height();
    std::vector<CRect> vRects;
    if (m_nSpecialLayout == 1)
    {
        if (W <= 0 || H <= 0)
            return vRects;
        // For a mode rectangle from (0,0) to (104,104), the deflated one runs from 2 to 102, W is
        // 100 and the split falls at 60: two tiles above that row and one across the full width
        // below.
        const int W60 = W * 60 / 100, H60 = H * 60 / 100;
        vRects = {CRect(r.left, r.top, W60, H60), CRect(W60, r.top, r.right, H60), CRect(r.left, H60, r.right, r.bottom)};
    }
    else if (m_nSpecialLayout == 2)
    {
        if (W <= 0 || H <= 0)
            return vRects;
        const int H60 = H * 60 / 100, W3 = W / 3;
        // The order sets the tile numbers: tile 2 is the wide one at the bottom, and tile 3 the
        // right one of the top row.
        vRects = {CRect(r.left, r.top, W3, H60), CRect(W3 - 1, r.top, 2 * W3, H60),
                  CRect(r.left, H60, r.right, r.bottom), CRect(2 * W3 - 1, r.top, r.right, H60)};
    }
    else
    {
        // Too narrow or too low for one pixel per cell: the tiles stay where they were.
        if (m_nRows == 0 || m_nColumns == 0 || W < static_cast<long long>(m_nColumns) ||
            H < static_cast<long long>(m_nRows))
            return vRects;
        if (IsThreeTileGrid())
        {
            // The splits are plain coordinates, half of the laid-out extent.
            if (m_nColumns == 3)
                vRects = {CRect(r.left, r.top, W / 2, r.bottom), CRect(W / 2, r.top, r.right, H / 2),
                          CRect(W / 2, H / 2, r.right, r.bottom)};
            else
                vRects = {CRect(r.left, r.top, r.right, H / 2), CRect(r.left, H / 2, W / 2, r.bottom),
                          CRect(W / 2, H / 2, r.right, r.bottom)};
        }
        else
        {
            const int cw = W / static_cast<int>(m_nColumns);
            const int ch = H / static_cast<int>(m_nRows);
            const int f = static_cast<int>(m_nFirstTileSize);
            for (uint32_t j = 0; j < m_nRows; ++j)
                for (uint32_t k = 0; k < m_nColumns; ++k)
                {
                    const bool bFirst = j == 0 && k == 0;
                    if (!bFirst && j < m_nFirstTileSize && k < m_nFirstTileSize)
                        continue;
                    CRect t;
                    t.left = r.left + static_cast<int>(k) * cw;
                    t.top = r.top + static_cast<int>(j) * ch;
                    t.right = t.left + (bFirst ? f : 1) * cw;
                    t.bottom = t.top + (bFirst ? f : 1) * ch;
                    // The last column takes the pixels lost in the division: 100 pixels in 3
                    // columns give widths of 33, 33 and 34. The last row does the same for
                    // heights.
                    if (k + 1 == m_nColumns)
                        t.right = r.right;
                    if (j + 1 == m_nRows)
                        t.bottom = r.bottom;
                    vRects.push_back(t);
                }
        }
    }
    for (CRect& t : vRects)
        t.DeflateRect(2, 2);
    return vRects;
}

// When there is no room, tiles keep their former rectangles and scales. Otherwise a refit picks a
// new scale, a recentre sets the present scale again, and in the remaining case only the
// rectangles change.
void CMode::ArrangeTiles(bool bRefit)
{
    const std::vector<CRect> vRects = TileRects();
    if (vRects.empty())
        return;
    const bool bRecentre = m_bRecentreGrid || m_nSpecialLayout != 0 || IsThreeTileGrid();
    const size_t nCount = std::min(vRects.size(), m_vTile.size());
    for (size_t i = 0; i < nCount; ++i)
    {
        CTile* pTile = m_vTile[i];
        if (!pTile)
            continue;
        const CRect& t = vRects[i];
        pTile->m_rcTile = t;
        // The inner rectangle leaves room for the rulers at the left and top edges.
        pTile->m_rcInner = CRect(t.left + static_cast<int>(m_nRulerDx), t.top + static_cast<int>(m_nRulerDy), t.right,
                                 t.bottom);
        if (bRefit)
        {
            double dScale = 1.0;
            // The smaller factor lets the whole image fit, and the limit of 1.0 keeps small images
            // from being enlarged. A tile without an image size gets 1.0, so nothing is computed
            // from a size of 0.
            if (pTile->m_nImageWidth != 0 && pTile->m_nImageHeight != 0)
                dScale = std::min({CTile::FitFactor(t.Width() + 1, pTile->m_nImageWidth),
                                   CTile::FitFactor(t.Height() + 1, pTile->m_nImageHeight), 1.0});
            pTile->SetScale(dScale);
        }
        else if (bRecentre)
            pTile->SetScale(pTile->GetScale());
    }
}

void CMode::SetTileImageSize(uint32_t nIndex, int nWidth, int nHeight)
{
    if (CTile* pTile = GetTile(nIndex))
        pTile->SetImageSize(nWidth, nHeight);
}

// Negative sizes count as 0. The tiles get the new inset the next time they are arranged, not
// here.
void CMode::SetRulerSize(int nWidth, int nHeight)
{
    m_nRulerDx = static_cast<uint32_t>(std::max(nWidth, 0));
    m_nRulerDy = static_cast<uint32_t>(std::max(nHeight, 0));
}

void CMode::GetRulerSize(int& nWidth, int& nHeight) const
{
    nWidth = static_cast<int>(m_nRulerDx);
    nHeight = static_cast<int>(m_nRulerDy);
}

void CMode::SetActiveFrame(int nFrame)
{
    // Frames outside the count are ignored, so with a count of 0 this does nothing.
    if (nFrame < 0 || static_cast<uint32_t>(nFrame) >= m_nFrameCount)
        return;
    const uint32_t a = static_cast<uint32_t>(nFrame);
    // With fewer frames than tiles everything is visible at once, and the first tile stays on
    // frame 0.
    if (m_nFrameCount < m_vTile.size())
    {
        m_nActiveFrame = a;
        m_nFirstVisible = 0;
        return;
    }
    const long long f = m_nFirstVisible;
    const long long o = m_nActiveFrame;
    m_nActiveFrame = a;
    if (a < f)
        m_nFirstVisible = a;
    else
    {
        // Moves the window by as much as the active frame moved, so that frame keeps its tile:
        // with first visible 4 and active 6, going to 9 makes 7 the first. The sum is signed
        // because it can fall below 0, and it is held between 0 and the last frame.
        const long long e = std::max(0LL, a + f - o);
        m_nFirstVisible = e < m_nFrameCount ? static_cast<uint32_t>(e) : m_nFrameCount - 1;
    }
}
