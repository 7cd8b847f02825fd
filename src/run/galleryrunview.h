#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "failure.h"
#include "picture.h"

namespace brovanta {

// What a gallery run needs from the user interface. The window program shows message
// boxes and the progress window; the command line prints to the terminal.
class GalleryRunView {
public:
    virtual ~GalleryRunView() = default;

    // The thumbnail folder could not be created: write into what is there?
    virtual bool ConfirmExistingFolder() = 0;
    // A run over a tree of albums: `albums` of them (more than none) already have their
    // thumbnail folders; write into all of them? One question for the whole tree.
    virtual bool ConfirmExistingFolders(int albums) {
        (void)albums;
        return ConfirmExistingFolder();
    }
    virtual void BeginProgress(int total) = 0;
    // The photo at the thumbnail scale, before it is encoded; null when nothing decoded.
    virtual void ShowCurrentPhoto(const Picture* picture) = 0;
    // False for a view that shows no pictures: ShowCurrentPhoto gets null for every
    // photo, no picture waits for its turn, and a kept thumbnail is not decoded.
    virtual bool ShowsPictures() const { return true; }
    // The most of a picture the view shows, cut from its middle (MiddleOf); an invalid
    // size for all of it. The run keeps no more of a photo's picture than this while the
    // photo waits for its turn.
    virtual QSize PicturePartShown() const { return {}; }
    virtual void StepProgress(int done) = 0;
    // A run over a tree of albums is now making the album at `album`, a path relative to
    // the run's folder as people read it; empty for the run's folder itself.
    virtual void ShowAlbum(const QString& album) { (void)album; }
    // Links to folders that the run did not follow, each as "name → where it leads",
    // named before the run's end message: the run never leaves one out without a word.
    virtual void NoteLinksNotFollowed(const QStringList& links) { (void)links; }
    // Folders in an album's thumbnail folder (where the run writes, so no album) that hold
    // photos, which are in no album: paths relative to the run's folder as people read
    // them, named before the run's end message as links not followed are.
    virtual void NotePhotosInThumbnailFolders(const QStringList& folders) { (void)folders; }
    // The files a run left out for their format (paths relative to the run's folder, held):
    // the run's folder's (RunInputs::leftOut), or over a tree of albums those of every
    // album, told once the tree is walked; with the extra for other formats off only.
    virtual void NoteFilesLeftOut(const QStringList& files) { (void)files; }
    virtual void EndProgress() = 0;
    virtual void ShowInfo(const QString& caption, const QString& text) = 0;
    virtual void ShowNotice(const QString& text) = 0;
    virtual void ShowFailure(const QString& text) = 0;
    virtual bool AskViewResult() = 0;
    // `path` is absolute.
    virtual void OpenDocument(const QString& path) = 0;
};

// Shows the failure that ended a run, in the box it asks for.
inline void ShowRunFailure(GalleryRunView& view, const Failure& failure) {
    if (failure.box() == FailureBox::Notice)
        view.ShowNotice(failure.message());
    else
        view.ShowFailure(failure.message());
}

}  // namespace brovanta
