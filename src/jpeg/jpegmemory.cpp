#include "jpegmemory.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <mutex>
#include <new>

#include <jpeglib.h>

namespace brovanta {

namespace {

// Smaller blocks come and go with every photo in the C library's heap, which reuses them
// well; the large ones are what leaves room in it that a later, larger block cannot use.
constexpr std::size_t kPooledBlockBytes = std::size_t{1} << 20;

std::mutex keepersMutex;
int keepers = 0;

}  // namespace

LargeBlockPool& jpegBlockPool() {
    // Never destroyed: libjpeg may give a block back while the program exits.
    static LargeBlockPool* const pool = [] {
        auto* made = new LargeBlockPool(kConvertingBytesLimit);
        made->setKeeping(false);
        return made;
    }();
    return *pool;
}

KeepJpegBlocks::KeepJpegBlocks() {
    std::lock_guard lock(keepersMutex);
    if (keepers++ == 0) jpegBlockPool().setKeeping(true);
}

KeepJpegBlocks::~KeepJpegBlocks() {
    std::lock_guard lock(keepersMutex);
    if (--keepers == 0) jpegBlockPool().setKeeping(false);
}

}  // namespace brovanta

#if BROVANTA_JPEG_BLOCK_POOL

// libjpeg's memory manager asks for its large blocks through these two functions, by
// name; defined here, they stand in for the library's own, which call malloc and free.
// Only memory is reused: libjpeg fills or zeroes every block it takes before reading it
// (the coefficients of a progressive photo are zeroed as each row is first reached), so
// nothing of one photo reaches the next.
extern "C" {

// Neither lets an exception through libjpeg's C frames: whatever the pool can't do,
// malloc and free do.
void* jpeg_get_large(j_common_ptr, std::size_t sizeofobject) noexcept {
    if (sizeofobject >= brovanta::kPooledBlockBytes) {
        try {
            if (void* block = brovanta::jpegBlockPool().take(sizeofobject)) return block;
        } catch (const std::bad_alloc&) {  // the pool itself could not be made
        }
    }
    return std::malloc(sizeofobject);
}

void jpeg_free_large(j_common_ptr, void* object, std::size_t) noexcept {
    bool pooled = false;
    try {
        pooled = brovanta::jpegBlockPool().give(object);
    } catch (const std::bad_alloc&) {
    }
    if (!pooled) std::free(object);
}

}  // extern "C"

#endif  // BROVANTA_JPEG_BLOCK_POOL
