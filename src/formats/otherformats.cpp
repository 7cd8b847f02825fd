#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "failure.h"
#include "formatdecoders.h"
#include "runmessages.h"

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

bool IsJpeg(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\xff\xd8\xff"));
}

}  // namespace formats

PhotoFormat FormatOfName(const QString& name) {
    // What follows the last dot of the name's last level, compared without regard to
    // case and without making new text: every photo of every album passes here.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.indexOf(u'/', dot) >= 0) return PhotoFormat::Unknown;
    const QStringView suffix = QStringView(name).sliced(dot + 1);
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
    const int left = scale - image.scale;  // an animation's frame comes whole
    return ScaleByAreaAverage(FinishDecoded(std::move(image)), left);
}

bool ScalesWhileDecoding(PhotoFormat format) {
    const PhotoFormatRow* row = RowOf(format);
    return row && row->scalesWhileDecoding;
}

Picture ScaleByAreaAverage(const Picture& picture, int scale) {
    if (scale <= 0 || picture.empty()) return picture;
    const int block = 1 << scale;
    Picture out;
    out.width = (picture.width + block - 1) >> scale;
    out.height = (picture.height + block - 1) >> scale;
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    // For each row of blocks, the sum of every input column's samples down the block (8
    // rows of 255 fit 16 bits), added row by row in one pass the compiler vectorises;
    // then each block's columns across.
    const std::size_t inRow = std::size_t(picture.width) * 3;
    std::vector<std::uint16_t> columns(inRow);
    for (int oy = 0; oy < out.height; ++oy) {
        const int y0 = oy << scale;
        const int rows = std::min(block, picture.height - y0);
        const std::uint8_t* in = picture.rgb.data() + inRow * y0;
        for (std::size_t i = 0; i < inRow; ++i) columns[i] = in[i];
        for (int y = 1; y < rows; ++y) {
            in += inRow;
            for (std::size_t i = 0; i < inRow; ++i) columns[i] += in[i];
        }
        std::uint8_t* row = out.rgb.data() + std::size_t(out.width) * 3 * oy;
        const std::uint16_t* column = columns.data();
        for (int ox = 0; ox < out.width; ++ox, row += 3) {
            const int count = std::min(block, picture.width - (ox << scale));
            std::uint32_t sum[3] = {0, 0, 0};
            for (int k = 0; k < count; ++k, column += 3) {
                sum[0] += column[0];
                sum[1] += column[1];
                sum[2] += column[2];
            }
            const std::uint32_t pixels = std::uint32_t(count * rows);
            for (int c = 0; c < 3; ++c) row[c] = std::uint8_t((sum[c] + pixels / 2) / pixels);
        }
    }
    return out;
}

}  // namespace brovanta
