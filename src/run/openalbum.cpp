/*
 * Prepares one album of a run and, once its thumbnails are done, writes its page. StartAlbum fixes
 * the photo order and plans the thumbnails' update, working on folders the album itself owns.
 * CoverOf then picks the photo that stands for the album, and LinksOf hands such covers to the
 * page above. Both read `covers` by the tree's album index, so the albums below must have theirs
 * filled in first.
 */
#include "openalbum.h"

#include <algorithm>

#include "captiontable.h"
#include "filenames.h"
#include "galleryrunview.h"
#include "otherformats.h"
#include "popupscript.h"

namespace brovanta {

std::unique_ptr<OpenAlbum> StartAlbum(const AlbumRunFacts& run, const QStringList& photos,
                                      GalleryFolders folders, const QString& recordsFolder) {
    const GallerySettings& settings = run.settings;
    // The plan below keeps pointers into this album's folders, so the album stays at one heap
    // address for as long as its update lives.
    auto album = std::make_unique<OpenAlbum>();
    album->folders = std::move(folders);
    album->names = photos;
    QHash<QString, std::optional<FileIdentity>> lookedAt;
    lookedAt.reserve(album->names.size());
    album->records.reserve(album->names.size());
    for (const QString& name : album->names) {
        const auto photo = album->folders.photos.identify(name, /*followLink=*/true);
        lookedAt.insert(name, photo);
        // Nanoseconds become the milliseconds a record compares: 1500000000 gives 1500. A photo
        // that can't be identified gets 0, as in TakeRecord.
        album->records.push_back({name, photo ? photo->modifiedNs / 1000000 : 0});
    }
    OrderPhotos(settings.SortMode, album->names, album->records);
    // Sorting by name leaves the records in their old order, so the identities are fetched again
    // by name to run parallel to the sorted names.
    std::vector<std::optional<FileIdentity>> photosNow;
    photosNow.reserve(album->names.size());
    for (const QString& name : album->names) photosNow.push_back(lookedAt.value(name));
    album->withoutOwnText = NamesWithoutOwnText(album->names);
    ThumbnailPlan plan{.photos = &album->folders.photos,
                       .recordsFolder = recordsFolder,
                       .thumbs = &album->folders.thumbs,
                       .finer = album->folders.finer ? &*album->folders.finer : nullptr,
                       .thumbFolder = settings.ResultDir,
                       .finerFolder = {},
                       .webCopies = nullptr,
                       .webCopyFolder = {},
                       .scale = run.thumbnailScale,
                       .quality = settings.JpegQuality,
                       .convertAll = settings.ConvertAll,
                       .showPictures = run.view.ShowsPictures(),
                       .pictureShown = run.view.PicturePartShown(),
                       .startedNs = run.startedNs};
    if (run.hiDpi)
        plan.finerFolder = settings.ResultDir + u'/' + QString::fromUtf16(kFinerFolderName);
    // The web copy folder is opened only when some photo's link needs it, and before its address
    // is taken for the plan.
    if (std::any_of(album->names.begin(), album->names.end(), LinksThroughWebCopy)) {
        OpenWebCopyFolder(album->folders, settings.ResultDir);
        plan.webCopies = &*album->folders.webCopies;
        plan.webCopyFolder = settings.ResultDir + u'/' + QString::fromUtf16(kWebCopyFolderName);
    }
    album->update = std::make_unique<ThumbnailUpdate>(plan, album->names, photosNow);
    return album;
}

std::optional<Cover> CoverOf(const GallerySettings& settings, const Album& place,
                             const OpenAlbum& album, const std::vector<Cover>& covers) {
    if (!album.names.isEmpty())
        return Cover{place.path, album.names.last(),
                     ThumbnailSizeForPage(album.folders.thumbs, ThumbnailName(album.names.last()),
                                          settings)};
    // The child's cover is passed on whole, so its path may lead several levels down.
    if (!place.children.empty()) return covers[place.children.back()];
    return std::nullopt;
}

AlbumLinks LinksOf(const AlbumTree& tree, int a, const std::vector<Cover>& covers) {
    const Album& place = tree.albums[a];
    AlbumLinks links;
    links.path = place.path;
    links.linkUp = a != 0;
    if (a != 0) links.parentName = tree.albums[place.parent].name;
    for (int child : place.children) {
        const Cover& cover = covers[child];
        // Makes the path relative to this album: for "2020" and a cover in "2020/May/Walk",
        // dropping 4 characters and the slash leaves "May/Walk". The top album's path is empty and
        // has no slash to drop.
        const QString below =
            place.path.isEmpty() ? cover.album : cover.album.mid(place.path.size() + 1);
        links.subAlbums.push_back({tree.albums[child].name, below, cover.photo,
                                   tree.albums[child].photosBelow, cover.size});
    }
    return links;
}

void WriteAlbumPage(const AlbumRunFacts& run, const OpenAlbum& album, const QString& path,
                    const AlbumLinks* links, const CaptionsChoice& captions,
                    CaptionTable& topCaptions) {
    const GallerySettings& settings = run.settings;
    const GalleryFolders& folders = album.folders;
    if (settings.UseScript) WritePopupScript(folders.thumbs, settings, path);
    if (!links || path.isEmpty()) {
        WriteGalleryPage(folders.photos, &folders.thumbs, settings, album.names, captions,
                         topCaptions, run.hiDpi, links);
        return;
    }
    CaptionsChoice own;
    // Only the file name of the run's description file counts here: "/a/b/notes.txt" is looked for
    // as "notes.txt" among this album's photos. When it isn't a file there, `own` stays as
    // constructed.
    const QString file = captions.descriptionFile.section(u'/', -1);
    if (captions.enabled && !file.isEmpty() && folders.photos.kindOf(file) == EntryKind::File)
        own = {true, folders.photos.filePath(file)};
    CaptionTable table;
    WriteGalleryPage(folders.photos, &folders.thumbs, settings, album.names, own, table, run.hiDpi,
                     links);
}

}  // namespace brovanta
