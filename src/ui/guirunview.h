#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "galleryrun.h"
#include "galleryrunview.h"

namespace brovanta {

class DesktopServices;
class TProgressForm;

// The window program's view of a gallery run: message boxes over the main window (over
// the progress window while it is shown, which stays on top) and the progress window.
// Every call must come on the GUI thread.
class GuiRunView : public GalleryRunView {
public:
    // `topAlbum`: the run's folder's name as people read it, shown for the top album of a
    // run over a tree of albums.
    GuiRunView(DesktopServices& desktop, TProgressForm& progress, QWidget* mainWindow,
               QString topAlbum = {});

    bool ConfirmExistingFolder() override;
    bool ConfirmExistingFolders(int albums) override;
    void BeginProgress(int total) override;
    void ShowCurrentPhoto(const Picture* picture) override;
    QSize PicturePartShown() const override;
    void StepProgress(int done) override;
    void ShowAlbum(const QString& album) override;
    // The links are named in the run's end message (AskViewResult or ShowInfo).
    void NoteLinksNotFollowed(const QStringList& links) override;
    // So are the folders of photos left out in thumbnail folders.
    void NotePhotosInThumbnailFolders(const QStringList& folders) override;
    // And the files left out for their format, by their count and formats, as the command
    // line ends with them.
    void NoteFilesLeftOut(const QStringList& files) override;
    void EndProgress() override;
    void ShowInfo(const QString& caption, const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ShowFailure(const QString& text) override;
    bool AskViewResult() override;
    void OpenDocument(const QString& path) override;

    // Shows what the progress window shows of the photo (TProgressForm::VisiblePart).
    void ShowVisiblePart(const QImage& part);

private:
    QWidget* BoxParent() const;
    // `text` after a line for each link not followed and each folder of photos left out
    // in a thumbnail folder, and one for the files left out for their format, which are
    // then told.
    QString WithLinksNotFollowed(const QString& text);

    DesktopServices& desktop_;
    TProgressForm& progress_;
    QWidget* mainWindow_;
    QString topAlbum_;
    QStringList linksNotFollowed_;
    QStringList photosInThumbnailFolders_;
    QStringList filesLeftOut_;
};

// Runs GenerateGallery on a worker thread while the GUI thread keeps its event loop
// going; the run's calls on `view` are carried to the GUI thread (MarshallingView).
// Questions and messages are waited for and come in the run's order; pictures and
// progress steps are not waited for, so that the photos' conversion never waits for the
// window to paint, and a window slower than the run skips to the latest of them. A
// question or message always comes after the picture and step the run made before it.
// A failure that ends the run is shown with ShowRunFailure, after the last picture and
// step. Must be called on the GUI thread.
RunEnd RunGalleryOffGuiThread(const RunInputs& inputs, CaptionTable& captions, GuiRunView& view,
                              RunSnapshot& snapshot);

}  // namespace brovanta
