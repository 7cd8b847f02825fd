#pragma once

#include <QDir>
#include <QStringList>
#include <functional>

#include "thumbnail.h"

namespace brovanta {

// Converts photos (ConvertPhoto) on worker threads while handing the results to
// `consume` one by one in the order of `names`, on the calling thread. Photos being
// decoded are at most `threads`; converted ones waiting for their turn at most
// 4 × `threads`, and beyond the first `threads` of them no more than 256 MiB of
// pictures. A throw from `consume` stops the run: no later photo is handed over, and
// the exception passes on once the workers are gone.
void RunConversions(const QDir& folder, const QStringList& names, int scale, int quality,
                    int threads, const std::function<void(int, ConvertedPhoto&)>& consume);

}  // namespace brovanta
