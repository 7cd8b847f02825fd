#include "pictureimage.h"

#include <cstring>

namespace brovanta {

QImage ToImage(const Picture& picture) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    if (picture.empty() || picture.rgb.size() < rowBytes * picture.height) return {};
    // QImage pads its rows to 4 bytes; a Picture's rows have no padding.
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.rgb.data() + y * rowBytes, rowBytes);
    return image;
}

}  // namespace brovanta
