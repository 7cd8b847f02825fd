/*
 * Decodes made-up photos, encodes them as thumbnails and checks the JPEG that results. Thumbnail
 * is the shared path: it decodes the photo at a scale and passes the picture on to EncodeThumbnail
 * with the multiScan flag, which is how the kind of the photo reaches the encoder. The tests then
 * read the markers and tables of the bytes, or decode them once more to look at size and colour.
 * The refusal of an empty picture is tested on EncodeThumbnail directly.
 */
#include <gtest/gtest.h>

#include "failure.h"
#include "jpegfixtures.h"
#include "thumbnail.h"

namespace brovanta {
namespace {

using fixtures::MakePhoto;

constexpr int kSOF0 = 0xC0, kSOF2 = 0xC2, kAPP0 = 0xE0, kAPP1 = 0xE1, kCOM = 0xFE;

// A photo that doesn't decode fails the test here and yields empty bytes, so the caller still runs
// its own checks on them.
QByteArray Thumbnail(const QByteArray& photo, int scale, int quality = 85) {
    const DecodedPhoto d = DecodePhoto(photo, scale);
    EXPECT_TRUE(d.picture);
    if (!d.picture) return {};
    return EncodeThumbnail(*d.picture, quality, d.multiScan);
}

struct ProgressionCase {
    bool progressive;
    bool grey;
};

class Progression : public ::testing::TestWithParam<ProgressionCase> {};

// The photo of 160 by 120 is halved by scale 1 to 80 by 60, and orientation 6 then swaps the
// sides: 60 by 80.
TEST_P(Progression, ThumbnailIsProgressiveExactlyWhenThePhotoIs) {
    const auto [progressive, grey] = GetParam();
    const QByteArray thumb = Thumbnail(MakePhoto({.width = 160,
                                                  .height = 120,
                                                  .grey = grey,
                                                  .progressive = progressive,
                                                  .orientation = 6}),
                                       1);
    const fixtures::Frame frame = fixtures::ReadFrame(thumb);
    EXPECT_EQ(frame.marker, progressive ? kSOF2 : kSOF0);
    EXPECT_EQ(frame.components, 3);  // also for a grey photo
    EXPECT_EQ(frame.width, 60);      // turned by the orientation tag
    EXPECT_EQ(frame.height, 80);
    // 0xDA opens a scan: a progressive file spreads its coefficients over several, a baseline one
    // here has a single scan.
    EXPECT_EQ(fixtures::CountMarkers(thumb, 0xDA) > 1, progressive);
    // JFIF and nothing else: neither the photo's EXIF nor its comment come along.
    EXPECT_TRUE(fixtures::HasMarker(thumb, kAPP0));
    EXPECT_FALSE(fixtures::HasMarker(thumb, kAPP1));
    EXPECT_FALSE(fixtures::HasMarker(thumb, kCOM));
    for (int app = 0xE2; app <= 0xEF; ++app) EXPECT_FALSE(fixtures::HasMarker(thumb, app));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Progression,
    ::testing::Values(ProgressionCase{false, false}, ProgressionCase{true, false},
                      ProgressionCase{false, true}, ProgressionCase{true, true}),
    [](const auto& info) {
        return std::string(info.param.progressive ? "Progressive" : "Baseline") +
               (info.param.grey ? "Grey" : "Colour");
    });

class Quality : public ::testing::TestWithParam<int> {};

// Low qualities are the hard case: at quality 1 libjpeg scales its tables by 5000 percent, so an
// entry of 16 would become 800, too much for the 8 bits that baseline allows.
TEST_P(Quality, ExtremeQualitiesGiveValidBaselineFiles) {
    const QByteArray thumb = Thumbnail(MakePhoto({.width = 200, .height = 150}), 0, GetParam());
    EXPECT_EQ(fixtures::ReadFrame(thumb).marker, kSOF0);
    const auto precisions = fixtures::QuantTablePrecisions(thumb);
    // Without this, a file with no tables would pass the loop below unchecked.
    ASSERT_FALSE(precisions.empty());
    for (int p : precisions) EXPECT_EQ(p, 0) << "a 16-bit table is not baseline";
    const DecodedPhoto again = DecodePhoto(thumb, 0);
    ASSERT_TRUE(again.picture);
    EXPECT_TRUE(again.decodeError.isEmpty());
    EXPECT_EQ(again.picture->width, 200);
}

INSTANTIATE_TEST_SUITE_P(Extremes, Quality, ::testing::Values(1, 2, 85, 100),
                         [](const auto& info) { return "Quality" + std::to_string(info.param); });

TEST(EncodeThumbnail, KeepsTheColoursOfThePicture) {
    const QByteArray thumb = Thumbnail(MakePhoto({.width = 128, .height = 128}), 0, 90);
    const DecodedPhoto d = DecodePhoto(thumb, 0);
    ASSERT_TRUE(d.picture);
    // Three bytes to a pixel and 128 pixels to a row: row 100, column 100 starts at byte 38700,
    // well inside the bottom right quarter.
    const std::uint8_t* px = &d.picture->rgb[(100 * 128 + 100) * 3];  // bottom right: yellow
    EXPECT_NEAR(px[0], fixtures::kBottomRight[0], 20);
    EXPECT_NEAR(px[1], fixtures::kBottomRight[1], 20);
    EXPECT_NEAR(px[2], fixtures::kBottomRight[2], 30);
}

TEST(EncodeThumbnail, RefusesAnEmptyPicture) {
    EXPECT_THROW(EncodeThumbnail(Picture{}, 85, false), Failure);
}

}  // namespace
}  // namespace brovanta
