// The frames view: the active series' frames in tiles. For now it keeps the tile count, the first frame
// shown and the tile sizes' recalculation requests, and repaints on a series change.
#pragma once

#include <QWidget>

class NSViewFrames : public QWidget
{
  public:
    explicit NSViewFrames(QWidget* parent = nullptr);

    virtual long getTilesCount() const { return m_nTilesCount; }
    unsigned long getFirstVisibleFrame() const { return m_nFirstVisibleFrame; }
    void setFirstVisibleFrame(unsigned long frame) { m_nFirstVisibleFrame = frame; }

    // The series or its frames changed; reset (YES) starts the tiles over.
    virtual void onSeriesChanged(bool reset);
    // Lays the tiles out again; fit (YES) also fits each frame into its tile.
    virtual void calculateTileSizesAndScales(bool fit);
    // Times calculateTileSizesAndScales ran, for the shell's tests.
    int layoutCount() const { return m_nLayoutCount; }

    // Makes the three views and the thumbnail pane known to the window files.
    static void registerViewClasses();

  protected:
    long m_nTilesCount = 1;
    unsigned long m_nFirstVisibleFrame = 0;
    int m_nLayoutCount = 0;
};
