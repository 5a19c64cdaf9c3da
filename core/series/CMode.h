// Tile layout of an image view: the rectangle it cuts into tiles, the grid, and which frames the tiles show.
#pragma once

#include "CRect.h"
#include "CTile.h"

#include <cstdint>
#include <vector>

class CMode
{
  public:
    CMode() = default;
    ~CMode();
    CMode(const CMode&) = delete;
    CMode& operator=(const CMode&) = delete;

    CRect m_rcModeRect;
    uint32_t m_nRows = 1;
    uint32_t m_nColumns = 1;
    // The first tile covers first-size x first-size cells.
    uint32_t m_nFirstTileSize = 1;
    // Frame shown in tile 0.
    uint32_t m_nFirstVisible = 0;
    uint32_t m_nFrameCount = 0;
    uint32_t m_nActiveFrame = 0;
    uint32_t m_nActiveTile = 0;
    // 0 rows x columns grid, 1 three fixed tiles, 2 four fixed tiles.
    uint32_t m_nSpecialLayout = 0;
    uint32_t m_nRulerDx = 0;
    uint32_t m_nRulerDy = 0;
    std::vector<CTile*> m_vTile;

    // How a plain grid keeps its images when re-arranged without refit: false leaves each tile's
    // destination and visible range where they were (the Windows views), true recentres each image
    // at its kept scale (the macOS views).
    bool m_bRecentreGrid = false;

    void Clear();
    // Replaces the tiles by a new rows x columns grid; counts of zero are raised to 1 and the
    // first-tile size is clamped to the smaller of rows and columns.
    void SetLayout(uint32_t nRows, uint32_t nColumns, uint32_t nFirstTileSize);
    void SetSpecialLayout(uint32_t nLayout);
    void GetLayout(uint32_t& nRows, uint32_t& nColumns, uint32_t& nFirstTileSize) const;
    void SetRect(const CRect& rc, bool bRefit);
    CRect GetRect() const { return m_rcModeRect; }

    void CreateTiles();
    void ArrangeTiles(bool bRefit);

    int GetTileCount() const { return static_cast<int>(m_vTile.size()); }
    CTile* GetTile(uint32_t nIndex) const { return nIndex < m_vTile.size() ? m_vTile[nIndex] : nullptr; }
    void SetTileImageSize(uint32_t nIndex, int nWidth, int nHeight);

    void SetRulerSize(int nWidth, int nHeight);
    void GetRulerSize(int& nWidth, int& nHeight) const;
    void SetFirstVisible(uint32_t n) { m_nFirstVisible = n; }
    uint32_t GetFirstVisible() const { return m_nFirstVisible; }
    void SetFrameCount(uint32_t n) { m_nFrameCount = n; }
    uint32_t GetFrameCount() const { return m_nFrameCount; }
    // Makes a frame active and moves the first visible frame by the same step.
    void SetActiveFrame(int nFrame);
    void SetActiveFrameOnly(uint32_t n) { m_nActiveFrame = n; }
    uint32_t GetActiveFrame() const { return m_nActiveFrame; }
    void SetActiveTile(uint32_t n) { m_nActiveTile = n; }
    uint32_t GetActiveTile() const { return m_nActiveTile; }
    uint32_t GetSpecialLayout() const { return m_nSpecialLayout; }

  private:
    void DeleteTiles();
    // Tile rectangles of the current layout, one per tile; empty when the rectangle is too small.
    std::vector<CRect> TileRects() const;
    bool IsThreeTileGrid() const;
};
