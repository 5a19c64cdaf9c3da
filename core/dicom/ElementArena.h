// Memory for the elements a header's reads make and for their small values: a few blocks per header in
// place of two heap blocks per element, given back at once when the header and every element drawn
// from them are gone.
#pragma once

#include <atomic>
#include <cstddef>

class ElementArena
{
  public:
    // A new arena, held once by the caller.
    static ElementArena* Create();
    ElementArena(const ElementArena&) = delete;
    ElementArena& operator=(const ElementArena&) = delete;

    // Values at most this long are drawn from the arena; longer ones (fragments, frames, blobs) stay on
    // the heap, so that one kept element never holds megabytes alive.
    static constexpr size_t kValueLimit = 2048;

    // size bytes (at least one) at an 8-byte boundary, or null when memory runs out. Only the thread
    // that reads into the arena allocates from it.
    void* Allocate(size_t size);

    // Every element drawn from the arena holds it once, as its header does; the last release, from any
    // thread, frees every block.
    void Retain() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Bytes of the blocks the arena has taken from the heap.
    size_t BytesReserved() const { return m_nReserved; }

    // The arena that new elements on this thread come from; null outside a read.
    static ElementArena* Current();
    // Makes an arena the current one for its lifetime (nested reads restore the outer one).
    class Scope
    {
      public:
        explicit Scope(ElementArena* arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        ElementArena* m_pPrevious;
    };

    // The element's operator new and its constructors: memory for an element from the current arena
    // (retained for it), or null when there is none; the constructor then claims the arena of the
    // memory it runs in, which is null for every element made anywhere else.
    static void* AllocateElement(size_t size);
    static ElementArena* Claim(const void* element);
    // Memory of an element whose construction failed: true when it came from an arena, which lets go.
    static bool AbandonElement(void* element);
    // After an element of the arena (or a value lent from it) is destroyed: its memory is not touched
    // again. On the thread reading into the arena, the last two allocations, freed newest first, go back
    // to it, so that the repeats a read drops (an element and its value each) take no memory each.
    void Forget(void* element, size_t size);

  private:
    ElementArena() = default;
    ~ElementArena();

    struct Block
    {
        Block* next;
        size_t size; // bytes after the header
    };
    bool Grow(size_t atLeast);

    std::atomic<size_t> m_nRefs{1};
    Block* m_pBlocks = nullptr;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    // Where the last and the one but last allocation of the newest block start (null when unknown).
    char* m_pLast = nullptr;
    char* m_pBeforeLast = nullptr;
    size_t m_nNextBlock = 2048;
    size_t m_nReserved = 0;
};
