/*
 * Puts a finished page into a folder held open, first comparing it with the file there; failing to
 * open the replacement gives a notice naming shownName_, while a later failure gives the full path
 * and the file's error.
 */
#include "pagefile.h"

#include <QCoreApplication>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "runmessages.h"

namespace brovanta {

// Only a reference to the folder is kept, so the handle must outlive this object.
PageFile::PageFile(const FolderHandle& folder, QString name, QString shownName)
    : folder_(folder), name_(std::move(name)), shownName_(std::move(shownName)) {}

void PageFile::checkReplaceable() const {
    const EntryKind kind = folder_.kindOf(name_);
    if (kind == EntryKind::Folder || kind == EntryKind::Other) throwNotCreated();
}

void PageFile::write(const QByteArray& bytes) const {
    if (FileHoldsExactly(folder_, name_, bytes)) return;
    FileReplacement file(folder_, name_);
    if (!file.open()) throwNotCreated();
    // A failed write skips commit, so a partly written page is not put in place.
    if (!file.write(bytes) || !file.commit())
        throw Failure(RunMessages::tr("Не удаётся записать %1: %2")
                          .arg(NameForMessage(folder_.filePath(name_)), file.errorString()));
}

Failure FileNotCreated(const QString& shownName) {
    return Failure(QCoreApplication::translate("brovanta::RunMessages", "Ошибка создания файла %1")
                       .arg(shownName),
                   FailureBox::Notice);
}

void PageFile::throwNotCreated() const {
    throw FileNotCreated(shownName_);
}

}  // namespace brovanta
