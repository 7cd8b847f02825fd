/*
 * Stands in for the user and the desktop in window tests and makes the files those tests open. A
 * sandbox moves the process into a temporary folder, starts the program on a recording desktop,
 * and on destruction ends the program and returns to the old folder. Boxes and file dialogs the
 * program asks for land in that desktop, which logs the request, runs the test's callback and then
 * gives the prepared answer. The fixture writers stop the test program with qFatal on failure
 * instead of returning an error.
 */
#include "uisandbox.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "Convert_menu1.h"
#include "failure.h"
#include "jpegfixtures.h"

namespace brovanta {

QMessageBox::StandardButton RecordingDesktop::showBox(QWidget* parent, const BoxContent& content) {
    // Boxes of a run come on the GUI thread, carried over from the run's thread.
    if (QThread::currentThread() != qApp->thread()) qFatal("message box off the GUI thread");
    // Logged before `onBox` runs, so the callback finds this box last in `boxes`.
    boxes.append(content);
    if (onBox) onBox(content);
    // A real box leaves `answers` untouched.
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
    // The answer is read after the callback, so `duringDialog` can still change `dialogAnswer`.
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
    // The program goes first: `config_` and `workDir_` are declared after it and would otherwise
    // be removed while its windows still exist.
    program.reset();
    QDir::setCurrent(oldCurrent_);
}

Program& Sandbox::Start() {
    // On a second call the new program is built before the old one is destroyed.
    program = std::make_unique<Program>(desktop);
    program->CreateWindows();
    return *program;
}

QString Sandbox::MakeFolder(const QString& name) const {
    work_.mkpath(name);
    return QDir(work_.filePath(name)).absolutePath();
}

void Sandbox::TurnOnExtra(const char* key) const {
    QFile profile(desktop.profilePath);
    if (!profile.open(QIODevice::Append)) qFatal("cannot write the profile");
    // Appended behind what the profile holds, with a section header of its own at each call.
    profile.write(QByteArray("[Brovanta extras]\r\n") + key + "=1\r\n");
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

namespace {
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    // Red grows with x and green with y, in whole numbers below 255: at width 320 the last column
    // has 255 * 319 / 320 = 254.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(255 * x / width, 255 * y / height, 128));
    return image;
}
}  // namespace

void WritePng(const QString& path, int width, int height) {
    if (!Gradient(width, height).save(path, "PNG")) qFatal("cannot write the fixture");
}

void WriteHeic(const QString& path, int width, int height) {
    QTemporaryDir scratch;
    const QString png = scratch.filePath(QStringLiteral("for-heic.png"));
    WritePng(png, width, height);
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"),
                  {QStringLiteral("-q"), QStringLiteral("80"), QStringLiteral("-o"), path, png});
    // waitForFinished also returns false when heif-enc could not be started or takes longer than a
    // minute.
    if (!encoder.waitForFinished(60000) || encoder.exitStatus() != QProcess::NormalExit ||
        encoder.exitCode() != 0 || !QFile::exists(path))
        qFatal("heif-enc could not make the fixture: %s",
               encoder.readAllStandardError().constData());
}

void SetUpTestApplication(Language language) {
    // Without a QApplication there is nothing to prepare, and the call does nothing.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) SetUpApplication(*app, language);
}

}  // namespace brovanta
