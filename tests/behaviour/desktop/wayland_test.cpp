// The window program on a Wayland compositor, started as a desktop's "Open with" starts
// it: the arguments are this program's own (`wayland_test FOLDER`), read by the command
// line as the program reads them. In the folder, opened at once, it makes a gallery,
// opens and closes the preview, the Options window, the about box and the quick help,
// maximizes each window and makes it full-screen, grabs them to PNG files, and exits 0
// when all went as a user would see it. Run by with_weston.sh. (Not the caption wizard:
// the headless weston has no seat, and Qt 6.4 crashes drawing a text field's cursor
// without one.)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <utility>

#include "Convert_menu1.h"
#include "Help.h"
#include "View_window.h"
#include "commandline.h"
#include "filenames.h"
#include "files.h"
#include "folderlisting.h"
#include "helpnew.h"
#include "options.h"
#include "uisandbox.h"
#include "windowprogram.h"

using namespace brovanta;

namespace {

QStringList problems;

void Expect(bool holds, const QString& what) {
    if (!holds) problems << what;
}

void Grab(QWidget* window, const char* name) {
    const qreal ratio = window->devicePixelRatioF();
    const QString scale = ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio);
    const QString path = QStringLiteral(BROVANTA_SCREENSHOT_DIR "/wayland-%1%2.png")
                             .arg(QString::fromLatin1(name), scale);
    Expect(window->grab().save(path), QStringLiteral("cannot save ") + path);
}

// Qt draws the title bar itself on Wayland, with a maximize button on every window, and
// a program may ask for a full screen: each window, all of fixed size, comes back to its
// own size and the program lives on. (A window that kept its size when maximized was a
// protocol error: weston ended the connection and Qt the program.)
void ComesBackFromLargeStates(QWidget* window, const char* name) {
    QWindow* handle = window->windowHandle();
    if (!handle) {
        problems << QStringLiteral("%1 has no window").arg(QString::fromLatin1(name));
        return;
    }
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"maximized by its title bar's button",
         [&] { handle->setWindowStates(handle->windowStates() ^ Qt::WindowMaximized); }},
        {"maximized by the program", [&] { window->setWindowState(Qt::WindowMaximized); }},
        {"full screen", [&] { window->setWindowState(Qt::WindowFullScreen); }},
    };
    for (const auto& [what, request] : requests) {
        request();
        const bool back = QTest::qWaitFor(
            [&] {
                // Drawn again, as the pointer over its title bar has it drawn: a window
                // at the wrong size for its state dies then.
                window->update();
                return handle->windowStates() == Qt::WindowNoState &&
                       window->windowState() == Qt::WindowNoState &&
                       window->minimumSize() == window->maximumSize() &&
                       window->size() == window->minimumSize() &&
                       handle->maximumSize() == window->maximumSize() &&
                       handle->minimumSize() == window->minimumSize();
            },
            10000);
        Expect(back, QStringLiteral("%1 %2: not back at its own size and state (%3x%4, %5, %6)")
                         .arg(QString::fromLatin1(name), QString::fromLatin1(what))
                         .arg(window->width())
                         .arg(window->height())
                         .arg(int(handle->windowStates()))
                         .arg(int(window->windowState())));
    }
}

// Opens a modal window with `opener`, and once it is up checks it, grabs it and closes it.
void InModal(QDialog* dialog, QAbstractButton* opener, const char* name) {
    bool shown = false;
    QTimer::singleShot(0, dialog, [&] {
        shown = QTest::qWaitForWindowExposed(dialog, 10000);
        ComesBackFromLargeStates(dialog, name);
        Grab(dialog, name);
        dialog->reject();
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    Expect(shown, QStringLiteral("%1 not shown").arg(QString::fromLatin1(name)));
    Expect(!dialog->isVisible(), QStringLiteral("%1 still open").arg(QString::fromLatin1(name)));
}

// What a user does, one step after another; every wait is on a condition.
void Drive(Program& program, const QString& folder) {
    TForm1& main = *program.Form1;
    Expect(QGuiApplication::platformName() == u"wayland",
           QStringLiteral("platform ") + QGuiApplication::platformName());
    Expect(QTest::qWaitForWindowExposed(&main, 10000), QStringLiteral("main window not shown"));
    Expect(main.CurrentFolder() == folder,
           QStringLiteral("started in ") + NameForMessage(main.CurrentFolder()));
    Expect(main.PhotoCount() == 2, QStringLiteral("%1 photos listed").arg(main.PhotoCount()));
    Expect(main.GoButton->isEnabled(), QStringLiteral("\"Генерация кода\" is grey"));
    ComesBackFromLargeStates(&main, "main window");
    Grab(&main, "main");

    // The run's question comes in a real box, on Wayland as on any desktop; it is
    // answered "No" (no look at the page) once it is up.
    auto& desktop = static_cast<RecordingDesktop&>(program.desktop);
    desktop.realBoxes = true;
    desktop.onBox = [](const BoxContent&) {
        QTimer::singleShot(0, [] {
            QMessageBox* box = nullptr;
            Expect(QTest::qWaitFor(
                       [&] {
                           box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           return box && box->windowHandle() && box->windowHandle()->isExposed();
                       },
                       10000),
                   QStringLiteral("the run's box not shown"));
            if (!box) return;
            ComesBackFromLargeStates(box, "the run's box");
            Grab(box, "box");
            if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
        });
    };
    QTest::mouseClick(main.GoButton, Qt::LeftButton);
    // The folder's name is held by its bytes; QFile would look for another name.
    Expect(IsRegularFile(folder + QStringLiteral("/index.html")) &&
               IsRegularFile(folder + QStringLiteral("/lowsrc/a.jpg")),
           QStringLiteral("no gallery written"));
    Expect(desktop.boxes.size() == 1, QStringLiteral("%1 boxes").arg(desktop.boxes.size()));
    Expect(desktop.opened.isEmpty(), QStringLiteral("the page was opened after a \"No\""));

    TViewForm& preview = *program.ViewForm;
    QTest::mouseClick(main.miniview, Qt::LeftButton);
    Expect(QTest::qWaitForWindowExposed(&preview, 10000), QStringLiteral("preview not shown"));
    Expect(QTest::qWaitFor([&] { return !preview.PictureImage().isNull(); }, 5000),
           QStringLiteral("preview without its picture"));
    ComesBackFromLargeStates(&preview, "preview");
    Grab(&preview, "preview");
    QTest::mouseClick(main.miniview, Qt::LeftButton);
    Expect(QTest::qWaitFor([&] { return !preview.isVisible(); }, 5000),
           QStringLiteral("preview still open"));

    TOptionsForm& options = *program.OptionsForm;
    bool optionsShown = false;
    QTimer::singleShot(0, &options, [&] {
        optionsShown = QTest::qWaitForWindowExposed(&options, 10000);
        ComesBackFromLargeStates(&options, "Options window");
        Grab(&options, "options");
        options.findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click();
    });
    QTest::mouseClick(main.OptionsButton, Qt::LeftButton);
    Expect(optionsShown, QStringLiteral("Options window not shown"));
    Expect(!options.isVisible(), QStringLiteral("Options window still open"));

    InModal(program.helpForm, main.SpeedButton1, "about");
    InModal(program.newhelpform, main.SpeedButton3, "quickhelp");
    main.close();
}

// The window program as RunWindowProgram starts it, with a desktop that answers boxes.
int DrivenWindows(int argc, char** argv, bool openFolder) {
    QApplication app(argc, argv);
    SetUpApplication(app, Language::Russian);
    RecordingDesktop desktop;
    desktop.profilePath =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brovanta/default.ini");
    Expect(openFolder, QStringLiteral("a folder alone does not open it"));
    const QString folder = CurrentDirectory();
    const int status = RunWindows(app, desktop, openFolder, [&](Program& program) {
        QTimer::singleShot(0, [&program, folder] { Drive(program, folder); });
    });
    QFile profile(desktop.profilePath);
    const QByteArray written = profile.open(QIODevice::ReadOnly) ? profile.readAll() : QByteArray();
    Expect(!written.isEmpty(), QStringLiteral("working profile not written"));
    // Wayland gives no place: the screen's corner, not the frame's place off the screen.
    Expect(written.contains("MainWindowXPos=0\r\n") && written.contains("MainWindowYPos=0\r\n"),
           QStringLiteral("the main window's place recorded off the screen"));
    for (const QString& problem : problems)
        std::fprintf(stderr, "FAIL %s\n", problem.toUtf8().constData());
    return problems.isEmpty() ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return RunCommandLine(argc, argv, &DrivenWindows);
}
