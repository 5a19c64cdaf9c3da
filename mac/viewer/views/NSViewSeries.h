// The series view: several open series side by side in tiles. For now one tile, which shows the series
// dropped last; dropping a series makes it the document's active series.
#pragma once

#include "NSViewFrames.h"

#include <vector>

class CDicomSeries;
class DICOMSeries;

class NSViewSeries : public NSViewFrames
{
  public:
    explicit NSViewSeries(QWidget* parent = nullptr);

    // The core series a tile shows; null for an empty tile or one out of range. Tiles name their series
    // by identifier, resolved through the document each time.
    CDicomSeries* getDicomSeriesOfTile(long tile) const;
    // The tile showing the series, -1 when none.
    long getDicomSeriesTile(const CDicomSeries* series) const;

    // Shows the series in a tile (redrop NO reuses the active tile) and makes it active.
    void dropSeries_RedropInNewTile(DICOMSeries* series, bool redrop);
    void unloadAllSeries();

    bool getSynchronizedSeriesFrames() const { return m_bSynchronizedSeriesFrames; }
    void setSynchronizedSeriesFrames(bool on) { m_bSynchronizedSeriesFrames = on; }
    bool getSynchronizedSeriesLevelWindow() const { return m_bSynchronizedSeriesLevelWindow; }
    void setSynchronizedSeriesLevelWindow(bool on) { m_bSynchronizedSeriesLevelWindow = on; }
    bool getDrawCrossReferenceLines() const { return m_bDrawCrossReferenceLines; }
    void setDrawCrossReferenceLines(bool on) { m_bDrawCrossReferenceLines = on; }

  private:
    // Series identifier per tile; 0 for an empty tile.
    std::vector<unsigned long> m_vcTileSeries;
    long m_nActiveTile = 0;
    bool m_bSynchronizedSeriesFrames = false;
    bool m_bSynchronizedSeriesLevelWindow = false;
    bool m_bDrawCrossReferenceLines = false;
};
