#include "thumbnail.h"

#include "exif.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "jpegcodec.h"
#include "orientation.h"
#include "runmessages.h"

namespace brovanta {
namespace {

constexpr int kInputEmpty = 42;  // libjpeg's JERR_INPUT_EMPTY

}  // namespace

DecodedPhoto DecodePhoto(const QByteArray& jpeg, int scale) {
    DecodedPhoto decoded;
    if (jpeg.isEmpty()) {
        // libjpeg fails an empty input as soon as it looks for data: at full size that is
        // in the decode, at a reduced size already where the reduced size is worked out.
        if (scale != 0) throw Failure(JpegErrorText(kInputEmpty));
        decoded.decodeError = JpegErrorText(kInputEmpty);
        return decoded;
    }
    JpegDecode raw = DecodeJpeg(jpeg, scale);
    decoded.multiScan = raw.multiScan;
    if (raw.errorCode != 0) decoded.decodeError = JpegErrorText(raw.errorCode);
    if (raw.picture) {
        const int orientation = ExifOrientation(raw.exif.data(), raw.exif.size());
        decoded.picture = Orient(std::move(*raw.picture), orientation);
    }
    return decoded;
}

std::optional<StreamedThumbnail> StreamThumbnail(const QByteArray& jpeg, int scale, int quality,
                                                 QSize middleShown) {
    StreamedThumbnail made;
    if (jpeg.isEmpty()) {
        // As DecodePhoto fails it.
        if (scale != 0) throw Failure(JpegErrorText(kInputEmpty));
        made.decodeError = JpegErrorText(kInputEmpty);
        return made;
    }
    JpegTranscode raw = TranscodeJpeg(jpeg, scale, quality, middleShown);
    if (raw.turned) return std::nullopt;
    if (raw.errorCode != 0) made.decodeError = JpegErrorText(raw.errorCode);
    if (raw.jpeg) made.jpeg = std::move(*raw.jpeg);
    made.middle = std::move(raw.middle);
    return made;
}

QByteArray EncodeThumbnail(const Picture& picture, int quality, bool progressive) {
    return EncodeJpeg(picture, quality, progressive);
}

void WriteThumbnailFile(const FolderHandle& thumbs, const QString& name, const QByteArray& bytes) {
    // A link planted at the thumbnail's name gives way to the thumbnail, so nothing is
    // written where it leads. Thumbnails can always be made again: not synced one by one.
    FileReplacement file(thumbs, name, {.syncToDisk = false});
    const QString path = thumbs.filePath(name);
    if (!file.open())
        throw Failure(RunMessages::tr("Не удаётся создать миниатюру %1: %2")
                          .arg(NameForMessage(path), file.errorString()));
    if (!file.write(bytes) || !file.commit())
        throw Failure(RunMessages::tr("Не удаётся записать миниатюру %1: %2")
                          .arg(NameForMessage(path), file.errorString()));
}

}  // namespace brovanta
