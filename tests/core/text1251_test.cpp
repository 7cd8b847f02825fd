#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <iterator>
#include <string>

#include "text1251.h"

using namespace brovanta;

namespace {

// Code units in hex, so that raw-byte characters and surrogate pairs show.
std::string Units(QStringView text) {
    std::string out;
    for (QChar c : text) out += QString::number(c.unicode(), 16).toStdString() + ' ';
    return out;
}

std::string Hex(QByteArrayView bytes) {
    return bytes.toByteArray().toHex(' ').toStdString();
}

}  // namespace

// Windows-1251's upper half, bytes 0x80 to 0xFF in order, as the code page defines it;
// 0x98 has no character. Look-alikes of Latin letters and invisible ones are escaped.
const char16_t kUpperHalf[] =
    u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏ"                           // 80..8F
    u"ђ‘’“”•–—\uFFFD™љ›њќћџ"                      // 90..9F
    u"\u00A0Ўў\u0408¤Ґ¦§Ё©Є«¬\u00AD®Ї"            // A0..AF
    u"°±\u0406\u0456ґµ¶·ё№є»\u0458\u0405\u0455ї"  // B0..BF
    u"АБВГДЕЖЗИЙКЛМНОП"                           // C0..CF
    u"РСТУФХЦЧШЩЪЫЬЭЮЯ"                           // D0..DF
    u"абвгдежзийклмноп"                           // E0..EF
    u"рстуфхцчшщъыьэюя";                          // F0..FF
static_assert(std::size(kUpperHalf) == 128 + 1);

TEST(Windows1251, EveryByteOfTheCodePageBothWays) {
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const QString decoded = FromWindows1251(one);
        ASSERT_EQ(decoded.size(), 1) << b;
        if (b == 0x98) continue;
        const QChar expected = b < 0x80 ? QChar(b) : QChar(kUpperHalf[b - 0x80]);
        EXPECT_EQ(decoded[0], expected) << "byte " << b;
        EXPECT_EQ(ToWindows1251(QString(expected)), one) << "byte " << b;
    }
}

TEST(Windows1251, TextComesOutAsTheCodePagesBytes) {
    const QString text = QStringLiteral("Генерация кода: index.html №5 «ё»");
    const QByteArray bytes(
        "\xc3\xe5\xed\xe5\xf0\xe0\xf6\xe8\xff \xea\xee\xe4\xe0: index.html \xb9"
        "5 \xab\xb8\xbb");
    EXPECT_EQ(ToWindows1251(text), bytes);
    EXPECT_EQ(FromWindows1251(bytes), text);
    EXPECT_TRUE(FitsWindows1251(text));
    EXPECT_FALSE(FitsWindows1251(QStringLiteral("café 日本")));
}

// 0x98, which the code page leaves undefined, is held as a raw byte and written back.
TEST(Windows1251, EveryByteRoundTripsAndOnly0x98IsRaw) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = FromWindows1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(text[0x98], rawByteChar(0x98));
    for (int b = 0; b < 256; ++b) EXPECT_EQ(rawByteAt(text, b).has_value(), b == 0x98) << b;
    EXPECT_TRUE(FitsWindows1251(text));
    EXPECT_EQ(ToWindows1251(text), all);
    EXPECT_EQ(ToWindows1251(text, Unmappable::Reference), all);
}

// Invalid UTF-8 keeps its bytes as raw-byte characters; valid UTF-8 decodes as Qt does.
struct Utf8Case {
    const char* name;
    QByteArray bytes;
    std::u16string text;  // what we hold
};

class LosslessUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(LosslessUtf8, DecodesAndWritesBackTheSameBytes) {
    const auto& c = GetParam();
    const QString expected = QString::fromStdU16String(c.text);
    const QString decoded = fromUtf8Lossless(c.bytes);
    EXPECT_EQ(decoded, expected) << Units(decoded) << "vs " << Units(expected);
    EXPECT_EQ(toUtf8Lossless(decoded), c.bytes) << Hex(toUtf8Lossless(decoded));
    if (!hasRawBytes(expected)) {
        EXPECT_EQ(decoded, QString::fromUtf8(c.bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LosslessUtf8,
    ::testing::Values(
        Utf8Case{"Ascii", "a.jpg", u"a.jpg"},
        Utf8Case{"CyrillicAndCjk", "\xd0\x98 \xe5\x86\x99", u"\u0418 \u5199"},
        Utf8Case{"FourBytes", "\xf0\x9f\x92\x98", u"\U0001F498"},
        Utf8Case{"ByteOrderMarkInside", "a\xef\xbb\xbf", u"a\uFEFF"},
        Utf8Case{"LoneContinuation",
                 "a\x98"
                 "b",
                 u"a\xDC98"
                 u"b"},
        Utf8Case{"Windows1251Word", "\xcf\xf0\xe8", u"\xDCCF\xDCF0\xDCE8"},
        Utf8Case{"CutAtTheEnd", "x\xe2\x82", u"x\xDCE2\xDC82"},
        Utf8Case{"CutBeforeAscii", "\xe2\x82z", u"\xDCE2\xDC82z"},
        Utf8Case{"CutBeforeAValidOne", "\xe2\xd0\x98", u"\xDCE2\u0418"},
        Utf8Case{"Overlong", "\xc0\x80\xe0\x80\xaf", u"\xDCC0\xDC80\xDCE0\xDC80\xDCAF"},
        // An encoded surrogate is invalid UTF-8: ED B2 98 must not read as U+DC98,
        // which would then be written back as the single byte 98.
        Utf8Case{"EncodedSurrogate", "\xed\xb2\x98", u"\xDCED\xDCB2\xDC98"},
        Utf8Case{"PastTheLastCodePoint", "\xf4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        Utf8Case{"NeverALead", "\xf5\xff\xfe", u"\xDCF5\xDCFF\xDCFE"},
        Utf8Case{"RawAfterAPair", "\xf0\x9f\x92\x98\x98", u"\U0001F498\xDC98"},
        Utf8Case{"Empty", "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LosslessUtf8, AnyBytesRoundTrip) {
    QRandomGenerator random(1251);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(static_cast<qsizetype>(random.bounded(1, 24)), '\0');
        // Mostly high bytes, so that lead and continuation bytes meet in every order.
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(8) ? random.bounded(0x80, 256)
                                                    : random.bounded(0x80));
        const QString text = fromUtf8Lossless(bytes);
        ASSERT_EQ(toUtf8Lossless(text), bytes) << Hex(bytes);
        ASSERT_EQ(fromUtf8Lossless(toUtf8Lossless(text)), text) << Hex(bytes);
    }
}

// A low surrogate that ends a pair is half of a character, not a raw byte.
TEST(RawBytes, HalfOfAPairIsNoRawByte) {
    const QString heart = QString::fromStdU16String(u"\U0001F498");  // D83D DC98
    EXPECT_FALSE(rawByteAt(heart, 1));
    EXPECT_FALSE(hasRawBytes(heart));
    EXPECT_FALSE(FitsWindows1251(heart));
    EXPECT_EQ(ToWindows1251(heart), QByteArray("?"));
    EXPECT_EQ(ToWindows1251(heart, Unmappable::Reference), QByteArray("&#128152;"));
    EXPECT_EQ(toUtf8Lossless(heart), QByteArray("\xf0\x9f\x92\x98"));
    // A lone surrogate that holds no byte is written as the replacement character.
    EXPECT_EQ(toUtf8Lossless(QString(QChar(0xD800))), QByteArray("\xef\xbf\xbd"));
}

// A character that Windows-1251 cannot hold becomes one '?', or for the page one numeric
// character reference; raw bytes stay bytes either way.
struct UnmappableCase {
    const char* name;
    const char16_t* text;
    const char* questionMarks;
    const char* references;
};

class Unmappable1251 : public ::testing::TestWithParam<UnmappableCase> {};

TEST_P(Unmappable1251, BecomesTheFallbackAsked) {
    const auto& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ToWindows1251(text), QByteArray(c.questionMarks));
    EXPECT_EQ(ToWindows1251(text, Unmappable::QuestionMark), QByteArray(c.questionMarks));
    EXPECT_EQ(ToWindows1251(text, Unmappable::Reference), QByteArray(c.references));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unmappable1251,
    ::testing::Values(UnmappableCase{"Accented", u"café.jpg", "caf?.jpg", "caf&#233;.jpg"},
                      UnmappableCase{"Cjk", u"日本.jpg", "??.jpg", "&#26085;&#26412;.jpg"},
                      UnmappableCase{"Emoji", u"\U0001F600.jpg", "?.jpg", "&#128512;.jpg"},
                      UnmappableCase{"Cyrillic", u"Фото.jpg", "\xD4\xEE\xF2\xEE.jpg",
                                     "\xD4\xEE\xF2\xEE.jpg"},
                      UnmappableCase{"Ascii", u"plain", "plain", "plain"},
                      UnmappableCase{"RawBytes",
                                     u"a\xDC98"
                                     u"b\xDCC0",
                                     "a\x98"
                                     "b\xC0",
                                     "a\x98"
                                     "b\xC0"},
                      // Lone surrogates that hold no byte: a high one, one at the end, a low one
                      // below the raw-byte range.
                      UnmappableCase{"LoneSurrogates",
                                     u"a\xD800"
                                     u"b\xDC41"
                                     u"c\xD83D",
                                     "a?b?c?", "a&#55296;b&#56385;c&#55357;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, Windows1251WhenItFitsElseUtf8WithMark) {
    const QString cyr = QStringLiteral("Закат");
    EXPECT_EQ(EncodeTextFile(cyr), QByteArray("\xc7\xe0\xea\xe0\xf2"));
    EXPECT_EQ(DecodeTextFile(EncodeTextFile(cyr)), cyr);

    const QString mixed = QStringLiteral("Закат 日本 café");
    const QByteArray bytes = EncodeTextFile(mixed);
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + mixed.toUtf8());
    EXPECT_EQ(DecodeTextFile(bytes), mixed);
}

TEST(TextFile, BytesWithoutMarkReadAsWindows1251) {
    // UTF-8 bytes without a mark are taken as Windows-1251, as any old file is.
    const QByteArray utf8 = QStringLiteral("é").toUtf8();  // C3 A9
    EXPECT_EQ(DecodeTextFile(utf8), QStringLiteral("Г©"));
}

// A text file's bytes, decoded and encoded again: the same bytes when its encoding is
// still the one the text needs.
struct FileCase {
    const char* name;
    QByteArray bytes;
    QByteArray written;  // empty: the same bytes
};

class TextFileBytes : public ::testing::TestWithParam<FileCase> {};

TEST_P(TextFileBytes, KeepEveryByte) {
    const auto& c = GetParam();
    const QByteArray expected = c.written.isEmpty() ? c.bytes : c.written;
    const QString text = DecodeTextFile(c.bytes);
    EXPECT_EQ(Hex(EncodeTextFile(text)), Hex(expected));
    EXPECT_EQ(DecodeTextFile(EncodeTextFile(text)), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileBytes,
    ::testing::Values(
        FileCase{"Windows1251With0x98", "\xcf\x98\xe8\r\n\x98", {}},
        FileCase{"Utf8WithInvalidBytes", "\xEF\xBB\xBF\xe5\x86\x99\xff\r\n\xc0\xe2\x82", {}},
        // Invalid UTF-8 is kept in UTF-8: as Windows-1251 its bytes would read as letters.
        FileCase{"CyrillicUtf8WithAnInvalidByte", "\xEF\xBB\xBF\xd0\x98\xc0", {}},
        // Everything fits Windows-1251, so the text is written so, 0x98 as it was.
        FileCase{"CyrillicUtf8WithALone98", "\xEF\xBB\xBF\xd0\x98\x98", "\xc8\x98"},
        FileCase{"Utf8MarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBFx", {}}),
    [](const auto& info) { return std::string(info.param.name); });
