// A timer on the main run loop that sends its action at a fixed interval. Tests fire it by hand
// instead of waiting for the interval.
#pragma once

#include <QObject>
#include <functional>

class QTimer;

class NSTimer
{
  public:
    // Started at once; the caller owns the timer and deletes it (deleting also invalidates it).
    static NSTimer* scheduledTimerWithTimeInterval_repeats(double seconds, bool repeats,
                                                           std::function<void()> action);
    ~NSTimer();
    NSTimer(const NSTimer&) = delete;
    NSTimer& operator=(const NSTimer&) = delete;

    // Sends the action now; a timer that does not repeat is invalid afterwards.
    void fire();
    // Stops it for good; the action is never sent again.
    void invalidate();
    bool isValid() const { return m_bValid; }
    double timeInterval() const { return m_dInterval; }
    bool repeats() const { return m_bRepeats; }

    // Timers scheduled and not yet invalidated in the process, for tests.
    static int liveTimers() { return s_nLive; }

  private:
    NSTimer(double seconds, bool repeats, std::function<void()> action);

    QTimer* m_pTimer;
    std::function<void()> m_action;
    double m_dInterval;
    bool m_bRepeats;
    bool m_bValid = true;
    static int s_nLive;
};
