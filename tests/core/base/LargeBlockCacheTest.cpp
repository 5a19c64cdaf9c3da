// Reuse of large blocks on one thread, and that what it hands out stays plain malloc'ed memory.
#include "LargeBlockCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

TEST(LargeBlockCache, KeepsLargeBlocksForTheNextFittingTake)
{
    const size_t size = size_t(512) << 10;
    void* block = LargeBlockCache::Take(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, size);
    LargeBlockCache::Give(block);
    // Too small a request does not take a block twice its size or more; a fitting one gets it back.
    void* small = LargeBlockCache::Take(size / 4);
    EXPECT_NE(small, block);
    std::free(small);
    void* again = LargeBlockCache::Take(size - 100);
    EXPECT_EQ(again, block);
    // Nothing kept for another thread.
    void* other = nullptr;
    LargeBlockCache::Give(again);
    std::thread([&] { other = LargeBlockCache::Take(size); }).join();
    EXPECT_NE(other, block);
    std::free(other);
    // Blocks may leave through free() as any malloc'ed block.
    std::free(LargeBlockCache::Take(size));
    LargeBlockCache::Give(nullptr);
}

TEST(LargeBlockCache, SmallBlocksAreFreedAtOnce)
{
    void* small = LargeBlockCache::Take(100);
    ASSERT_NE(small, nullptr);
    LargeBlockCache::Give(small);
    void* large = LargeBlockCache::Take(LargeBlockCache::kMinBlock);
    EXPECT_NE(large, small);
    LargeBlockCache::Give(large);
}
