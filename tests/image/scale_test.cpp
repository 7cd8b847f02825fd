// Scaling by area-averaging: the size at every scale, rounded up, and each new pixel the
// rounded mean of the block it covers, a cut-short block at the right and bottom edges
// averaging only what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "scale.h"

using namespace brovanta;

namespace {

Picture Noise(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    std::uint32_t state = 12345;
    for (int i = 0; i < width * height * 3; ++i) {
        state = state * 1103515245u + 12345u;
        picture.rgb.push_back(std::uint8_t(state >> 23));
    }
    return picture;
}

struct ScaleCase {
    int width;
    int height;
    int scale;
};

class AreaAverage : public testing::TestWithParam<ScaleCase> {};

TEST_P(AreaAverage, EachPixelIsTheMeanOfItsBlock) {
    const auto [width, height, scale] = GetParam();
    const Picture picture = Noise(width, height);
    const Picture scaled = ScaleByAreaAverage(picture, scale);
    const int block = 1 << scale;
    ASSERT_EQ(scaled.width, (width + block - 1) / block);
    ASSERT_EQ(scaled.height, (height + block - 1) / block);
    ASSERT_EQ(scaled.rgb.size(), std::size_t(scaled.width) * scaled.height * 3);
    for (int oy = 0; oy < scaled.height; ++oy) {
        for (int ox = 0; ox < scaled.width; ++ox) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0, count = 0;
                for (int y = oy * block; y < std::min(height, (oy + 1) * block); ++y) {
                    for (int x = ox * block; x < std::min(width, (ox + 1) * block); ++x) {
                        sum += picture.rgb[std::size_t(y * width + x) * 3 + c];
                        ++count;
                    }
                }
                const double mean = double(sum) / count;
                const int got = scaled.rgb[std::size_t(oy * scaled.width + ox) * 3 + c];
                EXPECT_LE(std::abs(got - mean), 0.5) << ox << "," << oy << " channel " << c;
            }
        }
    }
}

std::vector<ScaleCase> ScaleCases() {
    std::vector<ScaleCase> cases;
    for (const auto& [w, h] :
         {std::pair{1, 1}, {2, 2}, {7, 5}, {13, 9}, {16, 16}, {17, 3}, {3, 17}})
        for (int scale = 0; scale <= 3; ++scale) cases.push_back({w, h, scale});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scales, AreaAverage, testing::ValuesIn(ScaleCases()),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) + "_scale" +
                                    std::to_string(info.param.scale);
                         });

// Half of 127.5 and a lone last column: 0 and 255 give 128 (rounded to nearest, half up),
// the cut-short column keeps its own 100; the nearest pixel would give 0.
TEST(AreaAverage, RoundsToNearestAndAveragesAShortColumnAlone) {
    Picture picture;
    picture.width = 3;
    picture.height = 1;
    picture.rgb = {0, 0, 0, 255, 255, 255, 100, 100, 100};
    const Picture scaled = ScaleByAreaAverage(picture, 1);
    EXPECT_EQ(scaled.width, 2);
    EXPECT_EQ(scaled.height, 1);
    EXPECT_EQ(std::vector<int>(scaled.rgb.begin(), scaled.rgb.end()),
              (std::vector<int>{128, 128, 128, 100, 100, 100}));
}

}  // namespace
