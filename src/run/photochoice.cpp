/*
 * Sorts a folder's files into photos and files left out for their format, and names the formats of
 * such files for a message.
 */
#include "photochoice.h"

#include <QRegularExpression>
#include <vector>

#include "filenames.h"
#include "files.h"
#include "otherformats.h"

namespace brovanta {

PhotoChoice SplitByMask(const QStringList& listed, const QString& mask) {
    const QRegularExpression taken = PhotoPattern(mask);
    PhotoChoice choice;
    // Matched as shown but kept as held, so the names still open the files; both lists keep the
    // listing's order.
    for (const QString& name : listed)
        (taken.match(DisplayName(name)).hasMatch() ? choice.photos : choice.leftOut) << name;
    return choice;
}

PhotoChoice ChoosePhotos(const QDir& folder, const QString& mask, bool otherFormats) {
    if (otherFormats) return {ListPhotos(folder, mask), {}};
    // One listing gives the photos and the files they leave out.
    return SplitByMask(ListPhotos(folder, OtherFormatsMask()), mask);
}

QString FormatsOf(const QStringList& names) {
    QStringList order;
    for (const QString& pattern : OtherFormatsMask().split(u' ', Qt::SkipEmptyParts))
        order << pattern.section(u'.', -1).toUpper();
    std::vector<bool> met(order.size(), false);
    for (const QString& name : names) {
        // Flags by mask position name each format once, in mask order: b.heic, a.PNG and c.png set
        // two flags. An extension outside the mask is passed over.
        const qsizetype at = order.indexOf(DisplayName(name).section(u'.', -1).toUpper());
        if (at >= 0) met[at] = true;
    }
    QStringList formats;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (met[i]) formats << order[i];
    return formats.join(QStringLiteral(", "));
}

}  // namespace brovanta
