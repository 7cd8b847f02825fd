#include "guirunview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "failure.h"
#include "folderlisting.h"
#include "imagearea.h"
#include "program.h"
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

namespace {

// Hands every call to the GUI thread's view, in the run's order. Questions and messages
// wait for their answer or for the user; pictures and steps are only queued.
class MarshallingView : public GalleryRunView {
public:
    MarshallingView(GuiRunView& gui, QObject* guiContext) : gui_(gui), context_(guiContext) {}

    bool ConfirmExistingFolder() override {
        return OnGui([&] { return gui_.ConfirmExistingFolder(); });
    }
    void BeginProgress(int total) override {
        OnGui([&] { gui_.BeginProgress(total); });
    }
    void ShowCurrentPhoto(const Picture* picture) override {
        // The picture is only the middle the window shows (PicturePartShown), cut out on
        // the worker that decoded the photo.
        QImage part = picture ? TProgressForm::VisiblePart(*picture) : QImage();
        Queue([this, part] { gui_.ShowVisiblePart(part); });
    }
    QSize PicturePartShown() const override { return gui_.PicturePartShown(); }
    void StepProgress(int done) override {
        Queue([this, done] { gui_.StepProgress(done); });
    }
    void EndProgress() override {
        OnGui([&] { gui_.EndProgress(); });
    }
    void ShowInfo(const QString& caption, const QString& text) override {
        OnGui([&] { gui_.ShowInfo(caption, text); });
    }
    void ShowNotice(const QString& text) override {
        OnGui([&] { gui_.ShowNotice(text); });
    }
    void ShowFailure(const QString& text) override {
        OnGui([&] { gui_.ShowFailure(text); });
    }
    bool AskViewResult() override {
        return OnGui([&] { return gui_.AskViewResult(); });
    }
    void OpenDocument(const QString& path) override {
        OnGui([&] { gui_.OpenDocument(path); });
    }

private:
    // Runs `call` on the GUI thread after everything handed over before it; posted
    // events to one object are delivered in the order they were posted.
    template <typename F>
    void Queue(F&& call) {
        if (QThread::currentThread() == context_->thread())
            call();
        else
            QMetaObject::invokeMethod(context_, std::forward<F>(call), Qt::QueuedConnection);
    }

    template <typename F>
    auto OnGui(F&& call) -> decltype(call()) {
        if (QThread::currentThread() == context_->thread()) return call();
        if constexpr (std::is_void_v<decltype(call())>) {
            QMetaObject::invokeMethod(context_, call, Qt::BlockingQueuedConnection);
        } else {
            decltype(call()) result{};
            QMetaObject::invokeMethod(
                context_, [&] { result = call(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

    GuiRunView& gui_;
    QObject* context_;
};

}  // namespace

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
    // Pictures and steps the run queued last are shown before anything that follows.
    QCoreApplication::sendPostedEvents(&guiContext, QEvent::MetaCall);
    if (failure) view.ShowFailure(*failure);
    return end;
}

}  // namespace brovanta
