/*
 * Runs folder walks one at a time on a worker thread and hands each result back through the
 * object's event queue. Count and Work share the single waiting request and the abandon flag under
 * the mutex, so a new request both replaces the waiting one and tells the running walk to give up.
 */
#include "albumcount.h"

#include <exception>
#include <utility>

#include "failure.h"
#include "folderhandle.h"

namespace brovanta {

namespace {

// Failures become text here because an exception leaving the worker thread would end the program;
// both counts then stay 0.
AlbumCount CountTree(const QString& folder, const AlbumWalk& walk) {
    AlbumCount count;
    try {
        const AlbumTree tree = WalkAlbumTree(FolderHandle::Open(folder), walk);
        count.albums = static_cast<int>(tree.albums.size());
        count.photos = tree.photoCount();
    } catch (const Failure& failure) {
        count.failure = failure.message();
    } catch (const std::exception& e) {
        count.failure = QString::fromLocal8Bit(e.what());
    }
    return count;
}

}  // namespace

AlbumCounter::AlbumCounter(QObject* parent) : AlbumCounter(CountTree, parent) {}

AlbumCounter::AlbumCounter(Walk walk, QObject* parent) : QObject(parent), walk_(std::move(walk)) {}

AlbumCounter::~AlbumCounter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.reset();
        abandoned_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void AlbumCounter::Count(const QString& folder, const AlbumWalk& walk) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = Request{folder, walk, ++latest_};
        waiting_->walk.abandoned = &abandoned_;
        abandoned_ = true;
    }
    // The request is stored before the thread starts, so its first wait finds it even without the
    // wake-up.
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    wake_.notify_one();
}

void AlbumCounter::Work() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            if (stopping_) return;
            request = std::move(*waiting_);
            waiting_.reset();
            // Cleared under the same lock that takes the request, so the flag Count raised cannot
            // cancel this new walk.
            abandoned_ = false;
        }
        AlbumCount count = walk_(request.folder, request.walk);
        // Posted while this object lives: the destructor waits for this thread, and
        // the object's end drops what is still posted to it.
        QMetaObject::invokeMethod(
            this,
            [this, number = request.number, count = std::move(count)] {
                // If request 2 is made after walk 1 has posted its result, 1 no longer equals
                // latest_ and the result is dropped.
                if (number == latest_) emit Counted(count);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace brovanta
