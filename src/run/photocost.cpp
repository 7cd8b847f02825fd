#include "photocost.h"

#include <QFile>

#include <unistd.h>

#include <optional>

#include "jpegsize.h"
#include "otherformats.h"

namespace brovanta {
namespace {

constexpr int kProgressiveWeight = 5;

std::uint64_t Reduced(int pixels, int scale) {
    return (std::uint64_t(pixels) + (1u << scale) - 1) >> scale;
}

PhotoCost CostOfOpenFile(int fd, int scale, bool pictureWanted) {
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        return {};
    }
    PhotoCost cost{.time = 0, .memory = std::uint64_t(file.size())};
    if (cost.memory > kMaxPhotoFileBytes) return CostUnknown(cost.memory);
    const std::optional<JpegFrame> frame = ReadJpegFrame(file);
    if (!frame) return cost.memory == 0 ? cost : CostUnknown(cost.memory);
    const QSize size = frame->size;
    cost.time =
        double(size.width()) * size.height() * (frame->progressive ? kProgressiveWeight : 1);
    // Made row by row, a thumbnail holds a few rows of its picture and the new JPEG, well
    // within a tenth of the picture.
    const std::uint64_t picture = 3 * Reduced(size.width(), scale) * Reduced(size.height(), scale);
    cost.memory += pictureWanted || frame->orientation != 1 ? picture : picture / 10;
    if (frame->progressive) cost.memory += frame->coefficientBytes;
    return cost;
}

// Most formats say their size in their first bytes; TIFF and HEIF may say it anywhere.
constexpr qint64 kHeaderBytes = 256 * 1024;

}  // namespace

PhotoCost CostUnknown(std::uint64_t fileBytes) {
    // Its time, guessed from the file, sends it to a worker early among its neighbours.
    return {.time = double(fileBytes), .memory = kConvertingBytesLimit + fileBytes};
}

PhotoCost otherFormatCost(const FolderHandle& photos, const QString& name, int scale) {
    QFile file;
    const int fd = photos.openForReading(name);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        return {};
    }
    PhotoCost cost{.time = 0, .memory = std::uint64_t(file.size())};
    if (cost.memory > kMaxPhotoFileBytes) return CostUnknown(cost.memory);
    // Only the first bytes are read here, on the run's thread: a header further in (a TIFF
    // directory after its strips, a HEIF 'meta' after its data) leaves the cost unknown.
    // The format is the one the conversion decodes it as: the one its bytes say.
    const QByteArray first = file.read(kHeaderBytes);
    const PhotoFormatRow* row = RowOf(FormatOfPhoto(name, first));
    if (row && !row->isOther()) return photoCost(photos, name, scale);  // a JPEG after all
    const std::optional<OtherFormatHeader> header =
        row ? ReadOtherFormatHeader(first, row->format) : std::nullopt;
    if (!header) return CostUnknown(cost.memory);
    const QSize size = header->size;
    cost.time = double(size.width()) * size.height() * row->decodeWeight;
    cost.memory +=
        header->decodingBytes + 3 * Reduced(size.width(), scale) * Reduced(size.height(), scale);
    return cost;
}

PhotoCost photoCost(const FolderHandle& photos, const QString& name, int scale,
                    bool pictureWanted) {
    return CostOfOpenFile(photos.openForReading(name), scale, pictureWanted);
}

PhotoCost photoCost(const QString& path, int scale) {
    const PathParts parts = SplitPath(path);
    const std::optional<FolderHandle> folder = FolderHandle::TryOpen(parts.folder);
    return folder ? photoCost(*folder, parts.name, scale) : PhotoCost{};
}

}  // namespace brovanta
