/*
 * Shows a gallery run in the window program and drives that run from a worker thread. The view's
 * methods pass questions and messages to the desktop services and progress to the progress window,
 * and gather notes about skipped items until an end message uses them up. RunGalleryOffGuiThread
 * wraps the view so that the worker's calls arrive on the GUI thread, which processes events until
 * the run is done and then joins the worker.
 */
#include "guirunview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QUrl>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "desktopservices.h"
#include "failure.h"
#include "filenames.h"
#include "folderlisting.h"
#include "imagearea.h"
#include "photochoice.h"
#include "runmarshal.h"
#include "unit2.h"

namespace brovanta {

GuiRunView::GuiRunView(DesktopServices& desktop, TProgressForm& progress, QWidget* mainWindow,
                       QString topAlbum)
    : desktop_(desktop),
      progress_(progress),
      mainWindow_(mainWindow),
      topAlbum_(std::move(topAlbum)) {}

// Evaluated anew for each box, because the progress window can appear or go between two of them.
QWidget* GuiRunView::BoxParent() const {
    return progress_.isVisible() ? &progress_ : mainWindow_;
}

bool GuiRunView::ConfirmExistingFolder() {
    const BoxContent content{
        QMessageBox::Warning, QCoreApplication::translate("brovanta::GuiRunView", "Внимание"),
        QCoreApplication::translate("brovanta::GuiRunView",
                                    "Директория с таким именем уже существует!\n\r"
                                    "Произвести в неё запись файлов ?"),
        QMessageBox::Yes | QMessageBox::No};
    // Any answer other than Yes counts as a refusal.
    return desktop_.showBox(BoxParent(), content) == QMessageBox::Yes;
}

// The number stands alone after a colon: the Russian text reads right for any count.
bool GuiRunView::ConfirmExistingFolders(int albums) {
    const BoxContent content{
        QMessageBox::Warning, QCoreApplication::translate("brovanta::GuiRunView", "Внимание"),
        QCoreApplication::translate("brovanta::GuiRunView",
                                    "Папки миниатюр уже существуют в альбомах: %n.\n\r"
                                    "Произвести в них запись файлов ?",
                                    nullptr, albums),
        QMessageBox::Yes | QMessageBox::No};
    return desktop_.showBox(BoxParent(), content) == QMessageBox::Yes;
}

void GuiRunView::BeginProgress(int total) {
    progress_.SetRunning(true);
    progress_.BeginProgress(total);
}

void GuiRunView::ShowCurrentPhoto(const Picture* picture) {
    // A null picture is passed on as an empty image.
    ShowVisiblePart(picture ? TProgressForm::VisiblePart(*picture) : QImage());
}

QSize GuiRunView::PicturePartShown() const {
    return TProgressForm::kShownSize;
}

void GuiRunView::ShowVisiblePart(const QImage& part) {
    progress_.ShowCurrentPhoto(part);
}

void GuiRunView::StepProgress(int done) {
    progress_.StepProgress(done);
}

void GuiRunView::ShowAlbum(const QString& album) {
    progress_.ShowAlbum(album.isEmpty() ? topAlbum_ : album);
}

void GuiRunView::NoteLinksNotFollowed(const QStringList& links) {
    linksNotFollowed_ += links;
}

void GuiRunView::NotePhotosInThumbnailFolders(const QStringList& folders) {
    photosInThumbnailFolders_ += folders;
}

void GuiRunView::NoteFilesLeftOut(const QStringList& files) {
    filesLeftOut_ += files;
}

// Each list is emptied as it is read, so a later box does not repeat the notes. With nothing
// noted, `text` comes back unchanged.
QString GuiRunView::WithLinksNotFollowed(const QString& text) {
    QString lines;
    for (const QString& link : std::exchange(linksNotFollowed_, {}))
        lines += QCoreApplication::translate("brovanta::GuiRunView", "не пройдено: %1").arg(link) +
                 u'\n';
    for (const QString& folder : std::exchange(photosInThumbnailFolders_, {}))
        lines += QCoreApplication::translate("brovanta::GuiRunView",
                                             "не вошли в галерею фото в папке миниатюр: %1")
                     .arg(folder) +
                 u'\n';
    // One line covers all these files: %1 is their number and %2 their formats.
    if (const QStringList leftOut = std::exchange(filesLeftOut_, {}); !leftOut.isEmpty())
        lines += QCoreApplication::translate(
                     "brovanta::GuiRunView",
                     "не вошли в галерею файлы других форматов: %1 (%2); их берёт дополнение "
                     "«Фото в других форматах»")
                     .arg(leftOut.size())
                     .arg(FormatsOf(leftOut)) +
                 u'\n';
    return lines + text;
}

void GuiRunView::EndProgress() {
    progress_.SetRunning(false);
    progress_.EndProgress();
}

void GuiRunView::ShowInfo(const QString& caption, const QString& text) {
    desktop_.showBox(BoxParent(),
                     {QMessageBox::NoIcon, caption, WithLinksNotFollowed(text), QMessageBox::Ok});
}

void GuiRunView::ShowNotice(const QString& text) {
    desktop_.showPlain(BoxParent(), text);
}

void GuiRunView::ShowFailure(const QString& text) {
    desktop_.showFailure(BoxParent(), text);
}

bool GuiRunView::AskViewResult() {
    const BoxContent content{
        QMessageBox::NoIcon,
        QCoreApplication::translate("brovanta::GuiRunView", "Файлы успешно обработаны!"),
        WithLinksNotFollowed(
            QCoreApplication::translate("brovanta::GuiRunView", "\n\rПросмотреть результат ?")),
        QMessageBox::Yes | QMessageBox::No};
    return desktop_.showBox(BoxParent(), content) == QMessageBox::Yes;
}

void GuiRunView::OpenDocument(const QString& path) {
    desktop_.openPage(BoxParent(), LocalFileUrl(path), NameForMessage(path));
}

RunEnd RunGalleryOffGuiThread(const RunInputs& inputs, CaptionTable& captions, GuiRunView& view,
                              RunSnapshot& snapshot) {
    // Lives on the GUI thread, so calls queued to it run there. It must outlast the worker, which
    // posts to it in its last statement; the join below sees to that.
    QObject guiContext;
    // Given to GenerateGallery in place of `view`: the worker must not touch widgets itself, as Qt
    // allows that only on the GUI thread.
    MarshallingView marshalled(view, &guiContext);
    RunEnd end = RunEnd::Finished;
    std::optional<Failure> failure;  // the run's failure, carried over to this thread
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the program, so failures are caught
        // here, kept in `failure` and shown by the GUI thread.
        try {
            end = GenerateGallery(inputs, captions, marshalled, snapshot);
        } catch (const Failure& f) {
            failure = f;
        } catch (const std::exception& e) {
            failure = Failure(QString::fromLocal8Bit(e.what()));
        }
        // Set before the wake-up is posted. The other way round, the GUI thread could handle the
        // wake-up, still find `done` false and wait for an event that may never come.
        done = true;
        QMetaObject::invokeMethod(
            &guiContext, [] {}, Qt::QueuedConnection);  // wakes the GUI
    });
    // Events are processed until the run ends, even while the application is quitting
    // (a nested event loop would then return at once and leave the run's calls waiting).
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Once the worker has ended, `end` and `failure` belong to this thread alone and can be read
    // without a lock.
    worker.join();
    // The picture and step the run handed over last are shown before the failure box
    // and whatever the caller does next.
    QCoreApplication::sendPostedEvents(&guiContext, QEvent::MetaCall);
    marshalled.ShowLatest();
    if (failure) ShowRunFailure(view, *failure);
    return end;
}

}  // namespace brovanta
