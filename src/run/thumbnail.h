#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <optional>

#include "files.h"
#include "picture.h"

namespace brovanta {

class GalleryRunView;

// The result of decoding a photo at a reduced scale.
struct DecodedPhoto {
    std::optional<Picture> picture;  // none when decoding failed before the first row
    QString decodeError;             // "JPEG error #N" of an error while decoding, or empty
    bool multiScan = false;          // the photo has more than one scan (progressive)
};

// Decodes a JPEG held in memory at 1/2^scale (scale 0..3) with the thumbnail's decoder
// settings, turned upright by its EXIF orientation. Throws Failure for an error that
// ends a run: a header that is not JPEG ("JPEG error #53"), an empty input at a reduced
// scale ("JPEG error #42"), a picture too large for memory, too many scans.
// Thread-safe: no state is shared between calls.
DecodedPhoto DecodePhoto(const QByteArray& jpeg, int scale);

// Encodes a picture as the thumbnail JPEG: 3 components, float DCT, quality with
// baseline tables, progressive when asked, no markers beyond JFIF. Thread-safe.
QByteArray EncodeThumbnail(const Picture& picture, int quality, bool progressive);

// One photo converted in memory: its decoded picture and the thumbnail's bytes,
// waiting for their turn to be shown and written.
struct ConvertedPhoto : DecodedPhoto {
    QByteArray jpeg;  // the thumbnail's bytes; empty when nothing was decoded
    QString fatal;    // a failure that ends the run at this photo
    // The thumbnail on disk is up to date and stays: `jpeg` is empty, nothing is written,
    // and `picture` is that thumbnail, for showing.
    bool kept = false;
    // The twice-as-fine thumbnail, when the run makes one; likewise kept or converted.
    QByteArray finerJpeg;
    bool finerKept = false;
    bool finerDecodeError = false;
    // The photo as it was before it was read, for the record of what it was made from.
    std::optional<FileIdentity> photoBefore;
};

// Reads, decodes and encodes the photo `name` of `folder` in memory. Never throws, so
// that it can run on a worker thread: what would end the run is kept in `fatal`, and
// every message names the photo (or, for a file that cannot be read, its path).
ConvertedPhoto ConvertPhoto(const QDir& folder, const QString& name, int scale, int quality);

// The same for a photo already read into `data`, which it lets go as soon as it is decoded.
ConvertedPhoto ConvertPhotoBytes(QByteArray data, const QString& name, int scale, int quality);

// A converted photo's turn in the run: its failure ends the run (thrown as Failure), a
// decoding error is shown as "name: JPEG error #N", then the picture is shown and the
// thumbnail written under the photo's name in `thumbs` unless it was kept. The run moves
// its progress on afterwards.
void finishThumbnail(const QString& photoName, ConvertedPhoto& photo, const FolderHandle& thumbs,
                     GalleryRunView& view);

// The whole conversion of one photo, as a run makes it: ConvertPhoto, then
// finishThumbnail. `thumbPath` is relative to `folder`, or absolute.
void ConvertToThumbnail(const QDir& folder, const QString& photoName, const QString& thumbPath,
                        int scale, int quality, GalleryRunView& view);

// Writes `bytes` to `name` in `thumbs` whole, replacing a file or a link there (never
// what the link leads to); throws Failure naming the path when it cannot be created or
// written, and then leaves the old thumbnail as it was.
void WriteThumbnailFile(const FolderHandle& thumbs, const QString& name, const QByteArray& bytes);
// The same for a path, whose folder is opened as the path says.
void WriteThumbnailFile(const QString& path, const QByteArray& bytes);

}  // namespace brovanta
