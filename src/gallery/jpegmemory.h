#pragma once

#include "largeblockpool.h"

namespace brovanta {

// The pool libjpeg takes its large blocks from: a progressive photo's coefficients, tens
// of MiB, and the wider row buffers. Outside a run it keeps nothing.
LargeBlockPool& jpegBlockPool();

// While one lives, the blocks libjpeg gives back are kept for the next photo, up to what
// the photos converting at once may hold; when the last one goes, they go back to the
// system. A run holds one.
class KeepJpegBlocks {
public:
    KeepJpegBlocks();
    ~KeepJpegBlocks();
    KeepJpegBlocks(const KeepJpegBlocks&) = delete;
    KeepJpegBlocks& operator=(const KeepJpegBlocks&) = delete;
};

}  // namespace brovanta
