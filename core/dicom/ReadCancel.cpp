/*
 * Keeps a chain of cancel checks per thread: a scope links itself in when built, and Requested
 * asks from the innermost outwards.
 */
#include "ReadCancel.h"

#include <utility>

namespace
{
thread_local ReadCancelScope* t_pScope = nullptr;
} // namespace

ReadCancelScope::ReadCancelScope(std::function<bool()> cancelled)
    : m_fnCancelled(std::move(cancelled)), m_pOuter(t_pScope)
{
    t_pScope = this;
}

// Holds the flag by reference, so it must outlive the scope.
ReadCancelScope::ReadCancelScope(const std::atomic<bool>& keepGoing)
    : ReadCancelScope([&keepGoing] { return !keepGoing.load(); })
{
}

ReadCancelScope::~ReadCancelScope()
{
    // Scopes must end in reverse order, on the thread that built them.
    t_pScope = m_pOuter;
}

bool ReadCancelScope::Requested()
{
    // An outer scope's wish holds inside an inner one too.
    for (ReadCancelScope* p = t_pScope; p; p = p->m_pOuter)
        if (p->m_fnCancelled && p->m_fnCancelled()) return true;
    return false;
}
