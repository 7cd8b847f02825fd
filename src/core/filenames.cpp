/*
 * Converts file names between disk bytes and held text, and derives from held text what people
 * see. The raw-byte test picks the path: a name without raw bytes passes through unchanged, any
 * other goes back to its bytes, is decoded as Windows-1251, and has what still stays raw spelled
 * in hex. The check for ambiguous names uses the same reading.
 */
#include "filenames.h"

#include <QSet>

#include "runmessages.h"
#include "text1251.h"

namespace brovanta {
namespace {

QString HexByte(uchar byte) {
    return QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

// Raw-byte characters as "\xNN", every other character as it is.
QString WithHexBytes(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const std::optional<uchar> raw = rawByteAt(text, i))
            out += HexByte(*raw);
        else
            out += text[i];
    }
    return out;
}

// The Windows-1251 reading of a name that is not UTF-8; bytes that the code page
// leaves undefined stay raw-byte characters.
QString Windows1251Reading(QStringView held) {
    // Going back to bytes re-reads the whole name, so even its valid UTF-8 stretches become
    // Windows-1251 characters.
    return FromWindows1251(DiskName(held));
}

}  // namespace

QString NameFromDisk(QByteArrayView bytes) {
    return fromUtf8Lossless(bytes);
}

QByteArray DiskName(QStringView held) {
    return toUtf8Lossless(held);
}

bool IsUtf8Name(QStringView held) {
    return !hasRawBytes(held);
}

QString DisplayName(QStringView held) {
    if (IsUtf8Name(held)) return held.toString();
    // Byte CF shows as "П", while 98, undefined in Windows-1251, shows as "\x98".
    return WithHexBytes(Windows1251Reading(held));
}

QString NameForMessage(QStringView held) {
    if (IsUtf8Name(held)) return held.toString();
    QStringList levels;
    // Each level is judged alone; otherwise one non-UTF-8 file name would garble the UTF-8 folders
    // before it.
    for (QStringView level : held.split(u'/')) levels << DisplayName(level);
    return levels.join(u'/');
}

QHash<QString, QString> NamesWithoutOwnText(const QStringList& names) {
    // Collected in full first, so a clash is found whatever the list's order.
    QSet<QString> utf8Names;
    for (const QString& name : names)
        if (IsUtf8Name(name)) utf8Names.insert(name);

    QHash<QString, QString> reasons;
    for (const QString& name : names) {
        if (IsUtf8Name(name)) continue;
        const QString reading = Windows1251Reading(name);
        if (hasRawBytes(reading)) {
            reasons.insert(name, RunMessages::tr("В имени файла %1 есть байт, который не является "
                                                 "символом ни в Windows-1251, ни в UTF-8; "
                                                 "переименуйте фотографию")
                                     .arg(WithHexBytes(reading)));
        } else if (utf8Names.contains(reading)) {
            // The name is given in hex because its reading equals the other photo's name: "\xCF"
            // against "П".
            reasons.insert(name, RunMessages::tr("Имя файла %1 читается в Windows-1251 как %2, "
                                                 "имя другой фотографии; переименуйте одну из "
                                                 "них")
                                     .arg(WithHexBytes(name), reading));
        }
    }
    return reasons;
}

}  // namespace brovanta
