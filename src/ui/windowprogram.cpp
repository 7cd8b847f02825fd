#include "windowprogram.h"

#include <QApplication>

#include "Convert_menu1.h"
#include "program.h"
#include "windowhelpers.h"

namespace brovanta {

int RunWindowProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    SystemDesktop desktop;
    Program program(desktop);
    program.CreateWindows();
    QObject::connect(program.Form1.get(), &TForm1::Closed, &app, &QCoreApplication::quit);
    CentreOnDesktop(program.Form1.get());
    program.Form1->show();
    return app.exec();
}

}  // namespace brovanta
