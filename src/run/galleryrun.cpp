#include "galleryrun.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <memory>
#include <thread>

#include "albumtree.h"
#include "captiontable.h"
#include "conversionpipeline.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "galleryfolders.h"
#include "galleryrunview.h"
#include "jpegsize.h"
#include "otherformats.h"
#include "popupscript.h"
#include "runmessages.h"
#include "thumbnailupdate.h"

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
    return std::max(1u, std::thread::hardware_concurrency());
}

// An album while the run makes it: its folders held open, its photos in the page's order
// and the update of their thumbnails.
struct OpenAlbum {
    GalleryFolders folders;
    QStringList names;
    std::vector<PhotoRecord> records;
    // A name that the page could not show as its own text ends the run at that photo:
    // it is never left out without a word.
    QHash<QString, QString> withoutOwnText;
    std::unique_ptr<ThumbnailUpdate> update;  // until its last photo is done
};

// Where an album's cover is, once the album is done: for its parent's page.
struct Cover {
    QString album;  // held, relative to the run's folder
    QString photo;
    std::optional<QSize> size;
};

// One run over a tree of albums (a single folder is a tree of one). The photos of all
// albums are converted as one list, top album first, so that no core waits where one
// album ends and the next starts; the pages are written as their albums are done, the
// albums below before the one above, whose page shows their covers.
class TreeRun {
public:
    TreeRun(const RunInputs& in, const AlbumTree& tree, CaptionTable& captions,
            GalleryRunView& view, qint64 startedNs)
        : in_(in),
          settings_(in.settings),
          tree_(tree),
          captions_(captions),
          view_(view),
          startedNs_(startedNs),
          hiDpi_(settings_.HiDpiThumbnails && in.thumbnailScale > 0),
          manyAlbums_(tree.albums.size() > 1),
          open_(tree.albums.size()),
          covers_(tree.albums.size()) {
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
        snapshot.PhotoNames = open_[0]->names;
        snapshot.PhotoRecords = open_[0]->records;
    }

    PhotoCost cost(int photo) {
        const int a = albumOf(photo);
        if (!open_[a]) start(a, openFolders(a));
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
        view_.StepProgress(photo + 1);
        if (j + 1 == album.names.size()) album.update.reset();
        // The top album's page is the run's last step, after every photo.
        finishAlbums(photo + 1, /*top=*/false);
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
        // The question was asked for the whole tree before anything was written.
        OpenGalleryFolders(OpenAlbumFolder(open_[0]->folders.photos, tree_.albums[a].path),
                           settings_.ResultDir, hiDpi_, ExistingFolder::WriteInto, view_, folders,
                           tree_.albums[a].temporariesSeen);
        return folders;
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
        auto album = std::make_unique<OpenAlbum>();
        album->folders = std::move(folders);
        album->names = tree_.albums[a].photos;
        // Each photo is looked at once, for its time in the page's order and for whether
        // its thumbnail is still up to date.
        QHash<QString, std::optional<FileIdentity>> lookedAt;
        lookedAt.reserve(album->names.size());
        album->records.reserve(album->names.size());
        for (const QString& name : album->names) {
            const auto photo = album->folders.photos.identify(name, /*followLink=*/true);
            lookedAt.insert(name, photo);
            album->records.push_back({name, photo ? photo->modifiedNs / 1000000 : 0});
        }
        OrderPhotos(settings_.SortMode, album->names, album->records);
        std::vector<std::optional<FileIdentity>> photosNow;
        photosNow.reserve(album->names.size());
        for (const QString& name : album->names) photosNow.push_back(lookedAt.value(name));
        album->withoutOwnText = NamesWithoutOwnText(album->names);
        ThumbnailPlan plan{.photos = &album->folders.photos,
                           .recordsFolder = AlbumCanonicalPath(a, album->folders.photos),
                           .thumbs = &album->folders.thumbs,
                           .finer = album->folders.finer ? &*album->folders.finer : nullptr,
                           .thumbFolder = settings_.ResultDir,
                           .finerFolder = {},
                           .webCopies = nullptr,
                           .webCopyFolder = {},
                           .scale = in_.thumbnailScale,
                           .quality = settings_.JpegQuality,
                           .convertAll = settings_.ConvertAll,
                           .showPictures = view_.ShowsPictures(),
                           .pictureShown = view_.PicturePartShown(),
                           .startedNs = startedNs_};
        if (hiDpi_)
            plan.finerFolder = settings_.ResultDir + u'/' + QString::fromUtf16(kFinerFolderName);
        if (std::any_of(album->names.begin(), album->names.end(), LinksThroughWebCopy)) {
            OpenWebCopyFolder(album->folders, settings_.ResultDir);
            plan.webCopies = &*album->folders.webCopies;
            plan.webCopyFolder =
                settings_.ResultDir + u'/' + QString::fromUtf16(kWebCopyFolderName);
        }
        album->update = std::make_unique<ThumbnailUpdate>(plan, album->names, photosNow);
        open_[a] = std::move(album);
    }

    // The album is done: its popup.js and page are written, its cover noted for the page
    // above, and its folders let go.
    void finish(int a) {
        const Album& place = tree_.albums[a];
        // Without a page, an album without photos of its own has nothing to write: no
        // thumbnail folder is made for it.
        if (settings_.NoHtml && place.photos.isEmpty() && !open_[a]) return;
        if (!open_[a]) start(a, openFolders(a));
        OpenAlbum& album = *open_[a];
        // The cover is the first photo a visitor sees: the page lists photos and
        // sub-albums last to first.
        if (!album.names.isEmpty()) {
            covers_[a] = {place.path, album.names.last(), {}};
            if (settings_.LazyLoading && !settings_.ResizeEnabled) {
                try {
                    covers_[a].size = JpegFrameSize(
                        album.folders.thumbs.readFile(ThumbnailName(album.names.last())));
                } catch (const Failure&) {
                    // A cover that can't be read gets no size; the browser finds it.
                }
            }
        } else if (!place.children.empty()) {
            covers_[a] = covers_[place.children.back()];
        }
        if (!settings_.NoHtml) writePage(a, album);
        if (a != 0) open_[a].reset();
    }

    void writePage(int a, OpenAlbum& album) {
        const Album& place = tree_.albums[a];
        if (settings_.UseScript) WritePopupScript(album.folders.thumbs, settings_, place.path);
        if (!manyAlbums_) {
            WriteGalleryPage(album.folders.photos, &album.folders.thumbs, settings_, album.names,
                             in_.captions, captions_, hiDpi_);
            return;
        }
        AlbumLinks links;
        links.path = place.path;
        links.linkUp = a != 0;
        if (a != 0) links.parentName = tree_.albums[place.parent].name;
        for (int child : place.children) {
            const Cover& cover = covers_[child];
            const QString below =
                place.path.isEmpty() ? cover.album : cover.album.mid(place.path.size() + 1);
            links.subAlbums.push_back({tree_.albums[child].name, below, cover.photo,
                                       tree_.albums[child].photosBelow, cover.size});
        }
        if (a == 0) {
            WriteGalleryPage(album.folders.photos, &album.folders.thumbs, settings_, album.names,
                             in_.captions, captions_, hiDpi_, &links);
            return;
        }
        // A sub-album is captioned by a description file of the same name in its own
        // folder, when it has one.
        CaptionsChoice captions;
        const QString file = in_.captions.descriptionFile.section(u'/', -1);
        if (in_.captions.enabled && !file.isEmpty() &&
            album.folders.photos.kindOf(file) == EntryKind::File)
            captions = {true, album.folders.photos.filePath(file)};
        CaptionTable table;
        WriteGalleryPage(album.folders.photos, &album.folders.thumbs, settings_, album.names,
                         captions, table, hiDpi_, &links);
    }

    const RunInputs& in_;
    const GallerySettings& settings_;
    const AlbumTree& tree_;
    CaptionTable& captions_;
    GalleryRunView& view_;
    qint64 startedNs_;
    bool hiDpi_;
    bool manyAlbums_;
    std::vector<int> first_;  // each album's first photo in the run's list; then the count
    std::vector<std::unique_ptr<OpenAlbum>> open_;
    std::vector<Cover> covers_;
    std::vector<int> postOrder_;  // every album after the albums below it
    std::size_t nextToFinish_ = 0;
    QString topCanonical_;  // worked out when the top album starts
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
    if (settings.Albums) {
        top = FolderHandle::Open(in.folder.path());
        tree = WalkAlbumTree(*top, {.photoMask = in.photoMask,
                                    .leftOutMask = in.leftOutMask,
                                    .resultDir = settings.ResultDir,
                                    .sortMode = settings.SortMode,
                                    .topPhotos = in.photoList,
                                    .abandoned = nullptr});
        if (!in.leftOutMask.isEmpty()) view.NoteFilesLeftOut(tree.filesLeftOut);
    }
    GalleryFolders topFolders;
    if (tree.albums.size() > 1) {
        int existing = 0;
        for (const Album& album : tree.albums) {
            const FolderHandle folder = OpenAlbumFolder(*top, album.path);
            CheckResultNames(settings, album.photos);
            CheckThumbnailNames(album.photos);
            if (ThumbnailFolderExists(folder, settings.ResultDir, hiDpi)) ++existing;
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

    TreeRun run(in, tree, captions, view, started);
    view.BeginProgress(run.photoCount());
    run.startTop(std::move(topFolders), snapshot);
    RunConversions(
        run.photoCount(), ThreadCount(threads), [&](int i) { return run.cost(i); },
        [&](int i) { return run.convert(i); },
        [&](int i, ConvertedPhoto& photo) { run.consume(i, photo); });
    run.finishAlbums(run.photoCount(), /*top=*/true);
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
