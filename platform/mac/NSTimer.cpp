#include "NSTimer.h"

#include <QTimer>
#include <cmath>

int NSTimer::s_nLive = 0;

NSTimer* NSTimer::scheduledTimerWithTimeInterval_repeats(double seconds, bool repeats, std::function<void()> action)
{
    return new NSTimer(seconds, repeats, std::move(action));
}

NSTimer::NSTimer(double seconds, bool repeats, std::function<void()> action)
    : m_pTimer(new QTimer), m_action(std::move(action)), m_dInterval(seconds), m_bRepeats(repeats)
{
    ++s_nLive;
    // Qt counts whole milliseconds; a non-positive or non-finite interval runs as soon as possible.
    const double ms = std::isfinite(seconds) && seconds > 0 ? std::round(seconds * 1000.0) : 0.0;
    m_pTimer->setInterval(int(std::min(ms, 2147483647.0)));
    m_pTimer->setSingleShot(!repeats);
    QObject::connect(m_pTimer, &QTimer::timeout, [this] { fire(); });
    m_pTimer->start();
}

NSTimer::~NSTimer()
{
    invalidate();
    // The owner may delete the timer from its own action, inside the Qt timer's signal.
    QObject::disconnect(m_pTimer, nullptr, nullptr, nullptr);
    m_pTimer->deleteLater();
}

void NSTimer::fire()
{
    if (!m_bValid) return;
    // The action may invalidate or even delete this timer: nothing of it is touched afterwards unless
    // it stays valid and does not repeat.
    const bool once = !m_bRepeats;
    if (once) invalidate();
    if (m_action)
    {
        std::function<void()> action = m_action;
        action();
    }
}

void NSTimer::invalidate()
{
    if (!m_bValid) return;
    m_bValid = false;
    --s_nLive;
    m_pTimer->stop();
}
