#include "galleryfolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "failure.h"
#include "filenames.h"
#include "galleryrunview.h"
#include "otherformats.h"
#include "runmessages.h"

namespace brovanta {
namespace {

QString ErrorText(int error) {
    return qt_error_string(error);
}

// A link at a level of the thumbnail folder would have the thumbnails (named as the
// photos are) written wherever it leads: over the photos themselves, a subfolder's
// photos or a folder of the user's elsewhere.
[[noreturn]] void ThrowLink(const QString& resultDir, const FolderHandle& parent,
                            const QString& level) {
    throw Failure(RunMessages::tr("Папка миниатюр \"%1\" — это ссылка: %2 ведёт в %3. "
                                  "Миниатюры записываются только в настоящую папку внутри "
                                  "папки фотографий.")
                      .arg(NameForMessage(resultDir), NameForMessage(parent.filePath(level)),
                           NameForMessage(parent.whereLinkLeads(level))));
}

[[noreturn]] void ThrowFileInTheWay(const QString& path, bool thumbnailFolder) {
    throw Failure((thumbnailFolder
                       ? RunMessages::tr("Не удаётся создать папку миниатюр %1: на её месте файл")
                       : RunMessages::tr("Не удаётся создать папку %1: на её месте файл"))
                      .arg(NameForMessage(path)));
}

// Opens a folder that the checks before found there, or just made: one swapped for a
// link or a file since is refused like one found there.
FolderHandle OpenChecked(const FolderHandle& parent, const QString& level,
                         const QString& resultDir) {
    std::optional<FolderHandle> opened = parent.openSubfolder(level);
    if (opened) return std::move(*opened);
    const int error = errno;
    if (parent.kindOf(level) == EntryKind::Link) ThrowLink(resultDir, parent, level);
    throw Failure(RunMessages::tr("Не удаётся открыть папку миниатюр %1: %2")
                      .arg(NameForMessage(parent.filePath(level)), ErrorText(error)));
}

QStringList Levels(const QString& resultDir) {
    QStringList levels;
    for (const QString& part : resultDir.split(u'/', Qt::SkipEmptyParts))
        if (part != u".") levels << part;
    return levels;
}

// The folder that holds the thumbnail folder's last level, and what stands at that level.
struct LastLevel {
    FolderHandle parent;
    EntryKind kind = EntryKind::Missing;  // Missing or Folder
};

// Looks at every level of the thumbnail folder below `photos`, at its `2x` when `finer`
// and at its `web` when `webCopies`, before anything is made or asked.
LastLevel CheckLevels(const FolderHandle& photos, const QStringList& levels,
                      const QString& resultDir, bool finer, bool webCopies = false) {
    QStringList inner;
    if (finer) inner << QString::fromUtf16(kFinerFolderName);
    if (webCopies) inner << QString::fromUtf16(kWebCopyFolderName);
    if (levels.isEmpty())
        throw Failure(RunMessages::tr("Имя папки миниатюр \"%1\" недопустимо")
                          .arg(NameForMessage(resultDir)));
    FolderHandle parent = photos.duplicate();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QString& level = levels[i];
        const bool last = i + 1 == levels.size();
        const EntryKind kind = parent.kindOf(level);
        switch (kind) {
            case EntryKind::Link:
                ThrowLink(resultDir, parent, level);
            case EntryKind::Folder:
                break;
            case EntryKind::Missing:
                if (last) return {std::move(parent), kind};
                throw Failure(
                    RunMessages::tr("Не удаётся создать папку миниатюр %1: %2")
                        .arg(NameForMessage(photos.filePath(resultDir)), ErrorText(ENOENT)));
            default:
                ThrowFileInTheWay(parent.filePath(level), true);
        }
        if (last && inner.isEmpty()) return {std::move(parent), kind};
        FolderHandle next = OpenChecked(parent, level, resultDir);
        if (last) {
            for (const QString& name : inner) {
                const EntryKind below = next.kindOf(name);
                if (below == EntryKind::Link) ThrowLink(resultDir + u'/' + name, next, name);
                if (below != EntryKind::Missing && below != EntryKind::Folder)
                    ThrowFileInTheWay(next.filePath(name), false);
            }
            return {std::move(parent), kind};
        }
        parent = std::move(next);
    }
    Q_UNREACHABLE();
}

}  // namespace

// A folder of the thumbnail folder's own (`2x`, `web`), made when it isn't there.
static FolderHandle OpenFolderInThumbnails(const FolderHandle& thumbs, const QString& name,
                                           const QString& resultDir) {
    if (!thumbs.makeSubfolder(name) && errno != EEXIST)
        throw Failure(RunMessages::tr("Не удаётся создать папку %1: %2")
                          .arg(NameForMessage(thumbs.filePath(name)), ErrorText(errno)));
    const EntryKind kind = thumbs.kindOf(name);
    if (kind == EntryKind::Link) ThrowLink(resultDir + u'/' + name, thumbs, name);
    if (kind != EntryKind::Folder) ThrowFileInTheWay(thumbs.filePath(name), false);
    return OpenChecked(thumbs, name, resultDir + u'/' + name);
}

void OpenWebCopyFolder(GalleryFolders& folders, const QString& resultDir) {
    if (folders.webCopies) return;
    folders.webCopies =
        OpenFolderInThumbnails(folders.thumbs, QString::fromUtf16(kWebCopyFolderName), resultDir);
    folders.webCopies->removeStrayTemporaries();
}

bool ThumbnailFolderExists(const FolderHandle& photos, const QString& resultDir, bool finer,
                           bool webCopies) {
    const QStringList levels = Levels(resultDir);
    const LastLevel last = CheckLevels(photos, levels, resultDir, finer, webCopies);
    if (last.kind != EntryKind::Missing) return true;
    const FolderHandle& parent = last.parent;
    // One that will have to be made: a folder where it can't be ends the run now, before
    // the albums ahead of it are written.
    if (::faccessat(parent.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EROFS || errno == EPERM))
        throw Failure(
            RunMessages::tr("Не удаётся создать папку миниатюр %1: в папку нельзя записывать")
                .arg(NameForMessage(photos.filePath(resultDir))));
    return false;
}

FoldersOpened OpenGalleryFolders(const QString& photoFolder, const QString& resultDir, bool finer,
                                 GalleryRunView& view, GalleryFolders& folders) {
    return OpenGalleryFolders(FolderHandle::Open(photoFolder), resultDir, finer,
                              ExistingFolder::Ask, view, folders);
}

void ThrowLockedByAnother(const FolderHandle& photos) {
    throw Failure(RunMessages::tr("Галерею папки %1 сейчас записывает другой запуск; "
                                  "ничего не изменено. Повторите, когда он закончится.")
                      .arg(NameForMessage(photos.path())));
}

FoldersOpened OpenGalleryFolders(FolderHandle photos, const QString& resultDir, bool finer,
                                 ExistingFolder existing, GalleryRunView& view,
                                 GalleryFolders& folders, bool sweepPhotos) {
    folders.photos = std::move(photos);
    if (!folders.photos.lockExclusively()) ThrowLockedByAnother(folders.photos);

    const QStringList levels = Levels(resultDir);
    const QString finerName = QString::fromUtf16(kFinerFolderName);
    const LastLevel last = CheckLevels(folders.photos, levels, resultDir, finer);
    const FolderHandle& parent = last.parent;

    const QString& lastLevel = levels.last();
    // A folder already there is opened as it is; one that isn't is made.
    if (last.kind == EntryKind::Missing && parent.makeSubfolder(lastLevel)) {
        folders.thumbs = OpenChecked(parent, lastLevel, resultDir);
    } else if (last.kind == EntryKind::Folder || errno == EEXIST) {
        // Made by someone else meanwhile: looked at again.
        if (last.kind != EntryKind::Folder && parent.kindOf(lastLevel) != EntryKind::Folder) {
            if (parent.kindOf(lastLevel) == EntryKind::Link)
                ThrowLink(resultDir, parent, lastLevel);
            ThrowFileInTheWay(parent.filePath(lastLevel), true);
        }
        if (existing == ExistingFolder::Ask && !view.ConfirmExistingFolder())
            return FoldersOpened::Declined;
        // Opened after the answer: a link swapped in while the question was open is
        // refused here.
        folders.thumbs = OpenChecked(parent, lastLevel, resultDir);
    } else {
        const int error = errno;
        const QString path = NameForMessage(folders.photos.filePath(resultDir));
        if (error == EACCES || error == EROFS || error == EPERM)
            throw Failure(
                RunMessages::tr("Не удаётся создать папку миниатюр %1: в папку нельзя записывать")
                    .arg(path));
        throw Failure(RunMessages::tr("Не удаётся создать папку миниатюр %1: %2")
                          .arg(path, ErrorText(error)));
    }
    // A bind mount may still show the photo folder under the thumbnail folder's name.
    if (folders.thumbs.sameFolderAs(folders.photos))
        throw Failure(RunMessages::tr("Папка миниатюр \"%1\" — это сама папка фотографий: "
                                      "миниатюры заменили бы фотографии.")
                          .arg(NameForMessage(resultDir)));

    if (finer) folders.finer = OpenFolderInThumbnails(folders.thumbs, finerName, resultDir);

    if (sweepPhotos) folders.photos.removeStrayTemporaries();
    folders.thumbs.removeStrayTemporaries();
    if (folders.finer) folders.finer->removeStrayTemporaries();
    return FoldersOpened::Ready;
}

}  // namespace brovanta
