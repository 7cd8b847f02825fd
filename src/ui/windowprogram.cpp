#include "windowprogram.h"

#include <QApplication>

#include "Convert_menu1.h"
#include "program.h"
#include "windowhelpers.h"

namespace brovanta {

int RunWindowProgram(int argc, char** argv, bool openFolder) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    SystemDesktop desktop;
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
