#include "LargeBlockCache.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace
{
// Enough for the frames of a large multi-frame file; a thread keeps no more than this.
constexpr size_t kMaxBlocks = 64;
constexpr size_t kMaxBytes = size_t(64) << 20;
// All threads together keep no more than one thread may: a pipeline whose blocks are taken on one pool
// thread and given back on another would otherwise leave every pool thread holding its full share.
constexpr size_t kMaxProcessBytes = kMaxBytes;
std::atomic<size_t> g_nProcessBytes{0};

// Counts a block into the process-wide share; false when it would not fit.
bool Reserve(size_t size)
{
    size_t now = g_nProcessBytes.load(std::memory_order_relaxed);
    do
        if (size > kMaxProcessBytes - std::min(now, kMaxProcessBytes)) return false;
    while (!g_nProcessBytes.compare_exchange_weak(now, now + size, std::memory_order_relaxed));
    return true;
}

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
        g_nProcessBytes.fetch_sub(m_nBytes, std::memory_order_relaxed);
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
        g_nProcessBytes.fetch_sub(m_vKept[best].size, std::memory_order_relaxed);
        m_vKept[best] = m_vKept.back();
        m_vKept.pop_back();
        return block;
    }

    bool Keep(void* block, size_t size)
    {
        if (m_vKept.size() >= kMaxBlocks || size > kMaxBytes - m_nBytes || !Reserve(size)) return false;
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
