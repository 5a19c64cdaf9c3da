// Large malloc'ed blocks kept per thread after use, so that reading and writing a run of files reuses
// pages already mapped instead of faulting fresh ones in for every frame. The threads share one bound
// on what they keep.
#pragma once

#include <cstddef>

class LargeBlockCache
{
  public:
    // Blocks below this size are left to malloc alone.
    static constexpr size_t kMinBlock = size_t(64) << 10;

    // A malloc'ed block of at least size bytes, uninitialised: a kept one when one fits, else a new one.
    // It may be freed with free() or handed back through Give. Null when memory runs out.
    static void* Take(size_t size);
    // Takes over a malloc'ed block (null is ignored): kept for the thread's next Take while the cache
    // has room, else freed.
    static void Give(void* block);
};
