#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "folderhandle.h"
#include "gallerysettings.h"
#include "pagemodel.h"

namespace brovanta {

class CaptionTable;

// The main window's "Делать подписи" box and the description file chosen with it.
struct CaptionsChoice {
    bool enabled = false;
    QString descriptionFile;
};

// A sub-album as the page above it shows it.
struct SubAlbum {
    QString folder;       // the sub-album's folder, held, in the page's folder
    QString coverFolder;  // the album holding the cover, held, relative to the page's folder
    QString coverPhoto;   // the cover photo's name, held; its thumbnail is the cover
    int photos = 0;       // in the sub-album and below it
    std::optional<QSize> coverSize;  // the cover thumbnail's size (ThumbnailSizeForPage)
};
struct AlbumLinks {
    // The album's folder, held, relative to the run's folder; empty for the top one. A
    // sub-album's page that can't be created is named by its path from there, since every
    // album's page has the same name.
    QString path;
    bool linkUp = false;              // a link up to the parent album's page, at ../ResultName
    QString parentName;               // the parent album's folder name, held
    std::vector<SubAlbum> subAlbums;  // in the albums' order; listed as photos are
};

// The thumbnail's own size where the page gives it (lazy loading, and the page gives no
// size of its own to every thumbnail); none when it doesn't, or the thumbnail can't be read.
std::optional<QSize> ThumbnailSizeForPage(const FolderHandle& thumbs, const QString& thumbnail,
                                          const GallerySettings& settings);

// The page's model from what is on disk: the photos' cells last to first, each linking
// the photo or its JPEG copy in <ResultDir>/web, with the size of what it links; their
// captions from `table`; the sub-albums' cells, last to first, and the link up. `thumbs`,
// the thumbnail folder held open, is read for the thumbnails' sizes and the web copies
// (null: none are given). Touches no file but to look.
PageModel GatherPage(const FolderHandle& photos, const FolderHandle* thumbs,
                     const GallerySettings& settings, const QStringList& photoNames,
                     const CaptionTable& table, bool hiDpiThumbnails,
                     const AlbumLinks* albums = nullptr);

// Writes the gallery page ResultName into `folder`. Throws Failure when it cannot: a page
// that cannot be created as the notice "Ошибка создания файла <ResultName>"
// (FailureBox::Notice; a sub-album's names <its path>/<ResultName>), a failure while
// loading the description file or writing as any other. With `hiDpiThumbnails` each
// thumbnail is offered with its twice-as-fine one in <ResultDir>/2x.
void WriteGalleryPage(const QDir& folder, const GallerySettings& settings,
                      const QStringList& photoNames, const CaptionsChoice& captions,
                      CaptionTable& table, bool hiDpiThumbnails = false);

// The same into the photo folder held open, with `thumbs` as for GatherPage.
void WriteGalleryPage(const FolderHandle& photos, const FolderHandle* thumbs,
                      const GallerySettings& settings, const QStringList& photoNames,
                      const CaptionsChoice& captions, CaptionTable& table, bool hiDpiThumbnails,
                      const AlbumLinks* albums = nullptr);

}  // namespace brovanta
