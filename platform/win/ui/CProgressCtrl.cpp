/*
 * Passes range and position on to the QProgressBar behind the window; without one, the setters
 * change nothing and the values read are 0.
 */
#include "CProgressCtrl.h"

#include <QProgressBar>

namespace
{
QProgressBar* Bar(const CWnd* w)
{
    return qobject_cast<QProgressBar*>(w->GetWidget());
}
} // namespace

void CProgressCtrl::SetRange(short lower, short upper)
{
    SetRange32(lower, upper);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (QProgressBar* b = Bar(this)) b->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    QProgressBar* b = Bar(this);
    lower = b ? b->minimum() : 0;
    upper = b ? b->maximum() : 0;
}

int CProgressCtrl::SetPos(int pos)
{
    QProgressBar* b = Bar(this);
    if (!b) return 0;
    // A bar that has been reset holds a value below its minimum, reported here as the minimum: -1
    // in a range from 0 to 100 gives 0.
    const int old = b->value() < b->minimum() ? b->minimum() : b->value();
    b->setValue(std::clamp(pos, b->minimum(), b->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* b = Bar(this);
    return b ? std::max(b->value(), b->minimum()) : 0;
}
