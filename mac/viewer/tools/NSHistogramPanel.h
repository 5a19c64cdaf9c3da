// Selection by intensity: the modal panel around the histogram view. While it is open the range
// between the handles is previewed as the active frame's selection; the caller undoes that preview
// and, after OK, selects the range for good (on the frame or the frame range).
#pragma once

#include "NSWindowController.h"

class CDicomSeries;
class NSHistogramView;

class NSHistogramPanel : public NSWindowController
{
  public:
    explicit NSHistogramPanel(NSString nibName = QStringLiteral("NSHistogramPanel"));

    // Before the window loads this only stores the series (the caller's).
    void setDicomSeries(CDicomSeries* series);
    NSModalResponse runModal();
    // The handles' values; meaningful only while hasRange() is true.
    int getMinValue() const;
    int getMaxValue() const;
    bool hasRange() const;
    NSHistogramView* view() const;

    void onButtonOK();
    void onButtonCancel();

    long long closeCode = 0;
    CDicomSeries* pSeries = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
