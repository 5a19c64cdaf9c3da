// The modeless panel with the tolerance of the magic wand and the colour picker: a slider, a stepper
// and a text field that follow each other. It follows the active series like the level/window panel;
// without one it shows 0 of 0 to 100 and changes nothing.
#pragma once

#include "NSWindowController.h"

class CDicomSeries;

class NSSelectionTolerance : public NSWindowController
{
  public:
    explicit NSSelectionTolerance(NSString nibName = QStringLiteral("NSSelectionTolerance"));

    // The active series, or null; not owned.
    void setSeries(CDicomSeries* series);
    void initializeControls();
    void onSliderTolerance();
    void onStepperTolerance();

    CDicomSeries* pSeries = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The moved control's value to its twin, the text field and the series.
    void ApplyTolerance(int value);
};
