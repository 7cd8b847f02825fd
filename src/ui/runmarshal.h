#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>

#include "galleryrunview.h"

namespace brovanta {

class GuiRunView;

// Carries the calls of a run on a worker thread over to the GUI thread's view.
//
// Questions and messages (every call but ShowCurrentPhoto, StepProgress and ShowAlbum)
// wait until the GUI thread has run them. Pictures, steps and albums do not wait: each
// replaces the one before it in a single slot, and at most one wake-up for the slot is posted to
// `guiContext` at a time, so a window slower than the run skips pictures and steps
// instead of piling them up. What the window shows never goes back: the last picture,
// step and album are always shown, and a question or message comes only after the
// picture, step and album the run made before it.
//
// Calls made on the GUI thread itself run at once. `guiContext` lives on the GUI thread
// and outlives this object's posted wake-ups (deleting it drops them).
class MarshallingView : public GalleryRunView {
public:
    MarshallingView(GuiRunView& gui, QObject* guiContext) : gui_(gui), context_(guiContext) {}

    bool ConfirmExistingFolder() override;
    bool ConfirmExistingFolders(int albums) override;
    void BeginProgress(int total) override;
    void ShowCurrentPhoto(const Picture* picture) override;
    QSize PicturePartShown() const override;
    void StepProgress(int done) override;
    void ShowAlbum(const QString& album) override;
    void NoteLinksNotFollowed(const QStringList& links) override;
    void NotePhotosInThumbnailFolders(const QStringList& folders) override;
    void NoteFilesLeftOut(const QStringList& files) override;
    void EndProgress() override;
    void ShowInfo(const QString& caption, const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ShowFailure(const QString& text) override;
    bool AskViewResult() override;
    void OpenDocument(const QString& path) override;

    // Shows the album, picture and step waiting in the slot, if any. GUI thread only.
    void ShowLatest();

private:
    // What the run handed over last and the window has not shown yet.
    struct Latest {
        std::optional<QImage> part;  // a null image when the photo did not decode
        std::optional<int> done;
        std::optional<QString> album;
    };

    template <typename Put>
    void PutLatest(Put&& put);
    // Empties the slot; a posted wake-up taking it also lets the next one be posted.
    Latest Take(bool answersWakeUp);
    void Show(const Latest& latest);
    template <typename F>
    auto OnGui(F&& call) -> decltype(call());

    GuiRunView& gui_;
    QObject* context_;
    std::mutex mutex_;
    Latest latest_;
    // Set when a wake-up is posted, cleared by the GUI thread as that wake-up takes the
    // slot: a run that outpaces the window keeps one posted event, not one per photo.
    std::atomic<bool> wakeUpPosted_{false};
};

}  // namespace brovanta
