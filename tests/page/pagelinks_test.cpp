/*
 * Pins how a file name becomes text in a gallery page. Each table case takes a name's raw bytes
 * through NameFromDisk, then compares the href/src form and the form inside the OpenPopUp call
 * with exact bytes. Two separate tests cover folder paths and plain attribute text, which follow
 * different escaping rules.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "filenames.h"
#include "pagelinks.h"

using namespace brovanta;

namespace {

struct LinkCase {
    const char* title;
    const char* name;       // the file name's bytes, as a rule UTF-8
    const char* link;       // href and src: Windows-1251 bytes
    // The link with each % turned into %25, because a browser percent-decodes a javascript: URL
    // before running it. For it's.jpg, %2527 decodes to %27 there, so no bare apostrophe ends the
    // string early; loading the image decodes %27 to the apostrophe.
    const char* popupCall;  // inside OpenPopUp('…','')
};
// GoogleTest finds this overload by argument type and prints the title instead of the struct's raw
// bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.title;
}

class LinkNames : public testing::TestWithParam<LinkCase> {};

}  // namespace

TEST_P(LinkNames, Escaped) {
    const LinkCase& c = GetParam();
    const QString name = NameFromDisk(c.name);
    EXPECT_EQ(PageLinkName(name).toStdString(), c.link);
    EXPECT_EQ(PopupCallName(name).toStdString(), c.popupCall);
}

// Titles become test name suffixes, so they must be unique and hold only letters, digits or
// underscores. In Windows1251Hostile the literal is split after \xb9, or the hex escape would take
// in the following 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkNames,
    testing::Values(
        // Ordinary names stay byte for byte.
        LinkCase{"Plain", "IMG_0001.jpg", "IMG_0001.jpg", "IMG_0001.jpg"},
        LinkCase{"Punctuation", "a-b_c.d(1)[2]+3,4;5=6!@$~.JPG", "a-b_c.d(1)[2]+3,4;5=6!@$~.JPG",
                 "a-b_c.d(1)[2]+3,4;5=6!@$~.JPG"},
        LinkCase{"Cyrillic", "Фото.jpg", "\xd4\xee\xf2\xee.jpg", "\xd4\xee\xf2\xee.jpg"},
        // Outside Windows-1251: references, which the browser resolves before the URL.
        LinkCase{"Accented", "café.jpg", "caf&#233;.jpg", "caf&#233;.jpg"},
        LinkCase{"Cjk", "日本.jpg", "&#26085;&#26412;.jpg", "&#26085;&#26412;.jpg"},
        LinkCase{"Emoji", "\xf0\x9f\x8c\x85.jpg", "&#127749;.jpg", "&#127749;.jpg"},
        // Hostile characters.
        LinkCase{"Apostrophe", "it's.jpg", "it%27s.jpg", "it%2527s.jpg"},
        LinkCase{"DoubleQuote", "a\"b.jpg", "a%22b.jpg", "a%2522b.jpg"},
        LinkCase{"Hash", "#1.jpg", "%231.jpg", "%25231.jpg"},
        LinkCase{"Percent", "100%.jpg", "100%25.jpg", "100%2525.jpg"},
        LinkCase{"PercentLookingLikeAnEscape", "%41.jpg", "%2541.jpg", "%252541.jpg"},
        LinkCase{"Question", "why?.jpg", "why%3F.jpg", "why%253F.jpg"},
        LinkCase{"Ampersand", "a&amp;b.jpg", "a%26amp;b.jpg", "a%2526amp;b.jpg"},
        LinkCase{"Angles", "<b>.jpg", "%3Cb%3E.jpg", "%253Cb%253E.jpg"},
        LinkCase{"Backslash", "a\\b.jpg", "a%5Cb.jpg", "a%255Cb.jpg"},
        LinkCase{"Space", "my photo.jpg", "my%20photo.jpg", "my%2520photo.jpg"},
        LinkCase{"Scheme", "javascript:alert(1).jpg", "javascript%3Aalert(1).jpg",
                 "javascript%253Aalert(1).jpg"},
        LinkCase{"Controls", "a\tb\nc\x7f.jpg", "a%09b%0Ac%7F.jpg", "a%2509b%250Ac%257F.jpg"},
        // An old archive's name, no UTF-8: its very bytes, percent-encoded.
        LinkCase{"Windows1251", "\xcf\xf0\xe8\xe2\xe5\xf2.jpg", "%CF%F0%E8%E2%E5%F2.jpg",
                 "%25CF%25F0%25E8%25E2%25E5%25F2.jpg"},
        LinkCase{"Windows1251Hostile",
                 "it's \xb9"
                 "1#.jpg",
                 "it%27s%20%B91%23.jpg", "it%2527s%2520%25B91%2523.jpg"},
        LinkCase{"Utf8ThenAStrayByte", "\xd1\x84\xe0.jpg", "%D1%84%E0.jpg", "%25D1%2584%25E0.jpg"}),
    [](const auto& info) { return info.param.title; });

TEST(LinkFolder, EachLevelEscaped) {
    EXPECT_EQ(PageLinkFolder(QStringLiteral("lowsrc")), QByteArray("lowsrc"));
    // The slash stays as the separator while each level is escaped: Cyrillic turns into
    // Windows-1251 bytes, and the space and # into %20 and %23.
    EXPECT_EQ(PageLinkFolder(QString::fromUtf8("мини/it's #2")),
              QByteArray("\xec\xe8\xed\xe8/it%27s%20%232"));
}

TEST(AttributeText, QuotesAndMarkupBecomeReferences) {
    // Attribute text gets references, not percent codes; the apostrophe stays.
    EXPECT_EQ(AttributeText(QString::fromUtf8("a\"b<c>&d'é")),
              QByteArray("a&quot;b&lt;c&gt;&amp;d'&#233;"));
}
