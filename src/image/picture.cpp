/*
 * Cuts the centred part out of a picture: MiddlePart works out the rectangle from sizes alone, and
 * MiddleOf copies it row by row.
 */
#include "picture.h"

#include <algorithm>
#include <cstring>

namespace brovanta {

PicturePart MiddlePart(int pictureWidth, int pictureHeight, int width, int height) {
    PicturePart part;
    part.width = std::min(pictureWidth, width);
    part.height = std::min(pictureHeight, height);
    // 10 pixels cut to 7 give left = 3 / 2 = 1, leaving 2 off the right.
    part.left = (pictureWidth - part.width) / 2;
    part.top = (pictureHeight - part.height) / 2;
    return part;
}

Picture MiddleOf(const Picture& picture, int width, int height) {
    const size_t rowBytes = size_t(picture.width) * 3;
    // The row copies below rely on this check; surplus bytes are accepted and ignored.
    if (picture.empty() || picture.rgb.size() < rowBytes * picture.height) return {};
    const PicturePart cut = MiddlePart(picture.width, picture.height, width, height);
    Picture part;
    part.width = cut.width;
    part.height = cut.height;
    const size_t partRowBytes = size_t(part.width) * 3;
    part.rgb.resize(partRowBytes * part.height);
    for (int row = 0; row < part.height; ++row)
        std::memcpy(part.rgb.data() + row * partRowBytes,
                    picture.rgb.data() + (cut.top + row) * rowBytes + size_t(cut.left) * 3,
                    partRowBytes);
    return part;
}

}  // namespace brovanta
