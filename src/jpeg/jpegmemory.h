#pragma once

#include <cstdint>

#include "largeblockpool.h"

namespace brovanta {

// The memory the photos being converted at once may hold together, and the most the
// pool keeps between photos. A progressive photo's coefficients are held whole while it
// decodes (137 MiB for 24 MP at 4:4:4): two such photos side by side would nearly double
// a run's memory, while beside smaller photos the other core still has work. The value
// is the bench's choice: at 192 MiB the peak grew for no gain in time, at 144 MiB the
// run took 4 % longer (bench/README.md).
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
