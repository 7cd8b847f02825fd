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
    // in the workers' own arenas, the blocks are reused by the next photo instead. Only
    // memory is reused: libjpeg objects, pictures and settings are made anew for every
    // photo, so nothing decoded carries from one photo to the next.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace brovanta
