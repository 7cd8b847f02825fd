/*
 * Puts Qt's open and save dialogs behind an interface that can be swapped while the program runs,
 * next to the helpers for message boxes. CurrentFileDialogs looks at one file-wide pointer on
 * every call, so a newly installed object answers from the next call on. The Qt dialogs start in
 * the process's current directory, the one RestoreCurrentDirectory sets back.
 */
#include "filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "productinfo.h"

namespace brovanta {

namespace {

class QtFileDialogs final : public FileDialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                         bool mustExist) override {
        QFileDialog dialog(parent, title, QDir::currentPath(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        return Run(dialog);
    }

    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix) override {
        QFileDialog dialog(parent, title, QDir::currentPath(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Without this option Qt would ask before an existing file is replaced, which the
        // interface rules out.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(defaultSuffix);
        return Run(dialog);
    }

private:
    // Blocks until the dialog closes; cancelling and an empty selection both come back as an empty
    // string.
    static QString Run(QFileDialog& dialog) {
        if (dialog.exec() != QDialog::Accepted) return {};
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
};

// Built by the first call that finds nothing installed, then kept to the program's end.
QtFileDialogs& QtDialogs() {
    static QtFileDialogs dialogs;
    return dialogs;
}

FileDialogs* installed = nullptr;

}  // namespace

FileDialogs& CurrentFileDialogs() {
    return installed ? *installed : QtDialogs();
}

void InstallFileDialogs(FileDialogs* dialogs) {
    installed = dialogs;
}

QString ApplicationTitle() {
    return kApplicationTitle.toString();
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, ApplicationTitle(), message);
}

void RestoreCurrentDirectory(QWidget* parent, const QString& folder) {
    if (QDir::setCurrent(folder)) return;
    QMessageBox::warning(parent, ApplicationTitle(),
                         QStringLiteral("Типа ошибка ф программе... по причине моей лени делать "
                                        "защиту от дурака!\n\rЧтобы её избежать в дальнейшем "
                                        "просто больше не делайте так как вы сделали!"));
}

}  // namespace brovanta
