#include <gtest/gtest.h>

#include <QBuffer>

#include <optional>

#include "jpegfixtures.h"
#include "jpegsize.h"

using namespace brovanta;

namespace {

struct SizeCase {
    const char* title;
    QByteArray jpeg;
    std::optional<QSize> size;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.title;
}

class JpegSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(JpegSizeTest, FromTheFrameHeader) {
    EXPECT_EQ(JpegFrameSize(GetParam().jpeg), GetParam().size);
}

QByteArray WithFillBytes() {
    QByteArray jpeg = fixtures::MakePhoto({.width = 33, .height = 17});
    return jpeg.insert(2, "\xFF\xFF\xFF", 3);  // fill bytes may stand before any marker
}

QByteArray ScanBeforeFrame() {
    // SOI, then straight into a scan header: no size can be known.
    return QByteArray("\xFF\xD8\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 12);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegSizeTest,
    testing::Values(
        SizeCase{"Baseline", fixtures::MakePhoto({.width = 120, .height = 90}), QSize(120, 90)},
        SizeCase{"Progressive",
                 fixtures::MakePhoto({.width = 7, .height = 300, .progressive = true}),
                 QSize(7, 300)},
        SizeCase{"AfterExif", fixtures::MakePhoto({.width = 64, .height = 48, .orientation = 6}),
                 QSize(64, 48)},
        SizeCase{"Arithmetic", fixtures::MakePhoto({.width = 50, .height = 40, .arithmetic = true}),
                 QSize(50, 40)},
        SizeCase{"FillBytes", WithFillBytes(), QSize(33, 17)},
        SizeCase{"CutBeforeTheFrame", fixtures::MakePhoto({}).left(20), std::nullopt},
        SizeCase{"ScanBeforeFrame", ScanBeforeFrame(), std::nullopt},
        SizeCase{"NotAJpeg", QByteArray("GIF89a......"), std::nullopt},
        SizeCase{"Empty", QByteArray(), std::nullopt}),
    [](const auto& info) { return info.param.title; });

// The frame header's reader also tells the EXIF orientation before it, which decides
// whether a thumbnail can be made row by row: 1 without EXIF, and whatever the tag says,
// in either byte order.
TEST(JpegFrameOrientation, IsTheExifTagBeforeTheFrame) {
    struct Case {
        fixtures::PhotoRecipe recipe;
        int orientation;
    };
    const Case cases[] = {{{.orientation = 0}, 1},
                          {{.orientation = 1}, 1},
                          {{.orientation = 6}, 6},
                          {{.orientation = 8, .exifBigEndian = true}, 8},
                          {{.progressive = true, .orientation = 3}, 3}};
    for (const Case& c : cases) {
        QByteArray bytes = fixtures::MakePhoto(c.recipe);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const std::optional<JpegFrame> frame = ReadJpegFrame(buffer);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->orientation, c.orientation) << "tag " << c.recipe.orientation;
    }
}

}  // namespace
