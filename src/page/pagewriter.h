#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include "folderhandle.h"
#include "gallerysettings.h"

namespace brovanta {

class CaptionTable;
class GalleryRunView;

// The main window's "Делать подписи" box and the description file chosen with it.
struct CaptionsChoice {
    bool enabled = false;
    QString descriptionFile;
};

// Writes the gallery page ResultName into `folder`. Returns false after showing the
// notice when the page cannot be created; a failure while loading the description
// file or writing is thrown as Failure. With `hiDpiThumbnails` each thumbnail is offered
// with its twice-as-fine one in <ResultDir>/2x.
bool WriteGalleryPage(const QDir& folder, const GallerySettings& settings,
                      const QStringList& photoNames, const CaptionsChoice& captions,
                      CaptionTable& table, GalleryRunView& view, bool hiDpiThumbnails = false);

// The same into the photo folder held open; `thumbs`, the thumbnail folder held open,
// is read for the thumbnails' sizes when the page gives them (null: none are given).
bool WriteGalleryPage(const FolderHandle& photos, const FolderHandle* thumbs,
                      const GallerySettings& settings, const QStringList& photoNames,
                      const CaptionsChoice& captions, CaptionTable& table, GalleryRunView& view,
                      bool hiDpiThumbnails);

}  // namespace brovanta
