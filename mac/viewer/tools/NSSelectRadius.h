// The radius of the smoothing, minimum, maximum and median filters; the type names the filter.
#pragma once

#include "NSFilterDialog.h"

class NSSelectRadius : public NSFilterDialog
{
  public:
    explicit NSSelectRadius(NSString nibName = QStringLiteral("NSSelectRadius"))
        : NSFilterDialog(std::move(nibName))
    {
    }
    // 0 smoothing, 1 minimum, 2 maximum, 3 median.
    void setType(int type) { filterType = type; }
    int getRadius() const { return sliderValue("Radius"); }

    int filterType = 0;

  protected:
    void windowDidLoad() override;
    MCImage* filterImage(CImageProc& proc) override;
};
