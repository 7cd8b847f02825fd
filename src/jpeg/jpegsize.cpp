#include "jpegsize.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <utility>
#include <vector>

#include "exif.h"

namespace brovanta {
namespace {

int ReadByte(QIODevice& device) {
    char c;
    return device.getChar(&c) ? static_cast<unsigned char>(c) : -1;
}

int ReadWord(QIODevice& device) {
    const int hi = ReadByte(device);
    const int lo = ReadByte(device);
    return hi < 0 || lo < 0 ? -1 : (hi << 8) | lo;
}

// SOF0..SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(int marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::uint64_t BlocksAcross(int pixels, int sampling, int maxSampling) {
    return (std::uint64_t(pixels) * sampling + 8 * maxSampling - 1) / (8 * maxSampling);
}

// The coefficient bytes of the components that follow a frame header's size; 0 when
// they are cut short or make no sense.
std::uint64_t CoefficientBytes(QIODevice& jpeg, int width, int height) {
    const int count = ReadByte(jpeg);
    if (count <= 0) return 0;
    std::vector<std::pair<int, int>> sampling;
    int maxH = 1, maxV = 1;
    for (int i = 0; i < count; ++i) {
        ReadByte(jpeg);  // component id
        const int factors = ReadByte(jpeg);
        if (ReadByte(jpeg) < 0 || factors <= 0) return 0;  // the last is the table number
        const int h = factors >> 4, v = factors & 15;
        if (h == 0 || v == 0) return 0;
        sampling.emplace_back(h, v);
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    std::uint64_t bytes = 0;
    for (const auto& [h, v] : sampling)
        bytes += BlocksAcross(width, h, maxH) * BlocksAcross(height, v, maxV) * 64 * 2;
    return bytes;
}

// More stray bytes than this before one marker and the frame is left unread: libjpeg
// would read them all, but a cost is not worth reading a whole damaged file for.
constexpr int kMaxStrayBytes = 1 << 20;

// The next marker the way libjpeg finds it: bytes before its 0xFF are passed over (libjpeg
// only warns of them), then fill bytes, and an 0xFF followed by 0 is no marker. -1 at the
// end, or after too many stray bytes.
int NextMarker(QIODevice& jpeg) {
    for (int stray = 0; stray <= kMaxStrayBytes; ++stray) {
        int c = ReadByte(jpeg);
        if (c < 0) return -1;
        if (c != 0xFF) continue;
        do c = ReadByte(jpeg);
        while (c == 0xFF);
        if (c != 0) return c;
    }
    return -1;
}

}  // namespace

std::optional<JpegFrame> ReadJpegFrame(QIODevice& jpeg) {
    if (ReadByte(jpeg) != 0xFF || ReadByte(jpeg) != 0xD8) return std::nullopt;
    std::optional<int> orientation;  // the first EXIF block's, as the decoder takes it
    for (;;) {
        const int marker = NextMarker(jpeg);
        if (marker < 0 || marker == 0xDA || marker == 0xD9)
            return std::nullopt;  // a scan or the end first
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int length = ReadWord(jpeg);
        if (length < 2) return std::nullopt;
        if (IsFrameHeader(marker)) {
            if (ReadByte(jpeg) < 0) return std::nullopt;  // sample precision
            const int height = ReadWord(jpeg);
            const int width = ReadWord(jpeg);
            if (height <= 0 || width <= 0) return std::nullopt;
            return JpegFrame{QSize(width, height), IsProgressive(marker),
                             CoefficientBytes(jpeg, width, height), orientation.value_or(1)};
        }
        if (marker == 0xE1) {  // APP1: EXIF, or another program's block
            const QByteArray block = jpeg.read(length - 2);
            if (block.size() != length - 2) return std::nullopt;
            if (!orientation && block.startsWith(QByteArrayView("Exif\0\0", 6)))
                orientation = ExifOrientation(reinterpret_cast<const std::uint8_t*>(block.data()),
                                              std::size_t(block.size()));
            continue;
        }
        if (!jpeg.seek(jpeg.pos() + length - 2)) return std::nullopt;
    }
}

std::optional<QSize> JpegFrameSize(QByteArrayView jpeg) {
    QByteArray bytes = QByteArray::fromRawData(jpeg.data(), jpeg.size());
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<JpegFrame> frame = ReadJpegFrame(buffer);
    if (!frame) return std::nullopt;
    return frame->size;
}

}  // namespace brovanta
