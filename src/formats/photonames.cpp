/*
 * Builds the file mask and the list of format names from kFormats, and tells from a photo's name
 * alone, never its bytes, what its thumbnail is called and whether it is linked through a copy.
 */
#include <QStringList>

#include "otherformats.h"

namespace brovanta {

namespace {
// The size is passed because a string_view need not end in a null.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
}  // namespace

QString OtherFormatsMask() {
    QStringList patterns;
    for (const PhotoFormatRow& row : kFormats)
        for (std::string_view extension : row.extensions)
            if (!extension.empty()) patterns << QStringLiteral("*.") + Latin1(extension);
    return patterns.join(u' ');
}

QStringList OtherFormatNames(bool firstNamesOnly) {
    QStringList names;
    for (const PhotoFormatRow& row : kFormats) {
        if (!row.isOther()) continue;
        const QString name = Latin1(row.name);
        names << (firstNamesOnly ? name.section(u'/', 0, 0) : name);
    }
    return names;
}

QString ThumbnailName(const QString& photo) {
    const PhotoFormatRow* row = RowOf(FormatOfName(photo));
    // A name of no known format is returned unchanged, like a JPEG's.
    if (!row || !row->isOther()) return photo;
    return photo + QStringLiteral(".jpg");
}

bool LinksThroughWebCopy(const QString& photo) {
    const PhotoFormatRow* row = RowOf(FormatOfName(photo));
    return row && row->webCopy;
}

}  // namespace brovanta
