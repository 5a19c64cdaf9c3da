/*
 * Keeps a slider, a stepper and a read-only text field in step with the selection tolerance of one
 * series. A new series flows into the controls through initializeControls; a moved control flows
 * the other way through ApplyTolerance, which also updates the series and redraws the views.
 */
#include "NSSelectionTolerance.h"

#include "CDicomSeries.h"
#include "NSApplication.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "ViewerDelegate.h"

NSSelectionTolerance::NSSelectionTolerance(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectionTolerance::windowDidLoad()
{
    if (auto* slider = outlet<NSSlider>("sliderTolerance")) slider->setAction([this] { onSliderTolerance(); });
    if (auto* stepper = outlet<NSStepper>("stepperTolerance"))
        stepper->setAction([this] { onStepperTolerance(); });
    if (auto* field = outlet<NSTextField>("textFieldTolerance")) field->setEditable(false);
    initializeControls();
}

// The pointer is kept and used at each later control move, so pass null before the series goes
// away.
void NSSelectionTolerance::setSeries(CDicomSeries* series)
{
    pSeries = series;
    initializeControls();
}

void NSSelectionTolerance::initializeControls()
{
    // setSeries can come before the window is loaded; windowDidLoad then calls this again and
    // picks up the kept series.
    if (!isWindowLoaded()) return;
    int maximum = 100, value = 0;
    if (pSeries)
    {
        // Half the largest width: a series at most 512 pixels wide allows 0 to 256.
        maximum = pSeries->GetMaxWidth() / 2;
        value = pSeries->GetSelectionTolerance();
    }
    if (auto* slider = outlet<NSSlider>("sliderTolerance"))
    {
        // Range before value, so the value is not measured against the limits of the previous
        // series.
        slider->setMinValue(0);
        slider->setMaxValue(maximum);
        slider->setIntValue(value);
        slider->setEnabled(true);
    }
    if (auto* stepper = outlet<NSStepper>("stepperTolerance"))
    {
        stepper->setMinValue(0);
        stepper->setMaxValue(maximum);
        stepper->setIntValue(value);
        stepper->setEnabled(true);
    }
    if (auto* field = outlet<NSTextField>("textFieldTolerance"))
    {
        field->setIntValue(value);
        field->setEnabled(true);
    }
}

void NSSelectionTolerance::ApplyTolerance(int value)
{
    if (auto* slider = outlet<NSSlider>("sliderTolerance")) slider->setIntValue(value);
    if (auto* stepper = outlet<NSStepper>("stepperTolerance")) stepper->setIntValue(value);
    if (auto* field = outlet<NSTextField>("textFieldTolerance")) field->setIntValue(value);
    // Regrows a magic-wand or colour-picker selection of the current frame from its click point.
    if (pSeries) pSeries->SetSelectionTolerance(value);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

void NSSelectionTolerance::onSliderTolerance()
{
    if (auto* slider = outlet<NSSlider>("sliderTolerance")) ApplyTolerance(slider->intValue());
}

void NSSelectionTolerance::onStepperTolerance()
{
    if (auto* stepper = outlet<NSStepper>("stepperTolerance")) ApplyTolerance(stepper->intValue());
}

void NSSelectionTolerance::windowWillClose()
{
    // Only a modal run has to be ended; as a modeless panel the window just closes.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}
