// The classic page made from models built here, with no folder behind them: what the page
// shows comes from the model alone. (tests/run/gallerypage_test.cpp makes the same pages
// from folders, as a run does.)
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "classicpage.h"
#include "pagelines.h"
#include "qstringprint.h"
#include "testversion.h"
#include "utf8text.h"

using namespace brovanta;
using Lines = std::vector<std::string>;

namespace {

// A photo that is its own link target, with its thumbnail under the same name in lowsrc. Size and
// caption are left unset, which is not the same as zero or empty: the page then shows no
// annotation for them. Tests overwrite the fields they are about.
PhotoCell Photo(const QString& name) {
    return {.link = name,
            .name = name,
            .fileSize = {},
            .caption = {},
            .image = {.folder = Q("lowsrc"), .name = name, .finer = false, .size = {}}};
}

// The link goes to the album's own folder, while the cover may come from a folder deeper down:
// with "Day 1" and "Day 1/Evening" the link is Day 1/index.html and the cover lies in Day
// 1/Evening/lowsrc.
AlbumCell Album(const QString& folder, const QString& coverFolder, const QString& cover,
                int photos) {
    return {
        .link = folder + Q("/index.html"),
        .name = folder,
        .photos = photos,
        .cover = {.folder = coverFolder + Q("/lowsrc"), .name = cover, .finer = false, .size = {}}};
}

}  // namespace

// A sub-album's page: the link up, a row of sub-albums, the photos in rows of their own,
// and a cell for a photo that opens its JPEG copy, with the copy's size and a caption.
TEST(ClassicPage, WholeAlbumPage) {
    PageModel model;
    // Two cells to a row, so the two albums fill one row and the two photos the next.
    model.settings.CountRows = 2;
    model.settings.ShowFileSize = model.settings.UseCaptions = true;
    // Without the script a photo's link is a plain address with Target="_blank"; with it, the link
    // calls OpenPopUp, as in NamesAreEscapedWhereTheyGo.
    model.settings.UseScript = false;
    model.up = UpLink{Q("../index.html"), Q("Trips & more")};
    model.albums = {Album(Q("Day 2"), Q("Day 2"), Q("x.jpg"), 3),
                    Album(Q("Day 1"), Q("Day 1/Evening"), Q("e.png.jpg"), 12)};
    // Here the photo's name, its link and its thumbnail's name all differ, so a page that took one
    // for another would show it.
    PhotoCell copy = Photo(Q("f.heic"));
    copy.link = Q("lowsrc/web/f.heic.jpg");
    copy.image.name = Q("f.heic.jpg");
    // This size doesn't appear on the page: the caption takes its place in Title, as "Fjord".
    copy.fileSize = 8 * 1024;
    copy.caption = Q("Fjord");
    PhotoCell plain = Photo(Q("a b.jpg"));
    // This photo has no caption, so its size is the annotation although captions are on: 999 bytes
    // round down to 0 Kb.
    plain.fileSize = 999;
    model.photos = {copy, plain};

    // The page is compared line by line as a whole, so a line added, dropped or moved fails the
    // test too.
    const Lines expected = {
        "<!-- Made with Brovanta " BROVANTA_TEST_VERSION ": https://brovanta.example.org/ -->",
        "<HTML>",
        "<HEAD>",
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
        "<META NAME=\"GENERATOR\" CONTENT=\"Brovanta " BROVANTA_TEST_VERSION "\">",
        "<META NAME=\"Keywords\" CONTENT=\"Brovanta, The Brovanta developers, "
        "https://brovanta.example.org/, https://brovanta.example.org/gallery/\">",
        "<TITLE></TITLE>",
        "</HEAD>",
        "<BODY bgcolor=\"#C0C0C0\" text=\"blue\" link=\"blue\" alink=\"blue\" vlink=\"gold\">",
        "<A href=\"../index.html\">&#8593; Trips &amp; more</A><br>",
        "<CENTER>",
        "<TABLE BORDER=0>",
        "<TR>",
        "<TD VALIGN=TOP ><CENTER>",
        "<A href=\"Day%202/index.html\">",
        "<img src=\"Day%202/lowsrc/x.jpg\"  BORDER=\"0\" Title=\"Day 2\"></A><br>Day 2 "
        "(3)</CENTER>",
        "</TD>",
        "<TD VALIGN=TOP ><CENTER>",
        "<A href=\"Day%201/index.html\">",
        "<img src=\"Day%201/Evening/lowsrc/e.png.jpg\"  BORDER=\"0\" Title=\"Day 1\"></A><br>Day "
        "1 (12)</CENTER>",
        "</TD>",
        "</TR>",
        "<TR>",
        "<TD VALIGN=TOP ><CENTER>",
        "<A href=\"lowsrc/web/f.heic.jpg\" Target=\"_blank\">",
        "<img src=\"lowsrc/f.heic.jpg\"  BORDER=\"0\" Title=\"Fjord\"></A>",
        "</TD>",
        "<TD VALIGN=TOP ><CENTER>",
        "<A href=\"a%20b.jpg\" Target=\"_blank\">",
        "<img src=\"lowsrc/a%20b.jpg\"  BORDER=\"0\" Title=\"0 Kb\"></A>",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "</CENTER>",
        "</BODY>",
        "<!-- Gallery made with Brovanta, free software by The Brovanta developers: "
        "https://brovanta.example.org/ -->",
        "</HTML>",
    };
    EXPECT_EQ(PageLines(ClassicPage(model)), expected);
}

// ---- One image helper: a photo's thumbnail and an album's cover get the same extras ----

struct ImageCase {
    const char* title;
    bool finer;
    bool lazy;
    bool resize;
    // Set in some cases where the page must not use it: without lazy loading it adds nothing.
    std::optional<QSize> size;
    // What stands between the address's closing quote and BORDER; {src} is the
    // thumbnail's own address without its name.
    std::string between;
};
// GoogleTest finds this by the argument's type and prints the title in place of the raw bytes of
// the case.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.title;
}

// Replaces each {src}, so "{src}/2x/c.jpg" becomes "sub/2024/lowsrc/2x/c.jpg" for the cover and
// "lowsrc/2x/c.jpg" for the photo. The search resumes where the folder was put in, so the folder
// must not contain the mark itself.
std::string WithFolder(std::string text, const std::string& folder) {
    const std::string mark = "{src}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), folder);
    return text;
}

class ImageExtras : public testing::TestWithParam<ImageCase> {};

// Cover and photo are both called c.jpg and differ in folder alone, so one expected text per case
// serves both.
TEST_P(ImageExtras, SameForPhotosAndCovers) {
    const ImageCase& c = GetParam();
    PageModel model;
    model.settings.LazyLoading = c.lazy;
    model.settings.ResizeEnabled = c.resize;
    model.albums = {Album(Q("sub"), Q("sub/2024"), Q("c.jpg"), 1)};
    model.photos = {Photo(Q("c.jpg"))};
    // Points into the model, so that both images get the same values before the page is made.
    for (PageImage* image : {&model.albums[0].cover, &model.photos[0].image}) {
        image->finer = c.finer;
        image->size = c.size;
    }
    const Lines images = ImageLines(PageLines(ClassicPage(model)));
    ASSERT_EQ(images.size(), 2u);
    // The albums come first on the page, so the cover is the first image; its Title is the album's
    // name, and the name with the photo count follows below.
    EXPECT_EQ(images[0], "<img src=\"sub/2024/lowsrc/c.jpg\"" +
                             WithFolder(c.between, "sub/2024/lowsrc") +
                             " BORDER=\"0\" Title=\"sub\"></A><br>sub (1)</CENTER>");
    // With neither size, name nor caption to show, the attribute stays as a bare Title.
    EXPECT_EQ(images[1], "<img src=\"lowsrc/c.jpg\"" + WithFolder(c.between, "lowsrc") +
                             " BORDER=\"0\" Title></A>");
}

// Where resizing is on, the page's own 160 by 120 wins over the image's 120 by 90, and lazy
// loading adds no second pair of sizes.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageExtras,
    testing::Values(
        ImageCase{"AllOffEvenWithASize", false, false, false, QSize(120, 90), " "},
        ImageCase{"Finer", true, false, false, std::nullopt, " srcset=\"{src}/2x/c.jpg 2x\" "},
        ImageCase{"LazyWithItsSize", false, true, false, QSize(120, 90),
                  " loading=\"lazy\" width=\"120\" height=\"90\" "},
        ImageCase{"LazyWithoutASize", false, true, false, std::nullopt, " loading=\"lazy\" "},
        ImageCase{"LazyWhereThePageGivesTheSize", false, true, true, QSize(120, 90),
                  " loading=\"lazy\" Width=160 Height=120"},
        ImageCase{"FinerAndLazy", true, true, false, QSize(7, 5),
                  " srcset=\"{src}/2x/c.jpg 2x\" loading=\"lazy\" width=\"7\" height=\"5\" "}),
    [](const auto& info) { return info.param.title; });

// ---- The size the page shows, from the model's bytes ----

struct SizeCase {
    const char* title;
    bool show;
    bool kilobytes;
    // No value stands for a file whose size can't be told, which gives a bare Title rather than "0
    // Kb".
    std::optional<qint64> bytes;
    std::string annotation;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.title;
}

class SizeText : public testing::TestWithParam<SizeCase> {};

// The unit comes from SizePrefix, while SizeInKilobytes decides whether the number is divided, so
// the two are set together here.
TEST_P(SizeText, InTheAnnotation) {
    const SizeCase& c = GetParam();
    PageModel model;
    model.settings.ShowFileSize = c.show;
    model.settings.SizeInKilobytes = c.kilobytes;
    model.settings.SizePrefix = c.kilobytes ? Q("Kb") : Q("байт");
    model.photos = {Photo(Q("a.jpg"))};
    model.photos[0].fileSize = c.bytes;
    const Lines images = ImageLines(PageLines(ClassicPage(model)));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0], "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" " + c.annotation + "></A>");
}

// The page is written in windows-1251, so the Cyrillic unit is expected as four single bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeText,
    testing::Values(SizeCase{"UnderAThousandBytesIsNoKilobyte", true, true, 999, "Title=\"0 Kb\""},
                    SizeCase{"KilobytesRoundDown", true, true, 1999, "Title=\"1 Kb\""},
                    SizeCase{"Bytes", true, false, 1234567, "Title=\"1234567 \xe1\xe0\xe9\xf2\""},
                    SizeCase{"NoneWhenTheFileIsGone", true, true, std::nullopt, "Title"},
                    SizeCase{"NoneWhenThePageShowsNoSizes", false, true, 5000, "Title"}),
    [](const auto& info) { return info.param.title; });

// A caption counts only where the page shows captions; an empty one still replaces the
// annotation, and shows as a blank under the picture.
TEST(ClassicPage, CaptionsOnlyWhereThePageShowsThem) {
    PageModel model;
    model.settings.ShowFileSize = model.settings.CaptionUnderImage = true;
    model.photos = {Photo(Q("a.jpg")), Photo(Q("b.jpg"))};
    // 5000 bytes must show as 5 Kb: a kilobyte is 1000 bytes here, as 1024 would round down to 4.
    model.photos[0].fileSize = model.photos[1].fileSize = 5000;
    // Set, though empty, unlike the caption that Photo leaves unset: once captions are on, it
    // gives Title="" and a blank below, not the size.
    model.photos[0].caption = QString();
    model.photos[1].caption = Q("Мост");
    EXPECT_EQ(ImageLines(PageLines(ClassicPage(model))),
              (Lines{"<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"5 Kb\"></A>",
                     "<img src=\"lowsrc/b.jpg\"  BORDER=\"0\" Title=\"5 Kb\"></A>"}));
    // The same model is made into a page again with this one switch changed, so the difference
    // comes from it alone.
    model.settings.UseCaptions = true;
    EXPECT_EQ(ImageLines(PageLines(ClassicPage(model))),
              (Lines{"<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"\"></A><br>&nbsp;</CENTER>",
                     "<img src=\"lowsrc/b.jpg\"  BORDER=\"0\" "
                     "Title=\"\xcc\xee\xf1\xf2\"></A><br>\xcc\xee\xf1\xf2</CENTER>"}));
}

// Every name and path of the model is escaped where it goes: a link level by level, the
// pop-up's string once more, shown names as attribute text.
TEST(ClassicPage, NamesAreEscapedWhereTheyGo) {
    // The names hold characters that mean something in an address, a script string or HTML: an
    // unescaped # would start a fragment, a ? a query, and a quote would end the attribute or the
    // string.
    PageModel model;
    model.settings.ShowFileName = true;
    model.settings.ResultDir = Q("it's");
    model.up = UpLink{Q("../in\"dex.html"), Q("<b>")};
    model.albums = {Album(Q("a#b"), Q("a#b/c?d"), Q("e%f.jpg"), 1)};
    // Replaces the lowsrc folder that Album filled in, so that the cover's path has something to
    // escape at each level.
    model.albums[0].cover.folder = Q("a#b/c?d/it's");
    model.photos = {Photo(Q("x'\"y.jpg"))};
    model.photos[0].link = Q("it's/web/x'\"y.jpg");
    model.photos[0].image.folder = Q("it's");
    const Lines page = PageLines(ClassicPage(model));
    EXPECT_EQ(page[7], "<SCRIPT language=JavaScript src=\"it%27s/popup.js\"></SCRIPT>");
    EXPECT_EQ(page[10], "<A href=\"../in%22dex.html\">&#8593; &lt;b&gt;</A><br>");
    // In the pop-up's link a ' becomes %27 and then %2527. The browser decodes a javascript:
    // address once before running it, so the string holds %27 and the quote can't end it early.
    // The image's address is escaped once, and in Title the double quote becomes &quot; while the
    // single one may stay.
    EXPECT_EQ(TableRows(page),
              (Lines{"<TR>", "<TD VALIGN=TOP ><CENTER>", "<A href=\"a%23b/index.html\">",
                     "<img src=\"a%23b/c%3Fd/it%27s/e%25f.jpg\"  BORDER=\"0\" "
                     "Title=\"a#b\"></A><br>a#b (1)</CENTER>",
                     "</TD>", "</TR>", "<TR>", "<TD VALIGN=TOP ><CENTER>",
                     "<A href=\"javascript:OpenPopUp('it%2527s/web/x%2527%2522y.jpg','');\">",
                     "<img src=\"it%27s/x%27%22y.jpg\"  BORDER=\"0\" "
                     "Title=\"x'&quot;y.jpg\"></A>",
                     "</TD>", "</TR>"}));
}
