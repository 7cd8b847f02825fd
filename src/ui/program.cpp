#include "program.h"

#include <QGridLayout>
#include <QSpacerItem>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>

#include "Convert_menu1.h"
#include "Help.h"
#include "View_window.h"
#include "helpnew.h"
#include "options.h"
#include "podpisform.h"
#include "productinfo.h"
#include "profile.h"
#include "qttranslation.h"
#include "unit2.h"

namespace brovanta {

QMessageBox::StandardButton ExecMessageBox(QWidget* parent, const BoxContent& content) {
    QMessageBox box(content.icon, content.caption, content.text, content.buttons, parent);
    // A box sizes itself to its text; a spacer keeps it wide enough for its caption
    // too, so "Файлы успешно обработаны!" is read whole in the title bar.
    // Title bars use a larger, bold font and carry their buttons: allow for both.
    const int captionWidth = box.fontMetrics().horizontalAdvance(content.caption) * 3 / 2 + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

Program::Program()
    : profilePath(WorkingProfilePath()),
      openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    // The profile's folder must exist before the first activation writes the file.
    QDir().mkpath(QFileInfo(profilePath).absolutePath());
}

Program::~Program() = default;

void Program::CreateWindows() {
    Form1 = std::make_unique<TForm1>(*this);
    TForm1* main = Form1.get();
    ViewForm = new TViewForm(*this, *main, *main, main);
    OptionsForm = new TOptionsForm(
        settings, [main] { return main->WindowPos(); }, main);
    helpForm = new ThelpForm(*this, main);
    ProgressForm = new TProgressForm(main);
    podpis_form = new Tpodpis_form(captions, *main, main);
    newhelpform = new Tnewhelpform(main);
}

void Program::ShowFailure(QWidget* parent, const QString& message) const {
    showBox(parent,
            {QMessageBox::Critical, kApplicationTitle.toString(), message, QMessageBox::Ok});
}

void Program::ShowPlain(QWidget* parent, const QString& text) const {
    showBox(parent, {QMessageBox::NoIcon, kApplicationTitle.toString(), text, QMessageBox::Ok});
}

void SetUpApplication(QApplication& app) {
    QCoreApplication::setApplicationName(kProductName.toString());
    QCoreApplication::setApplicationVersion(kVersion.toString());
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
    // The windows speak Russian, and so must Qt's own buttons and dialogs.
    const QString problem = InstallQtTranslation(app, QLocale(QLocale::Russian, QLocale::Russia));
    if (!problem.isEmpty()) qWarning("%s", qPrintable(problem));
}

}  // namespace brovanta
