// The modal dialog that lists the ultrasound regions of the active series' file, shows the spatial
// format, units and physical deltas of the chosen one and makes it the file's current region at once.
#pragma once

#include "NSWindowController.h"

class CDicomSeries;
class CUSRegion;

class NSViewUSRegionDetails : public NSWindowController
{
  public:
    explicit NSViewUSRegionDetails(NSString nibName = QStringLiteral("NSViewUSRegionDetails"));

    // Before the window loads; the series stays the caller's.
    void setSeries(CDicomSeries* series) { pSeries = series; }
    // Every way of closing answers 1: a choice takes effect at once and has no Cancel.
    NSModalResponse runModal();

    // The region's five fields; null empties them.
    void setTextFieldData(const CUSRegion* region);
    // The region list's action.
    void onComboSpatialFormat();
    void onButtonOK();

    CDicomSeries* pSeries = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
