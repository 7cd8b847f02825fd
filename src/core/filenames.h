#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace brovanta {

// File names on disk are bytes, as a rule UTF-8. The program holds a name as text:
// its UTF-8 characters as they are, and every byte that is not part of valid UTF-8 as
// a raw-byte character (text1251.h), so the disk bytes come back exactly and such a
// name never meets another. Qt's own file functions encode names as UTF-8 and would
// turn those bytes into '?': a held name reaches the disk only through DiskName
// (files.h does so).

// The held text of a name or path as read from the disk.
QString NameFromDisk(QByteArrayView bytes);

// The disk bytes of a held name or path.
QByteArray DiskName(QStringView held);

// True when the name's bytes are UTF-8 (it holds no raw byte).
bool IsUtf8Name(QStringView held);

// The name as people read it: a UTF-8 name as it is; any other name comes from an old
// archive, and its bytes are read as Windows-1251. A byte that Windows-1251 leaves
// undefined shows as "\xNN".
QString DisplayName(QStringView held);

// A name or path for messages: every level as DisplayName shows it.
QString NameForMessage(QStringView held);

// The listed names whose text is not theirs alone, each with the reason: a byte that
// Windows-1251 leaves undefined, or a Windows-1251 reading that is the name of another
// listed photo. Neither the page nor the captions could tell such a photo apart.
QHash<QString, QString> NamesWithoutOwnText(const QStringList& names);

}  // namespace brovanta
