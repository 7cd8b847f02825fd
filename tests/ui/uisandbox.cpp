#include "uisandbox.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include "Convert_menu1.h"
#include "failure.h"
#include "jpegfixtures.h"

namespace brovanta {

QMessageBox::StandardButton RecordingDesktop::showBox(QWidget* parent, const BoxContent& content) {
    // Boxes of a run come on the GUI thread, carried over from the run's thread.
    if (QThread::currentThread() != qApp->thread()) qFatal("message box off the GUI thread");
    boxes.append(content);
    if (onBox) onBox(content);
    if (realBoxes) return SystemDesktop().showBox(parent, content);
    return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
}

QString RecordingDesktop::openFileName(QWidget*, const QString& title, const QString& filter,
                                       bool mustExist) {
    return AnswerDialog({QStringLiteral("open"), title, filter, QString(), mustExist});
}

QString RecordingDesktop::saveFileName(QWidget*, const QString& title, const QString& filter,
                                       const QString& defaultSuffix) {
    return AnswerDialog({QStringLiteral("save"), title, filter, defaultSuffix, false});
}

QString RecordingDesktop::AnswerDialog(Dialog dialog) {
    dialogs.append(std::move(dialog));
    if (duringDialog) duringDialog();
    return dialogAnswer;
}

const RecordingDesktop::Dialog& RecordingDesktop::lastDialog() const {
    if (dialogs.isEmpty()) qFatal("no file dialog was asked for");
    return dialogs.last();
}

Sandbox::Sandbox() : work_(workDir_.path()), oldCurrent_(QDir::currentPath()) {
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    // Not the place the program would choose itself: a window that looks for the
    // profile anywhere but in its desktop misses it.
    const QDir config(config_.path());
    config.mkpath(QStringLiteral("sandbox"));
    desktop.profilePath = config.filePath(QStringLiteral("sandbox/default.ini"));
    QDir::setCurrent(work_.path());
}

Sandbox::~Sandbox() {
    program.reset();
    QDir::setCurrent(oldCurrent_);
}

Program& Sandbox::Start() {
    program = std::make_unique<Program>(desktop);
    program->CreateWindows();
    return *program;
}

QString Sandbox::MakeFolder(const QString& name) const {
    work_.mkpath(name);
    return QDir(work_.filePath(name)).absolutePath();
}

void WriteJpeg(const QString& path, int width, int height) {
    const QByteArray photo = fixtures::MakePhoto(
        {.width = width, .height = height, .quality = 85, .pattern = fixtures::Pattern::Gradient});
    if (!fixtures::WriteFile(path, photo)) qFatal("cannot write the fixture");
}

void WriteJpegAtName(const QString& folder, const QByteArray& name, int width, int height) {
    const QByteArray photo = fixtures::MakePhoto(
        {.width = width, .height = height, .quality = 85, .pattern = fixtures::Pattern::Gradient});
    if (!WriteBytesAtName(folder, name, photo)) qFatal("cannot write the fixture");
}

void WriteGarbage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the fixture");
    file.write("this is not a JPEG file at all");
}

void SetUpTestApplication(Language language) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) SetUpApplication(*app, language);
}

}  // namespace brovanta
