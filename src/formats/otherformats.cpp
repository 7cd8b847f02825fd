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
    throw Failure(RunMessages::tr("файл %1 повреждён или обрезан: %2").arg(name, detail));
}

std::uint64_t DecodingBytes(std::int64_t width, std::int64_t height, int decodedBytesPerPixel,
                            std::uint64_t extra) {
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    return pixels * std::uint64_t(std::max(decodedBytesPerPixel + 3, 6)) + extra;
}

}  // namespace formats

PhotoFormat FormatOfName(const QString& name) {
    // What follows the last dot of the name's last level, compared without regard to
    // case and without making new text: every photo of every album passes here.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.indexOf(u'/', dot) >= 0) return PhotoFormat::Unknown;
    const QStringView suffix = QStringView(name).sliced(dot + 1);
    const auto is = [&](QLatin1StringView known) {
        return suffix.compare(known, Qt::CaseInsensitive) == 0;
    };
    if (is(QLatin1StringView("jpg")) || is(QLatin1StringView("jpeg"))) return PhotoFormat::Jpeg;
    if (is(QLatin1StringView("png"))) return PhotoFormat::Png;
    if (is(QLatin1StringView("webp"))) return PhotoFormat::Webp;
    if (is(QLatin1StringView("gif"))) return PhotoFormat::Gif;
    if (is(QLatin1StringView("tif")) || is(QLatin1StringView("tiff"))) return PhotoFormat::Tiff;
    if (is(QLatin1StringView("heic")) || is(QLatin1StringView("heif"))) return PhotoFormat::Heif;
    if (is(QLatin1StringView("avif"))) return PhotoFormat::Avif;
    return PhotoFormat::Unknown;
}

bool BrowsersShow(PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Jpeg:
        case PhotoFormat::Png:
        case PhotoFormat::Webp:
        case PhotoFormat::Gif:
        case PhotoFormat::Avif:
            return true;
        case PhotoFormat::Tiff:
        case PhotoFormat::Heif:
        case PhotoFormat::Unknown:
            break;
    }
    return false;
}

std::optional<OtherFormatHeader> ReadOtherFormatHeader(const QByteArray& bytes,
                                                       PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Png:
            return ReadPngHeader(bytes);
        case PhotoFormat::Webp:
            return ReadWebpHeader(bytes);
        case PhotoFormat::Gif:
            return ReadGifHeader(bytes);
        case PhotoFormat::Tiff:
            return ReadTiffHeader(bytes);
        case PhotoFormat::Heif:
        case PhotoFormat::Avif:
            return ReadHeifHeader(bytes);
        case PhotoFormat::Jpeg:
        case PhotoFormat::Unknown:
            break;
    }
    return std::nullopt;
}

Picture DecodeOtherFormat(const QByteArray& bytes, PhotoFormat format, std::int64_t maxPixels) {
    switch (format) {
        case PhotoFormat::Png:
            return FinishDecoded(DecodePng(bytes, maxPixels));
        case PhotoFormat::Webp:
            return FinishDecoded(DecodeWebp(bytes, maxPixels));
        case PhotoFormat::Gif:
            return FinishDecoded(DecodeGif(bytes, maxPixels));
        case PhotoFormat::Tiff:
            return FinishDecoded(DecodeTiff(bytes, maxPixels));
        case PhotoFormat::Heif:
        case PhotoFormat::Avif:
            return FinishDecoded(DecodeHeif(bytes, maxPixels));
        case PhotoFormat::Jpeg:
        case PhotoFormat::Unknown:
            break;
    }
    throw Failure(RunMessages::tr("фотографии в этом формате не читаются"));
}

Picture DecodeOtherFormatAtScale(const QByteArray& bytes, PhotoFormat format, int scale,
                                 std::int64_t maxPixels) {
    if (format != PhotoFormat::Webp || scale <= 0)
        return ScaleByAreaAverage(DecodeOtherFormat(bytes, format, maxPixels), scale);
    DecodedImage image = DecodeWebp(bytes, maxPixels, scale);
    const int left = scale - image.scale;  // an animation's frame comes whole
    return ScaleByAreaAverage(FinishDecoded(std::move(image)), left);
}

bool ScalesWhileDecoding(PhotoFormat format) {
    return format == PhotoFormat::Webp;
}

}  // namespace brovanta
