// Subtraction of another frame of the series (the mask frame, a 0-based visible frame index) shifted
// by an offset, optionally inverted. The mask frame's stepper stays below the frame count.
#pragma once

#include "NSFilterDialog.h"

class NSSubtraction : public NSFilterDialog
{
  public:
    explicit NSSubtraction(NSString nibName = QStringLiteral("NSSubtraction"))
        : NSFilterDialog(std::move(nibName))
    {
    }
    int getMaskImage() const;
    int getOffsetX() const;
    int getOffsetY() const;
    // 1 when the check box is on.
    int getInvert() const;

    void onStepperMaskImage();
    void onStepperOffsetX();
    void onStepperOffsetY();

  protected:
    void windowDidLoad() override;
    MCImage* filterImage(CImageProc& proc) override;

  private:
    void copyStepper(const char* stepperName, const char* fieldName);
};
