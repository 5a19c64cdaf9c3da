// The amount, in percent, of the adjustable edge enhancement.
#pragma once

#include "NSFilterDialog.h"

class NSAdjustEdgeEnhancement : public NSFilterDialog
{
  public:
    explicit NSAdjustEdgeEnhancement(NSString nibName = QStringLiteral("NSAdjustEdgeEnhancement"))
        : NSFilterDialog(std::move(nibName))
    {
    }
    int getAmount() const { return sliderValue("Amount"); }

  protected:
    // The base class loads first, then the Amount controls are bound. getAmount reads the slider
    // by the same name, so both strings must stay equal.
    void windowDidLoad() override
    {
        NSFilterDialog::windowDidLoad();
        bindTriple("Amount");
    }
    MCImage* filterImage(CImageProc& proc) override;
};
