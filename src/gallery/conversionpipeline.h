#pragma once

#include <QDir>
#include <QStringList>
#include <functional>
#include <vector>

#include "thumbnail.h"

namespace brovanta {

// Converts photos (ConvertPhoto) on worker threads while handing the results to
// `consume` one by one in the order of `names`, on the calling thread. Photos being
// decoded are at most `threads`; converted ones waiting for their turn at most
// 16 × `threads`, and beyond the first `threads` of them no more than 64 MiB of
// pictures. Within that reach the costliest photos (photoCost) are converted first, so
// that no core idles at the end while a long photo finishes. A throw from `consume`
// stops the run: no later photo is handed over, and the exception passes on once the
// workers are gone.
void RunConversions(const QDir& folder, const QStringList& names, int scale, int quality,
                    int threads, const std::function<void(int, ConvertedPhoto&)>& consume);

// The same for `count` photos of any conversion: `convert(i)` runs on a worker thread,
// `cost(i)` tells how long photo i takes, relative to the others.
void RunConversions(int count, int threads, const std::function<double(int)>& cost,
                    const std::function<ConvertedPhoto(int)>& convert,
                    const std::function<void(int, ConvertedPhoto&)>& consume);

// The photo a free worker takes next: of the photos not yet taken among the `reach`
// from `firstWaiting` (the next the consumer waits for) on, the costliest, the earliest
// of equals; beyond the first `nearHead` of them only while `roomForMore`. -1 when none
// may be taken now.
int nextPhotoToConvert(const std::vector<double>& costs, const std::vector<char>& taken,
                       int firstWaiting, int reach, int nearHead, bool roomForMore);

}  // namespace brovanta
