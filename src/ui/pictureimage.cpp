/*
 * Turns a photo's bytes into a Picture for the windows, and a Picture into a QImage. What
 * FormatOfPhoto finds picks the decoder: a JPEG goes straight to DecodePhoto, another format
 * through one helper shared by the whole and the scaled decode. That helper puts the photo's name
 * into the failures it passes on.
 */
#include "pictureimage.h"

#include <QCoreApplication>
#include <cstring>
#include <new>

#include "failure.h"
#include "filenames.h"
#include "jpegcodec.h"
#include "otherformats.h"

namespace brovanta {

namespace {
Failure OutOfMemory(const QString& name) {
    return Failure(
        NameForMessage(name) +
        QCoreApplication::translate("brovanta::TViewForm",
                                    ": недостаточно памяти, чтобы показать эту фотографию"));
}
}  // namespace

QImage ToImage(const Picture& picture) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    // Keeps the copy below inside rgb: a 5 by 2 picture needs 30 bytes, 15 a row, each copied into
    // a 16-byte row.
    if (picture.empty() || picture.rgb.size() < rowBytes * picture.height) return {};
    // QImage pads its rows to 4 bytes; a Picture's rows have no padding.
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.rgb.data() + y * rowBytes, rowBytes);
    return image;
}

bool InOtherFormat(const QString& name, const QByteArray& bytes) {
    const PhotoFormatRow* row = RowOf(FormatOfPhoto(name, bytes));
    // A format without a row counts as not other, so DecodeShownPhoto leaves its bytes to
    // DecodePhoto.
    return row && row->isOther();
}

namespace {

// At 1/2^scale, the way the run makes the photo's thumbnail; messages name the photo.
Picture DecodeOtherPhotoAtScale(const QByteArray& bytes, const QString& name, int scale) {
    try {
        return DecodeOtherFormatAtScale(bytes, FormatOfPhoto(name, bytes), scale,
                                        kMaxOtherFormatPixels);
    } catch (const Failure& failure) {
        throw Failure(NameForMessage(name) + QStringLiteral(": ") + failure.message());
    } catch (const std::bad_alloc&) {
        // Callers that catch only Failure get lack of memory as a message too.
        throw OutOfMemory(name);
    }
}

}  // namespace

Picture DecodeOtherPhoto(const QByteArray& bytes, const QString& name) {
    return DecodeOtherPhotoAtScale(bytes, name, 0);
}

DecodedPhoto DecodeShownPhoto(const QByteArray& bytes, const QString& name, int scale) {
    if (!InOtherFormat(name, bytes)) return DecodePhoto(bytes, scale);
    DecodedPhoto decoded;
    decoded.picture = DecodeOtherPhotoAtScale(bytes, name, scale);
    return decoded;
}

}  // namespace brovanta
