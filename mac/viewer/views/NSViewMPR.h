// The multiplanar view: the document's active series beside its coronal and sagittal reconstructions,
// with the scout series in a fourth tile in MPR mode; the reference lines of the three planes and a
// crossing that can be dragged to move through the volume. The reconstructions belong to the series.
#pragma once

#include "CMPRPlanes.h"
#include "NSViewFrames.h"

class CPlaneGeometry;

class NSViewMPR : public NSViewFrames
{
  public:
    explicit NSViewMPR(QWidget* parent = nullptr);

    // Reads "MPR Mode" and lays the tiles out for it (the frames view's own set-up runs first).
    void awakeFromNib() override;

    // Off: source, coronal, sagittal; on: scout, source, coronal, sagittal. Null for other tiles.
    CDicomSeries* getDicomSeriesOfTile(uint32_t tile) override;
    int getFrameOfTile(uint32_t tile) override;
    int getActiveTile() override { return m_nActiveTile; }
    // The source tile: 1 in MPR mode, else 0.
    int sourceTile() const { return m_bImgMPRChecked ? 1 : 0; }
    bool isMPRMode() const { return m_bImgMPRChecked; }

    bool getShowAllLocalizerLines() const { return m_bShowAllLocalizerLines; }
    void setShowAllLocalizerLines(bool on);
    bool getDrawCrossReferenceLines() const { return m_bDrawCrossReferenceLines; }
    void setDrawCrossReferenceLines(bool on);

    // Each tile with a series takes its image size, refitted; the source tile becomes active.
    void onSeriesChanged(bool reset) override;
    void synchronizeFieldOfView();
    // Whether the view point lies within 10 shown pixels of the crossing in its tile.
    bool cursorInCenter(NSPoint point);
    // 0 press, 1 drag, 2 release of the crossing at a view point.
    void onMoveMPRAction_inPoint(int action, NSPoint point);
    // Toggles MPR mode, as a press on the mode button does, and stores it.
    void toggleMPRMode();

    void onDrawPaneN1xN2() override;
    void drawCrossReferenceLinesOnTile(uint32_t tile);
    void drawAllScoutLines();

    void mouseDown(NSEvent& event) override;
    void mouseDragged(NSEvent& event) override;
    void mouseUp(NSEvent& event) override;
    void scrollWheel(NSEvent& event) override;

  private:
    // The plane a tile shows; -1 for the scout tile and tiles past the three.
    int planeOfTile(int tile) const;
    bool readPlanes(CMPRPlanes& planes);
    // A shown pixel of the tile's image to the view (the reconstructions are cut from shown pixels).
    NSPoint shownToScreen(int tile, double x, double y);
    bool screenToShown(int tile, NSPoint& point);
    void setFrame(CDicomSeries* series, int64_t frame);

    int m_nActiveTile = -1;
    bool m_bShowAllLocalizerLines = false;
    bool m_bDrawCrossReferenceLines = true;
    bool m_bMoveMPRZ = false;
    bool m_bMoveMPRY = false;
    bool m_bMoveMPRX = false;
    bool m_bImgMPRChecked = false;
};
