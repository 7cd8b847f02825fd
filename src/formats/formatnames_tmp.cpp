// Until the decoders land: the names of the formats.
#include "otherformats.h"

namespace brovanta {

// Goes by the text after the last dot, in any case of letters: "a.b.JPG" is a Jpeg.
PhotoFormat FormatOfName(const QString& name) {
    const QString ext = name.section(u'.', -1).toLower();
    // section gives the whole name when there is no dot, so a file called just "png" would
    // otherwise pass as a picture.
    if (!name.contains(u'.')) return PhotoFormat::Unknown;
    if (ext == u"jpg" || ext == u"jpeg") return PhotoFormat::Jpeg;
    if (ext == u"png") return PhotoFormat::Png;
    if (ext == u"webp") return PhotoFormat::Webp;
    if (ext == u"gif") return PhotoFormat::Gif;
    if (ext == u"tif" || ext == u"tiff") return PhotoFormat::Tiff;
    if (ext == u"heic" || ext == u"heif") return PhotoFormat::Heif;
    if (ext == u"avif") return PhotoFormat::Avif;
    return PhotoFormat::Unknown;
}

// Unknown counts as not shown, so a name without a listed extension gives false here.
bool BrowsersShow(PhotoFormat format) {
    return format != PhotoFormat::Heif && format != PhotoFormat::Tiff &&
           format != PhotoFormat::Unknown;
}

std::optional<OtherFormatHeader> ReadOtherFormatHeader(const QByteArray&, PhotoFormat) {
    return std::nullopt;
}
Picture DecodeOtherFormat(const QByteArray&, PhotoFormat, std::int64_t) {
    return {};
}
Picture ScaleByAreaAverage(const Picture& picture, int) {
    return picture;
}

}  // namespace brovanta
