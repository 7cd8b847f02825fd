#include "jpegsize.h"

namespace brovanta {
namespace {

int Word(QByteArrayView bytes, qsizetype at) {
    return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

// SOF0..SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<QSize> JpegFrameSize(QByteArrayView jpeg) {
    if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return std::nullopt;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // a scan or the end first
        const int length = Word(jpeg, at + 2);
        if (length < 2) return std::nullopt;
        if (IsFrameHeader(marker)) {
            // length, precision, height, width
            if (length < 7 || at + 9 > jpeg.size()) return std::nullopt;
            const int height = Word(jpeg, at + 5);
            const int width = Word(jpeg, at + 7);
            if (width == 0 || height == 0) return std::nullopt;
            return QSize(width, height);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace brovanta
