#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brovanta {

// Windows-1251 is the code page of every file the program reads or writes.
// The tables come from the system's iconv, built once.
//
// No byte is ever lost between a file and the text we hold. A byte that the file's
// encoding cannot decode (0x98, which Windows-1251 leaves undefined, or a byte of
// invalid UTF-8) is held as a "raw-byte character": the lone surrogate U+DC80 + byte.
// Valid text never holds a lone surrogate, so nothing real is mistaken for one, and
// every encoder below writes it back as that very byte.

// The raw-byte character that holds `byte` (0x80..0xFF; bytes below 0x80 decode in
// both encodings, so they never need one).
QChar rawByteChar(uchar byte);
// The byte held at text[i] when it is a raw-byte character: a lone surrogate
// U+DC80..U+DCFF, not the second half of a surrogate pair.
std::optional<uchar> rawByteAt(QStringView text, qsizetype i);
bool hasRawBytes(QStringView text);

// Whether every character comes out of ToWindows1251 and back through FromWindows1251
// unchanged: the code page's characters and a raw 0x98.
bool FitsWindows1251(QStringView text);

// What becomes of a character that Windows-1251 cannot hold.
enum class Unmappable {
    QuestionMark,  // '?'
    Reference,     // for HTML: a numeric character reference ("&#233;") a browser shows
};

// Raw-byte characters become their byte; other characters that Windows-1251 cannot
// hold become what `unmappable` says.
QByteArray ToWindows1251(QStringView text, Unmappable unmappable = Unmappable::QuestionMark);
// Lossless: 0x98 becomes a raw-byte character.
QString FromWindows1251(QByteArrayView bytes);

// UTF-8 that keeps every byte: each byte of an invalid sequence (also an encoded
// surrogate or an overlong form) becomes a raw-byte character, and toUtf8Lossless
// writes it back. toUtf8Lossless(fromUtf8Lossless(b)) == b for any bytes b.
QString fromUtf8Lossless(QByteArrayView bytes);
QByteArray toUtf8Lossless(QStringView text);

// Profiles and description files: Windows-1251 when it holds every character,
// otherwise UTF-8 with a byte-order mark. Reading takes a file with the mark as
// UTF-8 and any other as Windows-1251. Both directions keep raw bytes.
QByteArray EncodeTextFile(QStringView text);
QString DecodeTextFile(QByteArrayView bytes);
bool HasUtf8Mark(QByteArrayView bytes);
inline constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace brovanta
