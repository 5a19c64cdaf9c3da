#include "MemoryBudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace
{
constexpr uint64_t kFloor = uint64_t(64) << 20;

// The process's mapped size from /proc; 0 when it cannot be read.
uint64_t MappedBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}
} // namespace

uint64_t PhysicalMemoryBytes()
{
    // The machine's memory does not change under a running process: asked once (a system call).
    static const uint64_t bytes = []
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages <= 0 || pageSize <= 0 ? uint64_t(0) : uint64_t(pages) * uint64_t(pageSize);
    }();
    return bytes;
}

uint64_t AddressSpaceLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    const uint64_t mapped = MappedBytes();
    return uint64_t(limit.rlim_cur) > mapped ? uint64_t(limit.rlim_cur) - mapped : 0;
}

uint64_t OneTaskMemoryBudget()
{
    uint64_t budget = UINT64_MAX;
    if (const uint64_t physical = PhysicalMemoryBytes()) budget = physical / 8;
    if (const uint64_t left = AddressSpaceLeft(); left != UINT64_MAX) budget = std::min(budget, left / 2);
    return std::max(budget == UINT64_MAX ? kFloor : budget, kFloor);
}
