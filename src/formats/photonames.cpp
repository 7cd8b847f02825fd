#include <QStringList>

#include "otherformats.h"

namespace brovanta {

QString OtherFormatsMask() {
    return QStringLiteral("*.jpg *.jpeg *.png *.webp *.gif *.tif *.tiff *.heic *.heif *.avif");
}

QString ThumbnailName(const QString& photo) {
    const PhotoFormat format = FormatOfName(photo);
    if (format == PhotoFormat::Jpeg || format == PhotoFormat::Unknown) return photo;
    return photo + QStringLiteral(".jpg");
}

bool LinksThroughWebCopy(const QString& photo) {
    const PhotoFormat format = FormatOfName(photo);
    return format == PhotoFormat::Heif || format == PhotoFormat::Tiff;
}

}  // namespace brovanta
