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

namespace {

// Workers may run ahead of the consumer, so that one large photo does not leave a core
// idle; how far is bounded by a count and by the bytes of the converted pictures waiting
// for their turn. Within that reach the costliest photo goes first: a long photo started
// last would leave the other core idle at the end.
//
// Two threads' worth of state, kept apart:
// - The consumer (the calling thread) alone asks costs, and writes them at and beyond
//   `costsPublished_`, where no worker looks; it publishes them under the lock.
// - Everything else a worker reads or writes is guarded by `mutex_`. A worker converts
//   with the lock released, and hands its photo (or its throw) back under it.
class ConversionRun {
public:
    ConversionRun(int count, int threads, const std::function<std::optional<PhotoCost>(int)>& cost,
                  const std::function<ConvertedPhoto(int)>& convert,
                  const std::function<void(int, ConvertedPhoto&)>& consume)
        : count_(count),
          threads_(threads),
          // Long enough that the other workers go on while one converts a large
          // progressive photo (bench/README.md).
          window_(threads * 16),
          cost_(cost),
          convert_(convert),
          consume_(consume),
          costs_(count),
          costsNothing_(count, 0),
          taken_(count, 0) {}

    // Consumes every photo in list order on this thread; a throw from a cost, a
    // conversion or the consumer stops the workers and passes on.
    void run() {
        askCosts(window_);
        costsPublished_ = costsKnown_;  // no worker runs yet
        takenCount_ = freeKnown_;
        workLeft_ = costsKnown_ - freeKnown_;
        const int workers = std::min(threads_, std::max(count_, 1));
        pool_.reserve(workers);
        for (int t = 0; t < workers; ++t) pool_.emplace_back([this] { work(); });
        try {
            for (int i = 0; i < count_; ++i) consumeNext(i);
        } catch (...) {
            stopWorkers();
            throw;
        }
        stopWorkers();
    }

private:
    // Quarter-size pictures of a whole look-ahead fit in this; larger ones stop sooner,
    // so that the pictures waiting never cost more memory than the decoders themselves.
    static constexpr qint64 kWaitingBytesLimit = qint64(64) << 20;

    // Consumer only. Asks the costs up to `upTo` that are not known yet, in order, and
    // stops at the first that has no value yet: it is asked again once the consumer
    // moves on. A photo that costs nothing (its thumbnails are kept) is converted by the
    // consumer in its turn: handing it to a worker and back costs more than converting
    // it, and a re-run of a large tree is mostly such photos. It is marked taken where
    // no worker looks until it is published.
    void askCosts(int upTo) {
        for (upTo = std::min(upTo, count_); costsKnown_ < upTo; ++costsKnown_) {
            const std::optional<PhotoCost> known = cost_(costsKnown_);
            if (!known) break;
            costs_[costsKnown_] = *known;
            if (known->time == 0 && known->memory == 0) {
                costsNothing_[costsKnown_] = 1;
                taken_[costsKnown_] = 1;
                ++freeKnown_;
            }
        }
    }

    // Consumer only: photo `i`'s turn. Costs are asked as the reach moves on, never
    // further ahead than a worker may look, so that what a cost needs ready (an album's
    // folders) is made just in time.
    void consumeNext(int i) {
        const int knownBefore = costsKnown_, freeBefore = freeKnown_;
        askCosts(i + 1 + window_);
        if (costsKnown_ <= i) throw std::logic_error("no cost for the photo consumed next");
        ConvertedPhoto photo;
        bool wake = false;
        {
            std::unique_lock lock(mutex_);
            costsPublished_ = costsKnown_;
            takenCount_ += freeKnown_ - freeBefore;
            workLeft_ += (costsKnown_ - knownBefore) - (freeKnown_ - freeBefore);
            if (!costsNothing_[i]) {
                ready_.wait(lock, [&] { return results_.count(i) != 0; });
                photo = std::move(results_.at(i));
                results_.erase(i);
                waitingBytes_ -= PhotoBytes(photo);
                // A throw on a worker comes in its photo's turn, as if from the consumer.
                if (const auto thrown = thrownBy_.find(i); thrown != thrownBy_.end())
                    std::rethrow_exception(thrown->second);
            }
            nextToConsume_ = i + 1;
            // A worker may find a photo now, or, with every photo taken, its end.
            wake = workLeft_ > 0 || takenCount_ >= count_;
        }
        if (wake) room_.notify_all();
        if (costsNothing_[i]) photo = convert_(i);
        consume_(i, photo);
    }

    // Under the lock: the photo a free worker may take now, or -1.
    int photoWithinReach() const {
        const WorkerReach reach{
            .firstWaiting = nextToConsume_,
            .photos = std::min(window_, costsPublished_ - nextToConsume_),
            .nearHead = threads_,
            .roomForMore = (waitingBytes_ < kWaitingBytesLimit),
            .memoryLeft = kConvertingBytesLimit - std::min(convertingBytes_, kConvertingBytesLimit),
            .othersConverting = (converting_ != 0)};
        return nextPhotoToConvert(costs_, taken_, reach);
    }

    // A worker: takes photos under the lock, converts them without it, hands them back
    // under it, until every photo is taken or the run stops.
    void work() {
        for (;;) {
            int index = -1;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    if (stop_ || takenCount_ >= count_) return true;
                    index = photoWithinReach();
                    return index >= 0;
                });
                if (stop_) return;
                if (takenCount_ >= count_) break;
                taken_[index] = 1;
                ++takenCount_;
                --workLeft_;
                ++converting_;
                convertingBytes_ += costs_[index].memory;
            }
            ConvertedPhoto photo;
            std::exception_ptr thrown;
            try {
                photo = convert_(index);
            } catch (...) {  // a throw past a worker would end the program
                thrown = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                --converting_;
                convertingBytes_ -= costs_[index].memory;
                waitingBytes_ += PhotoBytes(photo);
                if (thrown) thrownBy_.emplace(index, thrown);
                results_.emplace(index, std::move(photo));
            }
            ready_.notify_all();
            room_.notify_all();  // the memory it held is free for another photo
        }
        // Every photo is taken: what the pool keeps for photos to come goes back to the
        // system now, beside the other workers' last photos rather than after them.
        jpegBlockPool().releaseKept();
    }

    void stopWorkers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        pool_.clear();  // joins
    }

    const int count_;
    const int threads_;
    const int window_;  // how many photos from the one consumed next workers may look at
    const std::function<std::optional<PhotoCost>(int)>& cost_;
    const std::function<ConvertedPhoto(int)>& convert_;
    const std::function<void(int, ConvertedPhoto&)>& consume_;

    // The consumer's: written only by it, and read by workers below costsPublished_ only.
    std::vector<PhotoCost> costs_;
    std::vector<char> costsNothing_;
    int costsKnown_ = 0;
    int freeKnown_ = 0;  // of the costs known, how many cost nothing

    // Guarded by mutex_ (taken_ below costsPublished_; the consumer marks those that cost
    // nothing beyond it).
    std::mutex mutex_;
    std::condition_variable ready_;  // a result arrived
    std::condition_variable room_;   // the consumer took one, memory was freed, or the run stops
    std::vector<char> taken_;
    int costsPublished_ = 0;  // what workers may read
    int takenCount_ = 0;
    // Published photos that a worker may take and none has yet: the workers are woken
    // only while there are some.
    int workLeft_ = 0;
    int nextToConsume_ = 0;
    int converting_ = 0;
    std::uint64_t convertingBytes_ = 0;
    qint64 waitingBytes_ = 0;
    std::map<int, ConvertedPhoto> results_;
    std::map<int, std::exception_ptr> thrownBy_;  // passed on in the photo's turn
    bool stop_ = false;

    std::vector<std::jthread> pool_;  // last: joined before the state above goes
};

}  // namespace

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
    ConversionRun(n, threads, cost, convert, consume).run();
}

}  // namespace brovanta
