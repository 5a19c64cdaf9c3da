// What the slider and the stepper share over their Qt range widget: an integer value between a minimum
// and a maximum, which the program sets without sending the action.
#pragma once

#include "NSControlAction.h"

template <class Widget> class NSIntegerRange : public Widget, public NSControlAction
{
  public:
    using Widget::Widget;

    void setMinValue(double value)
    {
        Setting setting(*this);
        this->setMinimum(int(value));
        RangeChanged();
    }
    void setMaxValue(double value)
    {
        Setting setting(*this);
        this->setMaximum(int(value));
        RangeChanged();
    }
    double minValue() const { return this->minimum(); }
    double maxValue() const { return this->maximum(); }
    void setIntValue(int value)
    {
        Setting setting(*this);
        this->setValue(value);
    }
    int intValue() const { return this->value(); }

  protected:
    // After a new minimum or maximum, while the change is still the program's.
    virtual void RangeChanged() {}
};
