#pragma once

#include <QString>

class QWidget;

namespace brovanta {

// The file dialogs the windows ask for a name. Tests install their own to answer
// without a user; the program uses Qt's.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // A file to open. An empty title gives the platform's own; `filter` is in Qt's form
    // ("Ini Файлы (*.ini)"). With mustExist false a name that does not exist is taken.
    // Returns the chosen path, or empty when the user cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                 bool mustExist) = 0;

    // A file to save into, never asking before replacing one; `defaultSuffix` (without
    // dot) is appended to a name typed without one. Returns empty on cancel.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix) = 0;
};

// The dialogs in use: Qt's unless a test has installed others.
FileDialogs& CurrentFileDialogs();

// Installs `dialogs` (not owned; it must outlive its use), or Qt's again for nullptr.
void InstallFileDialogs(FileDialogs* dialogs);

// The program's title, the caption of its plain messages and error boxes.
QString ApplicationTitle();

// The error box: stop icon, OK button, the program's title, the failure's message.
void ShowErrorBox(QWidget* parent, const QString& message);

// Puts the current directory back to `folder` after a file dialog; when that is no
// longer possible (the folder has gone) the user is warned.
void RestoreCurrentDirectory(QWidget* parent, const QString& folder);

}  // namespace brovanta
