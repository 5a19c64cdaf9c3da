// The radius, amount and threshold of the unsharp mask.
#pragma once

#include "NSFilterDialog.h"

// Each getter reads its slider afresh by the name that windowDidLoad binds, so a renamed control
// must change in both places. filterImage calls all three for every result it makes.
class NSSelectRadiusAmountThreshold : public NSFilterDialog
{
  public:
    explicit NSSelectRadiusAmountThreshold(NSString nibName = QStringLiteral("NSSelectRadiusAmountThreshold"))
        : NSFilterDialog(std::move(nibName))
    {
    }
    int getRadius() const { return sliderValue("Radius"); }
    int getAmount() const { return sliderValue("Amount"); }
    int getThreshold() const { return sliderValue("Threshold"); }

  protected:
    void windowDidLoad() override;
    MCImage* filterImage(CImageProc& proc) override;
};
