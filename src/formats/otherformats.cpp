/*
 * Settles a photo's format from its name and bytes, then hands the bytes to the codec in that
 * format's kFormats row. The DecodedImage that comes back goes through FinishDecoded to become a
 * Picture, and any halvings the codec left undone are made after that by ScaleByAreaAverage. The
 * size, damage and memory helpers in formats serve the decoder files, as in DecodePng.
 */
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "failure.h"
#include "formatdecoders.h"
#include "runmessages.h"
#include "scale.h"

namespace brovanta {

using namespace formats;

namespace formats {

void CheckSize(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
    if (width <= 0 || height <= 0)
        throw Failure(RunMessages::tr("у изображения нет точек (%1 × %2)").arg(width).arg(height));
    // Each side checked on its own first, so the product can't overflow.
    if (width > maxPixels || height > maxPixels || width * height > maxPixels) {
        throw Failure(
            RunMessages::tr("изображение слишком велико (%1 × %2 точек)").arg(width).arg(height));
    }
}

void ThrowDamaged(const char* format, const QString& detail) {
    const QString name = QString::fromLatin1(format);
    if (detail.isEmpty()) throw Failure(RunMessages::tr("файл %1 повреждён или обрезан").arg(name));
    // Both places are filled in one arg call, so a "%1" inside the library's own message is not
    // taken for a placeholder.
    throw Failure(RunMessages::tr("файл %1 повреждён или обрезан: %2").arg(name, detail));
}

std::uint64_t DecodingBytes(std::int64_t width, std::int64_t height, int decodedBytesPerPixel,
                            std::uint64_t extra) {
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    // Three bytes a pixel are the 8-bit RGB result, held beside the decoded picture: 16-bit RGBA
    // counts 8 + 3 = 11, while 8-bit grey's 1 + 3 is raised to 6.
    return pixels * std::uint64_t(std::max(decodedBytesPerPixel + 3, 6)) + extra;
}

bool IsJpeg(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\xff\xd8\xff"));
}

}  // namespace formats

PhotoFormat FormatOfName(const QString& name) {
    // What follows the last dot of the name's last level, compared without regard to
    // case and without making new text: every photo of every album passes here.
    const qsizetype dot = name.lastIndexOf(u'.');
    // A slash after the last dot means the dot is in a folder's name: "2024.05/photo" has no
    // extension.
    if (dot < 0 || name.indexOf(u'/', dot) >= 0) return PhotoFormat::Unknown;
    const QStringView suffix = QStringView(name).sliced(dot + 1);
    // The empty second extension of some rows must be skipped, or a name ending in a dot would
    // match PNG.
    for (const PhotoFormatRow& row : kFormats)
        for (std::string_view extension : row.extensions)
            if (!extension.empty() &&
                suffix.compare(QLatin1StringView(extension.data(), qsizetype(extension.size())),
                               Qt::CaseInsensitive) == 0)
                return row.format;
    return PhotoFormat::Unknown;
}

PhotoFormat FormatOfBytes(const QByteArray& bytes) {
    for (const PhotoFormatRow& row : kFormats)
        if (row.isA(bytes)) return row.format;
    return PhotoFormat::Unknown;
}

PhotoFormat FormatOfPhoto(const QString& name, const QByteArray& bytes) {
    const PhotoFormat named = FormatOfName(name);
    const PhotoFormatRow* row = RowOf(named);
    if (row && row->isA(bytes)) return named;
    const PhotoFormat found = FormatOfBytes(bytes);
    // Bytes of no known format leave the name's answer standing, so a damaged .png still reaches
    // the PNG decoder, which reports the damage.
    return found == PhotoFormat::Unknown ? named : found;
}

bool BrowsersShow(PhotoFormat format) {
    const PhotoFormatRow* row = RowOf(format);
    return row && row->browsersShow;
}

std::optional<OtherFormatHeader> ReadOtherFormatHeader(const QByteArray& bytes,
                                                       PhotoFormat format) {
    const PhotoFormatRow* row = RowOf(format);
    if (!row || !row->codec) return std::nullopt;
    return row->codec->readHeader(bytes);
}

namespace {

const FormatCodec& CodecOf(PhotoFormat format) {
    const PhotoFormatRow* row = RowOf(format);
    // Jpeg ends here as well as Unknown, since its row has no codec.
    if (!row || !row->codec)
        throw Failure(RunMessages::tr("фотографии в этом формате не читаются"));
    return *row->codec;
}

}  // namespace

Picture DecodeOtherFormat(const QByteArray& bytes, PhotoFormat format, std::int64_t maxPixels) {
    return FinishDecoded(CodecOf(format).decode(bytes, maxPixels, 0));
}

Picture DecodeOtherFormatAtScale(const QByteArray& bytes, PhotoFormat format, int scale,
                                 std::int64_t maxPixels) {
    const FormatCodec& codec = CodecOf(format);
    if (!ScalesWhileDecoding(format) || scale <= 0)
        return ScaleByAreaAverage(DecodeOtherFormat(bytes, format, maxPixels), scale);
    DecodedImage image = codec.decode(bytes, maxPixels, scale);
    // Taken before the image is moved from. At scale 3, a still WebP that arrives with image.scale
    // 3 leaves 0, and a frame that arrives with 0 leaves all 3, to 1/8 of each side.
    const int left = scale - image.scale;  // an animation's frame comes whole
    return ScaleByAreaAverage(FinishDecoded(std::move(image)), left);
}

bool ScalesWhileDecoding(PhotoFormat format) {
    const PhotoFormatRow* row = RowOf(format);
    return row && row->scalesWhileDecoding;
}

}  // namespace brovanta
