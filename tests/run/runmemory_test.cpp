#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runmemory.h"

namespace {

// A block as large as a progressive photo's coefficients stays in the heap, where the
// next photo finds it, rather than being mapped afresh and handed back when freed.
TEST(RunMemory, LargeBlocksStayInTheHeapForTheNextPhoto) {
#if defined(__GLIBC__)
    brovanta::keepFreedMemoryForReuse();
    const size_t size = size_t{48} << 20;  // beyond glibc's own largest mapping threshold
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    const int mappedBlocks = mallinfo2().hblks;
    std::free(block);
    EXPECT_EQ(mappedBlocks, 0);
#else
    GTEST_SKIP() << "the C library offers no setting for keeping freed memory";
#endif
}

}  // namespace
