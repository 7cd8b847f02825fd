#pragma once

#include <QByteArray>
#include <QString>

#include "failure.h"
#include "folderhandle.h"

namespace brovanta {

// The gallery page's file `name` in the folder held open. `shownName` names it in the
// notice "Ошибка создания файла <shownName>" (FailureBox::Notice) when it can't be made.
// The run's end when a file of the gallery (its page, popup.js) can't be made; `shownName`
// as the user should read it.
Failure FileNotCreated(const QString& shownName);

class PageFile {
public:
    PageFile(const FolderHandle& folder, QString name, QString shownName);

    // A folder or a special file at the name ends the run before anything else is read.
    void checkReplaceable() const;

    // The new page is renamed over the old one when it was made whole, so a full disk
    // never leaves a broken page in place of a good one: a link planted at its name gives
    // way to the page, and nothing is written where it leads. A folder or a device, fifo
    // or socket at the name is never replaced. A page that is already just this is left
    // as it is. Throws Failure when it cannot.
    void write(const QByteArray& bytes) const;

private:
    [[noreturn]] void throwNotCreated() const;

    const FolderHandle& folder_;
    QString name_;
    QString shownName_;
};

}  // namespace brovanta
