#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "captiontable.h"
#include "folderbrowser.h"
#include "galleryrun.h"
#include "gallerysettings.h"

class QApplication;
class QWidget;

namespace brovanta {

class TForm1;
class TViewForm;
class ThelpForm;
class TProgressForm;
class Tnewhelpform;
class TOptionsForm;
class Tpodpis_form;

// A message box as the program shows it: icon, caption, text and buttons.
struct BoxContent {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Shows a modal QMessageBox built from `content` and returns the button pressed.
QMessageBox::StandardButton ExecMessageBox(QWidget* parent, const BoxContent& content);

// Everything the program holds from start to exit: the windows (created once, hidden)
// and the data they share. Windows are handed this object; none reaches for a global.
struct Program {
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates every window, hidden, the main window first.
    void CreateWindows();

    // The general error report: stop icon, OK, the application's title.
    void ShowFailure(QWidget* parent, const QString& message) const;
    // A plain message: OK, no icon, the application's title.
    void ShowPlain(QWidget* parent, const QString& text) const;

    GallerySettings settings;
    CaptionTable captions;
    QString DescriptionFileName;
    RunSnapshot snapshot;
    QString profilePath;

    // What the program asks of the desktop; tests put their own in place.
    std::function<QMessageBox::StandardButton(QWidget*, const BoxContent&)> showBox =
        ExecMessageBox;
    std::function<void(const QUrl&)> openUrl;
    std::function<QStringList()> driveRoots = MountedDriveRoots;

    std::unique_ptr<TForm1> Form1;
    TViewForm* ViewForm = nullptr;
    TOptionsForm* OptionsForm = nullptr;
    ThelpForm* helpForm = nullptr;
    TProgressForm* ProgressForm = nullptr;
    Tpodpis_form* podpis_form = nullptr;
    Tnewhelpform* newhelpform = nullptr;
};

// Names, title, style and font of the application object.
void SetUpApplication(QApplication& app);

}  // namespace brovanta
