// The series view: open series side by side, one per tile, so that series of a study can be compared;
// the lines where the active image's plane cuts the other tiles' images; a frame lock per tile; and the
// tile commands of its context menu. Tiles name their series by identifier and find them through the
// document each time, so a closed series is never reached.
#pragma once

#include "NSViewFrames.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDicomSeries;
class DICOMSeries;

// What one tile of the series view shows; all zero for an empty tile.
struct CTileContents
{
    bool bFilled = false;
    uint64_t nSeriesID = 0;
    int32_t nImageWidth = 0;
    int32_t nImageHeight = 0;
    bool bLocked = false;
    int32_t nLockedFrame = 0;
};

class NSViewSeries : public NSViewFrames
{
  public:
    explicit NSViewSeries(QWidget* parent = nullptr);

    // Reads the "SeriesView" default layout and sets it (the frames view's set-up ran first).
    void awakeFromNib() override;

    int getActiveTile() override { return m_nActiveTile; }
    long getTemporaryActiveTile() const { return m_nTempActiveTile; }
    void setTemporaryActiveTile(long tile);
    // The core series a tile shows; null for an empty tile or one past the records.
    CDicomSeries* getDicomSeriesOfTile(uint32_t tile) override;
    CDicomSeries* getDicomSeriesOfTile(long tile) { return tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile)); }
    CDicomSeries* getDicomSeriesOfID(uint64_t id);
    // The first tile showing the series, -1 when none.
    long getDicomSeriesTile(const CDicomSeries* series) const;
    // The tile's series' active frame (also on a locked tile); -1 without a series.
    int getFrameOfTile(uint32_t tile) override;
    // The frame a tile draws: its locked frame while locked, else its series' active frame.
    int getShownFrameOfTile(uint32_t tile);
    const std::vector<CTileContents>& tileContents() const { return m_vcTileContents; }

    bool getSynchronizedSeriesFrames() const { return m_bSynchronizedSeriesFrames; }
    void setSynchronizedSeriesFrames(bool on);
    bool getSynchronizedSeriesLevelWindow() const { return m_bSynchronizedSeriesLevelWindow; }
    void setSynchronizedSeriesLevelWindow(bool on);
    bool getDrawCrossReferenceLines() const { return m_bDrawCrossReferenceLines; }
    void setDrawCrossReferenceLines(bool on);

    // Placing and removing series.
    void dropSeries_RedropInNewTile(DICOMSeries* series, bool redrop);
    void dropOnPoint_theSeries(NSPoint point, DICOMSeries* series);
    void activateSeries(DICOMSeries* series);
    void unloadSeries(DICOMSeries* series);
    void unloadAllSeries();
    // Keeps what each tile position showed across layout changes.
    void setTilesLayoutWithRows_andColumns_andFirstSize(uint32_t rows, uint32_t columns,
                                                        uint32_t firstSize) override;
    void onSeriesChanged(bool reset) override;
    void synchronizeFieldOfView();

    // The context menu's commands, on the active tile.
    void emptyTile(NSObject* sender);
    void emptyAllTiles(NSObject* sender);
    void sendSeriesToTile(NSObject* sender);
    void loadSeries(NSObject* sender);
    void closeSeries(NSObject* sender);
    void lockSeries(NSObject* sender);
    bool validateMenuItem(NSMenuItem* item) override;
    bool respondsToAction(const NSString& action) const override;
    bool performAction(const NSString& action, NSObject* sender) override;

    // The tile chooser that "Send Series To Tile..." runs: the chosen tile, -1 after Cancel. Set by the
    // chooser's window; while unset the command does nothing.
    static std::function<long(NSViewSeries&)> runTileChooser;
    // The series chooser that "Load Series..." runs over the open series: the chosen index, -1 after
    // Cancel, -2 when confirmed with nothing chosen. The default runs NSImportSeries.
    static std::function<long(std::vector<CDicomSeries*>&)> runSeriesChooser;

    // Drawing.
    void onDrawPaneN1xN2() override;
    void drawLocalizerLinesOnTile_andFrame_andDestRect(uint32_t tile, int frame, const CRect& dest);
    void drawAllScoutLinesOnTile_andFrame_andDestRect(uint32_t tile, int frame, const CRect& dest);

    // Drag and drop of a series from the thumbnail strip.
    NSDragOperation draggingEntered(NSDraggingInfo& info) override;
    // The kit sends no updates during a drag; kept for the shell and tests.
    NSDragOperation draggingUpdated(NSDraggingInfo& info);
    void draggingExited(NSDraggingInfo* info) override;
    bool performDragOperation(NSDraggingInfo& info) override;
    bool isDragOn() const { return m_bDragIsOn; }

    void mouseDown(NSEvent& event) override;
    void rightMouseDown(NSEvent& event) override;
    void mouseMoved(NSEvent& event) override;

  private:
    // The first tile whose rectangle, inflated by 2, holds the point strictly; -1 for none.
    long tileAtPoint(const NSPoint& point) const;
    void fillTile(long tile, DICOMSeries* series);
    // The tile becomes active and the document's active series follows it.
    void makeActive(long tile);
    void setDefaultLayout();
    // The series A of the document's active series and T of the tile, when lines may be drawn between
    // them: different series of one study, not in the same orientation.
    bool linePair(uint32_t tile, CDicomSeries*& active, CDicomSeries*& shown);

    long m_nActiveTile = -1;
    long m_nTempActiveTile = -1;
    bool m_bSynchronizedSeriesFrames = false;
    bool m_bSynchronizedSeriesLevelWindow = false;
    bool m_bDrawCrossReferenceLines = true;
    bool m_bDragIsOn = false;
    std::vector<CTileContents> m_vcTileContents;
    std::vector<CTileContents> m_vcTileOldContents;
    uint32_t m_nDefaultRows = 1;
    uint32_t m_nDefaultColumns = 2;
    NSImage* imageLock = nullptr;
};
