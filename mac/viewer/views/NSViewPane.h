// The strip of series thumbnails beside the image views: one item per open series, stacked from the
// top, with its thumbnail, date, description, patient, frame count or document kind, the number of the
// series-view tile that shows it and a close box. Clicks activate, load, unload or close a series; a
// drag carries the series' identifier to the image views.
#pragma once

#include "NSDragging.h"
#include "NSView.h"

#include <QScrollArea>
#include <cstdint>
#include <functional>
#include <vector>

class DICOMSeries;
class NSImage;

using NSScrollView = QScrollArea;

class NSViewPane : public NSView
{
  public:
    explicit NSViewPane(QWidget* parent = nullptr);

    bool isFlipped() override { return true; }

    // Rebuilds the items from the document's series and sizes the pane inside the scroll view.
    void updateContents(NSScrollView* scrollView);
    // Scrolls just enough for the series' item to show whole, the scroll view hidden or not. Rebuilding
    // after series were opened does this for the first of them.
    void scrollToSeries(NSScrollView* scrollView, const DICOMSeries* series);
    void scrollToStart(NSScrollView* scrollView);
    void scrollToEnd(NSScrollView* scrollView);
    void drawRect(const NSRect& dirtyRect) override;

    // The item under a pane point, -1 above the first or past the last.
    int getSeriesOnPoint(const NSPoint& point) const;
    unsigned long getTileCount() const { return (unsigned long)m_vcSeries.size(); }
    unsigned long shownSeriesCount() const { return getTileCount(); }
    NSRect getLoadBoxRect(unsigned long index) const;
    NSRect getCloseBoxRect(unsigned long index) const;
    int cursorInLoadBox(const NSPoint& point) const;
    int cursorInCloseBox(const NSPoint& point) const;
    // Where an item's picture goes: between its date line and its description line, apart from both.
    NSRect pictureRectOfItem(unsigned long index) const;

    void mouseDown(NSEvent& event) override;
    // The wheel scrolls the strip by three lines a step.
    void scrollWheel(NSEvent& event) override;
    void mouseDragged(NSEvent& event) override;
    // The drag data of an item: the private type carrying its series' identifier as decimal text; null
    // for no item or an item without a thumbnail. The caller owns it.
    NSDraggingPasteboard* dragDataOfItem(int index) const;
    void viewDidEndLiveResize() override;

    // Item geometry: the line height m of "Geneva" 10 and the item height W + 2m.
    int lineHeight() const;
    double itemHeight() const;
    // The tile text of an item: the tile number from 1, or U+10323 when no tile shows the series.
    NSString tileTextOfItem(unsigned long index) const;
    // The frame line of an item: its frame count, or for a file without a picture its document kind.
    NSString frameLineOfItem(unsigned long index) const;
    // The wrapper of an item, resolved through the document; null when it was closed since.
    DICOMSeries* seriesOfItem(unsigned long index) const;

    // Tests take the drag in place of the platform's drag loop; null restores it.
    static void setDragHook(std::function<void(NSDraggingPasteboard*)> hook);

    int nDragSeries = -1;

  private:
    void applyScrollTarget(NSScrollView* scrollView);
    long m_nScrollTarget = -1; // the item to bring into view, -1 for none
    // Series identifiers in the document's order: an item never outlives its series.
    std::vector<unsigned long> m_vcSeries;
    // The document's series count at the last rebuild: the pane is sized again only when it changes.
    uint64_t m_nBuiltCount = 0;
    bool m_bRebuilding = false;
};
