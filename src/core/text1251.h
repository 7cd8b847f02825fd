#pragma once

#include <QByteArray>
#include <QString>

namespace brovanta {

// Windows-1251 is the code page of every file the program reads or writes.
// The tables come from the system's iconv, built once.

bool FitsWindows1251(QStringView text);

// Characters that Windows-1251 cannot hold become '?'.
QByteArray ToWindows1251(QStringView text);
QString FromWindows1251(QByteArrayView bytes);

// For HTML: characters that Windows-1251 cannot hold become numeric character
// references ("&#233;"), so a browser still shows them.
QByteArray ToWindows1251WithReferences(QStringView text);

// Profiles and description files: Windows-1251 when it holds every character,
// otherwise UTF-8 with a byte-order mark. Reading takes a file with the mark as
// UTF-8 and any other as Windows-1251.
QByteArray EncodeTextFile(QStringView text);
QString DecodeTextFile(QByteArrayView bytes);
bool HasUtf8Mark(QByteArrayView bytes);

}  // namespace brovanta
