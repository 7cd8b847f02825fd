#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "jpegmemory.h"
#include "photocost.h"
#include "thumbnailupdate.h"

namespace brovanta {

// Converts `count` photos on worker threads (`convert(i)` runs on a worker) while
// handing the results to `consume` one by one in list order, on the calling thread.
//
// Photos being converted are at most `threads`, and together they may hold no more than
// kConvertingBytesLimit (by `cost(i).memory`), unless a photo is converted alone.
// Converted ones waiting for their turn are at most 16 × `threads`, and beyond the first
// `threads` of them no more than 64 MiB of pictures. Within that reach the costliest
// photos (`cost(i).time`) are converted first, so that no core idles at the end while a
// long photo finishes.
//
// `cost(i)` is asked on the calling thread, in list order, before photo i is converted
// and never further ahead than the reach of the workers: what converting a photo needs
// may be made ready there, just in time. A cost of nothing at all (no value) means photo
// i can't be made ready until more photos are consumed: no cost beyond it is asked
// until the next photo is consumed, when it is asked again. The cost of the photo the
// consumer waits for must always be given.
//
// A photo whose cost is nothing at all (its thumbnails are kept) is converted on the
// calling thread in its turn, never handed to a worker.
//
// A throw from `convert` on a worker is passed on in the photo's turn, as if it came
// from `consume`.
// A throw from `cost` or `consume` stops the run: no later photo is handed over, and the exception
// passes on once the workers are gone.
void RunConversions(int count, int threads,
                    const std::function<std::optional<PhotoCost>(int)>& cost,
                    const std::function<ConvertedPhoto(int)>& convert,
                    const std::function<void(int, ConvertedPhoto&)>& consume);

// What a free worker may take now.
struct WorkerReach {
    int firstWaiting = 0;           // the photo the consumer waits for
    int photos = 0;                 // how many photos from firstWaiting on are within reach
    int nearHead = 0;               // how many of those may be taken whatever the memory waiting
    bool roomForMore = true;        // the pictures waiting leave room for more
    std::uint64_t memoryLeft = 0;   // what the photos being converted leave free
    bool othersConverting = false;  // another worker is converting a photo
};

// The photo a free worker takes next: of the photos not yet taken within reach, the
// costliest in time, the earliest of equals; beyond the first `nearHead` only while
// there is room for more, and only one that fits in the memory left unless no other
// photo is being converted. -1 when none may be taken now.
int nextPhotoToConvert(const std::vector<PhotoCost>& costs, const std::vector<char>& taken,
                       const WorkerReach& reach);

}  // namespace brovanta
