#include "runmemory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brovanta {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Each photo needs the same large blocks again: kept in the heap, not mapped afresh,
    // they serve the next photo. Only memory carries over: nothing decoded is reused.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    // One heap for all threads: a worker's own heap grew with the folder, as large blocks
    // fitted none of the room left in its pieces (bench/README.md).
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace brovanta
