// The series view: several series side by side, one a tile, each showing its series' active frame or the
// frame it was locked at. The active tile's series is the document's active series. What a tile holds is
// kept per tile index and survives changes of the grid.
#pragma once

#include "CDicomImageView.h"
#include "GfxBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What one tile of the series view holds.
struct CTileContents
{
    bool m_bHasSeries = false;
    uint64_t m_nSeriesID = 0;
    // The size of the series' current frame image when the series was put in (512 x 512 without one).
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    bool m_bLocked = false;
    int64_t m_nLockedFrame = 0;
};

class CDicomSeriesView : public CDicomImageView
{
  public:
    explicit CDicomSeriesView(CDicomDoc* pDoc, double dDesktopScale = 1.0);
    ~CDicomSeriesView() override;

    // Reads the grid from "SeriesView Tiles Layout" and registers with the document.
    int OnCreate() override;
    using CDicomImageView::OnCreate;
    Kind GetViewKind() const override { return Kind::Series; }

    // ---- grid and records ----
    // Sets the grid and rebuilds the records from the saved copies by tile index.
    virtual void ApplyTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize);
    // Puts a series into the tile under a client point (its image area widened by 2 pixels).
    virtual void DropOnPoint(CPoint pt, CDicomSeries* pSeries);
    // Puts a series into the first free tile or (bNewTile false) one already showing it, growing the grid
    // by a column or a row when there is none.
    virtual void DropSeries(CDicomSeries* pSeries, bool bNewTile);
    // The lines of the active series on a tile of another series of its study.
    virtual void DrawAllLocalizerLines(ICanvas& canvas, int nTile, const CRect& rcDest);
    virtual void DrawCrossReferenceLine(ICanvas& canvas, int nTile, const CRect& rcDest);

    void SetTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize) override;
    CDicomSeries* GetTileSeries(int nTile) override;
    int64_t GetTileSeriesID(int nTile) override;
    void RecalcLayout(bool bRedraw) override;
    void RecalcLayoutAndFit() override;
    void OnSeriesChanged(bool bFit) override;
    void FitAllTiles() override;
    int GetTileFrame(int nTile) override;
    int GetActiveTile() override { return m_nActiveTile; }
    void OnDraw(ICanvas& canvas) override;
    void RemoveSeries(uint64_t nSeriesID) override;

    // Empties one tile; when it was the active one the first tile with a series takes over.
    void EmptyTile(int nTile);
    // Empties every tile of the grid and goes back to the stored grid.
    void OnEmptyAllTiles();
    // Locks the active tile at its series' active frame, or unlocks it.
    void ToggleLock();
    // The context-menu commands.
    void OnSendSeriesToTile();
    void OnLoadSeries();
    void OnCloseSeries();
    // "The Active Series To 3D" and "The ROIs Of Active Series To 3D".
    void OnSeriesTo3D();
    bool IsCommandEnabled(UINT nID);

    // The window's mouse messages.
    void OnLButtonDown(UINT nFlags, CPoint pt) override;
    void OnLButtonUp(UINT nFlags, CPoint pt) override;
    void OnMouseMove(UINT nFlags, CPoint pt) override;
    void OnRButtonDown(UINT nFlags, CPoint pt) override;

    const std::vector<CTileContents>& GetTileContents() const { return m_vcTileContents; }
    const std::vector<CTileContents>& GetSavedContents() const { return m_vcTileOldContents; }
    CRect GetLockButtonRect() const { return m_rcLock; }
    // The first tile whose image area widened by 2 pixels on each side strictly holds the point, else -1.
    int GetTileAtDropPoint(CPoint pt) const;

    bool m_bShowAllLocalizerLines = false;
    bool m_bDrawCrossReferenceLines = true;
    // Invalidates the thumbnail strip after the tiles changed; empty without a strip.
    std::function<void()> m_fnInvalidateStrip;

    // Context menu of the view and its commands.
    static constexpr UINT IDR_SERIES_POPUP = 427;
    static constexpr UINT ID_EMPTY_TILE = 32941;
    static constexpr UINT ID_CLOSE_SERIES = 32942;
    static constexpr UINT ID_SEND_SERIES_TO_TILE = 32943;
    static constexpr UINT ID_LOAD_SERIES = 32945;
    static constexpr UINT ID_EMPTY_ALL_TILES = 33050;
    static constexpr UINT ID_LOCK_SERIES = 33627;
    static constexpr UINT ID_ALL_LOCALIZER_LINES = 33112;
    static constexpr UINT ID_CROSS_REFERENCE_LINES = 32988;
    static constexpr UINT ID_ACTIVE_SERIES_TO_3D = 33122;
    static constexpr UINT ID_ROIS_TO_3D = 33123;
    // The document's "Cl&ose", which closes the active series.
    static constexpr UINT ID_CLOSE = 32854;

  protected:
    void DrawTitleBar(ICanvas& canvas) override;
    void DrawSelection(ICanvas& canvas, int nTile) override;
    // The padlock of a locked tile, pixel by pixel, its top-left corner at the point.
    void DrawPadlock(ICanvas& canvas, CPoint at);

    std::vector<CTileContents> m_vcTileContents;
    std::vector<CTileContents> m_vcTileOldContents;
    int m_nActiveTile = -1;
    bool m_bImgLockChecked = false;
    bool m_bImgLockShowLocked = false;
    CRect m_rcLock;
    std::unique_ptr<GfxBitmap> m_imgLock;
    std::unique_ptr<GfxBitmap> m_imgLockDisabled;
    std::unique_ptr<GfxBitmap> m_imgLockUnchecked;
    std::unique_ptr<GfxBitmap> m_imgLockChecked;

  private:
    // Puts the series into the tile: record, active tile, image size and fit, active series, saved copy.
    void FillTile(int nTile, CDicomSeries& series);
    // Saves record t to its copy, growing the copies when needed.
    void SaveRecord(int nTile);
    void SetTileImageSizeFromSeries(int nTile, CDicomSeries* pSeries);
    void ReadStoredGrid(unsigned& nRows, unsigned& nColumns) const;
    void InvalidateStrip();
    bool IsValidTile(int nTile) const
    {
        return nTile >= 0 && nTile < static_cast<int>(m_vcTileContents.size());
    }
    // The lock button holds the point, its right and bottom edges included.
    bool InLockButton(CPoint pt) const;
    void ShowContextMenu(CPoint pt);
    // The active series when tile nTile shows another series and is not the active series' first tile.
    CDicomSeries* GetLinesSource(int nTile);
};
