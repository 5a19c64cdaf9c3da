/*
 * Subtracts one frame of the series, shifted by an offset, from the image being filtered. The user
 * works the steppers, but the getters read the text fields, so each stepper action copies its
 * value across. filterImage then collects the frame index and offsets from the fields and the
 * invert flag from its check box. An index outside the series, or a frame without an image, gives
 * no result.
 */
#include "NSSubtraction.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CImageProc.h"
#include "MCImage.h"
#include "NSStepper.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <algorithm>
#include <memory>

namespace
{
// A field missing from the window counts as 0.
int FieldValue(const NSWindowController& dialog, const char* name)
{
    const auto* field = dialog.outlet<NSTextField>(name);
    return field ? field->intValue() : 0;
}
} // namespace

void NSSubtraction::windowDidLoad()
{
    NSFilterDialog::windowDidLoad();
    // Only existing frames can be the mask.
    const long frames = pSeries ? long(pSeries->GetFrameCount()) : 0;
    if (auto* stepper = outlet<NSStepper>("stepperMaskImage"))
    {
        stepper->setMinValue(0);
        // Frames count from 0, so 20 frames allow 0 to 19. Signed arithmetic and the lower bound
        // of 0 cover an empty series, where frames - 1 is -1.
        stepper->setMaxValue(double(std::max(frames - 1, 0L)));
    }
    for (const char* name : {"textFieldMaskImage", "textFieldOffsetX", "textFieldOffsetY"})
        if (auto* field = outlet<NSTextField>(name)) field->setEditable(false);
    if (auto* s = outlet<NSStepper>("stepperMaskImage")) s->setAction([this] { onStepperMaskImage(); });
    if (auto* s = outlet<NSStepper>("stepperOffsetX")) s->setAction([this] { onStepperOffsetX(); });
    if (auto* s = outlet<NSStepper>("stepperOffsetY")) s->setAction([this] { onStepperOffsetY(); });
    // Run once here so that the fields, and with them the getters, start with the values of the
    // steppers.
    onStepperMaskImage();
    onStepperOffsetX();
    onStepperOffsetY();
}

void NSSubtraction::copyStepper(const char* stepperName, const char* fieldName)
{
    auto* stepper = outlet<NSStepper>(stepperName);
    auto* field = outlet<NSTextField>(fieldName);
    if (stepper && field) field->setIntValue(stepper->intValue());
}

void NSSubtraction::onStepperMaskImage()
{
    copyStepper("stepperMaskImage", "textFieldMaskImage");
}

void NSSubtraction::onStepperOffsetX()
{
    copyStepper("stepperOffsetX", "textFieldOffsetX");
}

void NSSubtraction::onStepperOffsetY()
{
    copyStepper("stepperOffsetY", "textFieldOffsetY");
}

int NSSubtraction::getMaskImage() const
{
    return FieldValue(*this, "textFieldMaskImage");
}

int NSSubtraction::getOffsetX() const
{
    return FieldValue(*this, "textFieldOffsetX");
}

int NSSubtraction::getOffsetY() const
{
    return FieldValue(*this, "textFieldOffsetY");
}

int NSSubtraction::getInvert() const
{
    const auto* box = outlet<QAbstractButton>("checkInvert");
    return box && box->isChecked() ? 1 : 0;
}

MCImage* NSSubtraction::filterImage(CImageProc& proc)
{
    const int index = getMaskImage();
    // The sign is tested before the cast, since a negative index would become a huge unsigned
    // number.
    if (!pSeries || index < 0 || (unsigned long)index >= pSeries->GetFrameCount()) return nullptr;
    CDicomFrame* maskFrame = pSeries->GetFrame((unsigned long)index);
    // The previewed frame as its mask subtracts its unfiltered pixels, not the preview.
    MCImage* source =
        maskFrame == preview.frame() ? preview.source() : (maskFrame ? maskFrame->GetImage() : nullptr);
    if (!source) return nullptr;
    // A copy: a frame that keeps a single decoded image may free it while the preview is shown.
    const auto mask = std::make_unique<MCImage>(source);
    // The copy is freed on return, once Subtraction has used it.
    return proc.Subtraction(mask.get(), getOffsetX(), getOffsetY(), getInvert() == 1);
}
