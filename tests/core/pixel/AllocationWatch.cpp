// The allocation functions of this test program forward to the C library's own and note the size of
// each request while a watch runs. A program may replace them so; every library it loads then
// allocates through them.
#include "AllocationWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define QM_WATCH_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define QM_WATCH_ALLOCATIONS 0
#endif
#endif
#ifndef QM_WATCH_ALLOCATIONS
#define QM_WATCH_ALLOCATIONS 1
#endif

namespace
{
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
// The failure state is per thread, so a test that makes its own requests fail leaves the
// allocations of other threads alone.
thread_local size_t t_failFrom = 0;
thread_local size_t t_requests = 0;

// False when the request is to fail.
inline bool Note(size_t bytes)
{
    // Counted before the check, so numbering starts at 1: after FailFrom(3) two requests pass, and
    // the third and all later ones fail, because the count keeps rising.
    ++t_requests;
    if (t_failFrom && t_requests >= t_failFrom) return false;
    if (!g_watching.load(std::memory_order_relaxed)) return true;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (bytes > seen && !g_largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed))
    {
    }
    return true;
}
} // namespace

namespace allocationwatch
{
bool Available()
{
    return QM_WATCH_ALLOCATIONS != 0;
}
void Start()
{
    // The old maximum is cleared before watching turns on; the other way round, a request noted
    // between the two stores would be wiped out.
    g_largest = 0;
    g_watching = true;
}
size_t Largest()
{
    return g_largest.load();
}
void FailFrom(size_t nth)
{
    t_requests = 0;
    t_failFrom = nth;
}
size_t Requests()
{
    return t_requests;
}
} // namespace allocationwatch

#if QM_WATCH_ALLOCATIONS
extern "C"
{
    // The C library's own entry points; calling malloc from the replacement below would recurse
    // without end.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);

    void* malloc(size_t bytes)
    {
        return Note(bytes) ? __libc_malloc(bytes) : nullptr;
    }
    void* calloc(size_t count, size_t size)
    {
        // A product that would wrap is noted as SIZE_MAX: with a 64-bit size_t, 2^61 items of 16
        // bytes exceed SIZE_MAX / 16, while the plain product would be 0. Testing size first
        // avoids dividing by zero.
        return Note(size && count > SIZE_MAX / size ? SIZE_MAX : count * size) ? __libc_calloc(count, size)
                                                                               : nullptr;
    }
    void* realloc(void* block, size_t bytes)
    {
        // On a forced failure the old block is neither freed nor moved, so the caller still owns
        // it, as realloc promises.
        return Note(bytes) ? __libc_realloc(block, bytes) : nullptr;
    }
    void* memalign(size_t alignment, size_t bytes)
    {
        return Note(bytes) ? __libc_memalign(alignment, bytes) : nullptr;
    }
    void* aligned_alloc(size_t alignment, size_t bytes)
    {
        return Note(bytes) ? __libc_memalign(alignment, bytes) : nullptr;
    }
    int posix_memalign(void** out, size_t alignment, size_t bytes)
    {
        if (!Note(bytes)) return ENOMEM;
        // A power of two shares no bit with its predecessor; 24 & 23 is 16, so 24 is rejected.
        // Zero already fails the size test.
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
        void* block = __libc_memalign(alignment, bytes);
        if (!block && bytes) return ENOMEM;
        *out = block;
        return 0;
    }
}
#endif
