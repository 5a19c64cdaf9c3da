// The main queue: tasks run one after another on the main thread's event loop.
#pragma once

#include <functional>

class NSOperationQueue
{
  public:
    static NSOperationQueue* mainQueue();
    // May be called from any thread; the task runs on the main thread when its loop next turns.
    void addOperationWithBlock(std::function<void()> block);
};
