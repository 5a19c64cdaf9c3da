#include "ElementArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{
thread_local ElementArena* t_current = nullptr;
// The memory the last arena element was drawn in, until its constructor claims it.
thread_local const void* t_pending = nullptr;
thread_local ElementArena* t_pendingArena = nullptr;

constexpr size_t kAlign = 8;
constexpr size_t kMaxBlock = 256 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every allocation is followed by poisoned bytes, so that reading past a value or
// an element is still caught as it is on the heap.
constexpr size_t kRedZone = 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kRedZone = 16;
#else
constexpr size_t kRedZone = 0;
#endif
#else
constexpr size_t kRedZone = 0;
#endif

size_t RoundUp(size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}
} // namespace

ElementArena* ElementArena::Create()
{
    return new (std::nothrow) ElementArena();
}

ElementArena::~ElementArena()
{
    for (Block* b = m_pBlocks; b;)
    {
        Block* next = b->next;
        ASAN_UNPOISON_MEMORY_REGION(b + 1, b->size);
        std::free(b);
        b = next;
    }
}

void ElementArena::Release()
{
    if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool ElementArena::Grow(size_t atLeast)
{
    size_t size = m_nNextBlock;
    while (size < atLeast)
        size *= 2;
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!block) return false;
    block->next = m_pBlocks;
    block->size = size;
    m_pBlocks = block;
    m_pNext = reinterpret_cast<char*>(block + 1);
    m_pEnd = m_pNext + size;
    // What lies in an older block never goes back.
    m_pLast = m_pBeforeLast = nullptr;
    m_nReserved += sizeof(Block) + size;
    // A header's blocks grow with it, so a large DICOMDIR takes a few hundred blocks, not thousands.
    if (m_nNextBlock < kMaxBlock) m_nNextBlock *= 2;
    ASAN_POISON_MEMORY_REGION(m_pNext, size);
    return true;
}

void* ElementArena::Allocate(size_t size)
{
    const size_t step = RoundUp(size ? size : 1) + kRedZone;
    if (size_t(m_pEnd - m_pNext) < step && !Grow(step)) return nullptr;
    char* p = m_pNext;
    m_pNext += step;
    m_pBeforeLast = std::exchange(m_pLast, p);
    ASAN_UNPOISON_MEMORY_REGION(p, size ? size : 1);
    return p;
}

void ElementArena::Forget(void* element, size_t size)
{
    ASAN_POISON_MEMORY_REGION(element, size);
    (void)size;
    // Only the reading thread moves the arena's end; memory past the last allocation's start is that
    // allocation's alone.
    if (!element || t_current != this || element != m_pLast) return;
    ASAN_POISON_MEMORY_REGION(m_pLast, size_t(m_pNext - m_pLast));
    m_pNext = m_pLast;
    m_pLast = std::exchange(m_pBeforeLast, nullptr);
}

ElementArena* ElementArena::Current()
{
    return t_current;
}

ElementArena::Scope::Scope(ElementArena* arena) : m_pPrevious(t_current)
{
    t_current = arena;
}

ElementArena::Scope::~Scope()
{
    t_current = m_pPrevious;
}

void* ElementArena::AllocateElement(size_t size)
{
    ElementArena* arena = t_current;
    // One hand-over at a time: an element made while another's constructor arguments are still being
    // worked out comes from the heap.
    if (!arena || t_pending) return nullptr;
    void* p = arena->Allocate(size);
    if (!p) return nullptr;
    arena->Retain();
    t_pending = p;
    t_pendingArena = arena;
    return p;
}

ElementArena* ElementArena::Claim(const void* element)
{
    if (!element || element != t_pending) return nullptr;
    t_pending = nullptr;
    return std::exchange(t_pendingArena, nullptr);
}

bool ElementArena::AbandonElement(void* element)
{
    if (!element || element != t_pending) return false;
    t_pending = nullptr;
    std::exchange(t_pendingArena, nullptr)->Release();
    return true;
}
