// The large-block pool when memory for its own books runs out: libjpeg calls it from C,
// so nothing may be thrown, and no block may be lost. A program of its own, since it
// makes every allocation of a thread fail on demand.
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <new>

#include <jpeglib.h>

#include "largeblockpool.h"

namespace {

thread_local bool failAllocations = false;

}  // namespace

void* operator new(std::size_t size) {
    if (failAllocations) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

#if BROVANTA_JPEG_BLOCK_POOL
extern "C" void* jpeg_get_large(j_common_ptr, std::size_t) noexcept;
extern "C" void jpeg_free_large(j_common_ptr, void*, std::size_t) noexcept;
#endif

namespace {

using brovanta::LargeBlockPool;

struct FailingAllocations {
    FailingAllocations() { failAllocations = true; }
    ~FailingAllocations() { failAllocations = false; }
};

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(PoolWithoutMemory, GivesBackWithoutThrowingAndLosesNoBlock) {
    LargeBlockPool pool(64 * kMiB);
    void* a = pool.take(4 * kMiB);
    void* b = pool.take(4 * kMiB);
    void* c = pool.take(4 * kMiB);
    ASSERT_TRUE(a && b && c);
    {
        FailingAllocations failing;
        // a and c have no kept neighbour yet: keeping them needs a new entry.
        EXPECT_TRUE(pool.give(a));
        EXPECT_TRUE(pool.give(c));
        // A block it can't note as lent is not handed out.
        EXPECT_EQ(pool.take(2 * kMiB), nullptr);
    }
    EXPECT_TRUE(pool.give(b));
    const LargeBlockPool::Usage usage = pool.usage();
    EXPECT_EQ(usage.lent, 0u);
    EXPECT_LE(usage.kept, 12 * kMiB);
    // What it kept is whole and usable.
    void* again = pool.take(12 * kMiB);
    ASSERT_NE(again, nullptr);
    static_cast<char*>(again)[12 * kMiB - 1] = 1;
    EXPECT_TRUE(pool.give(again));
}

#if BROVANTA_JPEG_BLOCK_POOL
TEST(PoolWithoutMemory, LibjpegStillGetsItsBlocks) {
    FailingAllocations failing;
    void* block = jpeg_get_large(nullptr, 8 * kMiB);
    ASSERT_NE(block, nullptr);
    static_cast<char*>(block)[8 * kMiB - 1] = 1;
    jpeg_free_large(nullptr, block, 8 * kMiB);
}
#endif

}  // namespace
