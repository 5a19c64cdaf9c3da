// The calling thread's blocking wait, with a hook through which tests take the wait over.
#pragma once

#include <functional>

class NSThread
{
  public:
    // Blocks the calling thread; no events are handled meanwhile.
    static void sleepForTimeInterval(double seconds);
    // Replaces the wait (null restores it): the test driver records it and acts instead of sleeping.
    static void setSleepHook(std::function<void(double)> hook);
};
