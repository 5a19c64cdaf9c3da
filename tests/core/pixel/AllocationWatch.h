// The largest single memory request the process has made since the watch began, for tests that must
// show a hostile file is refused without asking for its claim (not merely that the request failed).
#pragma once

#include <cstddef>

namespace allocationwatch
{
// False in builds whose sanitizer owns the allocator; nothing is watched there.
bool Available();
void Start();
// Bytes of the largest request (malloc, calloc, realloc, aligned forms) since Start.
size_t Largest();

// On the calling thread only: the nth request from now on fails, and every one after it, as when
// memory runs out; 0 stops failing. Requests counts this thread's requests since the last call.
void FailFrom(size_t nth);
size_t Requests();
} // namespace allocationwatch
