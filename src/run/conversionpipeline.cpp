#include "conversionpipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "jpegmemory.h"
#include "runmemory.h"

namespace brovanta {

namespace {

qint64 PhotoBytes(const ConvertedPhoto& photo) {
    return (photo.picture ? qint64(photo.picture->rgb.size()) : 0) + photo.main.jpeg.size() +
           photo.finer.jpeg.size();
}

}  // namespace

int nextPhotoToConvert(const std::vector<PhotoCost>& costs, const std::vector<char>& taken,
                       const WorkerReach& reach) {
    const int n = static_cast<int>(costs.size());
    const int photos = reach.roomForMore ? reach.photos : std::min(reach.photos, reach.nearHead);
    const int end = std::min(n, reach.firstWaiting + photos);
    int best = -1;
    for (int i = reach.firstWaiting; i < end; ++i) {
        if (taken[i]) continue;
        if (reach.othersConverting && costs[i].memory > reach.memoryLeft) continue;
        if (best < 0 || costs[i].time > costs[best].time) best = i;
    }
    return best;
}

void RunConversions(int n, int threads, const std::function<std::optional<PhotoCost>(int)>& cost,
                    const std::function<ConvertedPhoto(int)>& convert,
                    const std::function<void(int, ConvertedPhoto&)>& consume) {
    keepFreedMemoryForReuse();
    const KeepJpegBlocks keepJpegBlocks;
    if (threads <= 1) {
        for (int i = 0; i < n; ++i) {
            // Asked of every photo, in order, as with more threads.
            if (!cost(i)) throw std::logic_error("no cost for the photo consumed next");
            ConvertedPhoto photo = convert(i);
            consume(i, photo);
        }
        return;
    }

    // Workers may run ahead of the consumer, so that one large photo does not leave a
    // core idle; how far is bounded by a count and by the bytes of the converted
    // pictures waiting for their turn. Within that reach the costliest photo goes first:
    // a long photo started last would leave the other core idle at the end.
    // Long enough that the other workers go on while one converts a large progressive
    // photo (bench/README.md).
    const int window = threads * 16;
    // Costs are asked on this thread as the reach moves on, never further ahead than a
    // worker may look: what a cost needs ready (an album's folders) is made just in time.
    std::vector<PhotoCost> costs(n);
    std::vector<char> taken(n, 0);
    // A photo that costs nothing (its thumbnails are kept) is converted by the consumer
    // in its turn: handing it to a worker and back costs more than converting it, and a
    // re-run of a large tree is mostly such photos.
    std::vector<char> costsNothing(n, 0);
    int costsKnown = 0;
    int freeKnown = 0;  // of the costs known, how many cost nothing
    auto askCosts = [&](int upTo) {
        for (upTo = std::min(upTo, n); costsKnown < upTo; ++costsKnown) {
            const std::optional<PhotoCost> known = cost(costsKnown);
            if (!known) break;  // asked again once the consumer moves on
            costs[costsKnown] = *known;
            if (costs[costsKnown].time == 0 && costs[costsKnown].memory == 0) {
                costsNothing[costsKnown] = 1;
                taken[costsKnown] = 1;  // where no worker looks until it is published
                ++freeKnown;
            }
        }
    };
    askCosts(window);
    int costsPublished = costsKnown;  // what workers may read, under the lock
    // Quarter-size pictures of a whole look-ahead fit in this; larger ones stop sooner,
    // so that the pictures waiting never cost more memory than the decoders themselves.
    constexpr qint64 kWaitingBytesLimit = qint64(64) << 20;
    qint64 waitingBytes = 0;
    std::mutex mutex;
    std::condition_variable ready;  // a result arrived
    std::condition_variable room;   // the consumer took one, or the run stops
    std::map<int, ConvertedPhoto> results;
    std::map<int, std::exception_ptr> thrownBy;  // passed on in the photo's turn
    std::uint64_t convertingBytes = 0;
    int converting = 0;
    int takenCount = freeKnown;
    // Published photos that a worker may take and none has yet: the workers are woken
    // only while there are some.
    int workLeft = costsKnown - freeKnown;
    int nextToConsume = 0;
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            int index = -1;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] {
                    if (stop || takenCount >= n) return true;
                    const WorkerReach reach{
                        .firstWaiting = nextToConsume,
                        .photos = std::min(window, costsPublished - nextToConsume),
                        .nearHead = threads,
                        .roomForMore = (waitingBytes < kWaitingBytesLimit),
                        .memoryLeft = kConvertingBytesLimit -
                                      std::min(convertingBytes, kConvertingBytesLimit),
                        .othersConverting = (converting != 0)};
                    index = nextPhotoToConvert(costs, taken, reach);
                    return index >= 0;
                });
                if (stop) return;
                if (takenCount >= n) break;
                taken[index] = 1;
                ++takenCount;
                --workLeft;
                ++converting;
                convertingBytes += costs[index].memory;
            }
            ConvertedPhoto photo;
            std::exception_ptr thrown;
            try {
                photo = convert(index);
            } catch (...) {  // a throw past a worker would end the program
                thrown = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                --converting;
                convertingBytes -= costs[index].memory;
                waitingBytes += PhotoBytes(photo);
                if (thrown) thrownBy.emplace(index, thrown);
                results.emplace(index, std::move(photo));
            }
            ready.notify_all();
            room.notify_all();  // the memory it held is free for another photo
        }
        // Every photo is taken: what the pool keeps for photos to come goes back to the
        // system now, beside the other workers' last photos rather than after them.
        jpegBlockPool().releaseKept();
    };

    std::vector<std::jthread> pool;
    const int workers = std::min(threads, std::max(n, 1));
    pool.reserve(workers);
    for (int t = 0; t < workers; ++t) pool.emplace_back(worker);

    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        room.notify_all();
        pool.clear();  // joins
    };

    try {
        for (int i = 0; i < n; ++i) {
            ConvertedPhoto photo;
            // Workers read only the costs published under the lock: those asked now are
            // written where none of them looks yet.
            const int knownBefore = costsKnown, freeBefore = freeKnown;
            askCosts(i + 1 + window);
            if (costsKnown <= i) throw std::logic_error("no cost for the photo consumed next");
            bool wake = false;
            {
                std::unique_lock lock(mutex);
                costsPublished = costsKnown;
                takenCount += freeKnown - freeBefore;
                workLeft += (costsKnown - knownBefore) - (freeKnown - freeBefore);
                if (!costsNothing[i]) {
                    ready.wait(lock, [&] { return results.count(i) != 0; });
                    photo = std::move(results.at(i));
                    results.erase(i);
                    waitingBytes -= PhotoBytes(photo);
                    if (const auto thrown = thrownBy.find(i); thrown != thrownBy.end())
                        std::rethrow_exception(thrown->second);
                }
                nextToConsume = i + 1;
                // A worker may find a photo now, or, with every photo taken, its end.
                wake = workLeft > 0 || takenCount >= n;
            }
            if (wake) room.notify_all();
            if (costsNothing[i]) photo = convert(i);
            consume(i, photo);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace brovanta
