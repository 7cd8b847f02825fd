/*
 * Turns the windows' requests into message boxes, file dialogs and calls to the desktop. The
 * shared helpers of the base class are built on the virtual showBox and openUrl, so another
 * implementation of those two also receives the reports the helpers make. The system
 * implementation runs its dialogs modally and returns only once the user has answered.
 */
#include "desktopservices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QUrl>

#include "folderbrowser.h"
#include "folderlisting.h"
#include "productinfo.h"
#include "profile.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {

// An empty string stands for both a cancelled dialog and an accepted one without a file, so
// callers have a single case to test.
QString RunFileDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

void DesktopServices::showFailure(QWidget* parent, const QString& message) {
    showBox(parent,
            {QMessageBox::Critical, kApplicationTitle.toString(), message, QMessageBox::Ok});
}

void DesktopServices::showPlain(QWidget* parent, const QString& text) {
    showBox(parent, {QMessageBox::NoIcon, kApplicationTitle.toString(), text, QMessageBox::Ok});
}

void DesktopServices::openPage(QWidget* parent, const QUrl& url, const QString& shownName) {
    // Success is silent; only a false result from openUrl leads to a box.
    if (openUrl(url)) return;
    showFailure(parent, QCoreApplication::translate("brovanta::DesktopServices",
                                                    "Не удалось открыть страницу %1: нет "
                                                    "программы для её просмотра (браузер, "
                                                    "xdg-utils)")
                            .arg(shownName));
}

void DesktopServices::restoreCurrentDirectory(QWidget* parent, const QString& folder) {
    if (SetCurrentDirectory(folder)) return;
    showBox(parent,
            {QMessageBox::Warning, kApplicationTitle.toString(),
             QCoreApplication::translate("brovanta::DesktopServices",
                                         "Типа ошибка ф программе... по причине моей лени делать "
                                         "защиту от дурака!\n\rЧтобы её избежать в дальнейшем "
                                         "просто больше не делайте так как вы сделали!"),
             QMessageBox::Ok});
}

QMessageBox::StandardButton SystemDesktop::showBox(QWidget* parent, const BoxContent& content) {
    QMessageBox box(content.icon, content.caption, content.text, content.buttons, parent);
    KeepNormalState(&box);
    // A box sizes itself to its text; a spacer keeps it wide enough for its caption
    // too, so "Файлы успешно обработаны!" is read whole in the title bar.
    // Title bars use a larger, bold font and carry their buttons: allow for both.
    const int captionWidth = box.fontMetrics().horizontalAdvance(content.caption) * 3 / 2 + 120;
    // The spacer takes a new row under the existing ones and spans all columns. Its height is 0,
    // so it only forces a minimum width: a caption measuring 200 pixels gives 200 * 3 / 2 + 120 =
    // 420. Should the layout not be a grid, the cast yields null and the box keeps its natural
    // width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString SystemDesktop::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                    bool mustExist) {
    // The dialog opens in the program's current directory, so that directory decides what the user
    // sees first.
    QFileDialog dialog(parent, title, QtReachableFolder(CurrentDirectory()), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile makes the dialog refuse a name that is not there; AnyFile returns it, so the
    // caller must be ready for a path with no file behind it.
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return RunFileDialog(dialog);
}

QString SystemDesktop::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, QtReachableFolder(CurrentDirectory()), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Without this option the dialog itself would ask before accepting an existing file, which the
    // interface rules out; the caller gets such a path with no prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // With "ini" as the suffix, a typed "set" comes back as "set.ini", while a name that already
    // has a suffix is left alone.
    dialog.setDefaultSuffix(defaultSuffix);
    return RunFileDialog(dialog);
}

bool SystemDesktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QStringList SystemDesktop::driveRoots() {
    return MountedDriveRoots();
}

QString SystemDesktop::workingProfilePath() {
    return WorkingProfilePath();
}

}  // namespace brovanta
