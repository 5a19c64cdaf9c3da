/*
 * Shows the value's clamped share of the range in thousandths: 25 between 0 and 100 sets the bar
 * to 250, and an empty range shows 0.
 */
#include "NSProgressIndicator.h"

#include <algorithm>
#include <cmath>

NSProgressIndicator::NSProgressIndicator(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 1000);
    setTextVisible(false);
    Show();
}

void NSProgressIndicator::Show()
{
    const double span = m_max - m_min;
    const double share = span > 0 ? std::clamp((m_value - m_min) / span, 0.0, 1.0) : 0.0;
    setValue(int(std::lround(share * 1000)));
}
