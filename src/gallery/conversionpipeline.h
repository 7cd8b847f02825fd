#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "picture.h"

namespace brovanta {

// One photo converted in memory, waiting for its turn to be shown and written.
struct ConvertedPhoto {
    std::optional<Picture> picture;
    QString decodeError;  // an error while decoding; the run goes on
    QByteArray jpeg;      // the thumbnail's bytes; empty when nothing was decoded
    QString fatal;        // a failure that ends the run at this photo
};

// Converts photos on worker threads while handing the results to `consume` one by one
// in the order of `names`, on the calling thread. Photos being decoded are at most
// `threads`; converted ones waiting for their turn at most 4 × `threads`, and beyond
// the first `threads` of them no more than 256 MiB of pictures. `consume` returns false
// to stop; then no later photo is handed over.
void RunConversions(const QDir& folder, const QStringList& names, int scale, int quality,
                    int threads, const std::function<bool(int, ConvertedPhoto&)>& consume);

// Converts one photo in memory: read, decode, encode. Never throws.
ConvertedPhoto ConvertPhoto(const QString& path, int scale, int quality);

}  // namespace brovanta
