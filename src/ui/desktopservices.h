#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

namespace brovanta {

// A message box as the program shows it: icon, caption, text and buttons.
struct BoxContent {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Everything the windows ask of the desktop: message boxes, file dialogs, opening a
// page or a folder, the drives, where the working profile lives. The program hands one
// object to every window; tests hand their own, which answers without a user.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Shows a modal box and returns the button pressed.
    virtual QMessageBox::StandardButton showBox(QWidget* parent, const BoxContent& content) = 0;

    // A file to open. An empty title gives the platform's own; `filter` is in Qt's form
    // ("Ini Файлы (*.ini)"). With mustExist false a name that does not exist is taken.
    // Returns the chosen path, or empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                                 bool mustExist) = 0;

    // A file to save into, never asking before replacing one; `defaultSuffix` (without
    // dot) is appended to a name typed without one. Returns empty on cancel.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix) = 0;

    // Opens a page or a folder with the desktop's own program for it; false when the
    // desktop has none to start (no browser, no xdg-open).
    virtual bool openUrl(const QUrl& url) = 0;

    // The roots the drive box offers.
    virtual QStringList driveRoots() = 0;

    // The profile the program reads at start and writes at exit and from Options.
    virtual QString workingProfilePath() = 0;

    // The general error report: stop icon, OK, the application's title.
    void showFailure(QWidget* parent, const QString& message);
    // A plain message: OK, no icon, the application's title.
    void showPlain(QWidget* parent, const QString& text);
    // Opens the page at `url`; when nothing opens it the user is told, the page named by
    // `shownName` (its path, or its address).
    void openPage(QWidget* parent, const QUrl& url, const QString& shownName);
    // Puts the current directory back to `folder` after a file dialog; when that is no
    // longer possible (the folder has gone) the user is warned.
    void restoreCurrentDirectory(QWidget* parent, const QString& folder);
};

// The desktop the program runs on: Qt's boxes and dialogs, the desktop's opener, the
// mounted drives, the profile in the user's configuration folder.
class SystemDesktop final : public DesktopServices {
public:
    QMessageBox::StandardButton showBox(QWidget* parent, const BoxContent& content) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         bool mustExist) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix) override;
    bool openUrl(const QUrl& url) override;
    QStringList driveRoots() override;
    QString workingProfilePath() override;
};

}  // namespace brovanta
