#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include "folderhandle.h"
#include "gallerysettings.h"

namespace brovanta {

class CaptionTable;

// The main window's "Делать подписи" box and the description file chosen with it.
struct CaptionsChoice {
    bool enabled = false;
    QString descriptionFile;
};

// Writes the gallery page ResultName into `folder`. Throws Failure when it cannot: a page
// that cannot be created as the notice "Ошибка создания файла <ResultName>"
// (FailureBox::Notice), a failure while loading the description file or writing as any
// other. With `hiDpiThumbnails` each thumbnail is offered with its twice-as-fine one in
// <ResultDir>/2x.
void WriteGalleryPage(const QDir& folder, const GallerySettings& settings,
                      const QStringList& photoNames, const CaptionsChoice& captions,
                      CaptionTable& table, bool hiDpiThumbnails = false);

// The same into the photo folder held open; `thumbs`, the thumbnail folder held open,
// is read for the thumbnails' sizes when the page gives them (null: none are given).
void WriteGalleryPage(const FolderHandle& photos, const FolderHandle* thumbs,
                      const GallerySettings& settings, const QStringList& photoNames,
                      const CaptionsChoice& captions, CaptionTable& table, bool hiDpiThumbnails);

}  // namespace brovanta
