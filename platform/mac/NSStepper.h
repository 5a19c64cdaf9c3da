// A stepper: up and down arrows over an integer value between a minimum and a maximum.
#pragma once

#include "NSControlAction.h"

#include <QSpinBox>

class NSStepper : public QSpinBox, public NSControlAction
{
  public:
    explicit NSStepper(QWidget* parent = nullptr);

    void setMinValue(double value);
    void setMaxValue(double value);
    double minValue() const { return minimum(); }
    double maxValue() const { return maximum(); }
    void setIntValue(int value);
    int intValue() const { return value(); }
    void setIncrement(double step) { setSingleStep(int(step)); }
};
