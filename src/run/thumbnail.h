#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

#include "files.h"
#include "picture.h"

namespace brovanta {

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

// A photo's thumbnail made straight from the JPEG held in memory, decoded and encoded row
// by row so that its picture is never held whole: the same bytes, and the same decoding
// error, as EncodeThumbnail of DecodePhoto's picture (progressive for a photo of several
// scans). Nothing for a photo that its EXIF orientation turns, which DecodePhoto turns
// whole. Throws Failure as DecodePhoto and EncodeThumbnail do. Thread-safe.
// With a valid `middleShown` it also gives MiddleOf(DecodePhoto's picture, middleShown),
// what a window shows of the photo, cut as the rows pass.
struct StreamedThumbnail {
    QByteArray jpeg;                // empty when decoding failed before the first row
    QString decodeError;            // "JPEG error #N" of an error while decoding, or empty
    std::optional<Picture> middle;  // with a thumbnail, when a middle was asked for
};
std::optional<StreamedThumbnail> StreamThumbnail(const QByteArray& jpeg, int scale, int quality,
                                                 QSize middleShown = {});

// Encodes a picture as the thumbnail JPEG: 3 components, float DCT, quality with
// baseline tables, progressive when asked, no markers beyond JFIF. Thread-safe.
QByteArray EncodeThumbnail(const Picture& picture, int quality, bool progressive);

// Writes `bytes` to `name` in `thumbs` whole, replacing a file or a link there (never
// what the link leads to); throws Failure naming the path when it cannot be created or
// written, and then leaves the old thumbnail as it was.
void WriteThumbnailFile(const FolderHandle& thumbs, const QString& name, const QByteArray& bytes);

}  // namespace brovanta
