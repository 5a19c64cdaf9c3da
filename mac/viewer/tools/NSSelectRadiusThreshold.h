// The radius and threshold of local averaging (type 0) and of dust and scratches (type 1). The
// threshold runs over the image's stored value range.
#pragma once

#include "NSFilterDialog.h"

class NSSelectRadiusThreshold : public NSFilterDialog
{
  public:
    explicit NSSelectRadiusThreshold(NSString nibName = QStringLiteral("NSSelectRadiusThreshold"))
        : NSFilterDialog(std::move(nibName))
    {
    }
    void setType(int type) { filterType = type; }
    int getRadius() const { return sliderValue("Radius"); }
    int getThreshold() const { return sliderValue("Threshold"); }

    int filterType = 0;

  protected:
    void windowDidLoad() override;
    MCImage* filterImage(CImageProc& proc) override;
};
