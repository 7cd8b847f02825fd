#include "program.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>

#include "Convert_menu1.h"
#include "Help.h"
#include "View_window.h"
#include "helpnew.h"
#include "options.h"
#include "podpisform.h"
#include "productinfo.h"
#include "qttranslation.h"
#include "unit2.h"

namespace brovanta {

Program::Program(DesktopServices& desktop) : desktop(desktop) {
    // The profile's folder must exist before the first activation writes the file (there
    // is none without a home folder).
    if (const QString profile = desktop.workingProfilePath(); !profile.isEmpty())
        QDir().mkpath(QFileInfo(profile).absolutePath());
}

Program::~Program() = default;

void Program::CreateWindows() {
    Form1 = std::make_unique<TForm1>(*this);
    TForm1* main = Form1.get();
    ViewForm = new TViewForm(desktop, *main, *main, main);
    OptionsForm = new TOptionsForm(
        settings, [main] { return main->WindowPos(); }, desktop, main);
    helpForm = new ThelpForm(desktop, main);
    ProgressForm = new TProgressForm(main);
    podpis_form = new Tpodpis_form(captions, *main, desktop, main);
    newhelpform = new Tnewhelpform(main);
}

void SetWindowLanguage(QApplication& app, Language language) {
    // The program's texts and Qt's own buttons and dialogs speak one language.
    for (const QString& problem :
         {InstallProgramLanguage(app, language), InstallQtTranslation(app, language)})
        if (!problem.isEmpty()) qWarning("%s", qPrintable(problem));
}

void SetUpApplication(QApplication& app, Language language) {
    QCoreApplication::setApplicationName(kProductName.toString());
    QCoreApplication::setApplicationVersion(kVersion.toString());
    // The desktop matches the windows to the installed menu entry by this name; the icon
    // is built in, so the windows have it in the build folder too.
    QGuiApplication::setDesktopFileName(kDesktopEntryName.toString());
    QIcon icon;
    for (const QString& size :
         QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size, kDesktopEntryName));
    app.setWindowIcon(icon);
    // No application display name: X11 would append it to every window title. Plain
    // message boxes carry the application's title themselves.
    // The windows have fixed sizes and places: one style and one font on every desktop.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    // The places were laid out for a narrow 11-pixel font; a semi-condensed sans with
    // Cyrillic keeps every text inside its control.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStretch(QFont::SemiCondensed);
    app.setFont(font);
    SetWindowLanguage(app, language);
}

}  // namespace brovanta
