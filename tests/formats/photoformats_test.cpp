// The table of photo formats: what each row's bytes test takes, the format a photo is
// decoded as when its name and its bytes disagree, and the lists made from the table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formatfixtures.h"
#include "jpegfixtures.h"
#include "otherformats.h"

namespace brovanta {
namespace {

using formats::test::Raw;

Raw Small() {
    Raw raw{6, 4, 3, 8, {}};
    for (int i = 0; i < 6 * 4 * 3; ++i) raw.samples.push_back(std::uint16_t(i * 7 % 256));
    return raw;
}

// One photo of each format, made once: libheif's encoders are slow to start.
const QByteArray& BytesOf(PhotoFormat format) {
    static const std::map<PhotoFormat, QByteArray> made = [] {
        const Raw raw = Small();
        const std::vector<formats::test::Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
        formats::test::GifFrame frame{0, 0, 6, 4, std::vector<std::uint8_t>(24, 1)};
        return std::map<PhotoFormat, QByteArray>{
            {PhotoFormat::Jpeg, fixtures::MakePhoto({.width = 6, .height = 4})},
            {PhotoFormat::Png, formats::test::EncodePng(raw)},
            {PhotoFormat::Webp, formats::test::EncodeLossyWebp(raw)},
            {PhotoFormat::Gif, formats::test::EncodeGif(6, 4, palette, {frame})},
            {PhotoFormat::Tiff, formats::test::EncodeTiff(raw)},
            {PhotoFormat::Heif, formats::test::EncodeHeic(raw)},
            {PhotoFormat::Avif, formats::test::EncodeAvif(raw)},
        };
    }();
    return made.at(format);
}

std::string NameOf(PhotoFormat format) {
    const PhotoFormatRow* row = RowOf(format);
    return row ? std::string(row->extensions[0]) : "unknown";
}

// Each row's test takes the photos of its own format and none of another's: no two rows
// claim one file, so the order of the table never decides.
TEST(PhotoFormatRows, EachTellsItsOwnBytesAndNoOthers) {
    for (const PhotoFormatRow& row : kFormats)
        for (const PhotoFormatRow& made : kFormats)
            EXPECT_EQ(row.isA(BytesOf(made.format)), row.format == made.format)
                << NameOf(row.format) << " of a " << NameOf(made.format) << " photo";
    for (const QByteArray& junk : {QByteArray(), QByteArray("not a photo at all"),
                                   QByteArray("\xff\xd8", 2), QByteArray("RIFF\0\0\0\0WAVE", 12),
                                   QByteArray("\0\0\0\x18"
                                              "ftypisom\0\0\0\0isommp41",
                                              24)})
        EXPECT_EQ(FormatOfBytes(junk), PhotoFormat::Unknown) << junk.toHex().toStdString();
}

struct PhotoCase {
    std::string name;  // the case's
    const char* photo;
    PhotoFormat made;  // what its bytes are; Unknown for bytes of no format
    PhotoFormat decodedAs;
};

class FormatOfPhotoTest : public ::testing::TestWithParam<PhotoCase> {};

// A photo is decoded as what its bytes are; bytes of no format (a damaged file) leave it
// to its name, whose decoder then says what is wrong.
TEST_P(FormatOfPhotoTest, IsWhatItsBytesSayElseWhatItsNameSays) {
    const PhotoCase& c = GetParam();
    const QByteArray bytes =
        c.made == PhotoFormat::Unknown ? QByteArray("damaged, not a photo") : BytesOf(c.made);
    EXPECT_EQ(int(FormatOfPhoto(QString::fromUtf8(c.photo), bytes)), int(c.decodedAs));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatOfPhotoTest,
    ::testing::Values(
        PhotoCase{"HonestJpeg", "a.JPG", PhotoFormat::Jpeg, PhotoFormat::Jpeg},
        PhotoCase{"HonestPng", "a.png", PhotoFormat::Png, PhotoFormat::Png},
        PhotoCase{"HonestHeic", "a.HEIC", PhotoFormat::Heif, PhotoFormat::Heif},
        PhotoCase{"HonestAvif", "a.avif", PhotoFormat::Avif, PhotoFormat::Avif},
        PhotoCase{"HeicThatIsAJpeg", "IMG_0001.HEIC", PhotoFormat::Jpeg, PhotoFormat::Jpeg},
        PhotoCase{"JpgThatIsAPng", "a.jpg", PhotoFormat::Png, PhotoFormat::Png},
        PhotoCase{"PngThatIsAWebp", "a.png", PhotoFormat::Webp, PhotoFormat::Webp},
        PhotoCase{"TiffThatIsAGif", "a.tiff", PhotoFormat::Gif, PhotoFormat::Gif},
        PhotoCase{"GifThatIsATiff", "a.gif", PhotoFormat::Tiff, PhotoFormat::Tiff},
        PhotoCase{"JpegThatIsAHeic", "a.jpeg", PhotoFormat::Heif, PhotoFormat::Heif},
        PhotoCase{"HeicThatIsAnAvif", "a.heic", PhotoFormat::Avif, PhotoFormat::Avif},
        PhotoCase{"AvifThatIsAHeic", "a.avif", PhotoFormat::Heif, PhotoFormat::Heif},
        PhotoCase{"PngOfNoFormat", "a.png", PhotoFormat::Unknown, PhotoFormat::Png},
        PhotoCase{"JpgOfNoFormat", "a.jpg", PhotoFormat::Unknown, PhotoFormat::Jpeg},
        PhotoCase{"UnknownNameOfNoFormat", "a.bmp", PhotoFormat::Unknown, PhotoFormat::Unknown},
        PhotoCase{"UnknownNameOfAPng", "a.bmp", PhotoFormat::Png, PhotoFormat::Png}),
    [](const ::testing::TestParamInfo<PhotoCase>& info) { return info.param.name; });

// A photo named for one format and holding another decodes as what it holds.
TEST(FormatOfPhoto, DecodesAMislabelledPhotoAsWhatItIs) {
    const QByteArray png = BytesOf(PhotoFormat::Png);
    const Picture picture =
        DecodeOtherFormat(png, FormatOfPhoto(QStringLiteral("a.tif"), png), 100);
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.height, 4);
}

// The lists for people and the file mask, as they always read, now made from the table.
TEST(PhotoFormatRows, GiveTheMaskAndTheNamesInTheirOrder) {
    EXPECT_EQ(OtherFormatsMask(),
              QStringLiteral("*.jpg *.jpeg *.png *.webp *.gif *.tif *.tiff *.heic *.heif *.avif"));
    EXPECT_EQ(
        OtherFormatNames(),
        (QStringList{QStringLiteral("PNG"), QStringLiteral("WebP"), QStringLiteral("GIF"),
                     QStringLiteral("TIFF"), QStringLiteral("HEIC/HEIF"), QStringLiteral("AVIF")}));
    EXPECT_EQ(OtherFormatNames(/*firstNamesOnly=*/true).join(u' '),
              QStringLiteral("PNG WebP GIF TIFF HEIC AVIF"));
}

// Where the page links through a copy and what a thumbnail is called follow the rows.
TEST(PhotoFormatRows, NameThumbnailsAndWebCopies) {
    const std::pair<const char*, const char*> thumbnails[] = {
        {"a.jpg", "a.jpg"},       {"a.JPEG", "a.JPEG"}, {"a.png", "a.png.jpg"},
        {"a.HEIC", "a.HEIC.jpg"}, {"a.bmp", "a.bmp"},   {"a.tif", "a.tif.jpg"}};
    for (const auto& [photo, thumbnail] : thumbnails)
        EXPECT_EQ(ThumbnailName(QString::fromUtf8(photo)), QString::fromUtf8(thumbnail)) << photo;
    for (const char* copied : {"a.tif", "a.TIFF", "a.heic", "a.heif"})
        EXPECT_TRUE(LinksThroughWebCopy(QString::fromUtf8(copied))) << copied;
    for (const char* shown : {"a.jpg", "a.png", "a.webp", "a.gif", "a.avif", "a.bmp"})
        EXPECT_FALSE(LinksThroughWebCopy(QString::fromUtf8(shown))) << shown;
}

}  // namespace
}  // namespace brovanta
