// What the document asks of the views it keeps current: their kind, tiles, first visible frame and repaints.
#pragma once

#include <cstdint>

class CDicomSeries;

class CDicomDocView
{
  public:
    enum class Kind
    {
        Image,
        Series,
        MPR,
        Other
    };

    virtual ~CDicomDocView() = default;
    virtual Kind GetViewKind() const = 0;
    virtual void OnSeriesChanged(bool bFit) = 0;
    // Refreshes the tiles' image sizes and repaints, erasing first when asked.
    virtual void UpdateTileImageSizes(bool bErase) = 0;
    virtual int GetTileCount() const = 0;
    virtual unsigned GetFirstVisible() const = 0;
    virtual void SetFirstVisible(unsigned nFrame) = 0;
    virtual void CancelMouseTool() {}
    // The MPR view answers the series of its active tile; the document then treats it as active.
    virtual CDicomSeries* GetActiveTileSeries() { return nullptr; }
    // A series left the document: views that keep series by id forget it.
    virtual void RemoveSeries(uint64_t nSeriesID) {}

    // ---- the grid the tiles-layout dialog previews and stores ----
    virtual void GetTilesLayout(unsigned& nRows, unsigned& nColumns) const { nRows = nColumns = 1; }
    virtual void SetTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize) {}
    // Every tile at the scale that fits it, then a repaint.
    virtual void FitTilesToView() {}
    // The tile outlined as the destination while a tile is being chosen; -1 none.
    virtual void SetTargetTile(int nTile) {}
};
