#include "galleryrun.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <memory>

#include "albumtree.h"
#include "captiontable.h"
#include "conversionpipeline.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "galleryfolders.h"
#include "gallerypage.h"
#include "galleryrunview.h"
#include "openalbum.h"
#include "otherformats.h"
#include "pagefile.h"
#include "popupscript.h"
#include "runmessages.h"
#include "thumbnailupdate.h"
#include "usablecores.h"

namespace brovanta {
namespace {

bool HasParentStep(const QString& path) {
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts)
        if (part == u"..") return true;
    return false;
}

// Result names come from profiles that anyone can hand over: the page must be a plain
// file name, and the thumbnail folder a folder inside the photo folder, or the run
// would write, or overwrite photos, elsewhere.
void CheckResultNames(const GallerySettings& settings, const QStringList& photos) {
    const QString& dir = settings.ResultDir;
    const QString& page = settings.ResultName;
    const QString cleanDir = QDir::cleanPath(dir);
    if (dir.trimmed().isEmpty() || QDir::isAbsolutePath(dir) || HasParentStep(dir) ||
        cleanDir == u"." || dir.contains(QChar(0)))
        throw Failure(
            RunMessages::tr("Имя папки миниатюр \"%1\" недопустимо: это должна быть папка внутри "
                            "папки фотографий, без \"..\". Измените его в окне настроек.")
                .arg(dir));
    // A thumbnails-only run writes no page, so its name cannot do harm there.
    if (settings.NoHtml) return;
    if (page.trimmed().isEmpty() || page.contains(u'/') || page == u"." || page == u".." ||
        page.contains(QChar(0)))
        throw Failure(
            RunMessages::tr("Имя страницы \"%1\" недопустимо: это должно быть простое имя файла. "
                            "Измените его в окне настроек.")
                .arg(page));
    if (photos.contains(page))
        throw Failure(RunMessages::tr("Имя страницы \"%1\" совпадает с именем фотографии: страница "
                                      "заменила бы её. Измените его в окне настроек.")
                          .arg(page));
}

// A photo in another format has its name with ".jpg" after it as its thumbnail's, which a
// JPEG photo beside it may already have (b.png and b.png.jpg): the two would share one
// thumbnail, and the page would show one photo's for the other's. A name that only just
// fits grows too long for one. Either would end the run halfway; it ends before it starts.
void CheckThumbnailNames(const QStringList& photos) {
    QHash<QString, QString> photoOf;
    for (const QString& photo : photos) {
        const QString thumbnail = ThumbnailName(photo);
        if (DiskName(thumbnail).size() > NAME_MAX)
            throw Failure(RunMessages::tr("Имя фотографии %1 слишком длинное: в имени её "
                                          "миниатюры было бы больше %2 байт. Сократите его.")
                              .arg(NameForMessage(photo))
                              .arg(NAME_MAX));
        const auto it = photoOf.constFind(thumbnail);
        if (it == photoOf.constEnd()) {
            photoOf.insert(thumbnail, photo);
        } else if (*it != photo) {
            throw Failure(
                RunMessages::tr("У фотографий %1 и %2 была бы одна миниатюра %3. "
                                "Переименуйте одну из них.")
                    .arg(NameForMessage(*it), NameForMessage(photo), NameForMessage(thumbnail)));
        }
    }
}

int ThreadCount(int requested) {
    if (requested > 0) return requested;
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("BROVANTA_THREADS", &ok);
    if (ok && fromEnv > 0) return fromEnv;
    // The cores this process may run on, not the machine's: under taskset or a container's
    // limit, more workers than that only take turns.
    return UsableCores();
}

// Files a run holds open beside its albums' folders: the photo each worker reads, and on
// the run's thread a photo looked at for its cost, a folder being opened or listed, a
// thumbnail, record or page being written, what the view holds.
int FilesBesideFolders(int threads) {
    return 2 * threads + 32;
}
// An album being made holds its photo folder, its thumbnail folder, its `2x` and its `web`.
constexpr int kFilesPerOpenAlbum = 4;
// Fewer albums open at once than this would leave cores waiting for folders.
constexpr int kFewestOpenAlbums = 8;

// How many folders a run over a tree may hold open at once.
struct FolderBudget {
    // Every album's folder is held open, with its lock, from before the first write to
    // its page: no run that starts meanwhile can write in an album this one is making.
    bool holdLocks = false;
    // Albums (beside the top one) whose folders are open at once; the run's look-ahead
    // reaches no further.
    int openAlbums = 1;
};

FolderBudget BudgetFor(qint64 fileLimit, std::size_t albums, int threads) {
    // The top album is open all along, and one more album is opened for its page while
    // the others are open.
    const qint64 spare =
        fileLimit - OpenFileCount() - FilesBesideFolders(threads) - 2 * kFilesPerOpenAlbum;
    FolderBudget budget;
    const qint64 locks = static_cast<qint64>(albums);
    budget.holdLocks = locks + qint64(kFilesPerOpenAlbum) * kFewestOpenAlbums <= spare;
    const qint64 left = spare - (budget.holdLocks ? locks : 0);
    budget.openAlbums = static_cast<int>(std::clamp<qint64>(left / kFilesPerOpenAlbum, 1, INT_MAX));
    return budget;
}

// As the page's or popup.js's writer names the file it can't make: by its name in the top
// album, by its path from the run's folder in the albums below.
Failure NotCreated(const QString& album, const QString& inAlbum, const QString& name) {
    return FileNotCreated(album.isEmpty() ? name : NameForMessage(album + u'/' + inAlbum));
}

// What would end the run at a thumbnail's write, looked at before anything is written: a
// folder or a special file at its name is never replaced.
void CheckThumbnailPlaces(const FolderHandle& thumbs, const QStringList& thumbnails) {
    for (const QString& name : thumbnails) {
        const EntryKind kind = thumbs.kindOf(name);
        if (kind != EntryKind::Folder && kind != EntryKind::Other) continue;
        throw Failure(RunMessages::tr("Не удаётся создать миниатюру %1: %2")
                          .arg(NameForMessage(thumbs.filePath(name)),
                               kind == EntryKind::Folder
                                   ? RunMessages::tr("на этом месте папка с тем же именем")
                                   : RunMessages::tr("это не обычный файл")));
    }
}

// Everything of an album that would end a run over the tree once it has begun to write,
// looked at before the first write, so that the run ends with nothing changed anywhere:
// the names of its page and thumbnails, names the page can't show, and what stands at
// the places of its thumbnail folders, thumbnails, page and popup.js. True when its
// thumbnail folder is there already.
bool CheckAlbumBeforeWriting(const FolderHandle& folder, const Album& album,
                             const GallerySettings& settings, bool hiDpi) {
    CheckResultNames(settings, album.photos);
    CheckThumbnailNames(album.photos);
    const QHash<QString, QString> withoutOwnText = NamesWithoutOwnText(album.photos);
    for (const QString& photo : album.photos)
        if (const auto why = withoutOwnText.constFind(photo); why != withoutOwnText.constEnd())
            throw Failure(*why);
    const bool webCopies =
        std::any_of(album.photos.begin(), album.photos.end(), LinksThroughWebCopy);
    const bool page = !settings.NoHtml;
    if (page) {
        const EntryKind kind = folder.kindOf(settings.ResultName);
        if (kind == EntryKind::Folder || kind == EntryKind::Other)
            throw NotCreated(album.path, settings.ResultName, settings.ResultName);
    }
    if (!ThumbnailFolderExists(folder, settings.ResultDir, hiDpi, webCopies)) return false;
    std::optional<FolderHandle> thumbs = folder.openBelow(settings.ResultDir);
    if (!thumbs) return true;  // swapped meanwhile: opening it for the run says why
    if (page && settings.UseScript) {
        const QString script = QStringLiteral("popup.js");
        const EntryKind kind = thumbs->kindOf(script);
        if (kind == EntryKind::Folder || kind == EntryKind::Other)
            throw NotCreated(album.path, QDir::cleanPath(settings.ResultDir) + u'/' + script,
                             script);
    }
    QStringList thumbnails;
    thumbnails.reserve(album.photos.size());
    for (const QString& photo : album.photos) thumbnails << ThumbnailName(photo);
    CheckThumbnailPlaces(*thumbs, thumbnails);
    if (hiDpi)
        if (const auto finer = thumbs->openSubfolder(QString::fromUtf16(kFinerFolderName)))
            CheckThumbnailPlaces(*finer, thumbnails);
    if (webCopies)
        if (const auto web = thumbs->openSubfolder(QString::fromUtf16(kWebCopyFolderName))) {
            QStringList copies;
            for (const QString& photo : album.photos)
                if (LinksThroughWebCopy(photo)) copies << ThumbnailName(photo);
            CheckThumbnailPlaces(*web, copies);
        }
    return true;
}

// One run over a tree of albums (a single folder is a tree of one). The photos of all
// albums are converted as one list, top album first, so that no core waits where one
// album ends and the next starts; the pages are written as their albums are done, the
// albums below before the one above, whose page shows their covers.
class TreeRun {
public:
    // `locks` holds every album's folder with its lock, or is empty when the run can't
    // hold them all; then each album's lock is taken as its folders are opened, and at
    // most `openAlbums` albums beside the top one are open at once.
    TreeRun(const RunInputs& in, const AlbumTree& tree, CaptionTable& captions,
            GalleryRunView& view, qint64 startedNs, std::vector<FolderHandle> locks = {},
            int openAlbums = INT_MAX)
        : in_(in),
          settings_(in.settings),
          tree_(tree),
          captions_(captions),
          view_(view),
          hiDpi_(settings_.HiDpiThumbnails && in.thumbnailScale > 0),
          facts_{.settings = settings_,
                 .thumbnailScale = in.thumbnailScale,
                 .hiDpi = hiDpi_,
                 .view = view,
                 .startedNs = startedNs},
          manyAlbums_(tree.albums.size() > 1),
          open_(tree.albums.size()),
          covers_(tree.albums.size()),
          locks_(std::move(locks)),
          openAlbums_(openAlbums),
          opened_(tree.albums.size(), 0),
          paged_(tree.albums.size(), 0) {
        first_.reserve(tree.albums.size() + 1);
        int photos = 0;
        for (const Album& album : tree.albums) {
            first_.push_back(photos);
            photos += static_cast<int>(album.photos.size());
        }
        first_.push_back(photos);
        postOrder_.reserve(tree.albums.size());
        PostOrder(0);
    }

    bool hiDpi() const { return hiDpi_; }
    int photoCount() const { return first_.back(); }

    // The top album, its folders opened already.
    void startTop(GalleryFolders folders, RunSnapshot& snapshot) {
        start(0, std::move(folders));
        opened_[0] = 1;
        snapshot.PhotoNames = open_[0]->names;
        snapshot.PhotoRecords = open_[0]->records;
    }

    // Nothing while the albums open at once are as many as the run may hold: the photo
    // waits until one of them is done.
    std::optional<PhotoCost> cost(int photo) {
        const int a = albumOf(photo);
        if (!open_[a]) {
            if (a != 0 && openNow_ >= openAlbums_) return std::nullopt;
            start(a, openFolders(a));
        }
        return open_[a]->update->cost(photo - first_[a]);
    }

    ConvertedPhoto convert(int photo) const {
        const int a = albumOf(photo);
        return open_[a]->update->convert(photo - first_[a]);
    }

    void consume(int photo, ConvertedPhoto& converted) {
        const int a = albumOf(photo);
        OpenAlbum& album = *open_[a];
        const int j = photo - first_[a];
        if (j == 0 && manyAlbums_) view_.ShowAlbum(DisplayName(tree_.albums[a].path));
        if (const auto why = album.withoutOwnText.constFind(album.names[j]);
            why != album.withoutOwnText.constEnd())
            throw Failure(*why);
        album.update->finish(j, converted, view_);
        photosDone_ = photo + 1;
        view_.StepProgress(photo + 1);
        const bool last = j + 1 == album.names.size();
        if (last) album.update.reset();
        // The top album's page is the run's last step, after every photo.
        finishAlbums(photo + 1, /*top=*/false);
        // An album whose page waits for the albums below lets go of its folders until
        // then: a deep tree holds no more folders open than a shallow one. (An album
        // finished just now is gone.)
        if (a != 0 && last && open_[a]) closeFolders(a);
    }

    // Writes the pages of the albums done with `photosDone`, in the order they are done.
    void finishAlbums(int photosDone, bool top) {
        while (nextToFinish_ < postOrder_.size()) {
            const int a = postOrder_[nextToFinish_];
            if (first_[tree_.albums[a].subtreeEnd] > photosDone || (a == 0 && !top)) return;
            finish(a);
            ++nextToFinish_;
        }
    }

private:
    void PostOrder(int root) {
        // Without recursion: (album, children done) pairs.
        std::vector<std::pair<int, bool>> stack{{root, false}};
        while (!stack.empty()) {
            auto [a, expanded] = stack.back();
            stack.pop_back();
            if (expanded) {
                postOrder_.push_back(a);
                continue;
            }
            stack.emplace_back(a, true);
            const std::vector<int>& children = tree_.albums[a].children;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.emplace_back(*it, false);
        }
    }

    int albumOf(int photo) const {
        // The last album that starts at or before the photo; those before it without
        // photos of their own start at the same place.
        return static_cast<int>(std::upper_bound(first_.begin(), first_.end() - 1, photo) -
                                first_.begin()) -
               1;
    }

    GalleryFolders openFolders(int a) {
        GalleryFolders folders;
        FolderHandle photos = locks_.empty()
                                  ? OpenAlbumFolder(open_[0]->folders.photos, tree_.albums[a].path)
                                  : locks_[a].duplicate();
        // Its lock was free before the first write; a run started since has it now.
        if (!photos.lockExclusively()) throw lockedSinceTheStart(photos);
        // The question was asked for the whole tree before anything was written.
        OpenGalleryFolders(std::move(photos), settings_.ResultDir, hiDpi_,
                           ExistingFolder::WriteInto, view_, folders,
                           tree_.albums[a].temporariesSeen);
        if (a != 0) ++openNow_;
        opened_[a] = 1;
        return folders;
    }

    void closeFolders(int a) {
        if (!open_[a]->folders.photos.isOpen()) return;
        open_[a]->folders = GalleryFolders{};
        --openNow_;
    }

    // What the run wrote before it met the lock, album by album, for its message.
    Failure lockedSinceTheStart(const FolderHandle& photos) const {
        QStringList pages, thumbnails;
        for (std::size_t a = 0; a < tree_.albums.size(); ++a) {
            const FolderHandle& top = open_[0]->folders.photos;
            const QString& path = tree_.albums[a].path;
            const QString shown = NameForMessage(path.isEmpty() ? top.path() : top.filePath(path));
            if (paged_[a]) pages << shown;
            const int all = first_[a + 1] - first_[a];
            if (!opened_[a]) continue;
            const int done = std::clamp(photosDone_ - first_[a], 0, all);
            thumbnails << (done == all
                               ? shown
                               : RunMessages::tr("%1 (%2 из %3)").arg(shown).arg(done).arg(all));
        }
        const QString none = RunMessages::tr("нет");
        return Failure(
            RunMessages::tr("Галерею папки %1 записывает другой запуск, начатый, когда этот уже "
                            "шёл; запуск остановлен. Записаны миниатюры в альбомах: %2. "
                            "Записаны страницы альбомов: %3. Остальное не изменено.")
                .arg(NameForMessage(photos.path()),
                     thumbnails.isEmpty() ? none : thumbnails.join(QStringLiteral(", ")),
                     pages.isEmpty() ? none : pages.join(QStringLiteral(", "))));
    }

    // An album's folder is reached from the top without a link, so its canonical path is
    // the top's with the album's own path after it.
    // The top album starts first.
    QString AlbumCanonicalPath(int a, const FolderHandle& photos) {
        if (a == 0) topCanonical_ = CanonicalPath(photos.path());
        const QString& path = tree_.albums[a].path;
        if (path.isEmpty() || topCanonical_.isEmpty()) return topCanonical_;
        return topCanonical_.endsWith(u'/') ? topCanonical_ + path : topCanonical_ + u'/' + path;
    }

    void start(int a, GalleryFolders folders) {
        const QString recordsFolder = AlbumCanonicalPath(a, folders.photos);
        open_[a] = StartAlbum(facts_, tree_.albums[a].photos, std::move(folders), recordsFolder);
    }

    // The album is done: its popup.js and page are written, its cover noted for the page
    // above, and its folders let go.
    void finish(int a) {
        const Album& place = tree_.albums[a];
        // Without a page, an album without photos of its own has nothing to write: no
        // thumbnail folder is made for it.
        if (settings_.NoHtml && place.photos.isEmpty() && !open_[a]) return;
        if (!open_[a]) start(a, openFolders(a));
        if (!open_[a]->folders.photos.isOpen()) open_[a]->folders = openFolders(a);
        OpenAlbum& album = *open_[a];
        if (auto cover = CoverOf(settings_, place, album, covers_)) covers_[a] = std::move(*cover);
        if (!settings_.NoHtml) {
            const AlbumLinks links = manyAlbums_ ? LinksOf(tree_, a, covers_) : AlbumLinks{};
            WriteAlbumPage(facts_, album, place.path, manyAlbums_ ? &links : nullptr, in_.captions,
                           captions_);
        }
        paged_[a] = 1;
        if (a == 0) return;
        closeFolders(a);
        // What the page above needs of it is noted; its lock goes with its folder.
        if (!locks_.empty()) locks_[a] = FolderHandle();
        open_[a].reset();
    }

    const RunInputs& in_;
    const GallerySettings& settings_;
    const AlbumTree& tree_;
    CaptionTable& captions_;
    GalleryRunView& view_;
    bool hiDpi_;
    AlbumRunFacts facts_;  // what each album's plan and page are made with
    bool manyAlbums_;
    std::vector<int> first_;  // each album's first photo in the run's list; then the count
    std::vector<std::unique_ptr<OpenAlbum>> open_;
    std::vector<Cover> covers_;
    std::vector<int> postOrder_;  // every album after the albums below it
    std::size_t nextToFinish_ = 0;
    QString topCanonical_;             // worked out when the top album starts
    std::vector<FolderHandle> locks_;  // each album's folder, locked; empty: not held
    int openAlbums_;                   // albums beside the top one open at once, at most
    int openNow_ = 0;                  // albums beside the top one open now
    int photosDone_ = 0;               // photos whose thumbnails are written
    std::vector<char> opened_;         // the album's thumbnail folder is made or opened
    std::vector<char> paged_;          // the album's page (and popup.js) is written
};

}  // namespace

RunEnd GenerateGallery(const RunInputs& in, CaptionTable& captions, GalleryRunView& view,
                       RunSnapshot& snapshot, int threads) {
    const GallerySettings& settings = in.settings;
    CheckResultNames(settings, in.photoList);
    CheckThumbnailNames(in.photoList);
    const qint64 started = FileClockNowNs();
    // Twice-as-fine thumbnails are one scale step finer; at full size there is none.
    const bool hiDpi = settings.HiDpiThumbnails && in.thumbnailScale > 0;

    // The whole tree is walked and every album's folders looked at before anything is
    // written or asked.
    AlbumTree tree;
    std::optional<FolderHandle> top;
    // With the extra for other formats on nothing is left out for its format.
    const bool noteLeftOut = !settings.OtherFormats;
    // A tree holds a folder open for each album: as many as the system lets it.
    std::optional<OpenFileLimitRaised> fileLimit;
    if (settings.Albums) {
        fileLimit.emplace();
        top = FolderHandle::Open(in.folder.path());
        tree = WalkAlbumTree(*top, {.photoMask = in.photoMask,
                                    .leftOutMask = noteLeftOut ? OtherFormatsMask() : QString(),
                                    .resultDir = settings.ResultDir,
                                    .sortMode = settings.SortMode,
                                    .topPhotos = in.photoList,
                                    .abandoned = nullptr});
        if (noteLeftOut) view.NoteFilesLeftOut(tree.filesLeftOut);
    } else if (noteLeftOut) {
        view.NoteFilesLeftOut(in.leftOut);
    }
    GalleryFolders topFolders;
    const int threadCount = ThreadCount(threads);
    std::vector<FolderHandle> locks;
    FolderBudget budget{.holdLocks = false, .openAlbums = INT_MAX};
    if (tree.albums.size() > 1) {
        budget = BudgetFor(fileLimit->limit(), tree.albums.size(), threadCount);
        if (budget.holdLocks) locks.reserve(tree.albums.size());
        int existing = 0;
        for (const Album& album : tree.albums) {
            FolderHandle folder = OpenAlbumFolder(*top, album.path);
            // Every album's lock is met before the first write; held to its page when
            // the run may hold them all, or else taken again as the album is opened.
            if (!folder.lockExclusively()) ThrowLockedByAnother(folder);
            if (CheckAlbumBeforeWriting(folder, album, settings, hiDpi)) ++existing;
            if (budget.holdLocks) locks.push_back(std::move(folder));
        }
        if (existing > 0 && !view.ConfirmExistingFolders(existing)) return RunEnd::FolderDeclined;
        OpenGalleryFolders(std::move(*top), settings.ResultDir, hiDpi, ExistingFolder::WriteInto,
                           view, topFolders, tree.albums.front().temporariesSeen);
    } else {
        if (OpenGalleryFolders(in.folder.path(), settings.ResultDir, hiDpi, view, topFolders) ==
            FoldersOpened::Declined)
            return RunEnd::FolderDeclined;
        // A tree of one album still names the links to folders its walk met.
        QStringList notFollowed = std::move(tree.linksNotFollowed);
        QStringList inThumbnailFolders = std::move(tree.photosInThumbnailFolders);
        tree = SingleAlbum(topFolders.photos, in.photoList);
        tree.linksNotFollowed = std::move(notFollowed);
        tree.photosInThumbnailFolders = std::move(inThumbnailFolders);
    }

    {
        TreeRun run(in, tree, captions, view, started, std::move(locks), budget.openAlbums);
        view.BeginProgress(run.photoCount());
        run.startTop(std::move(topFolders), snapshot);
        RunConversions(
            run.photoCount(), threadCount, [&](int i) { return run.cost(i); },
            [&](int i) { return run.convert(i); },
            [&](int i, ConvertedPhoto& photo) { run.consume(i, photo); });
        run.finishAlbums(run.photoCount(), /*top=*/true);
    }
    // Every folder is let go: programs started from here on get the limit they had.
    fileLimit.reset();
    if (!tree.linksNotFollowed.isEmpty()) view.NoteLinksNotFollowed(tree.linksNotFollowed);
    if (!tree.photosInThumbnailFolders.isEmpty()) {
        QStringList folders;
        for (const QString& folder : tree.photosInThumbnailFolders)
            folders << NameForMessage(folder);
        view.NotePhotosInThumbnailFolders(folders);
    }

    view.EndProgress();
    if (settings.NoHtml) {
        // The run's messages are made here, in the program's language; the windows and
        // the command line show them as they come.
        view.ShowInfo(
            QCoreApplication::translate("brovanta::RunMessages", "Файлы успешно обработаны!"),
            QCoreApplication::translate("brovanta::RunMessages",
                                        "\n\rКонвертирование изображений завершено."));
        return RunEnd::Finished;
    }
    if (view.AskViewResult()) view.OpenDocument(in.folder.absoluteFilePath(settings.ResultName));
    return RunEnd::Finished;
}

}  // namespace brovanta
