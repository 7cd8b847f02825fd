#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "folderhandle.h"
#include "gallerysettings.h"

namespace brovanta {

class CaptionTable;

// The main window's "Делать подписи" box and the description file chosen with it.
struct CaptionsChoice {
    bool enabled = false;
    QString descriptionFile;
};

// What a page of an album tree shows besides its photos.
struct AlbumCell {
    QString folder;       // the sub-album's folder, held, in the page's folder
    QString coverFolder;  // the album holding the cover, held, relative to the page's folder
    QString coverPhoto;   // the cover photo's name, held; its thumbnail is the cover
    int photos = 0;       // in the sub-album and below it
    std::optional<QSize> coverSize;  // the cover thumbnail's size, when it could be read
};
struct AlbumLinks {
    // The album's folder, held, relative to the run's folder; empty for the top one. A
    // sub-album's page that can't be created is named by its path from there, since every
    // album's page has the same name.
    QString path;
    bool linkUp = false;               // a link up to the parent album's page, at ../ResultName
    QString parentName;                // the parent album's folder name, held
    std::vector<AlbumCell> subAlbums;  // in the albums' order; listed as photos are
};

// Writes the gallery page ResultName into `folder`. Throws Failure when it cannot: a page
// that cannot be created as the notice "Ошибка создания файла <ResultName>"
// (FailureBox::Notice; a sub-album's names <its path>/<ResultName>), a failure while
// loading the description file or writing as any other. With `hiDpiThumbnails` each
// thumbnail is offered with its twice-as-fine one in <ResultDir>/2x.
void WriteGalleryPage(const QDir& folder, const GallerySettings& settings,
                      const QStringList& photoNames, const CaptionsChoice& captions,
                      CaptionTable& table, bool hiDpiThumbnails = false);

// The same into the photo folder held open; `thumbs`, the thumbnail folder held open,
// is read for the thumbnails' sizes when the page gives them (null: none are given).
void WriteGalleryPage(const FolderHandle& photos, const FolderHandle* thumbs,
                      const GallerySettings& settings, const QStringList& photoNames,
                      const CaptionsChoice& captions, CaptionTable& table, bool hiDpiThumbnails,
                      const AlbumLinks* albums = nullptr);

}  // namespace brovanta
