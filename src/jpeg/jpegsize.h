#pragma once

#include <QByteArrayView>
#include <QSize>
#include <cstdint>
#include <optional>

class QIODevice;

namespace brovanta {

// What a JPEG's frame header says.
struct JpegFrame {
    QSize size;
    bool progressive = false;
    // The DCT coefficients of every component at full size, 2 bytes each, which a decoder
    // holds whole for a photo of several scans.
    std::uint64_t coefficientBytes = 0;
    int orientation = 1;  // what an EXIF block before the frame header says; 1 without one
};

// The frame header of the JPEG that `jpeg` reads from its start, found by walking the
// markers as libjpeg does (stray bytes before a marker passed over, as libjpeg only warns
// of them); segments are skipped by their lengths, an EXIF block (64 KiB at most) read
// only for the photo's orientation.
// None when there is no frame header before the first scan, or it gives no size.
std::optional<JpegFrame> ReadJpegFrame(QIODevice& jpeg);

// The picture size a JPEG's frame header gives; none as above.
std::optional<QSize> JpegFrameSize(QByteArrayView jpeg);

}  // namespace brovanta
