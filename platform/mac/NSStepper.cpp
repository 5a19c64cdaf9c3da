#include "NSStepper.h"

#include <QLineEdit>

NSStepper::NSStepper(QWidget* parent) : QSpinBox(parent)
{
    // The arrows alone: the number is shown by a text field beside the stepper.
    lineEdit()->setReadOnly(true);
    setMaximumWidth(24);
    setRange(0, 0);
    connect(this, &QSpinBox::valueChanged, this, [this](int) { sendAction(); });
}

void NSStepper::setMinValue(double value)
{
    Setting setting(*this);
    setMinimum(int(value));
}

void NSStepper::setMaxValue(double value)
{
    Setting setting(*this);
    setMaximum(int(value));
}

void NSStepper::setIntValue(int v)
{
    Setting setting(*this);
    setValue(v);
}
