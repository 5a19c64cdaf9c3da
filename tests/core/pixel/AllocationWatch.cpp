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

inline void Note(size_t bytes)
{
    if (!g_watching.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (bytes > seen && !g_largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed))
    {
    }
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
    g_largest = 0;
    g_watching = true;
}
size_t Largest()
{
    return g_largest.load();
}
} // namespace allocationwatch

#if QM_WATCH_ALLOCATIONS
extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);

    void* malloc(size_t bytes)
    {
        Note(bytes);
        return __libc_malloc(bytes);
    }
    void* calloc(size_t count, size_t size)
    {
        Note(size && count > SIZE_MAX / size ? SIZE_MAX : count * size);
        return __libc_calloc(count, size);
    }
    void* realloc(void* block, size_t bytes)
    {
        Note(bytes);
        return __libc_realloc(block, bytes);
    }
    void* memalign(size_t alignment, size_t bytes)
    {
        Note(bytes);
        return __libc_memalign(alignment, bytes);
    }
    void* aligned_alloc(size_t alignment, size_t bytes)
    {
        Note(bytes);
        return __libc_memalign(alignment, bytes);
    }
    int posix_memalign(void** out, size_t alignment, size_t bytes)
    {
        Note(bytes);
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
        void* block = __libc_memalign(alignment, bytes);
        if (!block && bytes) return ENOMEM;
        *out = block;
        return 0;
    }
}
#endif
