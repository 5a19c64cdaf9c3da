// A determinate progress bar with a double maximum and value (the bar shows them in thousandths).
#pragma once

#include <QProgressBar>

class NSProgressIndicator : public QProgressBar
{
  public:
    explicit NSProgressIndicator(QWidget* parent = nullptr);

    void setMinValue(double value);
    void setMaxValue(double value);
    void setDoubleValue(double value);
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double doubleValue() const { return m_value; }

  private:
    void Show();
    double m_min = 0, m_max = 100, m_value = 0;
};
