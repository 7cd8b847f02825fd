#include "photocost.h"

#include <QFile>

#include <unistd.h>

#include <optional>

#include "jpegsize.h"

namespace brovanta {
namespace {

constexpr int kProgressiveWeight = 5;

std::uint64_t Reduced(int pixels, int scale) {
    return (std::uint64_t(pixels) + (1u << scale) - 1) >> scale;
}

PhotoCost CostOfOpenFile(int fd, int scale) {
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        return {};
    }
    PhotoCost cost{.time = 0, .memory = std::uint64_t(file.size())};
    const std::optional<JpegFrame> frame = ReadJpegFrame(file);
    if (!frame) return cost;
    const QSize size = frame->size;
    cost.time =
        double(size.width()) * size.height() * (frame->progressive ? kProgressiveWeight : 1);
    cost.memory += 3 * Reduced(size.width(), scale) * Reduced(size.height(), scale);
    if (frame->progressive) cost.memory += frame->coefficientBytes;
    return cost;
}

}  // namespace

PhotoCost photoCost(const FolderHandle& photos, const QString& name, int scale) {
    return CostOfOpenFile(photos.openForReading(name), scale);
}

PhotoCost photoCost(const QString& path, int scale) {
    const PathParts parts = SplitPath(path);
    const std::optional<FolderHandle> folder = FolderHandle::TryOpen(parts.folder);
    return folder ? photoCost(*folder, parts.name, scale) : PhotoCost{};
}

}  // namespace brovanta
