// Bad input in every format: nothing at all, text, a header cut short, a header that
// claims a picture far too large (refused from its header, before anything is decoded),
// and the file cut at every byte and damaged at every byte: each gives a picture or a
// Failure with a message, never a crash or a hang.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include "failureof.h"
#include "formatfixtures.h"
#include "otherformats.h"
#include "qstringprint.h"

using namespace brovanta;
using namespace brovanta::formats::test;

namespace {

constexpr std::int64_t kMaxPixels = 50'000'000;

struct FormatCase {
    std::string name;
    PhotoFormat format;
    std::function<QByteArray()> good;  // a small photo with something of everything
    std::function<QByteArray()> bomb;
    QSize bombSize;
};

Raw Pattern(int width, int height, int channels) {
    Raw raw{width, height, channels, 8, {}};
    for (int i = 0; i < width * height * channels; ++i)
        raw.samples.push_back(std::uint16_t((i * 73 + 11) & 255));
    return raw;
}

std::vector<FormatCase> Formats() {
    return {
        {"Png", PhotoFormat::Png,
         [] {
             Extras e;
             e.orientation = 6;
             e.icc = DisplayP3Profile();
             return EncodePng(Pattern(11, 7, 4), e);
         },
         PngBomb, QSize(100000, 100000)},
        {"Webp", PhotoFormat::Webp,
         [] {
             Extras e;
             e.orientation = 3;
             return EncodeWebp(Pattern(11, 7, 4), e);
         },
         WebpBomb, QSize(16384, 16384)},
        {"WebpAnimation", PhotoFormat::Webp,
         [] {
             return EncodeAnimatedWebp({Pattern(6, 5, 4), Pattern(6, 5, 4)});
         },
         WebpBomb, QSize(16384, 16384)},
        {"Gif", PhotoFormat::Gif,
         [] {
             GifFrame frame{1, 1, 9, 6, {}, 2, false};
             for (int i = 0; i < 54; ++i) frame.indexes.push_back(std::uint8_t(i % 4));
             return EncodeGif(11, 7, {{1, 2, 3}, {40, 50, 60}, {7, 8, 9}, {200, 0, 9}}, {frame});
         },
         GifBomb, QSize(65535, 65535)},
        {"Tiff", PhotoFormat::Tiff,
         [] {
             Extras e;
             e.orientation = 5;
             return EncodeTiff(Pattern(11, 7, 3), e);
         },
         TiffBomb, QSize(100000, 100000)},
    };
}

class BadInput : public testing::TestWithParam<FormatCase> {};

// Accepts a picture whose bytes fill its size, or a Failure that says something.
void ExpectPictureOrMessage(const QByteArray& bytes, PhotoFormat format, std::int64_t maxPixels,
                            const std::string& what) {
    try {
        const Picture picture = DecodeOtherFormat(bytes, format, maxPixels);
        EXPECT_FALSE(picture.empty()) << what;
        EXPECT_EQ(picture.rgb.size(), std::size_t(picture.width) * picture.height * 3) << what;
        EXPECT_LE(std::int64_t(picture.width) * picture.height, maxPixels) << what;
    } catch (const Failure& failure) {
        EXPECT_FALSE(failure.message().isEmpty()) << what;
    }
}

TEST_P(BadInput, NothingOrTextOrAHeaderCutShortIsRefusedWithAMessage) {
    const FormatCase& c = GetParam();
    const QByteArray good = c.good();
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("Hello, this is text.\n"), good.left(12)}) {
        EXPECT_FALSE(ReadOtherFormatHeader(bytes, c.format)) << bytes.size();
        EXPECT_FALSE(FailureOf([&] { DecodeOtherFormat(bytes, c.format, kMaxPixels); }).isEmpty())
            << bytes.size();
    }
}

// The header tells the run the size, so that it counts the photo's memory; the decoder
// refuses the picture by the same header.
TEST_P(BadInput, AHugePictureIsRefusedByItsHeader) {
    const FormatCase& c = GetParam();
    const QByteArray bomb = c.bomb();
    const auto header = ReadOtherFormatHeader(bomb, c.format);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size, c.bombSize);
    EXPECT_GE(header->decodingBytes,
              std::uint64_t(c.bombSize.width()) * std::uint64_t(c.bombSize.height()) * 6);
    const QString message = FailureOf([&] { DecodeOtherFormat(bomb, c.format, kMaxPixels); });
    EXPECT_TRUE(message.contains(QString::number(c.bombSize.width()))) << message.toStdString();
}

TEST_P(BadInput, TheLimitCountsEveryPixel) {
    const FormatCase& c = GetParam();
    const QByteArray good = c.good();
    const Picture picture = DecodeOtherFormat(good, c.format, kMaxPixels);
    const auto header = ReadOtherFormatHeader(good, c.format);
    ASSERT_TRUE(header);
    const std::int64_t pixels = std::int64_t(header->size.width()) * header->size.height();
    EXPECT_EQ(std::int64_t(picture.width) * picture.height, pixels);
    EXPECT_TRUE(FailureOf([&] { DecodeOtherFormat(good, c.format, pixels); }).isEmpty());
    EXPECT_FALSE(FailureOf([&] { DecodeOtherFormat(good, c.format, pixels - 1); }).isEmpty());
}

// With a small limit, so that a size the damage makes up is refused rather than decoded.
TEST_P(BadInput, CutAtEveryByte) {
    const FormatCase& c = GetParam();
    const QByteArray good = c.good();
    for (qsizetype cut = 0; cut < good.size(); ++cut)
        ExpectPictureOrMessage(good.left(cut), c.format, 1 << 12, "cut at " + std::to_string(cut));
}

TEST_P(BadInput, DamagedAtEveryByte) {
    const FormatCase& c = GetParam();
    const QByteArray good = c.good();
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char change : {char(0xFF), char(0x01)}) {
            QByteArray damaged = good;
            damaged[at] = char(damaged[at] ^ change);
            ExpectPictureOrMessage(
                damaged, c.format, 1 << 12,
                "byte " + std::to_string(at) + " ^ " + std::to_string(int(change)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BadInput, testing::ValuesIn(Formats()),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return info.param.name;
                         });

}  // namespace

// A whole file in a layout libtiff doesn't read (16-bit CMYK) says so, not that it is
// damaged.
TEST(TiffLayout, OneLibtiffCantReadIsNamedAsSuch) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("cmyk.tif")));
    TIFF* out = TIFFOpen(path.constData(), "w");
    ASSERT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(out, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 2);
    std::uint16_t row[2 * 4] = {};
    for (std::uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFWriteScanline(out, row, y, 0), 1);
    TIFFClose(out);
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString why = FailureOf(
        [&] { DecodeOtherFormat(file.readAll(), PhotoFormat::Tiff, kMaxOtherFormatPixels); });
    EXPECT_TRUE(why.contains(QStringLiteral("libtiff"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("повреж"))) << why.toStdString();
}
