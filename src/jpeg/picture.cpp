/*
 * Cuts the centred part out of an RGB picture held as three bytes a pixel with no padding between
 * rows.
 */
#include "picture.h"

#include <algorithm>
#include <cstring>

namespace brovanta {

Picture MiddleOf(const Picture& picture, int width, int height) {
    const size_t rowBytes = size_t(picture.width) * 3;
    // The row copies below rely on this: a shorter buffer would be read past its end.
    if (picture.empty() || picture.rgb.size() < rowBytes * picture.height) return {};
    Picture part;
    part.width = std::min(picture.width, width);
    part.height = std::min(picture.height, height);
    // An odd surplus leaves its extra pixel at the right: 7 cut to 4 starts at 1.
    const int x = (picture.width - part.width) / 2;
    const int y = (picture.height - part.height) / 2;
    const size_t partRowBytes = size_t(part.width) * 3;
    part.rgb.resize(partRowBytes * part.height);
    for (int row = 0; row < part.height; ++row)
        std::memcpy(part.rgb.data() + row * partRowBytes,
                    picture.rgb.data() + (y + row) * rowBytes + size_t(x) * 3, partRowBytes);
    return part;
}

}  // namespace brovanta
