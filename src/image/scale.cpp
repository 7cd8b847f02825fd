#include "scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brovanta {

Picture ScaleByAreaAverage(const Picture& picture, int scale) {
    if (scale <= 0 || picture.empty()) return picture;
    const int block = 1 << scale;
    Picture out;
    out.width = (picture.width + block - 1) >> scale;
    out.height = (picture.height + block - 1) >> scale;
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    // For each row of blocks, the sum of every input column's samples down the block (8
    // rows of 255 fit 16 bits), added row by row in one pass the compiler vectorises;
    // then each block's columns across.
    const std::size_t inRow = std::size_t(picture.width) * 3;
    std::vector<std::uint16_t> columns(inRow);
    for (int oy = 0; oy < out.height; ++oy) {
        const int y0 = oy << scale;
        const int rows = std::min(block, picture.height - y0);
        const std::uint8_t* in = picture.rgb.data() + inRow * y0;
        for (std::size_t i = 0; i < inRow; ++i) columns[i] = in[i];
        for (int y = 1; y < rows; ++y) {
            in += inRow;
            for (std::size_t i = 0; i < inRow; ++i) columns[i] += in[i];
        }
        std::uint8_t* row = out.rgb.data() + std::size_t(out.width) * 3 * oy;
        const std::uint16_t* column = columns.data();
        for (int ox = 0; ox < out.width; ++ox, row += 3) {
            const int count = std::min(block, picture.width - (ox << scale));
            std::uint32_t sum[3] = {0, 0, 0};
            for (int k = 0; k < count; ++k, column += 3) {
                sum[0] += column[0];
                sum[1] += column[1];
                sum[2] += column[2];
            }
            const std::uint32_t pixels = std::uint32_t(count * rows);
            for (int c = 0; c < 3; ++c) row[c] = std::uint8_t((sum[c] + pixels / 2) / pixels);
        }
    }
    return out;
}

}  // namespace brovanta
