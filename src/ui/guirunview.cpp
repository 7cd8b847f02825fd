#include "guirunview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QUrl>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "failure.h"
#include "folderlisting.h"
#include "imagearea.h"
#include "program.h"
#include "runmarshal.h"
#include "unit2.h"

namespace brovanta {

GuiRunView::GuiRunView(Program& program, QWidget* mainWindow)
    : program_(program), mainWindow_(mainWindow) {}

QWidget* GuiRunView::BoxParent() const {
    QWidget* progress = program_.ProgressForm;
    return progress && progress->isVisible() ? progress : mainWindow_;
}

bool GuiRunView::ConfirmExistingFolder() {
    const BoxContent content{
        QMessageBox::Warning, QCoreApplication::translate("brovanta::GuiRunView", "Внимание"),
        QCoreApplication::translate("brovanta::GuiRunView",
                                    "Директория с таким именем уже существует!\n\r"
                                    "Произвести в неё запись файлов ?"),
        QMessageBox::Yes | QMessageBox::No};
    return program_.desktop.showBox(BoxParent(), content) == QMessageBox::Yes;
}

void GuiRunView::BeginProgress(int total) {
    program_.ProgressForm->SetRunning(true);
    program_.ProgressForm->BeginProgress(total);
}

void GuiRunView::ShowCurrentPhoto(const Picture* picture) {
    ShowVisiblePart(picture ? TProgressForm::VisiblePart(*picture) : QImage());
}

QSize GuiRunView::PicturePartShown() const {
    return TProgressForm::kShownSize;
}

void GuiRunView::ShowVisiblePart(const QImage& part) {
    program_.ProgressForm->ShowCurrentPhoto(part);
}

void GuiRunView::StepProgress(int done) {
    program_.ProgressForm->StepProgress(done);
}

void GuiRunView::EndProgress() {
    program_.ProgressForm->SetRunning(false);
    program_.ProgressForm->EndProgress();
}

void GuiRunView::ShowInfo(const QString& caption, const QString& text) {
    program_.desktop.showBox(BoxParent(), {QMessageBox::NoIcon, caption, text, QMessageBox::Ok});
}

void GuiRunView::ShowNotice(const QString& text) {
    program_.desktop.showPlain(BoxParent(), text);
}

void GuiRunView::ShowFailure(const QString& text) {
    program_.desktop.showFailure(BoxParent(), text);
}

bool GuiRunView::AskViewResult() {
    const BoxContent content{
        QMessageBox::NoIcon,
        QCoreApplication::translate("brovanta::GuiRunView", "Файлы успешно обработаны!"),
        QCoreApplication::translate("brovanta::GuiRunView", "\n\rПросмотреть результат ?"),
        QMessageBox::Yes | QMessageBox::No};
    return program_.desktop.showBox(BoxParent(), content) == QMessageBox::Yes;
}

void GuiRunView::OpenDocument(const QString& path) {
    program_.desktop.openUrl(LocalFileUrl(path));
}

RunEnd RunGalleryOffGuiThread(const RunInputs& inputs, CaptionTable& captions, GuiRunView& view,
                              RunSnapshot& snapshot) {
    QObject guiContext;
    MarshallingView marshalled(view, &guiContext);
    RunEnd end = RunEnd::Finished;
    std::optional<QString> failure;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            end = GenerateGallery(inputs, captions, marshalled, snapshot);
        } catch (const Failure& f) {
            failure = f.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        done = true;
        QMetaObject::invokeMethod(
            &guiContext, [] {}, Qt::QueuedConnection);  // wakes the GUI
    });
    // Events are processed until the run ends, even while the application is quitting
    // (a nested event loop would then return at once and leave the run's calls waiting).
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    // The picture and step the run handed over last are shown before the failure box
    // and whatever the caller does next.
    QCoreApplication::sendPostedEvents(&guiContext, QEvent::MetaCall);
    marshalled.ShowLatest();
    if (failure) view.ShowFailure(*failure);
    return end;
}

}  // namespace brovanta
