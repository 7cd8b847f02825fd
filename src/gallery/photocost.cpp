/*
 * Estimates what converting a photo takes in time and memory from its file size and the frame
 * ReadJpegFrame finds, decoding no pixels here.
 */
#include "photocost.h"

#include <QFile>

#include "jpegsize.h"

namespace brovanta {
namespace {

constexpr int kProgressiveWeight = 5;

// Rounds up, so a partial last block counts: 4001 pixels at scale 2 give 4004 >> 2 = 1001.
std::uint64_t Reduced(int pixels, int scale) {
    return (std::uint64_t(pixels) + (1u << scale) - 1) >> scale;
}

}  // namespace

PhotoCost photoCost(const QString& path, int scale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    PhotoCost cost{.time = 0, .memory = std::uint64_t(file.size())};
    const std::optional<JpegFrame> frame = ReadJpegFrame(file);
    // Without a frame, time stays 0 but the file's bytes still count.
    if (!frame) return cost;
    const QSize size = frame->size;
    cost.time =
        double(size.width()) * size.height() * (frame->progressive ? kProgressiveWeight : 1);
    cost.memory += 3 * Reduced(size.width(), scale) * Reduced(size.height(), scale);
    if (frame->progressive) cost.memory += frame->coefficientBytes;
    return cost;
}

}  // namespace brovanta
