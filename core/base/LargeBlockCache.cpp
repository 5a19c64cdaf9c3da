#include "LargeBlockCache.h"

#include <malloc.h>

#include <cstdlib>
#include <vector>

namespace
{
// Enough for the frames of a large multi-frame file; a thread keeps no more than this.
constexpr size_t kMaxBlocks = 64;
constexpr size_t kMaxBytes = size_t(64) << 20;

struct Kept
{
    void* block;
    size_t size;
};

class ThreadBlocks
{
  public:
    ThreadBlocks() { m_vKept.reserve(kMaxBlocks); }
    ~ThreadBlocks()
    {
        for (const Kept& k : m_vKept)
            std::free(k.block);
    }
    ThreadBlocks(const ThreadBlocks&) = delete;
    ThreadBlocks& operator=(const ThreadBlocks&) = delete;

    void* Take(size_t size)
    {
        // The smallest kept block that fits, and not one so large that most of it would lie idle.
        size_t best = m_vKept.size();
        for (size_t i = 0; i < m_vKept.size(); ++i)
            if (m_vKept[i].size >= size && m_vKept[i].size / 2 <= size &&
                (best == m_vKept.size() || m_vKept[i].size < m_vKept[best].size))
                best = i;
        if (best == m_vKept.size()) return nullptr;
        void* block = m_vKept[best].block;
        m_nBytes -= m_vKept[best].size;
        m_vKept[best] = m_vKept.back();
        m_vKept.pop_back();
        return block;
    }

    bool Keep(void* block, size_t size)
    {
        if (m_vKept.size() >= kMaxBlocks || size > kMaxBytes - m_nBytes) return false;
        m_vKept.push_back({block, size});
        m_nBytes += size;
        return true;
    }

  private:
    std::vector<Kept> m_vKept;
    size_t m_nBytes = 0;
};

ThreadBlocks& Blocks()
{
    thread_local ThreadBlocks blocks;
    return blocks;
}
} // namespace

void* LargeBlockCache::Take(size_t size)
{
    if (size >= kMinBlock)
        if (void* kept = Blocks().Take(size)) return kept;
    return std::malloc(size ? size : 1);
}

void LargeBlockCache::Give(void* block)
{
    if (!block) return;
    const size_t size = malloc_usable_size(block);
    if (size < kMinBlock || !Blocks().Keep(block, size)) std::free(block);
}
