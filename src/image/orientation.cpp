/*
 * Turns or mirrors a picture by walking the output in row order and fetching each pixel from its
 * place in the input. The input must hold width × height × 3 bytes, since the copy checks no
 * bounds.
 */
#include "orientation.h"

#include <cstring>

namespace brovanta {

Picture Orient(Picture in, int orientation) {
    if (orientation < 2 || orientation > 8 || in.empty()) return in;
    const int iw = in.width;
    const int ih = in.height;
    // Orientations 5 to 8 exchange rows and columns, so the sides swap while the byte count stays
    // the same.
    const bool swaps = orientation >= 5;
    Picture out;
    out.width = swaps ? ih : iw;
    out.height = swaps ? iw : ih;
    out.rgb.resize(in.rgb.size());
    // For each output pixel, the input pixel that lands there.
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = iw - 1 - x;
                    break;
                case 3:
                    sx = iw - 1 - x;
                    sy = ih - 1 - y;
                    break;
                case 4:
                    sy = ih - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                // For a 3 × 2 input, output (0, 0) reads input (0, 1): the bottom left corner
                // moves to the top left.
                case 6:
                    sx = y;
                    sy = ih - 1 - x;
                    break;
                case 7:
                    sx = iw - 1 - y;
                    sy = ih - 1 - x;
                    break;
                case 8:
                    sx = iw - 1 - y;
                    sy = x;
                    break;
            }
            std::memcpy(&out.rgb[(std::size_t(y) * out.width + x) * 3],
                        &in.rgb[(std::size_t(sy) * iw + sx) * 3], 3);
        }
    }
    return out;
}

}  // namespace brovanta
