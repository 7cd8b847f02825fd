#include "windowprogram.h"

#include <QApplication>
#include <QTimer>

#include "Convert_menu1.h"
#include "productinfo.h"
#include "profile.h"
#include "program.h"
#include "thumbnailrecords.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {

// What the program goes without when the user has no home folder (nor an XDG folder for
// it); empty when it has one.
QString NoHomeNote() {
    const bool noProfile = WorkingProfileLocation().isEmpty();
    const bool noRecords = RecordFileFor(QStringLiteral("/")).isEmpty();
    if (noProfile && noRecords)
        return QCoreApplication::translate(
            "brovanta::WindowProgram",
            "Нет домашней папки (не задан HOME, нет и XDG_CONFIG_HOME, XDG_CACHE_HOME): "
            "настройки взяты по умолчанию и не сохраняются, а миниатюры делаются заново "
            "при каждом запуске.");
    if (noProfile)
        return QCoreApplication::translate(
            "brovanta::WindowProgram",
            "Нет домашней папки (не задан HOME, нет и XDG_CONFIG_HOME): настройки взяты по "
            "умолчанию и не сохраняются.");
    if (noRecords)
        return QCoreApplication::translate(
            "brovanta::WindowProgram",
            "Нет домашней папки (не задан HOME, нет и XDG_CACHE_HOME): миниатюры делаются "
            "заново при каждом запуске.");
    return {};
}

}  // namespace

int RunWindowProgram(int argc, char** argv, bool openFolder) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    SystemDesktop desktop;
    // Said once, when the windows are up.
    if (const QString note = NoHomeNote(); !note.isEmpty())
        QTimer::singleShot(0, &app, [&desktop, note] {
            desktop.showBox(
                QApplication::activeWindow(),
                {QMessageBox::Information, kApplicationTitle.toString(), note, QMessageBox::Ok});
        });
    return RunWindows(app, desktop, openFolder);
}

int RunWindows(QApplication& app, DesktopServices& desktop, bool openFolder,
               const std::function<void(Program&)>& started) {
    Program program(desktop);
    program.CreateWindows();
    TForm1& main = *program.Form1;
    QObject::connect(&main, &TForm1::Closed, &app, &QCoreApplication::quit);
    CentreOnDesktop(&main);
    main.show();
    // After the first showing has read the working profile, as a user's double-click
    // would come; a box about a folder that cannot be listed then has its window.
    if (openFolder) main.OpenFolder(main.CurrentFolder());
    if (started) started(program);
    return app.exec();
}

}  // namespace brovanta
