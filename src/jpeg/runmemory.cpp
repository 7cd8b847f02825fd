#include "runmemory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brovanta {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Each photo needs the same large blocks again: its compressed file, libjpeg's row
    // and coefficient buffers, the picture and the thumbnail's bytes. By default glibc
    // maps blocks this large afresh and returns them when freed, so every photo pays
    // for zero-filled pages, and two workers contend for the process's memory map. Kept
    // in the heap, the blocks are reused by the next photo instead. Only memory is
    // reused: libjpeg objects, pictures and settings are made anew for every photo, so
    // nothing decoded carries from one photo to the next.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    // One heap for all threads. A thread's own heap grows in pieces of at most 64 MiB;
    // a large progressive photo's coefficients, tens of MiB in one block, often fit in
    // none of the room the photos before it left in those pieces, so each worker's heap
    // kept growing with the folder. Workers allocate only a few blocks per photo: sharing
    // one heap costs them nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace brovanta
