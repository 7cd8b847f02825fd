#include "conversionpipeline.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "photocost.h"
#include "runmemory.h"

namespace brovanta {

namespace {

qint64 PhotoBytes(const ConvertedPhoto& photo) {
    return (photo.picture ? qint64(photo.picture->rgb.size()) : 0) + photo.jpeg.size() +
           photo.finerJpeg.size();
}

}  // namespace

int nextPhotoToConvert(const std::vector<double>& costs, const std::vector<char>& taken,
                       int firstWaiting, int reach, int nearHead, bool roomForMore) {
    const int n = static_cast<int>(costs.size());
    const int end = std::min(n, firstWaiting + (roomForMore ? reach : std::min(reach, nearHead)));
    int best = -1;
    for (int i = firstWaiting; i < end; ++i)
        if (!taken[i] && (best < 0 || costs[i] > costs[best])) best = i;
    return best;
}

void RunConversions(const QDir& folder, const QStringList& names, int scale, int quality,
                    int threads, const std::function<void(int, ConvertedPhoto&)>& consume) {
    RunConversions(
        static_cast<int>(names.size()), threads,
        [&](int i) { return photoCost(folder.filePath(names[i])); },
        [&](int i) { return ConvertPhoto(folder, names[i], scale, quality); }, consume);
}

void RunConversions(int n, int threads, const std::function<double(int)>& cost,
                    const std::function<ConvertedPhoto(int)>& convert,
                    const std::function<void(int, ConvertedPhoto&)>& consume) {
    keepFreedMemoryForReuse();
    if (threads <= 1) {
        for (int i = 0; i < n; ++i) {
            ConvertedPhoto photo = convert(i);
            consume(i, photo);
        }
        return;
    }

    // Workers may run ahead of the consumer, so that one large photo does not leave a
    // core idle; how far is bounded by a count and by the bytes of the converted
    // pictures waiting for their turn. Within that reach the costliest photo goes first:
    // a long photo started last would leave the other core idle at the end.
    std::vector<double> costs(n);
    for (int i = 0; i < n; ++i) costs[i] = cost(i);
    // A progressive photo of 16 MP takes as long as a dozen plain ones: the look-ahead
    // must let the other workers go on meanwhile.
    const int window = threads * 16;
    // Quarter-size pictures of a whole look-ahead fit in this; larger ones stop sooner,
    // so that the pictures waiting never cost more memory than the decoders themselves.
    constexpr qint64 kWaitingBytesLimit = qint64(64) << 20;
    qint64 waitingBytes = 0;
    std::mutex mutex;
    std::condition_variable ready;  // a result arrived
    std::condition_variable room;   // the consumer took one, or the run stops
    std::map<int, ConvertedPhoto> results;
    std::vector<char> taken(n, 0);
    int takenCount = 0;
    int nextToConsume = 0;
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            int index = -1;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] {
                    if (stop || takenCount >= n) return true;
                    index = nextPhotoToConvert(costs, taken, nextToConsume, window, threads,
                                               waitingBytes < kWaitingBytesLimit);
                    return index >= 0;
                });
                if (stop || takenCount >= n) return;
                taken[index] = 1;
                ++takenCount;
            }
            ConvertedPhoto photo = convert(index);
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
