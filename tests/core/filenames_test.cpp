/*
 * Checks how a file name's raw bytes are held in a QString, given back unchanged and shown to
 * people. One table turns each name into its held form and asks that for the bytes, the encoding
 * and the readable text; another passes lists of held names to the check for names whose text is
 * not their own. All of it works on strings, and no file is created.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "filenames.h"
#include "qstringprint.h"

using namespace brovanta;

namespace {

struct NameCase {
    const char* title;
    const char* disk;   // the name's bytes
    const char* shown;  // UTF-8
    // True when the whole name is valid UTF-8; the shown text then has the very same bytes.
    bool utf8;
};
// GoogleTest finds this by the argument's type and prints the title in place of the struct's raw
// bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.title;
}

class HeldNames : public testing::TestWithParam<NameCase> {};

}  // namespace

TEST_P(HeldNames, KeepTheirBytesAndReadAsPeopleWouldReadThem) {
    const NameCase& c = GetParam();
    const QByteArray disk(c.disk);
    const QString held = NameFromDisk(disk);
    // Holds for invalid and undefined bytes too: if one were lost, the held name could no longer
    // reach its file.
    EXPECT_EQ(DiskName(held), disk);
    EXPECT_EQ(IsUtf8Name(held), c.utf8);
    EXPECT_EQ(DisplayName(held), QString::fromUtf8(c.shown));
}

// In Utf8ThenAStrayByte the first two bytes alone would be the letter ф, but the lone third one
// makes all three read as "С„а". Encoded surrogates and overlong forms look like UTF-8 sequences,
// yet the standard forbids them, so they fall back in the same way.
INSTANTIATE_TEST_SUITE_P(
    Table, HeldNames,
    testing::Values(NameCase{"Ascii", "IMG_0001.jpg", "IMG_0001.jpg", true},
                    NameCase{"Utf8Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg",
                             "Привет.jpg", true},
                    NameCase{"Utf8Emoji", "\xf0\x9f\x92\x80.jpg", "\xf0\x9f\x92\x80.jpg", true},
                    // An old archive's names: Windows-1251 bytes.
                    NameCase{"Windows1251", "\xcf\xf0\xe8\xe2\xe5\xf2.jpg", "Привет.jpg", false},
                    NameCase{"Windows1251Yo",
                             "\xb8\xeb\xea\xe0 \xb9"
                             "5.JPG",
                             "ёлка №5.JPG", false},
                    // Once a byte is no UTF-8, every byte of the name is read as Windows-1251.
                    NameCase{"Utf8ThenAStrayByte", "\xd1\x84\xe0.jpg", "С„а.jpg", false},
                    NameCase{"EncodedSurrogate", "\xed\xb0\x80.jpg", "н°Ђ.jpg", false},
                    NameCase{"Overlong", "\xc0\xaf.jpg", "АЇ.jpg", false},
                    // The one byte that Windows-1251 leaves undefined.
                    NameCase{"UndefinedByte", "\xcf\xf0\x98.jpg", "Пр\\x98.jpg", false}),
    [](const auto& info) { return info.param.title; });

TEST(NameForMessage, ShowsEveryLevelAsPeopleReadIt) {
    // The folder is in UTF-8 and the file in Windows-1251. Decoded as one string, the file's bytes
    // would spoil the folder's name too, so each level is read separately.
    const QString held = NameFromDisk("/tmp/\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe/\xcf\xf0\x98.jpg");
    EXPECT_EQ(NameForMessage(held), QStringLiteral("/tmp/фото/Пр\\x98.jpg"));
}

namespace {

struct ListCase {
    const char* title;
    std::vector<const char*> disk;  // the listed names' bytes
    const char* flagged;            // bytes of the name without text of its own, or null
    const char* says;               // UTF-8, a part of the reason
};
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.title;
}

class OwnText : public testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(OwnText, NamesThatThePageCouldNotTellApartAreFlagged) {
    const ListCase& c = GetParam();
    QStringList names;
    for (const char* name : c.disk) names << NameFromDisk(name);
    const QHash<QString, QString> flagged = NamesWithoutOwnText(names);
    if (!c.flagged) {
        EXPECT_TRUE(flagged.isEmpty()) << flagged.values().join(u'\n').toStdString();
        return;
    }
    // Stops the test here if nothing was flagged, as first() needs a non-empty list. With exactly
    // one entry, the key and the value below belong together.
    ASSERT_EQ(flagged.size(), 1);
    EXPECT_EQ(DiskName(flagged.keys().first()), QByteArray(c.flagged));
    EXPECT_TRUE(flagged.values().first().contains(QString::fromUtf8(c.says)))
        << flagged.values().first().toStdString();
}

// In ReadsAsAnotherName both names read as "Привет.jpg": the UTF-8 one keeps that text, and the
// other is flagged with its bytes spelled out. An undefined byte is enough by itself, without any
// clash.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnText,
    testing::Values(
        ListCase{"Windows1251Alone", {"a.jpg", "\xcf\xf0\xe8\xe2\xe5\xf2.jpg"}, nullptr, ""},
        ListCase{"UndefinedByte",
                 {"a.jpg", "\xcf\xf0\xe8\xe2\xe5\xf2\x98.jpg"},
                 "\xcf\xf0\xe8\xe2\xe5\xf2\x98.jpg",
                 "Привет\\x98.jpg"},
        ListCase{"ReadsAsAnotherName",
                 {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg",
                  "\xcf\xf0\xe8\xe2\xe5\xf2.jpg"},
                 "\xcf\xf0\xe8\xe2\xe5\xf2.jpg",
                 "\\xCF\\xF0\\xE8\\xE2\\xE5\\xF2.jpg читается в Windows-1251 как Привет.jpg"},
        // Captions are looked up case-sensitively: another case is another name.
        ListCase{"OtherCase",
                 {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg",
                  "\xcf\xf0\xe8\xe2\xe5\xf2.jpg"},
                 nullptr,
                 ""}),
    [](const auto& info) { return info.param.title; });
