// How much memory one piece of work that outside data sizes (a decoded frame, an inflated data set)
// may take, so that a small file claiming a huge size is refused before anything is allocated for it.
#pragma once

#include <cstdint>

// Physical memory of the machine in bytes; 0 when it cannot be told.
uint64_t PhysicalMemoryBytes();

// Address space the process may still take: the limit (RLIMIT_AS) less what it maps already;
// UINT64_MAX when no limit is set.
uint64_t AddressSpaceLeft();

// Bytes one such piece of work may hold at once: an eighth of the machine's memory, and half of the
// address space left under a limit. At least 64 MiB, so that a machine that cannot be measured still
// opens ordinary files. Each call asks the system (the limit may change while the process runs): a
// read or a decode takes it once as it starts and bounds every element, fragment or frame by that
// value, never asking again per element.
uint64_t OneTaskMemoryBudget();
