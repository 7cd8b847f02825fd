#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "albumtree.h"
#include "galleryfolders.h"
#include "gallerypage.h"
#include "ordering.h"
#include "thumbnailupdate.h"

namespace brovanta {

class CaptionTable;
class GalleryRunView;

// One album's part of a run, apart from when the run does it: the plan of its thumbnails
// and its page. The tree's run decides which album is opened, converted and paged when.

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

// What holds for every album of a run.
struct AlbumRunFacts {
    const GallerySettings& settings;
    int thumbnailScale = 2;
    bool hiDpi = false;  // twice-as-fine thumbnails are made
    const GalleryRunView& view;
    qint64 startedNs = 0;  // when the run started, by the clock that stamps files
};

// The album with its folders opened: each photo looked at once, for its time in the
// page's order and for whether its thumbnail is still up to date, and its thumbnails'
// update planned. `recordsFolder` is the album's canonical path, which names its records.
std::unique_ptr<OpenAlbum> StartAlbum(const AlbumRunFacts& run, const QStringList& photos,
                                      GalleryFolders folders, const QString& recordsFolder);

// Where an album's cover is, once the album is done: for its parent's page.
struct Cover {
    QString album;  // held, relative to the run's folder
    QString photo;
    std::optional<QSize> size;  // its thumbnail's, where the page gives it
};

// The album's cover: the first photo a visitor sees, as the page lists photos and
// sub-albums last to first; without photos of its own, its last sub-album's. None
// without either.
std::optional<Cover> CoverOf(const GallerySettings& settings, const Album& place,
                             const OpenAlbum& album, const std::vector<Cover>& covers);

// What the page of album `a` of the tree links besides its photos: the page above, and
// the albums below by their covers.
AlbumLinks LinksOf(const AlbumTree& tree, int a, const std::vector<Cover>& covers);

// Writes the album's popup.js and page. `links` is null for a run over one folder. The
// top album is captioned as the run was asked; a sub-album by a description file of the
// same name in its own folder, when it has one, into a table of its own.
void WriteAlbumPage(const AlbumRunFacts& run, const OpenAlbum& album, const QString& path,
                    const AlbumLinks* links, const CaptionsChoice& captions,
                    CaptionTable& topCaptions);

}  // namespace brovanta
