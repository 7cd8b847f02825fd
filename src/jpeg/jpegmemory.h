#pragma once

#include <cstdint>

#include "largeblockpool.h"

namespace brovanta {

// What the photos converting at once may hold together, and the most the pool keeps
// between photos: two large progressive photos, their coefficients held whole, never
// decode side by side, yet smaller ones keep the other core busy (bench/README.md).
inline constexpr std::uint64_t kConvertingBytesLimit = std::uint64_t{160} << 20;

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
