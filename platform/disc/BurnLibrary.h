// The burn library's process-wide start and its message queue, shared by the burner list and the
// burns: one start, and one lock around drive scans and grabs.
#pragma once

#include <mutex>
#include <string>

namespace BurnLibrary
{
// Starts the library once; false (with `error`) when it cannot.
bool Start(std::string& error);
// Held while a drive is scanned, grabbed or released.
std::mutex& DriveMutex();
// The most severe message queued since the last call (failures and worse), or empty; the rest of the
// queue is dropped.
std::string TakeError();
} // namespace BurnLibrary
