// The modeless level/window panel: the active series' window centre and width as two slider, stepper
// and text-field triples that change the shown frames at once, and the series' VOI LUT switch and
// choice. Every value is in the series' display units (rescaled units for DICOM files); the series
// converts to and from stored values itself.
#pragma once

#include "NSWindowController.h"

class CDicomSeries;
class NSComboBox;
class NSSlider;
class NSStepper;
class NSTextField;
class QAbstractButton;

class NSLevelWindowPanel : public NSWindowController
{
  public:
    explicit NSLevelWindowPanel(NSString nibName = QStringLiteral("NSLevelWindowPanel"));

    // The active series, or null; not owned. Before the window loads this only records the series.
    void setSeries(CDicomSeries* series);
    void initializeControls();
    // Ranges and values of the six window controls from the series; enabled states are left alone.
    void updateWindowControls();
    // The VOI LUT check box and list, and whether the window controls may be used.
    void updateVoiLUTControl();

    void onSliderCenter();
    void onStepperCenter();
    void onSliderWidth();
    void onStepperWidth();
    void onComboLUTChanged();
    void onCheckLUT();

    NSSlider* sliderCenter() const;
    NSStepper* stepperCenter() const;
    NSTextField* textFieldCenter() const;
    NSSlider* sliderWidth() const;
    NSStepper* stepperWidth() const;
    NSTextField* textFieldWidth() const;
    NSComboBox* comboLUT() const;
    QAbstractButton* checkEnableLUT() const;

    CDicomSeries* pSeries = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The moved control's value to its twin and its text field, then the window of both sliders to
    // the series.
    void ApplyWindow(NSSlider* slider, NSStepper* stepper, NSTextField* field, int value);
    void EnableWindowControls(bool enabled);
};
