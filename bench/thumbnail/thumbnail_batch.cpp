// thumbnail_batch FOLDER OUTDIR SCALE QUALITY THREADS
// Makes the thumbnail of every *.jpg in FOLDER into OUTDIR, on THREADS threads.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "failure.h"
#include "files.h"
#include "thumbnail.h"

using namespace brovanta;

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: thumbnail_batch FOLDER OUTDIR SCALE QUALITY THREADS\n", stderr);
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    const QDir out(QFile::decodeName(argv[2]));
    const int scale = std::atoi(argv[3]);
    const int quality = std::atoi(argv[4]);
    // atoi gives 0 for text that is no number; without the lower bound no thread would start and
    // the program would exit 0 with nothing made.
    const int threads = std::max(1, std::atoi(argv[5]));
    const QStringList photos = ListPhotos(folder, QStringLiteral("*.jpg"));
    std::atomic<int> next{0}, failed{0};
    auto work = [&] {
        // Each fetch of next claims one index, so no two threads take the same photo. Every thread
        // overshoots once before it stops: 3 photos on 2 threads leave next at 5.
        for (int i = next++; i < photos.size(); i = next++) {
            try {
                const DecodedPhoto d =
                    DecodePhoto(ReadWholeFile(folder.filePath(photos[i])), scale);
                const QByteArray thumb =
                    d.picture ? EncodeThumbnail(*d.picture, quality, d.multiScan) : QByteArray();
                WriteThumbnailFile(out.filePath(photos[i]), thumb);
            } catch (const Failure& f) {
                // Caught inside the loop, so that one bad photo costs only its own thumbnail. A
                // Failure that left the thread function would end the whole process.
                std::fprintf(stderr, "%s\n", f.what());
                ++failed;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    // The threads use main's locals by reference, so all must end before it returns.
    for (auto& t : pool) t.join();
    return failed ? 1 : 0;
}
