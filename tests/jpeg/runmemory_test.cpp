#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <unistd.h>
#endif

#include "runmemory.h"

namespace {

// A thread started afterwards, like a run's worker, takes its memory from the one heap
// (below the program break) rather than from a heap of its own, so that what one worker
// frees serves the next photo of any worker. Checked in a fresh process, where the call
// comes before any thread, as in the program's main().
TEST(RunMemory, ThreadsStartedAfterwardsShareTheOneHeap) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            brovanta::keepFreedMemoryForReuse();
            bool inTheOneHeap = false;
            std::thread([&] {
                void* block = std::malloc(size_t{8} << 20);
                inTheOneHeap = block != nullptr && block < sbrk(0);
                std::free(block);
            }).join();
            std::exit(inTheOneHeap ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
#else
    GTEST_SKIP() << "glibc's heap, not a sanitizer's, is what the setting is for";
#endif
}

}  // namespace
