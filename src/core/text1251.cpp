/*
 * Turns text into bytes and back for Windows-1251 and UTF-8, holding bytes that do not decode as
 * lone surrogates. The Windows-1251 functions share one pair of tables, filled through iconv on
 * first use and only read afterwards, while UTF-8 is checked and built by hand. The encoders ask
 * rawByteAt about a unit before they would reject or replace it, and that order is what brings a
 * held byte back. EncodeTextFile and DecodeTextFile sit on top and choose the encoding, the first
 * by what the text holds, the second by the mark.
 */
#include "text1251.h"

#include <iconv.h>

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace brovanta {
namespace {

// U+FFFF is a noncharacter in Unicode, so it can mark a byte without a character and not collide
// with a decoded one.
constexpr char16_t kUnmapped = 0xFFFF;

struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, unsigned char> fromUnicode;

    CodePage() {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
        // iconv_open reports failure with the value -1, not with a null pointer.
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv has no WINDOWS-1251 converter");
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            // Puts the converter back in its initial state, so that a byte that failed leaves
            // nothing behind for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Success means exactly one UTF-16 unit: two of the four output bytes used, two left.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
                outLeft != 2) {
                toUnicode[byte] = kUnmapped;  // 0x98 has no character
                continue;
            }
            // The output is little-endian whatever the machine: byte 0xC0 comes out as 10 04,
            // which makes 0x0410.
            char16_t unit = static_cast<char16_t>(out[0] | (out[1] << 8));
            toUnicode[byte] = unit;
            fromUnicode.emplace(unit, static_cast<unsigned char>(byte));
        }
        iconv_close(cd);
    }

    // Gives the byte for one UTF-16 unit, or -1 when the code page has none. Surrogates are not in
    // the map, so raw-byte characters also give -1 and callers must test for them first.
    int encode(char16_t unit) const {
        if (unit < 0x80) return unit;
        auto it = fromUnicode.find(unit);
        return it == fromUnicode.end() ? -1 : it->second;
    }
};

const CodePage& Cp1251() {
    // The language builds a local static once, even with several threads calling. If the
    // constructor throws, the next call tries again.
    static const CodePage page;
    return page;
}

// Length of the well-formed UTF-8 sequence at bytes[i] (Unicode's table of well-formed
// byte sequences: no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
int Utf8SequenceAt(QByteArrayView bytes, qsizetype i, char32_t& codePoint) {
    auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte below A0 would spell a value under 0x800, an overlong form.
        // After ED, one above 9F would spell a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0, a second byte below 90 would spell a value under 0x10000. After F4, one above
        // 8F would go past U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the data counts as
    // invalid and is not read past.
    if (i + length > bytes.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (int k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    // The mask strips the length bits of the lead. For E2 82 AC it is 0xFF >> 4 = 0x0F, which
    // leaves 2; the next bytes make it 0x82 and then 0x20AC.
    char32_t value = lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) value = (value << 6) | (at(i + k) & 0x3F);
    codePoint = value;
    return length;
}

// Writes the shortest form. It does not check for surrogates, so the caller has to deal with lone
// ones before calling.
void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Most names and texts are ASCII, which every encoding here keeps as it is: they take
// a quick way through.
bool IsAscii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsPairAt(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

}  // namespace

QChar rawByteChar(uchar byte) {
    return QChar(static_cast<char16_t>(0xDC00 + byte));
}

std::optional<uchar> rawByteAt(QStringView text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    // DC00..DC7F is left out because bytes below 0x80 are not held this way.
    if (unit < 0xDC80 || unit > 0xDCFF) return std::nullopt;
    if (i > 0 && text[i - 1].isHighSurrogate()) return std::nullopt;  // half of a pair
    return static_cast<uchar>(unit - 0xDC00);
}

bool hasRawBytes(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (rawByteAt(text, i)) return true;
    return false;
}

bool FitsWindows1251(QStringView text) {
    const CodePage& page = Cp1251();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // 0x98 is the one byte that Windows-1251 reads back as a raw-byte character.
        if (rawByteAt(text, i) == 0x98) continue;
        // A raw byte other than 0x98 fails here. Raw 0xE9, for example, would be written as E9 and
        // read back as an ordinary Cyrillic letter, not as the raw-byte character.
        if (page.encode(text[i].unicode()) < 0) return false;
    }
    return true;
}

QByteArray ToWindows1251(QStringView text, Unmappable unmappable) {
    if (IsAscii(text)) return text.toLatin1();
    const CodePage& page = Cp1251();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Raw bytes go first: encode knows no surrogates, so they would otherwise end as '?' or a
        // reference.
        if (std::optional<uchar> raw = rawByteAt(text, i)) {
            out.append(static_cast<char>(*raw));
            continue;
        }
        const int byte = page.encode(text[i].unicode());
        if (byte >= 0) {
            out.append(static_cast<char>(byte));
            continue;
        }
        // One '?' or one reference for one character, also for a surrogate pair.
        char32_t codePoint = text[i].unicode();
        // Both halves are used up here. U+1F600 gives the single reference "&#128512;" instead of
        // one for each half.
        if (IsPairAt(text, i)) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (unmappable == Unmappable::QuestionMark)
            out.append('?');
        else
            out.append("&#").append(QByteArray::number(static_cast<uint>(codePoint))).append(';');
    }
    return out;
}

QString FromWindows1251(QByteArrayView bytes) {
    const CodePage& page = Cp1251();
    QString out;
    // One byte makes exactly one UTF-16 unit, also when it is held raw, so the size is known
    // beforehand and positions match.
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char16_t unit = page.toUnicode[byte];
        dst[i] = unit == kUnmapped ? rawByteChar(byte) : QChar(unit);
    }
    return out;
}

QString fromUtf8Lossless(QByteArrayView bytes) {
    if (IsAscii(bytes)) return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        // For E2 82 41 the lead E2 fails because 41 is no continuation byte. E2 is held raw, then
        // 82 is, being no lead, and 41 decodes as "A".
        int length = Utf8SequenceAt(bytes, i, codePoint);
        if (length == 0) {
            // One byte at a time: the bytes after a bad lead are looked at afresh.
            out.append(rawByteChar(static_cast<uchar>(bytes[i])));
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            out.append(QChar::highSurrogate(codePoint));
            out.append(QChar::lowSurrogate(codePoint));
        } else {
            out.append(QChar(static_cast<char16_t>(codePoint)));
        }
        i += length;
    }
    return out;
}

// Pairs are taken first, then raw bytes, so a lone surrogate reaching the third branch is outside
// DC80..DCFF. It becomes U+FFFD, and such text does not come back unchanged.
QByteArray toUtf8Lossless(QStringView text) {
    if (IsAscii(text)) return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsPairAt(text, i)) {
            AppendUtf8(out, QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else if (std::optional<uchar> raw = rawByteAt(text, i)) {
            out.append(static_cast<char>(*raw));
        } else if (text[i].isSurrogate()) {
            AppendUtf8(out, QChar::ReplacementCharacter);  // half a character holds nothing
        } else {
            AppendUtf8(out, text[i].unicode());
        }
    }
    return out;
}

bool HasUtf8Mark(QByteArrayView bytes) {
    return bytes.startsWith(kUtf8Mark);
}

QByteArray EncodeTextFile(QStringView text) {
    // A Windows-1251 text that begins "п»ї" has the bytes of the mark and would be read
    // back as UTF-8; it is written as UTF-8 with the mark instead.
    if (FitsWindows1251(text)) {
        QByteArray bytes = ToWindows1251(text);
        if (!HasUtf8Mark(bytes)) return bytes;
    }
    // Also the way for text with raw bytes other than 0x98, since FitsWindows1251 refuses them.
    // Empty text returned above as an empty file without a mark.
    return QByteArray(kUtf8Mark) + toUtf8Lossless(text);
}

QString DecodeTextFile(QByteArrayView bytes) {
    // Drops the three bytes of the mark, so that they do not show up as a character at the start
    // of the text.
    if (HasUtf8Mark(bytes)) return fromUtf8Lossless(bytes.sliced(3));
    return FromWindows1251(bytes);
}

}  // namespace brovanta
