// The intensity histogram of the active frame's image, 512 bins of stored pixel values, drawn over a
// grey ramp with two round handles below it that mark the lower and the upper end of a range. Moving a
// handle and letting go previews the selection of that range on the frame.
#pragma once

#include "NSView.h"

#include <array>
#include <cstdint>

class CDicomSeries;

class NSHistogramView : public NSView
{
  public:
    static constexpr int kBins = 512;

    explicit NSHistogramView(QWidget* parent = nullptr);

    bool isFlipped() override { return true; }
    bool acceptsMouseMovedEvents() override { return true; }
    void awakeFromNib();
    // Counts the series' current image and previews the range of the start handles.
    void setDicomSeries(CDicomSeries* series);
    void calculateHistogram();
    // Replaces the current frame's selection by the pixels between the handles' values.
    void createSelection();

    void drawRect(const NSRect& dirtyRect) override;
    void drawChart(const NSRect& rect);
    void drawColorBar(const NSRect& rect);
    void drawHistogram(const NSRect& rect);
    void drawControlPoints(const NSRect& rect);

    void mouseDown(NSEvent& event) override;
    void mouseDragged(NSEvent& event) override;
    void mouseUp(NSEvent& event) override;
    void mouseMoved(NSEvent& event) override;
    // 0 on the lower handle, 1 on the upper one (edges included, the lower one first), -1 elsewhere and
    // while there are no handles.
    int getControlPoint(const NSPoint& point) const;

    // Whether there is a range to select: false for an empty histogram. Every value of a signed image
    // is a legal limit, -1 included, so this and not a value says "none".
    bool hasRange() const { return nMin != 0 && nMax != 0; }
    // The pixel values of the handles.
    int getMinValue() const { return valueOfPosition(nMin); }
    int getMaxValue() const { return valueOfPosition(nMax); }
    int valueOfPosition(int position) const;

    CDicomSeries* pSeries = nullptr;
    NSRect rcGraph;
    std::array<uint32_t, kBins> arHistogram{};
    int32_t nMinValue = 0, nMaxValue = 0;
    bool bHasPaddingValue = false;
    int32_t nPaddingValue = 0;
    int32_t nTrueMin = 0;
    uint16_t nMin = 0, nMax = 0;
    uint16_t nMinStart = 0, nMaxStart = 0;
    bool bMoveMin = false, bMoveMax = false;
    NSPoint ptStart;
    NSRect rcMin, rcMax;

  private:
    void clearCounts();
    NSPoint pointOf(const NSEvent& event) const;
};
