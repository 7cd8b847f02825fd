// The middle of a picture: where it is cut, and a picture whose bytes don't fill its size.
#include <gtest/gtest.h>

#include <string>

#include "picture.h"

using namespace brovanta;

namespace {

// Each pixel's samples hold its column, its row and 7.
Picture Numbered(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.rgb.insert(picture.rgb.end(), {std::uint8_t(x), std::uint8_t(y), 7});
    return picture;
}

struct MiddleCase {
    const char* name;
    int width, height;          // of the picture
    int wantWidth, wantHeight;  // of the middle asked for
    int left, top, cutWidth, cutHeight;
};

class Middle : public testing::TestWithParam<MiddleCase> {};

// An odd difference leaves the extra pixel at the end (right, bottom), as the window's
// middle of a photo is cut.
TEST_P(Middle, IsCutEvenlyWithTheOddPixelAtTheEnd) {
    const MiddleCase c = GetParam();
    const PicturePart part = MiddlePart(c.width, c.height, c.wantWidth, c.wantHeight);
    EXPECT_EQ(part.left, c.left);
    EXPECT_EQ(part.top, c.top);
    EXPECT_EQ(part.width, c.cutWidth);
    EXPECT_EQ(part.height, c.cutHeight);

    const Picture middle = MiddleOf(Numbered(c.width, c.height), c.wantWidth, c.wantHeight);
    ASSERT_EQ(middle.width, c.cutWidth);
    ASSERT_EQ(middle.height, c.cutHeight);
    ASSERT_EQ(middle.rgb.size(), std::size_t(c.cutWidth) * c.cutHeight * 3);
    for (int y = 0; y < middle.height; ++y) {
        for (int x = 0; x < middle.width; ++x) {
            const std::uint8_t* p = &middle.rgb[(std::size_t(y) * middle.width + x) * 3];
            EXPECT_EQ(p[0], c.left + x) << x << "," << y;
            EXPECT_EQ(p[1], c.top + y) << x << "," << y;
            EXPECT_EQ(p[2], 7) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, Middle,
                         testing::Values(MiddleCase{"oddWidthEvenHeight", 7, 6, 4, 2, 1, 2, 4, 2},
                                         MiddleCase{"evenWidthOddHeight", 6, 7, 2, 4, 2, 1, 2, 4},
                                         MiddleCase{"wholeWhenSmaller", 3, 2, 10, 10, 0, 0, 3, 2},
                                         MiddleCase{"oneSideOnly", 9, 4, 3, 4, 3, 0, 3, 4}),
                         [](const testing::TestParamInfo<MiddleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Middle, OfAPictureWhoseBytesFallShortIsEmpty) {
    Picture picture = Numbered(4, 4);
    picture.rgb.resize(picture.rgb.size() - 1);
    EXPECT_TRUE(MiddleOf(picture, 2, 2).empty());
    EXPECT_TRUE(MiddleOf(Picture{}, 2, 2).empty());
}

}  // namespace
