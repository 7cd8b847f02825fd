// A thumbnail made row by row, without the whole picture, is the thumbnail made from the
// whole picture, byte for byte, with the same decoding error or the same failure, for
// every kind of photo and at every scale, and the part of it a window shows is the whole
// picture's middle; a photo that must be turned is left to the whole-picture way.
#include <gtest/gtest.h>

#include <QSize>
#include <functional>
#include <string>
#include <tuple>

#include "failure.h"
#include "jpegfixtures.h"
#include "qstringprint.h"
#include "thumbnail.h"

namespace brovanta {
namespace {

using fixtures::MakePhoto;
using fixtures::Pattern;
using fixtures::PhotoRecipe;

struct StreamCase {
    const char* label;
    std::function<QByteArray()> make;
};

// What the whole-picture way makes: the thumbnail's bytes and the error, or the failure,
// and the middle of the picture, when asked for one and there is a picture.
struct Made {
    QByteArray jpeg;
    QString decodeError;
    QString failure;
    std::optional<std::tuple<int, int, PictureBytes>> middle;
};

Made Whole(const QByteArray& photo, int scale, QSize middle = {}) {
    Made made;
    try {
        const DecodedPhoto decoded = DecodePhoto(photo, scale);
        made.decodeError = decoded.decodeError;
        if (decoded.picture) {
            made.jpeg = EncodeThumbnail(*decoded.picture, 85, decoded.multiScan);
            if (middle.isValid()) {
                Picture part = MiddleOf(*decoded.picture, middle.width(), middle.height());
                made.middle = {part.width, part.height, std::move(part.rgb)};
            }
        }
    } catch (const Failure& failure) {
        made.failure = failure.message();
    }
    return made;
}

std::optional<Made> Streamed(const QByteArray& photo, int scale, QSize middle = {}) {
    Made made;
    try {
        std::optional<StreamedThumbnail> streamed = StreamThumbnail(photo, scale, 85, middle);
        if (!streamed) return std::nullopt;
        made.jpeg = streamed->jpeg;
        made.decodeError = streamed->decodeError;
        if (streamed->middle)
            made.middle = {streamed->middle->width, streamed->middle->height,
                           std::move(streamed->middle->rgb)};
    } catch (const Failure& failure) {
        made.failure = failure.message();
    }
    return made;
}

class StreamedThumbnails : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamedThumbnails, AreTheWholePicturesThumbnails) {
    const QByteArray photo = GetParam().make();
    for (int scale = 0; scale <= 3; ++scale) {
        const std::optional<Made> streamed = Streamed(photo, scale);
        ASSERT_TRUE(streamed) << "scale " << scale;
        const Made whole = Whole(photo, scale);
        EXPECT_EQ(streamed->failure, whole.failure) << "scale " << scale;
        EXPECT_EQ(streamed->decodeError, whole.decodeError) << "scale " << scale;
        EXPECT_TRUE(streamed->jpeg == whole.jpeg)
            << "scale " << scale << ": " << streamed->jpeg.size() << " bytes, not "
            << whole.jpeg.size();
    }
}

// What a window shows of the photo: narrower and wider than the picture, one row, none.
TEST_P(StreamedThumbnails, KeepTheWholePicturesMiddle) {
    const QByteArray photo = GetParam().make();
    for (const QSize middle : {QSize(9, 7), QSize(500, 4), QSize(30, 1), QSize(0, 0)}) {
        for (int scale = 0; scale <= 3; ++scale) {
            const std::optional<Made> streamed = Streamed(photo, scale, middle);
            ASSERT_TRUE(streamed);
            const Made whole = Whole(photo, scale, middle);
            EXPECT_EQ(streamed->jpeg.isEmpty(), whole.jpeg.isEmpty());
            EXPECT_TRUE(streamed->middle == whole.middle)
                << "scale " << scale << ", middle " << middle.width() << " x " << middle.height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Photos, StreamedThumbnails,
    testing::Values(
        StreamCase{"baseline", [] { return MakePhoto({.width = 67, .height = 45}); }},
        StreamCase{
            "progressive",
            [] {
                return MakePhoto(
                    {.width = 80, .height = 61, .progressive = true, .pattern = Pattern::Gradient});
            }},
        StreamCase{"grey", [] { return MakePhoto({.width = 50, .height = 33, .grey = true}); }},
        StreamCase{"cmyk", [] { return MakePhoto({.width = 40, .height = 24, .cmyk = true}); }},
        StreamCase{"arithmetic",
                   [] { return MakePhoto({.width = 48, .height = 40, .arithmetic = true}); }},
        StreamCase{"upright_exif",
                   [] { return MakePhoto({.width = 40, .height = 30, .orientation = 1}); }},
        // Cut short: libjpeg fills in what is missing and warns; rows an error leaves are
        // white.
        StreamCase{"cut_in_first_scan",
                   [] {
                       return fixtures::CutInFirstScan(
                           MakePhoto({.width = 96, .height = 80, .pattern = Pattern::Gradient}));
                   }},
        StreamCase{"cut_progressive",
                   [] {
                       return fixtures::CutInFirstScan(
                           MakePhoto({.width = 96, .height = 80, .progressive = true}));
                   }},
        StreamCase{"fails_before_first_row", [] { return fixtures::damagedPhoto(64, 48); }},
        StreamCase{"repeated_last_scan",
                   [] {
                       return fixtures::WithRepeatedLastScan(
                           MakePhoto({.width = 40, .height = 32, .progressive = true}), 3);
                   }},
        StreamCase{"not_a_jpeg", [] { return QByteArray("this is no photo at all"); }},
        StreamCase{"empty", [] { return QByteArray(); }}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.label); });

// A photo that its EXIF turns is made from the whole picture, which only it can turn.
TEST(StreamedThumbnail, LeavesATurnedPhotoToTheWholePicture) {
    for (int orientation = 2; orientation <= 8; ++orientation)
        EXPECT_FALSE(
            Streamed(MakePhoto({.width = 40, .height = 30, .orientation = orientation}), 2))
            << "orientation " << orientation;
}

}  // namespace
}  // namespace brovanta
