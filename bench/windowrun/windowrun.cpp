// The window program's run as a user starts it, for timing beside the command line: the
// main window opens FOLDER, the scale box is set, "Генерация кода" is pressed, the
// question about an existing thumbnail folder is answered yes and the offer to view the
// page no. Run it offscreen (QT_QPA_PLATFORM=offscreen); it exits 0 when the run ended
// without a failure box.
//
//   windowrun FOLDER [SCALE]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

#include "Convert_menu1.h"
#include "desktopservices.h"
#include "program.h"
#include "runmemory.h"

namespace {

using brovanta::BoxContent;

// Answers every box as the user who wants the gallery made, and remembers failures.
class AnsweringDesktop final : public brovanta::DesktopServices {
public:
    explicit AnsweringDesktop(QString profile) : profile_(std::move(profile)) {}

    QMessageBox::StandardButton showBox(QWidget*, const BoxContent& content) override {
        if (content.icon == QMessageBox::Critical) {
            std::fprintf(stderr, "windowrun: %s\n", content.text.toUtf8().constData());
            failed = true;
        }
        if (content.buttons & QMessageBox::Yes)
            return content.icon == QMessageBox::Warning ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, bool) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool openUrl(const QUrl&) override { return true; }
    QStringList driveRoots() override { return {QStringLiteral("/")}; }
    QString workingProfilePath() override { return profile_; }

    bool failed = false;

private:
    QString profile_;
};

}  // namespace

int main(int argc, char** argv) {
    brovanta::keepFreedMemoryForReuse();  // as the program's main() does
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: windowrun FOLDER [SCALE]\n");
        return 2;
    }
    brovanta::SetUpApplication(app);
    QTemporaryDir config;  // a working profile of defaults, read and written by the windows
    AnsweringDesktop desktop(config.filePath(QStringLiteral("default.ini")));
    brovanta::Program program(desktop);
    program.CreateWindows();
    brovanta::TForm1& form = *program.Form1;
    form.show();
    form.OpenFolder(QDir(args[1]).absolutePath());
    form.ZoomBox->setCurrentIndex(args.size() > 2 ? args[2].toInt() : 2);
    if (!form.GoButton->isEnabled()) {
        std::fprintf(stderr, "windowrun: no photos to convert in %s\n", qPrintable(args[1]));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    form.GoButton->click();  // returns when the run has ended
    std::fprintf(stderr, "windowrun: the run took %.3f s\n", clock.nsecsElapsed() / 1e9);
    return desktop.failed ? 1 : 0;
}
