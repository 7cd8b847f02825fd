#include "runmarshal.h"

#include <QThread>
#include <type_traits>
#include <utility>

#include "guirunview.h"
#include "unit2.h"

namespace brovanta {

template <typename Put>
void MarshallingView::PutLatest(Put&& put) {
    {
        std::lock_guard lock(mutex_);
        put(latest_);
    }
    if (QThread::currentThread() == context_->thread()) {
        ShowLatest();
        return;
    }
    // Set after the slot is filled: a wake-up that clears the flag before this either
    // took the new contents already or leaves the flag clear, and then one is posted.
    if (!wakeUpPosted_.exchange(true))
        QMetaObject::invokeMethod(
            context_, [this] { Show(Take(true)); }, Qt::QueuedConnection);
}

// Runs `call` on the GUI thread and waits for it, after the picture and step handed over
// before it are shown. A flush here does not clear the wake-up flag: the posted wake-up
// still comes and finds the slot empty, and never a second one beside it.
template <typename F>
auto MarshallingView::OnGui(F&& call) -> decltype(call()) {
    auto afterLatest = [&] {
        ShowLatest();
        return call();
    };
    if (QThread::currentThread() == context_->thread()) return afterLatest();
    if constexpr (std::is_void_v<decltype(call())>) {
        QMetaObject::invokeMethod(context_, afterLatest, Qt::BlockingQueuedConnection);
    } else {
        decltype(call()) result{};
        QMetaObject::invokeMethod(
            context_, [&] { result = afterLatest(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

bool MarshallingView::ConfirmExistingFolder() {
    return OnGui([&] { return gui_.ConfirmExistingFolder(); });
}

bool MarshallingView::ConfirmExistingFolders(int albums) {
    return OnGui([&] { return gui_.ConfirmExistingFolders(albums); });
}

void MarshallingView::BeginProgress(int total) {
    OnGui([&] { gui_.BeginProgress(total); });
}

void MarshallingView::ShowCurrentPhoto(const Picture* picture) {
    // Only the middle the window shows (PicturePartShown), cut out on the worker that
    // decoded the photo.
    QImage part = picture ? TProgressForm::VisiblePart(*picture) : QImage();
    PutLatest([&](Latest& latest) { latest.part = std::move(part); });
}

QSize MarshallingView::PicturePartShown() const {
    return gui_.PicturePartShown();
}

void MarshallingView::StepProgress(int done) {
    PutLatest([&](Latest& latest) { latest.done = done; });
}

void MarshallingView::ShowAlbum(const QString& album) {
    PutLatest([&](Latest& latest) { latest.album = album; });
}

void MarshallingView::NoteLinksNotFollowed(const QStringList& links) {
    OnGui([&] { gui_.NoteLinksNotFollowed(links); });
}

void MarshallingView::NotePhotosInThumbnailFolders(const QStringList& folders) {
    OnGui([&] { gui_.NotePhotosInThumbnailFolders(folders); });
}

void MarshallingView::NoteFilesLeftOut(const QStringList& files) {
    OnGui([&] { gui_.NoteFilesLeftOut(files); });
}

void MarshallingView::EndProgress() {
    OnGui([&] { gui_.EndProgress(); });
}

void MarshallingView::ShowInfo(const QString& caption, const QString& text) {
    OnGui([&] { gui_.ShowInfo(caption, text); });
}

void MarshallingView::ShowNotice(const QString& text) {
    OnGui([&] { gui_.ShowNotice(text); });
}

void MarshallingView::ShowFailure(const QString& text) {
    OnGui([&] { gui_.ShowFailure(text); });
}

bool MarshallingView::AskViewResult() {
    return OnGui([&] { return gui_.AskViewResult(); });
}

void MarshallingView::OpenDocument(const QString& path) {
    OnGui([&] { gui_.OpenDocument(path); });
}

void MarshallingView::ShowLatest() {
    Show(Take(false));
}

MarshallingView::Latest MarshallingView::Take(bool answersWakeUp) {
    std::lock_guard lock(mutex_);
    // Cleared while the slot is held, so nothing put after this is left unannounced.
    if (answersWakeUp) wakeUpPosted_ = false;
    return std::exchange(latest_, {});
}

void MarshallingView::Show(const Latest& latest) {
    // The album first, as the run names it with its first photo; then the picture, as
    // the run shows a photo before counting it.
    if (latest.album) gui_.ShowAlbum(*latest.album);
    if (latest.part) gui_.ShowVisiblePart(*latest.part);
    if (latest.done) gui_.StepProgress(*latest.done);
}

}  // namespace brovanta
