// A determinate progress bar with a double maximum and value (the bar shows them in thousandths).
#pragma once

#include <QProgressBar>

class NSProgressIndicator : public QProgressBar
{
  public:
    explicit NSProgressIndicator(QWidget* parent = nullptr);

    void setMinValue(double value) { Set(m_min, value); }
    void setMaxValue(double value) { Set(m_max, value); }
    void setDoubleValue(double value) { Set(m_value, value); }
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double doubleValue() const { return m_value; }

  private:
    // Changes the minimum, the maximum or the value and shows the bar anew.
    void Set(double& property, double value)
    {
        property = value;
        Show();
    }
    void Show();
    double m_min = 0, m_max = 100, m_value = 0;
};
