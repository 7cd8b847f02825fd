/*
 * Decodes photos made by the fixtures through DecodePhoto and checks size, colours, orientation
 * and errors. A result comes back in one of two ways: a DecodedPhoto, whose picture may be absent
 * and whose decodeError may be set, or a thrown Failure. The two fields are independent, since an
 * error met late can come with a whole picture. Tests therefore assert that the picture is there
 * before they look at its pixels, which ColourNear does by position.
 */
#include <gtest/gtest.h>

#include <set>

#include "failure.h"
#include "jpegcodec.h"
#include "jpegfixtures.h"
#include "thumbnail.h"

namespace brovanta {
namespace {

using fixtures::MakePhoto;
using fixtures::PhotoRecipe;
using fixtures::Rgb;

// The colour at (x, y) is within `tolerance` of `want` in every channel.
::testing::AssertionResult ColourNear(const Picture& p, int x, int y, const Rgb& want,
                                      int tolerance = 40) {
    // Nothing here checks the position, so x and y must lie inside the picture and rgb must hold
    // all its rows.
    const std::uint8_t* px = &p.rgb[(std::size_t(y) * p.width + x) * 3];
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(px[i]) - int(want[i])) > tolerance) {
            return ::testing::AssertionFailure()
                   << "at (" << x << ", " << y << "): " << int(px[0]) << "," << int(px[1]) << ","
                   << int(px[2]) << " instead of " << int(want[0]) << "," << int(want[1]) << ","
                   << int(want[2]);
        }
    }
    return ::testing::AssertionSuccess();
}

// The scale is a power of two: 3 divides each side by 8 and rounds up, so 1601 by 1201 becomes 201
// by 151, and a side of 1 stays 1.
struct SizeCase {
    int width, height, scale, thumbWidth, thumbHeight;
};

class ScaledSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScaledSize, DecoderScalingGivesTheThumbnailSizeRoundedUp) {
    const SizeCase c = GetParam();
    const DecodedPhoto d = DecodePhoto(MakePhoto({.width = c.width, .height = c.height}), c.scale);
    ASSERT_TRUE(d.picture);
    EXPECT_TRUE(d.decodeError.isEmpty());
    EXPECT_EQ(d.picture->width, c.thumbWidth);
    EXPECT_EQ(d.picture->height, c.thumbHeight);
    EXPECT_EQ(d.picture->rgb.size(), std::size_t(c.thumbWidth) * c.thumbHeight * 3);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledSize,
                         ::testing::Values(SizeCase{1600, 1200, 2, 400, 300},
                                           SizeCase{1601, 1201, 3, 201, 151},
                                           SizeCase{1601, 1201, 0, 1601, 1201},
                                           SizeCase{1601, 1201, 1, 801, 601},
                                           SizeCase{1601, 1201, 2, 401, 301},
                                           SizeCase{9, 7, 3, 2, 1}, SizeCase{1, 1, 3, 1, 1}),
                         [](const auto& info) {
                             // The name is made of the photo's size and the scale, as in
                             // 1601x1201AtScale3, because googletest needs a distinct name for
                             // each case; two rows with the same size and scale would clash.
                             const SizeCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    "AtScale" + std::to_string(c.scale);
                         });

TEST(DecodePhoto, KeepsThePictureUprightWithoutOrientation) {
    // At scale 1 the picture is 32 by 16, so 28 and 12 are near its right and bottom edges, well
    // away from the middle, where colours may blend.
    const DecodedPhoto d = DecodePhoto(MakePhoto({.width = 64, .height = 32}), 1);
    ASSERT_TRUE(d.picture);
    EXPECT_TRUE(ColourNear(*d.picture, 3, 3, fixtures::kTopLeft));
    EXPECT_TRUE(ColourNear(*d.picture, 28, 3, fixtures::kTopRight));
    EXPECT_TRUE(ColourNear(*d.picture, 3, 12, fixtures::kBottomLeft));
    EXPECT_TRUE(ColourNear(*d.picture, 28, 12, fixtures::kBottomRight));
}

TEST(DecodePhoto, NotesWhetherThePhotoHasSeveralScans) {
    EXPECT_FALSE(DecodePhoto(MakePhoto({}), 0).multiScan);
    EXPECT_TRUE(DecodePhoto(MakePhoto({.progressive = true}), 0).multiScan);
    EXPECT_TRUE(DecodePhoto(MakePhoto({.grey = true, .progressive = true}), 2).multiScan);
}

TEST(DecodePhoto, GreyPhotoComesOutAsAtMost236EqualRgbGreys) {
    // 512 columns over 0..255 plus a ripple: every grey level is in the photo.
    const QByteArray photo = MakePhoto(
        {.width = 512, .height = 64, .grey = true, .pattern = fixtures::Pattern::Gradient});
    const DecodedPhoto d = DecodePhoto(photo, 0);
    ASSERT_TRUE(d.picture);
    std::set<int> levels;
    for (std::size_t i = 0; i < d.picture->rgb.size(); i += 3) {
        const auto* px = &d.picture->rgb[i];
        // Once the three channels are known to be equal, the first alone stands for the pixel's
        // level in the set.
        ASSERT_TRUE(px[0] == px[1] && px[1] == px[2]) << "pixel " << i / 3 << " is not grey";
        levels.insert(px[0]);
    }
    EXPECT_LE(levels.size(), 236u);
    // The upper limit alone would also pass a flat picture. This lower limit, with the two checks
    // of the ends below, demands that the levels stay many and still span nearly the whole range.
    EXPECT_GT(levels.size(), 200u);  // the ramp is still a ramp
    EXPECT_LE(*levels.begin(), 2);
    EXPECT_GE(*levels.rbegin(), 253);
}

TEST(DecodePhoto, AdobeCmykPhotoComesOutAsRgb) {
    const DecodedPhoto d = DecodePhoto(MakePhoto({.width = 64, .height = 32, .cmyk = true}), 0);
    ASSERT_TRUE(d.picture);
    EXPECT_TRUE(d.decodeError.isEmpty());
    EXPECT_TRUE(ColourNear(*d.picture, 4, 4, fixtures::kTopLeft));
    EXPECT_TRUE(ColourNear(*d.picture, 60, 28, fixtures::kBottomRight));
}

TEST(DecodePhoto, GreyQuadrantsKeepTheirLevels) {
    const DecodedPhoto d = DecodePhoto(MakePhoto({.width = 64, .height = 64, .grey = true}), 1);
    ASSERT_TRUE(d.picture);
    const auto& g = fixtures::kGreyQuadrants;
    // The tolerance is 12 instead of the usual 40, so a smaller shift in a grey level is caught
    // here.
    EXPECT_TRUE(ColourNear(*d.picture, 4, 4, {g[0], g[0], g[0]}, 12));
    EXPECT_TRUE(ColourNear(*d.picture, 28, 28, {g[3], g[3], g[3]}, 12));
}

// Expected corner colours as a browser shows the photo, for each orientation tag.
struct OrientationCase {
    int orientation;
    bool bigEndian;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
};

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, PictureIsTurnedAsTheExifTagSays) {
    using namespace fixtures;
    const OrientationCase c = GetParam();
    const DecodedPhoto d = DecodePhoto(MakePhoto({.width = 96,
                                                  .height = 48,
                                                  .orientation = c.orientation,
                                                  .exifBigEndian = c.bigEndian}),
                                       0);
    ASSERT_TRUE(d.picture);
    const Picture& p = *d.picture;
    // Tags 5 to 8 swap the sides. The photo is 96 by 48, not square, so a forgotten swap shows in
    // the size as well as in the colours.
    const bool turned = c.orientation >= 5 && c.orientation <= 8;
    EXPECT_EQ(p.width, turned ? 48 : 96);
    EXPECT_EQ(p.height, turned ? 96 : 48);
    const int right = p.width - 5, bottom = p.height - 5;
    EXPECT_TRUE(ColourNear(p, 4, 4, c.topLeft)) << "top left";
    EXPECT_TRUE(ColourNear(p, right, 4, c.topRight)) << "top right";
    EXPECT_TRUE(ColourNear(p, 4, bottom, c.bottomLeft)) << "bottom left";
    EXPECT_TRUE(ColourNear(p, right, bottom, c.bottomRight)) << "bottom right";
}

// One letter for each corner of the unturned photo keeps the rows below readable as top left, top
// right, bottom left, bottom right.
constexpr Rgb R = fixtures::kTopLeft, G = fixtures::kTopRight, B = fixtures::kBottomLeft,
              Y = fixtures::kBottomRight;

// Tag 6 is a quarter turn clockwise: the left column, read upwards, becomes the top row, so R G
// over B Y turns into B R over Y G. Values 0 and 9 lie outside 1..8 and expect the same as 1. Tags
// 6 and 8 are repeated with big-endian EXIF.
INSTANTIATE_TEST_SUITE_P(
    Tags, Orientation,
    ::testing::Values(OrientationCase{0, false, R, G, B, Y}, OrientationCase{1, false, R, G, B, Y},
                      OrientationCase{2, false, G, R, Y, B}, OrientationCase{3, false, Y, B, G, R},
                      OrientationCase{4, false, B, Y, R, G}, OrientationCase{5, false, R, B, G, Y},
                      OrientationCase{6, false, B, R, Y, G}, OrientationCase{7, false, Y, G, B, R},
                      OrientationCase{8, false, G, Y, R, B}, OrientationCase{6, true, B, R, Y, G},
                      OrientationCase{8, true, G, Y, R, B}, OrientationCase{9, false, R, G, B, Y}),
    [](const auto& info) {
        return "Tag" + std::to_string(info.param.orientation) +
               (info.param.bigEndian ? "BigEndian" : "");
    });

TEST(DecodePhoto, ATextFileIsNotAJpeg) {
    try {
        DecodePhoto(QByteArray("Just some text, not a photo.\n"), 2);
        // FAIL ends the test here; without it, a call that throws nothing would pass unnoticed,
        // since the check of the message sits in the handler.
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("JPEG error #53"));
    }
}

// The same error arrives in two ways: at scale 0 it is returned in decodeError with no picture, at
// scales 1 to 3 it is thrown. Callers have to handle both.
TEST(DecodePhoto, EmptyInputIsADecodeErrorAtFullSizeAndAFailureWhenReduced) {
    const DecodedPhoto full = DecodePhoto(QByteArray(), 0);
    EXPECT_FALSE(full.picture);
    EXPECT_EQ(full.decodeError, QStringLiteral("JPEG error #42"));
    for (int scale = 1; scale <= 3; ++scale) {
        try {
            DecodePhoto(QByteArray(), scale);
            FAIL() << "no failure at scale " << scale;
        } catch (const Failure& f) {
            EXPECT_EQ(f.message(), QStringLiteral("JPEG error #42"));
        }
    }
}

// The parameter is true for a progressive photo and false for a baseline one.
class Truncated : public ::testing::TestWithParam<bool> {};

TEST_P(Truncated, APhotoThatEndsEarlyStillGivesAWholePicture) {
    const QByteArray photo = MakePhoto({.width = 320, .height = 240, .progressive = GetParam()});
    const DecodedPhoto d = DecodePhoto(fixtures::CutInFirstScan(photo), 1);
    ASSERT_TRUE(d.picture);
    EXPECT_TRUE(d.decodeError.isEmpty()) << d.decodeError.toStdString();
    EXPECT_EQ(d.picture->width, 160);
    EXPECT_EQ(d.picture->height, 120);
    // Only the top left corner is compared: the scan starts there, while areas beyond the cut have
    // no data of their own to give their colour.
    EXPECT_TRUE(ColourNear(*d.picture, 4, 4, fixtures::kTopLeft));
}

INSTANTIATE_TEST_SUITE_P(BaselineAndProgressive, Truncated, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "Progressive" : "Baseline");
                         });

TEST(DecodePhoto, ErrorInTheDataOfAProgressivePhotoLeavesNoPicture) {
    const DecodedPhoto d = DecodePhoto(fixtures::damagedPhoto(128, 96), 2);
    EXPECT_FALSE(d.picture);
    EXPECT_TRUE(d.decodeError.startsWith(QStringLiteral("JPEG error #")))
        << d.decodeError.toStdString();
    // The prefix check above would also accept number 0, so that is ruled out separately.
    EXPECT_NE(d.decodeError, QStringLiteral("JPEG error #0"));
}

TEST(DecodePhoto, ErrorAfterTheRowsWereDecodedKeepsThePicture) {
    // A second scan in a sequential photo is an error that libjpeg meets only after
    // the picture's last row.
    const QByteArray photo =
        fixtures::WithRepeatedLastScan(MakePhoto({.width = 64, .height = 48}), 1);
    const DecodedPhoto d = DecodePhoto(photo, 0);
    EXPECT_EQ(d.decodeError, QStringLiteral("JPEG error #35"));
    ASSERT_TRUE(d.picture);
    EXPECT_EQ(d.picture->width, 64);
    // This pixel is in the last rows, so its colour shows that decoding got to the bottom before
    // the error.
    EXPECT_TRUE(ColourNear(*d.picture, 60, 44, fixtures::kBottomRight));
}

// The small photo's data stays, only the claimed size changes. 65000 × 65000 is 4,225,000,000
// pixels, more than a signed 32-bit int holds. The refusal must also come at scale 3, where the
// result would be just 8125 by 8125, and it must name the full size.
TEST(DecodePhoto, HugeClaimedSizeIsRefusedBeforeDecoding) {
    struct Case {
        bool progressive;
        int scale;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 3}}) {
        const QByteArray photo =
            fixtures::WithDimensions(MakePhoto({.progressive = c.progressive}), 65000, 65000);
        try {
            DecodePhoto(photo, c.scale);
            FAIL() << "no failure, progressive " << c.progressive << " scale " << c.scale;
        } catch (const Failure& f) {
            EXPECT_TRUE(f.message().contains(QStringLiteral("слишком велико"))) << f.what();
            EXPECT_TRUE(f.message().contains(QStringLiteral("65000 × 65000"))) << f.what();
        }
    }
}

TEST(DecodePhoto, TooManyScansAreRefused) {
    const QByteArray photo = MakePhoto({.width = 64, .height = 64, .progressive = true});
    // The repeats alone exceed kMaxScans, so the test holds whatever the limit is and however many
    // scans the photo has itself.
    const QByteArray flood = fixtures::WithRepeatedLastScan(photo, kMaxScans + 50);
    try {
        DecodePhoto(flood, 2);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(QStringLiteral("слишком много проходов"))) << f.what();
    }
}

TEST(DecodePhoto, RepeatedScansBelowTheLimitAreOnlyWarnedAbout) {
    const QByteArray photo = MakePhoto({.width = 64, .height = 64, .progressive = true});
    // Twenty repeats must stay within the limit together with the photo's own scans, so lowering
    // kMaxScans to about 20 would break this test.
    const DecodedPhoto d = DecodePhoto(fixtures::WithRepeatedLastScan(photo, 20), 1);
    ASSERT_TRUE(d.picture);
    EXPECT_EQ(d.picture->width, 32);
}

}  // namespace
}  // namespace brovanta
