// A slider with its cell's tick marks: a number of marks spread evenly from the minimum to the maximum,
// and, when values are limited to the marks, a value the user sets snaps to the closest mark.
#pragma once

#include "NSIntegerRange.h"

#include <QSlider>

class NSSlider : public NSIntegerRange<QSlider>
{
  public:
    explicit NSSlider(QWidget* parent = nullptr);

    void setDoubleValue(double value) { setIntValue(int(value)); }

    void setNumberOfTickMarks(long count);
    long numberOfTickMarks() const { return m_tickMarks; }
    void setAllowsTickMarkValuesOnly(bool only);
    bool allowsTickMarkValuesOnly() const { return m_tickValuesOnly; }
    // The value of mark i (0 to count - 1); the minimum without marks.
    double tickMarkValueAtIndex(long index) const;
    double closestTickMarkValueToValue(double value) const;

  protected:
    void RangeChanged() override { UpdateTicks(); }

  private:
    void UpdateTicks();
    long m_tickMarks = 0;
    bool m_tickValuesOnly = false;
};

// The cell carries the tick marks in the original; here slider and cell are one widget.
using NSSliderCell = NSSlider;
