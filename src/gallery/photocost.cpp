#include "photocost.h"

#include <QFile>

namespace brovanta {
namespace {

constexpr int kProgressiveWeight = 5;

int readByte(QFile& file) {
    char c;
    return file.getChar(&c) ? static_cast<unsigned char>(c) : -1;
}

int readLength(QFile& file) {
    const int hi = readByte(file);
    const int lo = readByte(file);
    return hi < 0 || lo < 0 ? -1 : (hi << 8) | lo;
}

bool isFrameHeader(int marker) {
    // SOF0..SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(int marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

}  // namespace

double photoCost(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    if (readByte(file) != 0xFF || readByte(file) != 0xD8) return 0;
    // Segments are skipped by their lengths, so a large EXIF block is never read.
    for (;;) {
        int byte = readByte(file);
        if (byte != 0xFF) return 0;
        int marker;
        do marker = readByte(file);
        while (marker == 0xFF);
        if (marker < 0 || marker == 0xDA || marker == 0xD9) return 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        const int length = readLength(file);
        if (length < 2) return 0;
        if (isFrameHeader(marker)) {
            if (readByte(file) < 0) return 0;  // sample precision
            const int height = readLength(file);
            const int width = readLength(file);
            if (height < 0 || width < 0) return 0;
            return double(width) * height * (isProgressive(marker) ? kProgressiveWeight : 1);
        }
        if (!file.seek(file.pos() + length - 2)) return 0;
    }
}

}  // namespace brovanta
