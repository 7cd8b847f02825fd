#include "thumbnail.h"

#include "exif.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "galleryrunview.h"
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

QByteArray EncodeThumbnail(const Picture& picture, int quality, bool progressive) {
    return EncodeJpeg(picture, quality, progressive);
}

ConvertedPhoto ConvertPhoto(const QDir& folder, const QString& name, int scale, int quality) {
    QByteArray data;
    try {
        data = ReadWholeFile(folder.filePath(name));  // its message names the path
    } catch (const Failure& failure) {
        ConvertedPhoto out;
        out.fatal = failure.message();
        return out;
    }
    return ConvertPhotoBytes(std::move(data), name, scale, quality);
}

ConvertedPhoto ConvertPhotoBytes(QByteArray data, const QString& name, int scale, int quality) {
    ConvertedPhoto out;
    try {
        static_cast<DecodedPhoto&>(out) = DecodePhoto(data, scale);
        data = QByteArray();  // the photo is held once, and only while it decodes
        if (out.picture) out.jpeg = EncodeThumbnail(*out.picture, quality, out.multiScan);
    } catch (const Failure& failure) {
        out.fatal = NameForMessage(name) + QStringLiteral(": ") + failure.message();
    } catch (const std::bad_alloc&) {
        out.fatal = NameForMessage(name) +
                    RunMessages::tr(": недостаточно памяти, чтобы преобразовать эту фотографию");
    }
    return out;
}

namespace {

// A converted photo's turn, up to its writing: what ends the run, the decoding error,
// the picture shown and let go.
void ShowConverted(const QString& photoName, ConvertedPhoto& photo, GalleryRunView& view) {
    if (!photo.fatal.isEmpty()) throw Failure(photo.fatal);
    if (!photo.decodeError.isEmpty())
        view.ShowFailure(NameForMessage(photoName) + QStringLiteral(": ") + photo.decodeError);
    view.ShowCurrentPhoto(photo.picture ? &*photo.picture : nullptr);
    photo.picture.reset();  // one picture at a time while thumbnails are written
}

}  // namespace

void finishThumbnail(const QString& photoName, ConvertedPhoto& photo, const FolderHandle& thumbs,
                     GalleryRunView& view) {
    ShowConverted(photoName, photo, view);
    if (!photo.kept) WriteThumbnailFile(thumbs, photoName, photo.jpeg);
}

void ConvertToThumbnail(const QDir& folder, const QString& photoName, const QString& thumbPath,
                        int scale, int quality, GalleryRunView& view) {
    ConvertedPhoto photo = ConvertPhoto(folder, photoName, scale, quality);
    ShowConverted(photoName, photo, view);
    WriteThumbnailFile(folder.filePath(thumbPath), photo.jpeg);
}

namespace {

void WriteWhole(FileReplacement& file, const QString& path, const QByteArray& bytes) {
    if (!file.open())
        throw Failure(RunMessages::tr("Не удаётся создать миниатюру %1: %2")
                          .arg(NameForMessage(path), file.errorString()));
    if (!file.write(bytes) || !file.commit())
        throw Failure(RunMessages::tr("Не удаётся записать миниатюру %1: %2")
                          .arg(NameForMessage(path), file.errorString()));
}

}  // namespace

void WriteThumbnailFile(const FolderHandle& thumbs, const QString& name, const QByteArray& bytes) {
    // A link planted at the thumbnail's name gives way to the thumbnail, so nothing is
    // written where it leads. Thumbnails can always be made again: not synced one by one.
    FileReplacement file(thumbs, name, {.syncToDisk = false});
    WriteWhole(file, thumbs.filePath(name), bytes);
}

void WriteThumbnailFile(const QString& path, const QByteArray& bytes) {
    FileReplacement file(path, {.syncToDisk = false});
    WriteWhole(file, path, bytes);
}

}  // namespace brovanta
