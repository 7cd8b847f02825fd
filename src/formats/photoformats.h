#pragma once

// The one table of photo formats: what each format is called, which names and bytes say
// a photo is in it, how the page links it, what decoding it costs, and which functions
// read its header and decode it. Every list of formats, every dispatcher and every text
// that names the formats reads from it.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace brovanta {

// The formats in the order of kFormats; Unknown for a photo of none of them.
enum class PhotoFormat { Jpeg, Png, Webp, Gif, Tiff, Heif, Avif, Unknown };

// What a photo's header says, read without decoding its pixels.
struct OtherFormatHeader {
    QSize size;  // as stored, before the photo is turned upright
    // The bytes its decoding holds at its peak beyond the file itself (the decoded picture
    // at the library's own pixel format, the library's buffers, the RGB result).
    std::uint64_t decodingBytes = 0;
};

namespace formats {

struct DecodedImage;  // formatdecoders.h: only the formats library decodes

// Each format's own functions, in its decoder file. A header reader gives none for bytes
// that are not a photo in its format. A decoder refuses a picture larger than `maxPixels`
// before it decodes it and throws Failure with a message naming no file; one whose
// library scales as it decodes (its row says so) gives the picture at 1/2^scale already,
// any other ignores `scale` and gives it whole.
bool IsJpeg(const QByteArray& bytes);
bool IsPng(const QByteArray& bytes);
std::optional<OtherFormatHeader> ReadPngHeader(const QByteArray& bytes);
DecodedImage DecodePng(const QByteArray& bytes, std::int64_t maxPixels, int scale = 0);
QString PngLibraries();
bool IsWebp(const QByteArray& bytes);
std::optional<OtherFormatHeader> ReadWebpHeader(const QByteArray& bytes);
// A still WebP picture at 1/2^scale by libwebp's own scaler, which averages the area
// each new pixel covers as it decodes; an animation's first frame at full size.
DecodedImage DecodeWebp(const QByteArray& bytes, std::int64_t maxPixels, int scale = 0);
QString WebpLibraries();
bool IsGif(const QByteArray& bytes);
std::optional<OtherFormatHeader> ReadGifHeader(const QByteArray& bytes);
DecodedImage DecodeGif(const QByteArray& bytes, std::int64_t maxPixels, int scale = 0);
QString GifLibraries();
bool IsTiff(const QByteArray& bytes);
std::optional<OtherFormatHeader> ReadTiffHeader(const QByteArray& bytes);
DecodedImage DecodeTiff(const QByteArray& bytes, std::int64_t maxPixels, int scale = 0);
QString TiffLibraries();
// HEIC, HEIF and AVIF alike: libheif applies the HEIF transforms itself. The two rows
// tell their files apart by the brands of the file's 'ftyp' box.
bool IsHeif(const QByteArray& bytes);
bool IsAvif(const QByteArray& bytes);
std::optional<OtherFormatHeader> ReadHeifHeader(const QByteArray& bytes);
DecodedImage DecodeHeif(const QByteArray& bytes, std::int64_t maxPixels, int scale = 0);
QString HeifLibraries();

}  // namespace formats

// The functions of a format that the formats library decodes, each in its decoder file.
// References, so that a row can't leave one out.
struct FormatCodec {
    std::optional<OtherFormatHeader> (&readHeader)(const QByteArray& bytes);
    formats::DecodedImage (&decode)(const QByteArray& bytes, std::int64_t maxPixels, int scale);
    QString (&libraries)();  // what names its libraries, for the thumbnails' records
};

// One photo format.
struct PhotoFormatRow {
    PhotoFormat format;
    // Its extensions in lower case, without the dot, the usual one first ("" for none); a
    // photo's name is compared with them in any letter case.
    std::array<std::string_view, 2> extensions;
    // Its name for people ("HEIC/HEIF": its names apart by a slash, the usual one first).
    std::string_view name;
    bool browsersShow;  // every browser shows a photo in it as it is
    bool webCopy;       // the page links it through a full-size JPEG copy in web/
    bool scalesWhileDecoding;
    // How long decoding a pixel of it takes, against a plain JPEG's.
    int decodeWeight;
    bool (&isA)(const QByteArray& bytes);  // its first bytes say a photo is in it
    // None for JPEG, which the jpeg library reads and decodes on a path of its own.
    std::optional<FormatCodec> codec = std::nullopt;

    constexpr bool isOther() const { return format != PhotoFormat::Jpeg; }
};

// The formats: JPEG, then those a run takes with the extra for other formats on, in the
// order every list of them for people keeps.
// clang-format off
inline constexpr PhotoFormatRow kFormats[] = {
    // format          extensions        name         browsers copy   scales weight bytes
    {PhotoFormat::Jpeg, {"jpg",  "jpeg"}, "JPEG",      true,    false, false,  1,     formats::IsJpeg},
    {PhotoFormat::Png,  {"png",  ""},     "PNG",       true,    false, false,  1,     formats::IsPng,
     FormatCodec{formats::ReadPngHeader,  formats::DecodePng,  formats::PngLibraries}},
    {PhotoFormat::Webp, {"webp", ""},     "WebP",      true,    false, true,   1,     formats::IsWebp,
     FormatCodec{formats::ReadWebpHeader, formats::DecodeWebp, formats::WebpLibraries}},
    {PhotoFormat::Gif,  {"gif",  ""},     "GIF",       true,    false, false,  1,     formats::IsGif,
     FormatCodec{formats::ReadGifHeader,  formats::DecodeGif,  formats::GifLibraries}},
    {PhotoFormat::Tiff, {"tif",  "tiff"}, "TIFF",      false,   true,  false,  1,     formats::IsTiff,
     FormatCodec{formats::ReadTiffHeader, formats::DecodeTiff, formats::TiffLibraries}},
    // Decoding HEIF and AVIF takes several times as long a pixel as a plain JPEG.
    {PhotoFormat::Heif, {"heic", "heif"}, "HEIC/HEIF", false,   true,  false,  4,     formats::IsHeif,
     FormatCodec{formats::ReadHeifHeader, formats::DecodeHeif, formats::HeifLibraries}},
    {PhotoFormat::Avif, {"avif", ""},     "AVIF",      true,    false, false,  4,     formats::IsAvif,
     FormatCodec{formats::ReadHeifHeader, formats::DecodeHeif, formats::HeifLibraries}},
};
// clang-format on

namespace formatrows {

constexpr bool RowsFollowTheEnum() {
    if (std::size(kFormats) != std::size_t(PhotoFormat::Unknown)) return false;
    for (std::size_t i = 0; i < std::size(kFormats); ++i)
        if (kFormats[i].format != PhotoFormat(i)) return false;
    return true;
}

constexpr bool IsLowerExtension(std::string_view extension) {
    for (char c : extension)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

constexpr bool ExtensionsAreOneFormatsEach() {
    for (const PhotoFormatRow& row : kFormats) {
        if (row.extensions[0].empty() || row.name.empty()) return false;
        for (std::string_view extension : row.extensions)
            if (!IsLowerExtension(extension)) return false;
    }
    constexpr std::size_t kEach = std::size(kFormats[0].extensions);
    for (std::size_t i = 0; i < std::size(kFormats) * kEach; ++i)
        for (std::size_t j = i + 1; j < std::size(kFormats) * kEach; ++j) {
            const std::string_view a = kFormats[i / kEach].extensions[i % kEach];
            if (!a.empty() && a == kFormats[j / kEach].extensions[j % kEach]) return false;
        }
    return true;
}

constexpr bool OtherFormatsDecodeThemselves() {
    for (const PhotoFormatRow& row : kFormats) {
        if (row.isOther() != row.codec.has_value() || row.decodeWeight < 1) return false;
    }
    return true;
}

constexpr bool WhatBrowsersCantShowHasACopy() {
    for (const PhotoFormatRow& row : kFormats)
        if (!row.browsersShow && !row.webCopy) return false;
    return true;
}

static_assert(RowsFollowTheEnum(), "one row for each format, in the order of PhotoFormat");
static_assert(ExtensionsAreOneFormatsEach(), "each extension in lower case, of one format");
static_assert(OtherFormatsDecodeThemselves(), "every format but JPEG, and no other, has its codec");
static_assert(WhatBrowsersCantShowHasACopy(), "a photo browsers can't show is linked by a copy");

}  // namespace formatrows

// The row of a format; none for Unknown.
constexpr const PhotoFormatRow* RowOf(PhotoFormat format) {
    const auto at = std::size_t(format);
    return at < std::size(kFormats) ? &kFormats[at] : nullptr;
}

// The format a photo's name says, by its extension in any letter case (kFormats);
// Unknown for any other.
PhotoFormat FormatOfName(const QString& name);

// The format a photo's bytes say it is in: its name's when they say so too (or say no
// format at all, as a damaged file's may), otherwise the one they say. A ".HEIC" that
// holds a JPEG is decoded as the JPEG it is; the name goes on naming its thumbnail.
PhotoFormat FormatOfPhoto(const QString& name, const QByteArray& bytes);

// The format a photo's first bytes say, whatever its name; Unknown for none.
PhotoFormat FormatOfBytes(const QByteArray& bytes);

// True for the formats every browser shows as they are: the page links to the photo
// itself. The others are linked through a JPEG copy.
bool BrowsersShow(PhotoFormat format);

// Every photo a run takes with the extra for other formats on, as a file mask:
// "*.jpg *.jpeg *.png …".
QString OtherFormatsMask();

// The names of the formats besides JPEG, for people, in the table's order; with
// `firstNamesOnly`, each by its usual name alone ("HEIC" for "HEIC/HEIF"), where a line
// is short.
QStringList OtherFormatNames(bool firstNamesOnly = false);

// The format's libraries (FormatCodec::libraries), each looked at once; empty for
// JPEG, whose libjpeg is named apart. For HEIF and AVIF this opens libheif, so it is
// asked only of a photo in them. Thread-safe.
QString FormatLibrariesIdentity(PhotoFormat format);

}  // namespace brovanta
