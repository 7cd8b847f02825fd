#include "conversionpipeline.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "runmemory.h"

namespace brovanta {

namespace {

qint64 PhotoBytes(const ConvertedPhoto& photo) {
    return (photo.picture ? qint64(photo.picture->rgb.size()) : 0) + photo.jpeg.size();
}

}  // namespace

void RunConversions(const QDir& folder, const QStringList& names, int scale, int quality,
                    int threads, const std::function<void(int, ConvertedPhoto&)>& consume) {
    const int n = static_cast<int>(names.size());
    keepFreedMemoryForReuse();
    if (threads <= 1) {
        for (int i = 0; i < n; ++i) {
            ConvertedPhoto photo = ConvertPhoto(folder, names[i], scale, quality);
            consume(i, photo);
        }
        return;
    }

    // Workers claim photos in order and may run ahead of the consumer, so that one large
    // photo does not leave a core idle; how far is bounded by a count and by the bytes
    // of the converted pictures waiting for their turn.
    const int window = threads * 4;
    constexpr qint64 kWaitingBytesLimit = qint64(256) << 20;
    qint64 waitingBytes = 0;
    std::mutex mutex;
    std::condition_variable ready;  // a result arrived
    std::condition_variable room;   // the consumer took one, or the run stops
    std::map<int, ConvertedPhoto> results;
    int nextToClaim = 0;
    int nextToConsume = 0;
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] {
                    const bool nextNeeded = nextToClaim < nextToConsume + threads;
                    return stop || nextToClaim >= n ||
                           (nextToClaim < nextToConsume + window &&
                            (nextNeeded || waitingBytes < kWaitingBytesLimit));
                });
                if (stop || nextToClaim >= n) return;
                index = nextToClaim++;
            }
            ConvertedPhoto photo = ConvertPhoto(folder, names[index], scale, quality);
            {
                std::lock_guard lock(mutex);
                waitingBytes += PhotoBytes(photo);
                results.emplace(index, std::move(photo));
            }
            ready.notify_all();
        }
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
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return results.count(i) != 0; });
                photo = std::move(results.at(i));
                results.erase(i);
                waitingBytes -= PhotoBytes(photo);
                nextToConsume = i + 1;
            }
            room.notify_all();
            consume(i, photo);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace brovanta
