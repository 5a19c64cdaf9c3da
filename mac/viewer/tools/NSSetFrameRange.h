// The modal dialog that sets the frame range of the active series: the frames on which operations act
// while their apply-to-range option is on. The two lists keep from <= to: the one the user did not
// touch gives way.
#pragma once

#include "NSWindowController.h"

class CDicomSeries;

class NSSetFrameRange : public NSWindowController
{
  public:
    explicit NSSetFrameRange(NSString nibName = QStringLiteral("NSSetFrameRange"));

    // Before the window loads; the series stays the caller's.
    void setSeries(CDicomSeries* series) { pSeries = series; }
    NSModalResponse runModal();

    void onComboFromFrameChanged();
    void onComboToFrameChanged();
    void onButtonOK();
    void onButtonCancel();

    long long closeCode = 0;
    CDicomSeries* pSeries = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
