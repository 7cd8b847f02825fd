#include "photocost.h"

#include <QFile>

#include "jpegsize.h"

namespace brovanta {
namespace {

constexpr int kProgressiveWeight = 5;

}  // namespace

double photoCost(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const std::optional<JpegFrame> frame = ReadJpegFrame(file);
    if (!frame) return 0;
    return double(frame->size.width()) * frame->size.height() *
           (frame->progressive ? kProgressiveWeight : 1);
}

}  // namespace brovanta
