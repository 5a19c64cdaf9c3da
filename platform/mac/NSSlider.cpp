/*
 * Spreads tick marks evenly over the slider's range and, when values are limited to marks, moves a
 * changed value to the closest one before the action is sent. Snapping works with exact double
 * positions, while the drawn marks use Qt's whole-number interval and may lie slightly beside
 * them.
 */
#include "NSSlider.h"

#include <algorithm>
#include <cmath>

NSSlider::NSSlider(QWidget* parent) : NSIntegerRange(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::valueChanged, this,
            [this](int v)
            {
                if (m_tickValuesOnly && m_tickMarks > 0)
                {
                    const int snapped = int(std::lround(closestTickMarkValueToValue(v)));
                    if (snapped != v)
                    {
                        // The nested call sends the action, and returning here keeps it from being
                        // sent twice for one change.
                        setValue(snapped); // comes back here once with the mark's value
                        return;
                    }
                }
                sendAction();
            });
}

void NSSlider::setNumberOfTickMarks(long count)
{
    m_tickMarks = std::max(0L, count);
    UpdateTicks();
}

// The current value is not snapped here; the limit takes effect at the next value change.
void NSSlider::setAllowsTickMarkValuesOnly(bool only)
{
    m_tickValuesOnly = only;
}

double NSSlider::tickMarkValueAtIndex(long index) const
{
    if (m_tickMarks <= 1) return minimum();
    index = std::clamp(index, 0L, m_tickMarks - 1);
    return minimum() + double(maximum() - minimum()) * double(index) / double(m_tickMarks - 1);
}

double NSSlider::closestTickMarkValueToValue(double v) const
{
    if (m_tickMarks <= 1) return m_tickMarks == 1 ? minimum() : v;
    const double step = double(maximum() - minimum()) / double(m_tickMarks - 1);
    // In an empty range all marks lie at the minimum, and the division below would be by zero.
    if (step <= 0) return minimum();
    // With 5 marks from 0 to 10 the step is 2.5: the value 4 lies 1.6 steps up, which rounds to
    // mark 2 at 5.
    return tickMarkValueAtIndex(long(std::lround((v - minimum()) / step)));
}

void NSSlider::UpdateTicks()
{
    if (m_tickMarks < 2)
    {
        setTickPosition(m_tickMarks == 1 ? QSlider::TicksBelow : QSlider::NoTicks);
        return;
    }
    setTickPosition(QSlider::TicksBelow);
    // Qt spaces marks by a whole interval; the nearest one draws close to the marks counted here.
    setTickInterval(std::max(1, int(std::lround(double(maximum() - minimum()) / double(m_tickMarks - 1)))));
}
