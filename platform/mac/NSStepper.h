// A stepper: up and down arrows over an integer value between a minimum and a maximum. It shows no
// number of its own (a text field beside it does), so it is as wide as its arrows.
#pragma once

#include "NSIntegerRange.h"

#include <QSpinBox>

class NSStepper : public NSIntegerRange<QSpinBox>
{
  public:
    explicit NSStepper(QWidget* parent = nullptr);

    void setIncrement(double step) { setSingleStep(int(step)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The width the style's arrows take with the frame around them, at the hinted height.
    int ArrowsWidth() const;
    void KeepWidth();
};
