#include "text1251.h"

#include <iconv.h>

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace brovanta {
namespace {

constexpr char16_t kUnmapped = 0xFFFF;

struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, unsigned char> fromUnicode;

    CodePage() {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv has no WINDOWS-1251 converter");
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
                outLeft != 2) {
                toUnicode[byte] = kUnmapped;  // 0x98 has no character
                continue;
            }
            char16_t unit = static_cast<char16_t>(out[0] | (out[1] << 8));
            toUnicode[byte] = unit;
            fromUnicode.emplace(unit, static_cast<unsigned char>(byte));
        }
        iconv_close(cd);
    }

    int encode(char16_t unit) const {
        if (unit < 0x80) return unit;
        auto it = fromUnicode.find(unit);
        return it == fromUnicode.end() ? -1 : it->second;
    }
};

const CodePage& Cp1251() {
    static const CodePage page;
    return page;
}

}  // namespace

bool FitsWindows1251(QStringView text) {
    const CodePage& page = Cp1251();
    for (QChar c : text)
        if (page.encode(c.unicode()) < 0) return false;
    return true;
}

QByteArray ToWindows1251(QStringView text) {
    const CodePage& page = Cp1251();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        int byte = page.encode(text[i].unicode());
        if (byte < 0 && text[i].isHighSurrogate() && i + 1 < text.size() &&
            text[i + 1].isLowSurrogate())
            ++i;  // one '?' for one character
        out.append(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

QString FromWindows1251(QByteArrayView bytes) {
    const CodePage& page = Cp1251();
    QString out;
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        char16_t unit = page.toUnicode[static_cast<unsigned char>(bytes[i])];
        dst[i] = unit == kUnmapped ? QChar(QChar::ReplacementCharacter) : QChar(unit);
    }
    return out;
}

QByteArray ToWindows1251WithReferences(QStringView text) {
    const CodePage& page = Cp1251();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        int byte = page.encode(text[i].unicode());
        if (byte >= 0) {
            out.append(static_cast<char>(byte));
            continue;
        }
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append("&#").append(QByteArray::number(static_cast<uint>(codePoint))).append(';');
    }
    return out;
}

bool HasUtf8Mark(QByteArrayView bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

QByteArray EncodeTextFile(QStringView text) {
    // A Windows-1251 text that begins "п»ї" has the bytes of the mark and would be read
    // back as UTF-8; it is written as UTF-8 with the mark instead.
    if (FitsWindows1251(text)) {
        QByteArray bytes = ToWindows1251(text);
        if (!HasUtf8Mark(bytes)) return bytes;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString DecodeTextFile(QByteArrayView bytes) {
    if (HasUtf8Mark(bytes)) return QString::fromUtf8(bytes.sliced(3));
    return FromWindows1251(bytes);
}

}  // namespace brovanta
