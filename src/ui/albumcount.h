#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "albumtree.h"

namespace brovanta {

// What the walk of a folder's tree found: the albums a run would make and their photos,
// or why the tree could not be walked.
struct AlbumCount {
    int albums = 0;
    int photos = 0;
    QString failure;  // the walk's message; empty when it got through
};

// Counts the albums and photos of a folder's tree on a thread of its own, so that a large
// tree never holds up the window. Only the latest request is answered: one made while a
// walk goes on waits for it and takes the place of any that waited before it, and a walk
// that a newer request superseded is not reported. Counted comes on the object's thread.
class AlbumCounter : public QObject {
    Q_OBJECT
public:
    // How a tree is counted: WalkAlbumTree, unless a test hands its own.
    using Walk = std::function<AlbumCount(const QString& folder, const AlbumWalk& walk)>;

    explicit AlbumCounter(QObject* parent = nullptr);
    explicit AlbumCounter(Walk walk, QObject* parent = nullptr);
    // Waits for the walk that is going on, if any.
    ~AlbumCounter() override;

    // Counts the tree of `folder` (held) as a run walks it. Call on the object's thread.
    void Count(const QString& folder, const AlbumWalk& walk);

signals:
    void Counted(const brovanta::AlbumCount& count);

private:
    struct Request {
        QString folder;
        AlbumWalk walk;
        quint64 number = 0;
    };

    void Work();

    const Walk walk_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    bool stopping_ = false;
    // The walk going on is no longer wanted: a newer request waits, or the object goes.
    std::atomic<bool> abandoned_{false};
    quint64 latest_ = 0;  // the number of the latest request; the object's thread only
    std::thread worker_;  // started with the first request
};

}  // namespace brovanta
