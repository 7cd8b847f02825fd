#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "gallerysettings.h"

namespace brovanta {

// What one gallery page shows, as the run found it on disk: a renderer makes the page's
// bytes from this alone and touches no disk, so a second page style is a second
// renderer of the same model. Names are held (filenames.h) and paths relative to the
// page's folder, '/' between levels; a renderer escapes them for its links.

// A thumbnail as a cell shows it; photo and album cells show theirs alike.
struct PageImage {
    QString folder;             // the thumbnail folder: ResultDir, or an album's below the page
    QString name;               // the thumbnail's file name
    bool finer = false;         // a twice-as-fine one of the same name in <folder>/2x
    std::optional<QSize> size;  // its own size, when the page gives it and it could be read
};

struct PhotoCell {
    QString link;  // what the cell opens: the photo, or its JPEG copy for one browsers don't show
    QString name;  // the photo's name as people read it
    // The size of what the link opens, when the page shows sizes and the file is there.
    std::optional<qint64> fileSize;
    // The caption that names the photo, when the page shows captions and one does.
    std::optional<QString> caption;
    PageImage image;
};

// A sub-album: its cover links to its page.
struct AlbumCell {
    QString link;    // the album's page
    QString name;    // the album's folder name as people read it
    int photos = 0;  // in the album and below it
    PageImage cover;
};

// The link up to the parent album's page.
struct UpLink {
    QString link;
    QString name;  // the parent album's folder name as people read it
};

struct PageModel {
    GallerySettings settings;       // what shapes the page: texts, rows, borders, links
    std::optional<UpLink> up;       // a sub-album's page links up
    std::vector<AlbumCell> albums;  // in the page's order, before the photos
    std::vector<PhotoCell> photos;  // in the page's order
};

}  // namespace brovanta
