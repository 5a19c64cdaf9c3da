/*
 * Sleeps, or hands the wait to a process-wide hook, which also receives the zero and negative
 * times that otherwise return at once.
 */
#include "NSThread.h"

#include <chrono>
#include <thread>

namespace
{
std::function<void(double)> g_sleepHook;
}

void NSThread::sleepForTimeInterval(double seconds)
{
    if (g_sleepHook)
    {
        g_sleepHook(seconds);
        return;
    }
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void NSThread::setSleepHook(std::function<void(double)> hook)
{
    g_sleepHook = std::move(hook);
}
