// Turning a picture as its EXIF orientation asks, checked pixel by pixel on a picture
// whose every sample differs, so that a pixel from the wrong place, or a channel out of
// order, shows.
#include <gtest/gtest.h>

#include <string>

#include "orientation.h"

using namespace brovanta;

namespace {

// Three pixels wide, two high, named a..f row by row; pixel k holds 3k, 3k+1, 3k+2.
//   a b c
//   d e f
Picture Lettered() {
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    for (int sample = 0; sample < 18; ++sample) picture.rgb.push_back(std::uint8_t(sample));
    return picture;
}

// The picture's pixels as letters, row by row with '/' between rows; '?' for a pixel
// whose samples are not one of Lettered()'s pixels in order.
std::string Letters(const Picture& picture) {
    std::string text;
    for (int y = 0; y < picture.height; ++y) {
        if (y > 0) text += '/';
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.rgb[(std::size_t(y) * picture.width + x) * 3];
            const bool whole = p[0] % 3 == 0 && p[1] == p[0] + 1 && p[2] == p[0] + 2;
            text += whole && p[0] < 18 ? char('a' + p[0] / 3) : '?';
        }
    }
    return text;
}

struct OrientCase {
    int orientation;
    const char* shown;  // the picture as a browser shows it
};

class Orienting : public testing::TestWithParam<OrientCase> {};

TEST_P(Orienting, EachPixelLandsWhereABrowserShowsIt) {
    const auto [orientation, shown] = GetParam();
    const Picture turned = Orient(Lettered(), orientation);
    EXPECT_EQ(Letters(turned), shown);
    const bool swaps = orientation >= 5 && orientation <= 8;
    EXPECT_EQ(turned.width, swaps ? 2 : 3);
    EXPECT_EQ(turned.height, swaps ? 3 : 2);
    EXPECT_EQ(turned.rgb.size(), 18u);
}

INSTANTIATE_TEST_SUITE_P(Tags, Orienting,
                         testing::Values(OrientCase{0, "abc/def"}, OrientCase{1, "abc/def"},
                                         OrientCase{2, "cba/fed"}, OrientCase{3, "fed/cba"},
                                         OrientCase{4, "def/abc"}, OrientCase{5, "ad/be/cf"},
                                         OrientCase{6, "da/eb/fc"}, OrientCase{7, "fc/eb/da"},
                                         OrientCase{8, "cf/be/ad"}, OrientCase{9, "abc/def"}),
                         [](const testing::TestParamInfo<OrientCase>& info) {
                             return "Tag" + std::to_string(info.param.orientation);
                         });

TEST(Orienting, AnEmptyPictureStaysEmpty) {
    EXPECT_TRUE(Orient(Picture{}, 6).empty());
}

}  // namespace
