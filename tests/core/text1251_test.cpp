#include <gtest/gtest.h>

#include "text1251.h"

using namespace brovanta;

TEST(Windows1251, RoundTripsCyrillicAndAscii) {
    const QString text = QStringLiteral("Генерация кода: index.html №5 «ё»");
    const QByteArray bytes = ToWindows1251(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC3);  // Г
    EXPECT_EQ(FromWindows1251(bytes), text);
    EXPECT_TRUE(FitsWindows1251(text));
}

TEST(Windows1251, EveryByteDecodesAndMappedBytesRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const QString decoded = FromWindows1251(one);
        ASSERT_EQ(decoded.size(), 1);
        if (decoded[0] != QChar(QChar::ReplacementCharacter)) {
            EXPECT_EQ(ToWindows1251(decoded), one) << b;
        }
    }
}

struct ReferenceCase {
    const char16_t* text;
    const char* expected;
};

class PageReferences : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(PageReferences, UnmappableCharactersBecomeReferences) {
    const auto& c = GetParam();
    EXPECT_EQ(ToWindows1251WithReferences(QString::fromUtf16(c.text)), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageReferences,
    ::testing::Values(ReferenceCase{u"café.jpg", "caf&#233;.jpg"},
                      ReferenceCase{u"日本.jpg", "&#26085;&#26412;.jpg"},
                      ReferenceCase{u"\U0001F600.jpg", "&#128512;.jpg"},
                      ReferenceCase{u"Фото.jpg", "\xD4\xEE\xF2\xEE.jpg"},
                      ReferenceCase{u"plain", "plain"}));

TEST(TextFile, Windows1251WhenItFitsElseUtf8WithMark) {
    const QString cyr = QStringLiteral("Закат");
    EXPECT_EQ(EncodeTextFile(cyr), ToWindows1251(cyr));
    EXPECT_EQ(DecodeTextFile(EncodeTextFile(cyr)), cyr);

    const QString mixed = QStringLiteral("Закат 日本 café");
    const QByteArray bytes = EncodeTextFile(mixed);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(DecodeTextFile(bytes), mixed);
}

TEST(TextFile, BytesWithoutMarkReadAsWindows1251) {
    // UTF-8 bytes without a mark are taken as Windows-1251, as any old file is.
    const QByteArray utf8 = QStringLiteral("é").toUtf8();
    EXPECT_EQ(DecodeTextFile(utf8), FromWindows1251(utf8));
}
