/*
 * Keeps a slider, a stepper and a text field in step for the window center and for the width, and
 * applies each move to the series at once. A second group switches the series' VOI LUT on and
 * picks its table; while it is on, the center and width controls are disabled. setSeries and
 * windowDidLoad both end in initializeControls, which does nothing until the window is loaded, so
 * they may come in either order. Changes are live, so there is nothing to confirm on closing.
 */
#include "NSLevelWindowPanel.h"

#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSNumberFormatter.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "ViewerDelegate.h"

#include <QAbstractButton>
#include <algorithm>

namespace
{
// A range in either order (a negative rescale slope turns the series' minimum above its maximum).
void SetTriple(NSSlider* slider, NSStepper* stepper, NSTextField* field, int a, int b, int value)
{
    // Limits of 1000 and -200 become a range from -200 to 1000.
    const int low = std::min(a, b), high = std::max(a, b);
    if (slider)
    {
        // The limits are set before the value, so the value meets the new range and not that of
        // the previous series.
        slider->setMinValue(low);
        slider->setMaxValue(high);
        slider->setIntValue(value);
    }
    if (stepper)
    {
        stepper->setMinValue(low);
        stepper->setMaxValue(high);
        stepper->setIntValue(value);
    }
    if (field) field->setIntValue(value);
}
} // namespace

NSLevelWindowPanel::NSLevelWindowPanel(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSSlider* NSLevelWindowPanel::sliderCenter() const { return outlet<NSSlider>("sliderCenter"); }
NSStepper* NSLevelWindowPanel::stepperCenter() const { return outlet<NSStepper>("stepperCenter"); }
NSTextField* NSLevelWindowPanel::textFieldCenter() const { return outlet<NSTextField>("textFieldCenter"); }
NSSlider* NSLevelWindowPanel::sliderWidth() const { return outlet<NSSlider>("sliderWidth"); }
NSStepper* NSLevelWindowPanel::stepperWidth() const { return outlet<NSStepper>("stepperWidth"); }
NSTextField* NSLevelWindowPanel::textFieldWidth() const { return outlet<NSTextField>("textFieldWidth"); }
NSComboBox* NSLevelWindowPanel::comboLUT() const { return outlet<NSComboBox>("comboLUT"); }
QAbstractButton* NSLevelWindowPanel::checkEnableLUT() const { return outlet<QAbstractButton>("checkEnableLUT"); }

void NSLevelWindowPanel::windowDidLoad()
{
    // Whole numbers without grouping: a width of 1500 reads 1500.
    auto whole = std::make_shared<NSNumberFormatter>();
    whole->setNumberStyle(NSNumberFormatterNoStyle);
    whole->setAllowsFloats(false);
    for (NSTextField* field : {textFieldCenter(), textFieldWidth()})
        if (field)
        {
            field->setFormatter(whole);
            // The fields only show values; center and width are changed through the sliders and
            // steppers.
            field->setEditable(false);
        }
    if (NSSlider* slider = sliderCenter()) slider->setAction([this] { onSliderCenter(); });
    if (NSStepper* stepper = stepperCenter()) stepper->setAction([this] { onStepperCenter(); });
    if (NSSlider* slider = sliderWidth()) slider->setAction([this] { onSliderWidth(); });
    if (NSStepper* stepper = stepperWidth()) stepper->setAction([this] { onStepperWidth(); });
    if (NSComboBox* combo = comboLUT()) combo->setAction([this] { onComboLUTChanged(); });
    if (QAbstractButton* check = checkEnableLUT())
    {
        // Qt reports isChecked() as false for a button that is not checkable, and the LUT methods
        // here depend on that state.
        check->setCheckable(true);
        QObject::connect(check, &QAbstractButton::clicked, this, [this] { onCheckLUT(); });
    }
    // Shows a series that was set before the window loaded.
    initializeControls();
}

void NSLevelWindowPanel::setSeries(CDicomSeries* series)
{
    pSeries = series;
    initializeControls();
}

void NSLevelWindowPanel::initializeControls()
{
    if (!isWindowLoaded()) return;
    updateWindowControls();
    updateVoiLUTControl();
}

void NSLevelWindowPanel::updateWindowControls()
{
    if (!isWindowLoaded()) return;
    if (!pSeries)
    {
        // Without a series the controls get a neutral range with value 0; updateVoiLUTControl
        // disables them.
        SetTriple(sliderCenter(), stepperCenter(), textFieldCenter(), 0, 255, 0);
        SetTriple(sliderWidth(), stepperWidth(), textFieldWidth(), 0, 255, 0);
        return;
    }
    SetTriple(sliderCenter(), stepperCenter(), textFieldCenter(), pSeries->GetMinCenter(), pSeries->GetMaxCenter(),
              pSeries->GetCurrentCenter());
    SetTriple(sliderWidth(), stepperWidth(), textFieldWidth(), pSeries->GetMinWidth(), pSeries->GetMaxWidth(),
              pSeries->GetCurrentWidth());
}

void NSLevelWindowPanel::EnableWindowControls(bool enabled)
{
    // Controls absent from the nib are null in this list and are skipped.
    for (QWidget* control : std::initializer_list<QWidget*>{sliderCenter(), stepperCenter(), textFieldCenter(),
                                                             sliderWidth(), stepperWidth(), textFieldWidth()})
        if (control) control->setEnabled(enabled);
}

// Brings the check box, the table list and the window controls in line with the series. It reads
// the series' state and does not change it.
void NSLevelWindowPanel::updateVoiLUTControl()
{
    if (!isWindowLoaded()) return;
    QAbstractButton* check = checkEnableLUT();
    NSComboBox* combo = comboLUT();
    const bool hasLUT = pSeries && pSeries->HasVOILUT();
    if (check)
    {
        check->setEnabled(hasLUT);
        // setChecked does not emit clicked, so this refresh does not run onCheckLUT.
        check->setChecked(hasLUT && pSeries->IsVOILUTEnabled());
    }
    if (combo)
    {
        combo->removeAllItems();
        combo->setEnabled(hasLUT);
        if (hasLUT)
        {
            const int count = pSeries->GetVOILUTCount();
            // The labels count from 1 while the item index counts from 0: the item "3" has index
            // 2, which is what SetVOILUT receives.
            for (int i = 1; i <= count; ++i) combo->addItemWithObjectValue(QString::number(i));
            if (count > 0) combo->selectItemAtIndex(0);
        }
    }
    // The window controls need a series and an unchecked box. A missing check box counts as
    // unchecked.
    EnableWindowControls(pSeries && !(check && check->isChecked()));
}

// Callers pass null for the control that moved and the other two take over its value. The copy has
// to come first, because the center and width applied below are read from the sliders: after a
// stepper move to 40, the slider must already hold 40.
void NSLevelWindowPanel::ApplyWindow(NSSlider* slider, NSStepper* stepper, NSTextField* field, int value)
{
    if (slider) slider->setIntValue(value);
    if (stepper) stepper->setIntValue(value);
    if (field) field->setIntValue(value);
    if (!pSeries) return;
    // Both sliders, whichever control moved; live changes keep no undo entry.
    const int center = sliderCenter() ? sliderCenter()->intValue() : pSeries->GetCurrentCenter();
    // A missing slider falls back to the series' current value, so changing one quantity leaves
    // the other as it is.
    const int width = sliderWidth() ? sliderWidth()->intValue() : pSeries->GetCurrentWidth();
    pSeries->UpdateWindow(center, width, GetApplyWindowToRange(), false);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

void NSLevelWindowPanel::onSliderCenter()
{
    if (NSSlider* slider = sliderCenter()) ApplyWindow(nullptr, stepperCenter(), textFieldCenter(), slider->intValue());
}

void NSLevelWindowPanel::onStepperCenter()
{
    if (NSStepper* stepper = stepperCenter())
        ApplyWindow(sliderCenter(), nullptr, textFieldCenter(), stepper->intValue());
}

void NSLevelWindowPanel::onSliderWidth()
{
    if (NSSlider* slider = sliderWidth()) ApplyWindow(nullptr, stepperWidth(), textFieldWidth(), slider->intValue());
}

void NSLevelWindowPanel::onStepperWidth()
{
    if (NSStepper* stepper = stepperWidth()) ApplyWindow(sliderWidth(), nullptr, textFieldWidth(), stepper->intValue());
}

void NSLevelWindowPanel::onComboLUTChanged()
{
    QAbstractButton* check = checkEnableLUT();
    NSComboBox* combo = comboLUT();
    // While the box is unchecked a new choice has no effect yet; onCheckLUT reads the selected
    // index when the box is ticked.
    if (!pSeries || !check || !check->isChecked() || !combo || combo->indexOfSelectedItem() < 0) return;
    pSeries->SetVOILUT(int(combo->indexOfSelectedItem()));
    // The frames' cached pictures were drawn through the old table.
    DICOMSeries::discardUIImagesOf(pSeries);
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

// By the time clicked arrives the button has its new state, so isChecked() tells what the user
// wants.
void NSLevelWindowPanel::onCheckLUT()
{
    QAbstractButton* check = checkEnableLUT();
    if (!pSeries || !check) return;
    if (check->isChecked())
    {
        pSeries->EnableVOILUT(true);
        NSComboBox* combo = comboLUT();
        const NSInteger index = combo ? combo->indexOfSelectedItem() : -1;
        // With no selection or no list the index is -1, which becomes the first table.
        pSeries->SetVOILUT(int(std::max<NSInteger>(index, 0)));
    }
    else
        pSeries->EnableVOILUT(false);
    EnableWindowControls(!check->isChecked());
    // Switching the table on or off changes how the frames look, so their cached pictures go in
    // both cases. The series has its new state before the shell is told, because the refresh reads
    // that state back into the check box.
    DICOMSeries::discardUIImagesOf(pSeries);
    // The shell refreshes the views and, through setSeries, this panel.
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->onSeriesChanged(false);
}

void NSLevelWindowPanel::windowWillClose()
{
    // The code is 1 however the panel is closed, since it has no OK or Cancel to tell apart. When
    // the panel is not the modal window, closing it stops nothing.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}
