#include "gallerypage.h"

#include <algorithm>

#include "captiontable.h"
#include "classicpage.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "jpegsize.h"
#include "otherformats.h"
#include "pagefile.h"

namespace brovanta {
namespace {

// The size of the file; none when it is gone.
std::optional<qint64> FileSize(const FolderHandle& folder, const QString& name) {
    const auto facts = folder.regularFile(name);
    if (!facts) return std::nullopt;
    return facts->size;
}

// The caption of the highest entry among 0..last that carries the name: every entry is
// looked at.
std::optional<QString> CaptionOf(const CaptionTable& table, int last, const QString& name) {
    std::optional<QString> caption;
    for (int i = 0; i <= last; ++i)
        if (table.GetEntryName(i) == name) caption = table.GetEntryCaption(i);
    return caption;
}

}  // namespace

std::optional<QSize> ThumbnailSizeForPage(const FolderHandle& thumbs, const QString& thumbnail,
                                          const GallerySettings& settings) {
    if (!settings.LazyLoading || settings.ResizeEnabled) return std::nullopt;
    try {
        return JpegFrameSize(thumbs.readFile(thumbnail));
    } catch (const Failure&) {
        // A thumbnail that can't be read gets no size; the browser finds it.
        return std::nullopt;
    }
}

PageModel GatherPage(const FolderHandle& folder, const FolderHandle* thumbs,
                     const GallerySettings& settings, const QStringList& photoNames,
                     const CaptionTable& table, bool hiDpiThumbnails, const AlbumLinks* albums) {
    const GallerySettings& s = settings;
    PageModel model;
    model.settings = s;
    if (albums) {
        if (albums->linkUp)
            model.up =
                UpLink{QStringLiteral("../") + s.ResultName, DisplayName(albums->parentName)};
        // The sub-albums come before the photos, listed as the photos are: last to first.
        const std::vector<SubAlbum>& below = albums->subAlbums;
        model.albums.reserve(below.size());
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            model.albums.push_back({.link = it->folder + u'/' + s.ResultName,
                                    .name = DisplayName(it->folder),
                                    .photos = it->photos,
                                    .cover = {.folder = it->coverFolder + u'/' + s.ResultDir,
                                              .name = ThumbnailName(it->coverPhoto),
                                              .finer = hiDpiThumbnails,
                                              .size = it->coverSize}});
    }

    std::optional<FolderHandle> webCopies;
    if (thumbs && std::any_of(photoNames.begin(), photoNames.end(), LinksThroughWebCopy))
        webCopies = thumbs->openSubfolder(QString::fromUtf16(kWebCopyFolderName));
    const QString webCopyFolder = s.ResultDir + u'/' + QString::fromUtf16(kWebCopyFolderName);
    // Entries 0..n are searched, as far as the table reaches.
    const int lastCaption = std::min(static_cast<int>(photoNames.size()), table.size() - 1);
    // The page lists the photos last to first.
    model.photos.reserve(photoNames.size());
    for (auto it = photoNames.rbegin(); it != photoNames.rend(); ++it) {
        const QString& photo = *it;
        // A photo that browsers don't show is linked, and its size given, as its JPEG copy.
        const QString thumbnail = ThumbnailName(photo);
        const bool throughCopy = LinksThroughWebCopy(photo);
        PhotoCell cell;
        cell.link = throughCopy ? webCopyFolder + u'/' + thumbnail : photo;
        // Links carry the name's bytes; where the name shows as text, and where captions
        // are looked up, it is the name as people read it.
        cell.name = DisplayName(photo);
        if (s.ShowFileSize) {
            if (!throughCopy)
                cell.fileSize = FileSize(folder, photo);
            else if (webCopies)
                cell.fileSize = FileSize(*webCopies, thumbnail);
        }
        if (s.UseCaptions) cell.caption = CaptionOf(table, lastCaption, cell.name);
        cell.image = {.folder = s.ResultDir,
                      .name = thumbnail,
                      .finer = hiDpiThumbnails,
                      .size = thumbs ? ThumbnailSizeForPage(*thumbs, thumbnail, s) : std::nullopt};
        model.photos.push_back(std::move(cell));
    }
    return model;
}

void WriteGalleryPage(const QDir& folder, const GallerySettings& settings,
                      const QStringList& photoNames, const CaptionsChoice& captions,
                      CaptionTable& table, bool hiDpiThumbnails) {
    const FolderHandle photos = FolderHandle::Open(folder.path());
    const std::optional<FolderHandle> thumbs =
        FolderHandle::TryOpen(folder.filePath(settings.ResultDir));
    WriteGalleryPage(photos, thumbs ? &*thumbs : nullptr, settings, photoNames, captions, table,
                     hiDpiThumbnails);
}

void WriteGalleryPage(const FolderHandle& folder, const FolderHandle* thumbs,
                      const GallerySettings& settings, const QStringList& photoNames,
                      const CaptionsChoice& captions, CaptionTable& table, bool hiDpiThumbnails,
                      const AlbumLinks* albums) {
    const PageFile page(folder, settings.ResultName,
                        albums && !albums->path.isEmpty()
                            ? NameForMessage(albums->path + u'/' + settings.ResultName)
                            : settings.ResultName);
    page.checkReplaceable();
    // The description file is read into the table as it stands: its pairs overwrite
    // entries 1..k, every other entry keeps what it held.
    if (captions.enabled)
        table.LoadDescriptionFile(QDir::isAbsolutePath(captions.descriptionFile)
                                      ? captions.descriptionFile
                                      : folder.filePath(captions.descriptionFile));
    page.write(ClassicPage(
        GatherPage(folder, thumbs, settings, photoNames, table, hiDpiThumbnails, albums)));
}

}  // namespace brovanta
