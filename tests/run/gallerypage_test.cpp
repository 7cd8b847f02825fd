/*
 * Writes gallery pages into temporary folders with WriteGalleryPage and compares what lands on
 * disk with hand-written lines, down to single blanks and Windows-1251 bytes. PageFolder owns the
 * folder, makes photo files and reads the page back, and TableRows or ImageLines cut out the part
 * a test looks at. Many of the parameterized suites share one shape: start from default
 * GallerySettings, let the case change them, write the page, compare with the text kept in the
 * case. Other tests cover caption lookup, description files, and what happens when something
 * already stands at the page's name. The last test runs GenerateGallery over a small folder tree
 * and checks its pages against ClassicPage of models built by hand.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "captiontable.h"
#include "classicpage.h"
#include "failure.h"
#include "failureof.h"
#include "gallerypage.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "pagelines.h"
#include "profile.h"
#include "qstringprint.h"
#include "quietview.h"
#include "testfiles.h"
#include "testversion.h"
#include "utf8text.h"

using namespace brovanta;
using Lines = std::vector<std::string>;

namespace {

// A photo folder with files of the given sizes; their content does not matter to the page.
class PageFolder {
public:
    // The path is read from tmp_ while dir_ is being built, so tmp_ has to exist first. Members
    // are initialized in the order of their declaration, whatever this list says.
    PageFolder() : dir_(tmp_.path()) {}
    const QDir& dir() const { return dir_; }

    // Fills the file with size bytes of 'x', which is enough where only the length counts; it is
    // not a readable image. The file is closed on return, so its bytes are on disk before a page
    // is written. A failed ASSERT leaves only this helper, and the calling test goes on.
    void photo(const QString& name, qint64 size = 10) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }

    // Writes the page and returns its lines, checking that every one ends with CR LF.
    Lines write(const GallerySettings& s, const QStringList& photos, CaptionTable& table,
                const CaptionsChoice& captions = {}) {
        // FailureOf turns the outcome into a string, and an empty one means that the page was
        // written. Being an EXPECT, a failure is recorded and the read below still runs.
        EXPECT_EQ(FailureOf([&] { WriteGalleryPage(dir_, s, photos, captions, table); }),
                  QString());
        // Reads the name from the settings, so a case that changes ResultName would still get its
        // own page back.
        return readPage(s.ResultName);
    }
    // For pages without captions: the table is empty and is thrown away afterwards. Tests that
    // look at the table after the write must use the overload above.
    Lines write(const GallerySettings& s, const QStringList& photos) {
        CaptionTable table;
        return write(s, photos, table);
    }

    // Uses EXPECT because an ASSERT macro returns without a value, which does not compile in a
    // function that returns Lines.
    Lines readPage(const QString& name) const {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return PageLines(f.readAll());
    }

private:
    // Owns the folder on disk: its destructor deletes it with the page and the photos, so each
    // PageFolder starts empty and leaves nothing for the next test.
    QTemporaryDir tmp_;
    QDir dir_;
};

// The version macro is joined to its neighbours by the compiler, so it has to be a string literal.
const std::string kHeadComment =
    "<!-- Made with Brovanta " BROVANTA_TEST_VERSION ": https://brovanta.example.org/ -->";
// Stands just before the closing HTML tag and, unlike the head comment, carries no version.
const std::string kTailComment =
    "<!-- Gallery made with Brovanta, free software by The Brovanta developers: "
    "https://brovanta.example.org/ -->";

}  // namespace

// The photos a.jpg and b.jpg are only named, not created: the page is built from the list, and a
// missing file costs it no cell. Other tests rely on the positions fixed here, counted from 0: 7
// for SCRIPT, 9 for BODY, 10 for CENTER, 11 for TABLE, 12 for the first row tag.
TEST(GalleryPage, WholePageWithDefaultSettings) {
    PageFolder folder;
    GallerySettings s;
    Lines page = folder.write(s, {Q("a.jpg"), Q("b.jpg")});
    // Twelve head lines, ten lines for one row of two cells, then five closing lines. b.jpg comes
    // before a.jpg because the list is shown from its end. The cell's CENTER has no closing tag
    // here; that tag comes only with a caption under the image.
    Lines expected = {
        kHeadComment,
        "<HTML>",
        "<HEAD>",
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
        "<META NAME=\"GENERATOR\" CONTENT=\"Brovanta " BROVANTA_TEST_VERSION "\">",
        "<META NAME=\"Keywords\" CONTENT=\"Brovanta, The Brovanta developers, "
        "https://brovanta.example.org/, https://brovanta.example.org/gallery/\">",
        "<TITLE></TITLE>",
        "<SCRIPT language=JavaScript src=\"lowsrc/popup.js\"></SCRIPT>",
        "</HEAD>",
        "<BODY bgcolor=\"#C0C0C0\" text=\"blue\" link=\"blue\" alink=\"blue\" vlink=\"gold\">",
        "<CENTER>",
        "<TABLE BORDER=0>",
        "<TR>",
        "<TD VALIGN=TOP ><CENTER>",
        "<A href=\"javascript:OpenPopUp('b.jpg','');\">",
        "<img src=\"lowsrc/b.jpg\"  BORDER=\"0\" Title></A>",
        "</TD>",
        "<TD VALIGN=TOP ><CENTER>",
        "<A href=\"javascript:OpenPopUp('a.jpg','');\">",
        "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title></A>",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "</CENTER>",
        "</BODY>",
        kTailComment,
        "</HTML>",
    };
    EXPECT_EQ(page, expected);
}

TEST(GalleryPage, ReplacesAnExistingPage) {
    PageFolder folder;
    QFile old(folder.dir().filePath(Q("index.html")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Far longer than the new page, so if the old file were overwritten without being cut short,
    // its remaining bytes would show up in the line count.
    old.write(QByteArray(100000, 'x'));
    // Flushes the buffered bytes; without this the old content might reach the disk after the new
    // page.
    old.close();
    Lines page = folder.write(GallerySettings{}, {});
    EXPECT_EQ(page.size(), 17u);  // twelve head lines, no rows, five closing lines
    // With an empty photo list there is not even an empty row between the table tags.
    EXPECT_EQ(TableRows(page), Lines{});
}

// ---- Rows: last photo first, CountRows cells a row, no empty cells or rows ----

struct RowCase {
    // Also serves as the test's name through the lambda at the instantiation. GoogleTest accepts
    // only letters, digits and underscores there, and the names must be unique within the suite.
    const char* title;
    int photos;
    // Becomes CountRows, which is the number of cells in one row and not the number of rows: 7
    // photos with 3 give rows of 3, 3 and 1.
    int countRows;
    std::vector<int> cellsPerRow;
};
// GoogleTest finds this overload through the type's namespace and prints the title when a case
// fails, in place of the raw bytes of the struct. It must stay in the same namespace as RowCase.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.title;
}

class PageRows : public testing::TestWithParam<RowCase> {};

// Walks the row lines as a small state machine: inRow tracks whether a row is open, cellsPerRow
// gets one counter for each row, and order collects the photo names from the image lines. Rows
// that nest, stay open or close twice fail on the way.
TEST_P(PageRows, CellsRunLastToFirst) {
    const RowCase& c = GetParam();
    PageFolder folder;
    GallerySettings s;
    s.CountRows = c.countRows;
    QStringList photos;
    // Numbered names make the order visible: three photos are p0.jpg, p1.jpg and p2.jpg, and the
    // page should show p2, p1, p0.
    for (int i = 0; i < c.photos; ++i) photos << QStringLiteral("p%1.jpg").arg(i);

    Lines rows = TableRows(folder.write(s, photos));
    std::vector<int> cellsPerRow;
    std::vector<std::string> order;
    bool inRow = false;
    for (const std::string& l : rows) {
        if (l == "<TR>") {
            EXPECT_FALSE(inRow);
            inRow = true;
            // Opens a counter for the new row. An empty row would stay at 0 and so differ from the
            // expected list.
            cellsPerRow.push_back(0);
        } else if (l == "</TR>") {
            EXPECT_TRUE(inRow);
            inRow = false;
        } else if (l.rfind("<TD ", 0) == 0) {
            // An ASSERT because the next line needs a counter to add to: back() on an empty vector
            // is undefined behaviour.
            ASSERT_TRUE(inRow);
            ++cellsPerRow.back();
        } else if (l.rfind("<img src=\"lowsrc/", 0) == 0) {
            // The prefix matched above is 17 characters long, so the name starts at index 17 and
            // ends before the next quote. In the line for p6.jpg the quote is at 23, which gives
            // 23 - 17 = 6 characters.
            order.push_back(l.substr(17, l.find('"', 17) - 17));
        }
    }
    // Catches a last row that was opened and not closed.
    EXPECT_FALSE(inRow);
    EXPECT_EQ(cellsPerRow, c.cellsPerRow);
    std::vector<std::string> expectedOrder;
    for (int i = c.photos - 1; i >= 0; --i)
        expectedOrder.push_back("p" + std::to_string(i) + ".jpg");
    EXPECT_EQ(order, expectedOrder);
}

// Covers full rows, a short last row, a single short row, no photos at all, and a CountRows of 0,
// which is treated as 1 and puts each photo in its own row.
INSTANTIATE_TEST_SUITE_P(Table, PageRows,
                         testing::Values(RowCase{"SevenInRowsOfThree", 7, 3, {3, 3, 1}},
                                         RowCase{"SixInRowsOfThree", 6, 3, {3, 3}},
                                         RowCase{"ThreeInRowsOfOne", 3, 1, {1, 1, 1}},
                                         RowCase{"FewerThanARow", 5, 10, {5}},
                                         RowCase{"NoPhotos", 0, 4, {}},
                                         RowCase{"RowsBelowOneTakenAsOne", 2, 0, {1, 1}}),
                         [](const auto& info) { return info.param.title; });

TEST(GalleryPage, ThreeNamesComeOutReversed) {
    PageFolder folder;
    GallerySettings s;
    // Without the script the link holds the file name itself, and with NewWindow off as well it
    // has no Target attribute, so the whole link line can be compared. The names have no
    // extension, which the page does not mind.
    s.UseScript = false;
    s.NewWindow = false;
    Lines rows = TableRows(folder.write(s, {Q("a"), Q("b"), Q("c")}));
    Lines links;
    for (const std::string& l : rows)
        if (l.rfind("<A ", 0) == 0) links.push_back(l);
    EXPECT_EQ(links, (Lines{"<A href=\"c\">", "<A href=\"b\">", "<A href=\"a\">"}));
}

// ---- Page-wide lines ----

struct LayoutCase {
    const char* title;
    // Applied to default settings before the page is written, so a case lists only what differs
    // from the defaults.
    std::function<void(GallerySettings&)> change;
    // Gets the whole page of the single photo a.jpg and picks lines by position. A setting that
    // removes a head line shifts the positions after it, and the check has to allow for that.
    std::function<void(const Lines&)> check;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.title;
}

class PageLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayout, Lines) {
    PageFolder folder;
    GallerySettings s;
    GetParam().change(s);
    GetParam().check(folder.write(s, {Q("a.jpg")}));
}

// Settings that act outside a single cell or move lines about. Clearing BodyText leaves the blank
// after the tag name, so the line reads "<BODY >".
INSTANTIATE_TEST_SUITE_P(
    Table, PageLayout,
    testing::Values(
        LayoutCase{"TableNotCentred", [](GallerySettings& s) { s.CenterTable = false; },
                   [](const Lines& p) {
                       EXPECT_EQ(p[9],
                                 "<BODY bgcolor=\"#C0C0C0\" text=\"blue\" link=\"blue\" "
                                 "alink=\"blue\" vlink=\"gold\">");
                       // A table that is not centred leaves an empty line where CENTER stood, so
                       // the TABLE line keeps its position 11.
                       EXPECT_EQ(p[10], "");
                       EXPECT_EQ(p[11], "<TABLE BORDER=0>");
                       // At the end, by contrast, the closing CENTER tag goes without leaving a
                       // blank line: four closing lines remain instead of five.
                       EXPECT_EQ(Lines(p.end() - 4, p.end()),
                                 (Lines{"</TABLE>", "</BODY>", kTailComment, "</HTML>"}));
                   }},
        LayoutCase{"BodyWithoutAttributes", [](GallerySettings& s) { s.BodyText.clear(); },
                   [](const Lines& p) { EXPECT_EQ(p[9], "<BODY >"); }},
        LayoutCase{"NoScriptLine",
                   [](GallerySettings& s) {
                       // Without the script its head line is dropped altogether, so the end of the
                       // head moves up from position 8 to 7.
                       s.UseScript = false;
                       // The blank in the folder name has to come out as %20 in the image address.
                       s.ResultDir = Q("small pics");
                   },
                   [](const Lines& p) {
                       EXPECT_EQ(p[7], "</HEAD>");
                       // The first 32 characters take in the folder, the file name and both blanks
                       // before BORDER. Those two blanks surround the place of the Width and
                       // Height attributes, which is empty while resizing is off.
                       EXPECT_EQ(ImageLines(p)[0].substr(0, 32),
                                 "<img src=\"small%20pics/a.jpg\"  B");
                   }},
        LayoutCase{"TextsAroundTheLinkStayHtml",
                   [](GallerySettings& s) {
                       // StartText and Endtext are taken as HTML: tags and &amp; pass through
                       // unescaped. Only characters that Windows-1251 lacks are rewritten as
                       // numeric references, so the Cyrillic word becomes four bytes while é
                       // becomes &#233;.
                       s.StartText = Q("<p class=\"x\">Кадр &amp; café");
                       // The replacement is by character alone and takes no account of the markup
                       // around it, so it happens inside an HTML comment too.
                       s.Endtext = Q("</p><!-- 日本 -->");
                       s.BodyText = Q("bgcolor=black");
                   },
                   [](const Lines& p) {
                       EXPECT_EQ(p[9], "<BODY bgcolor=black>");
                       // Position 12 is the row tag, so the cell starts at 13. It has six lines
                       // instead of four because each of the two texts takes a line of its own,
                       // one before the link and one after the image.
                       Lines cell(p.begin() + 13, p.begin() + 19);
                       EXPECT_EQ(cell, (Lines{"<TD VALIGN=TOP ><CENTER>",
                                              "<p class=\"x\">\xca\xe0\xe4\xf0 &amp; caf&#233;",
                                              "<A href=\"javascript:OpenPopUp('a.jpg','');\">",
                                              "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title></A>",
                                              "</p><!-- &#26085;&#26412; -->", "</TD>"}));
                   }},
        LayoutCase{"LinksOfEachKind",
                   [](GallerySettings& s) {
                       // Turns off the script, the new window and the centring together, so that
                       // the link and the cell tag appear in their shortest form.
                       s.UseScript = false;
                       s.NewWindow = false;
                       s.CenterEachImage = false;
                       s.ImageBorder = true;
                       s.Border = 15;
                       s.ResizeEnabled = true;
                       // These numbers go into the tag unchanged and without quotes, whereas the
                       // border value is quoted.
                       s.DisplayWidth = 1024;
                       s.DisplayHeight = 25;
                   },
                   [](const Lines& p) {
                       // Everything after the head is one position earlier than on a page with the
                       // script, so the row tag is at 11 rather than 12.
                       EXPECT_EQ(Lines(p.begin() + 11, p.begin() + 16),  // no SCRIPT line
                                 (Lines{"<TR>", "<TD VALIGN=TOP >", "<A href=\"a.jpg\">",
                                        "<img src=\"lowsrc/a.jpg\" Width=1024 Height=25 "
                                        "BORDER=\"15\" Title></A>",
                                        "</TD>"}));
                   }}),
    [](const auto& info) { return info.param.title; });

// ---- One cell, byte for byte ----

struct CellCase {
    const char* title;
    std::function<void(GallerySettings&)> change;
    // The lines between the row tags, without the tags themselves.
    Lines cell;
};
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.title;
}

class CellExamples : public testing::TestWithParam<CellCase> {};

// A single photo keeps the table to one row with one cell. Its caption is in the table in every
// case, so a case with captions turned off also shows that the entry is then ignored.
TEST_P(CellExamples, ByteForByte) {
    PageFolder folder;
    folder.photo(Q("img_0001.jpg"), 1234567);
    GallerySettings s;
    GetParam().change(s);
    CaptionTable table;
    table.StoreEntry(1, Q("img_0001.jpg"), Q("Sunset"));
    Lines rows = TableRows(folder.write(s, {Q("img_0001.jpg")}, table));
    // Row tag, four cell lines, closing row tag. An ASSERT, since the iterator arithmetic below
    // needs at least two lines.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(Lines(rows.begin() + 1, rows.end() - 1), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellExamples,
    testing::Values(
        CellCase{"SizeInTitleNewWindow",
                 [](GallerySettings& s) {
                     // Kilobytes are counted in thousands and cut, not rounded: 1234567 / 1000
                     // gives 1234, where a divisor of 1024 would give 1205.
                     s.ShowFileSize = s.SizeInKilobytes = s.SizeInTitle = true;
                     // SizePrefix is written after the number, with one blank between them.
                     s.SizePrefix = Q("Kb");
                     s.ResizeEnabled = true;
                     s.DisplayWidth = 160;
                     s.DisplayHeight = 120;
                     s.ImageBorder = false;
                     s.CenterEachImage = true;
                     s.UseScript = false;
                     s.NewWindow = true;
                     s.UseCaptions = false;
                 },
                 {"<TD VALIGN=TOP ><CENTER>", "<A href=\"img_0001.jpg\" Target=\"_blank\">",
                  "<img src=\"lowsrc/img_0001.jpg\" Width=160 Height=120 BORDER=\"0\" "
                  "Title=\"1234 Kb\"></A>",
                  "</TD>"}},
        CellCase{"ScriptCaptionInAltAndUnderImage",
                 [](GallerySettings& s) {
                     s.UseScript = true;
                     s.ResizeEnabled = false;
                     s.ImageBorder = true;
                     s.Border = 2;
                     s.CenterEachImage = true;
                     // The same caption appears twice: in the attribute of the image, and after a
                     // line break under it. Only then is the cell's CENTER closed, on the image
                     // line.
                     s.UseCaptions = s.CaptionUnderImage = true;
                     // Moves the caption from Title to Alt. This form leaves a blank between the
                     // closing quote and the end of the tag, and the expected text keeps it.
                     s.CaptionsInTitle = false;
                     // The width reaches the cell tag because captions are on and stand under the
                     // image; either setting alone gives no width.
                     s.CellWidth = 175;
                 },
                 {"<TD VALIGN=TOP WIDTH=175><CENTER>",
                  "<A href=\"javascript:OpenPopUp('img_0001.jpg','');\">",
                  "<img src=\"lowsrc/img_0001.jpg\"  BORDER=\"2\" Alt=\"Sunset\" "
                  "></A><br>Sunset</CENTER>",
                  "</TD>"}},
        CellCase{"NoAnnotationLeavesTheBareWord",
                 [](GallerySettings& s) {
                     // With no size, file name or caption to show, the attribute is reduced to its
                     // bare name, without an equals sign or quotes.
                     s.ShowFileSize = false;
                     s.UseCaptions = false;
                     s.SizeInTitle = true;
                     s.ResizeEnabled = true;
                     s.UseScript = false;
                     s.NewWindow = true;
                 },
                 {"<TD VALIGN=TOP ><CENTER>", "<A href=\"img_0001.jpg\" Target=\"_blank\">",
                  "<img src=\"lowsrc/img_0001.jpg\" Width=160 Height=120 BORDER=\"0\" Title></A>",
                  "</TD>"}}),
    [](const auto& info) { return info.param.title; });

// ---- The annotation: size, file name, captions ----

struct AnnotationCase {
    const char* title;
    std::function<void(GallerySettings&)> change;
    std::vector<std::string> tails;  // what follows BORDER="0" on each image line
};
void PrintTo(const AnnotationCase& c, std::ostream* os) {
    *os << c.title;
}

class Annotation : public testing::TestWithParam<AnnotationCase> {};

// Photos big.jpg (1234567 bytes), tiny.jpg (999 bytes), gone.jpg (not there); the page
// shows them last to first. Captions: entry 1 names tiny.jpg.
TEST_P(Annotation, FollowsTheBorder) {
    PageFolder folder;
    folder.photo(Q("big.jpg"), 1234567);
    folder.photo(Q("tiny.jpg"), 999);
    GallerySettings s;
    // Set before the case's change runs, so that a case can turn it off again.
    s.ShowFileSize = true;
    GetParam().change(s);
    CaptionTable table;
    table.StoreEntry(1, Q("tiny.jpg"), Q("A <b>tiny</b> one"));
    // Three photos put entry 1 within the searched range. The image lines come back in page order,
    // so each expected list reads gone.jpg, tiny.jpg, big.jpg.
    Lines images = ImageLines(folder.write(s, {Q("big.jpg"), Q("tiny.jpg"), Q("gone.jpg")}, table));
    std::vector<std::string> tails;
    // BORDER="0" with its trailing blank is 11 characters long, so the tail starts at the
    // annotation. This relies on each case leaving the border at its default of 0.
    for (const std::string& l : images) tails.push_back(l.substr(l.find("BORDER=\"0\" ") + 11));
    EXPECT_EQ(tails, GetParam().tails);
}

// A missing file gets no size at all, while one of 999 bytes gets "0 Kb", since 999 / 1000 is cut
// to 0. A file name and a size are joined by two blanks. A caption, where one matches, replaces
// both.
INSTANTIATE_TEST_SUITE_P(
    Table, Annotation,
    testing::Values(AnnotationCase{"Kilobytes",
                                   [](GallerySettings&) {},
                                   {"Title></A>", "Title=\"0 Kb\"></A>", "Title=\"1234 Kb\"></A>"}},
                    AnnotationCase{"Bytes",
                                   [](GallerySettings& s) {
                                       s.SizeInKilobytes = false;
                                       // The unit is page text like any other and is written in
                                       // Windows-1251, one byte for each of these Cyrillic
                                       // letters.
                                       s.SizePrefix = Q("байт");
                                   },
                                   {"Title></A>", "Title=\"999 \xe1\xe0\xe9\xf2\"></A>",
                                    "Title=\"1234567 \xe1\xe0\xe9\xf2\"></A>"}},
                    AnnotationCase{"InAlt",
                                   [](GallerySettings& s) { s.SizeInTitle = false; },
                                   {"Alt></A>", "Alt=\"0 Kb\"></A>", "Alt=\"1234 Kb\"></A>"}},
                    AnnotationCase{"FileNameAndSize",
                                   [](GallerySettings& s) { s.ShowFileName = true; },
                                   {"Title=\"gone.jpg\"></A>", "Title=\"tiny.jpg  0 Kb\"></A>",
                                    "Title=\"big.jpg  1234 Kb\"></A>"}},
                    AnnotationCase{"FileNameOnly",
                                   [](GallerySettings& s) {
                                       // The name comes from the photo list and needs no file, so
                                       // gone.jpg is named like the others.
                                       s.ShowFileName = true;
                                       s.ShowFileSize = false;
                                   },
                                   {"Title=\"gone.jpg\"></A>", "Title=\"tiny.jpg\"></A>",
                                    "Title=\"big.jpg\"></A>"}},
                    AnnotationCase{"CaptionInTitleReplacesTheSize",
                                   [](GallerySettings& s) { s.UseCaptions = true; },
                                   {"Title></A>", "Title=\"A <b>tiny</b> one\"></A>",
                                    "Title=\"1234 Kb\"></A>"}},
                    AnnotationCase{"CaptionInAltKeepsItsBlank",
                                   [](GallerySettings& s) {
                                       s.UseCaptions = true;
                                       // Applies only where a caption was found. The photos
                                       // without one fall back to the file name and size, and
                                       // these stay in Title because SizeInTitle still decides for
                                       // them.
                                       s.CaptionsInTitle = false;
                                       s.ShowFileName = true;
                                   },
                                   {"Title=\"gone.jpg\"></A>", "Alt=\"A <b>tiny</b> one\" ></A>",
                                    "Title=\"big.jpg  1234 Kb\"></A>"}},
                    AnnotationCase{
                        "CaptionUnderTheImageOnlyWhereItMatches",
                        [](GallerySettings& s) {
                            // The caption's own tags are kept in both places. Photos without a
                            // match get neither the line break nor the closing CENTER.
                            s.UseCaptions = s.CaptionUnderImage = true;
                            s.ShowFileSize = false;
                        },
                        {"Title></A>",
                         "Title=\"A <b>tiny</b> one\"></A><br>A <b>tiny</b> one</CENTER>",
                         "Title></A>"}},
                    AnnotationCase{"CaptionsOff",
                                   [](GallerySettings& s) {
                                       // Has no effect on its own: captions are off by default,
                                       // and nothing is put under the image until UseCaptions is
                                       // on.
                                       s.CaptionUnderImage = true;
                                       s.ShowFileSize = false;
                                   },
                                   {"Title></A>", "Title></A>", "Title></A>"}}),
    [](const auto& info) { return info.param.title; });

TEST(Captions, EmptyCaptionStillReplacesTheSize) {
    PageFolder folder;
    folder.photo(Q("a.jpg"), 5000);
    GallerySettings s;
    s.ShowFileSize = s.UseCaptions = s.CaptionUnderImage = true;
    CaptionTable table;
    // An entry with empty text is still a match. It gives Title="" instead of the bare word and
    // keeps the "5 Kb" of this file off the page.
    table.StoreEntry(1, Q("a.jpg"), QString());
    Lines rows = TableRows(folder.write(s, {Q("a.jpg")}, table));
    // Element 0 is the row tag, so 1 is the cell, 2 the link and 3 the image. The width of 175 is
    // the default CellWidth.
    EXPECT_EQ(rows[1], "<TD VALIGN=TOP WIDTH=175><CENTER>");
    // A no-break space stands in for the empty caption, so there is still a line of text under the
    // image.
    EXPECT_EQ(rows[3],
              "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"\"></A><br>&nbsp;</CENTER>");
}

TEST(Captions, WhichEntriesAreSearched) {
    PageFolder folder;
    // 70 letters and the extension make 74 characters, ten more than an entry's name can hold.
    const QString longName = QString(70, u'x') + Q(".jpg");
    GallerySettings s;
    s.UseCaptions = true;
    CaptionTable table;
    // Three photos: entries 0..3 are searched, the highest match wins.
    table.StoreEntry(0, Q("a.jpg"), Q("zero"));
    // a.jpg is named by entries 0, 1 and 3, all within reach of three photos. Entry 3 wins, so
    // neither the first match nor the order of storing decides.
    table.StoreEntry(1, Q("a.jpg"), Q("one"));
    table.StoreEntry(3, Q("a.jpg"), Q("three"));
    table.StoreEntry(2, Q("b.jpg"), Q("Б and café"));
    // With three photos the search ends at entry 3, so c.jpg stays without a caption although two
    // entries name it.
    table.StoreEntry(4, Q("c.jpg"), Q("beyond the photo count"));
    table.StoreEntry(1500, Q("c.jpg"), Q("far beyond"));
    table.StoreEntry(5, longName, Q("cut to 64 characters"));
    table.StoreEntry(6, Q("A.JPG"), Q("other case"));
    Lines images = ImageLines(folder.write(s, {Q("a.jpg"), Q("b.jpg"), Q("c.jpg")}, table));
    EXPECT_EQ(images,
              (Lines{"<img src=\"lowsrc/c.jpg\"  BORDER=\"0\" Title></A>",
                     "<img src=\"lowsrc/b.jpg\"  BORDER=\"0\" Title=\"\xc1 and caf&#233;\"></A>",
                     "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"three\"></A>"}));

    // A name longer than 64 characters never matches, even with enough photos.
    QStringList many;
    // Seven photos widen the search to entries 0..7, which brings entry 5 within reach. The name
    // stored there has 64 characters and the photo's has 74, so they still differ.
    for (int i = 0; i < 7; ++i) many << longName;
    images = ImageLines(folder.write(s, many, table));
    // "Title></A>" has 10 characters; a line that ends this way carries no caption.
    EXPECT_EQ(images.back().substr(images.back().size() - 10), "Title></A>");
}

TEST(Captions, TableLargerThanTheOldLimit) {
    PageFolder folder;
    GallerySettings s;
    s.UseCaptions = true;
    QStringList photos;
    for (int i = 0; i < 1200; ++i) photos << QStringLiteral("p%1.jpg").arg(i);
    CaptionTable table;
    // Within reach because the limit follows the photo count: 1200 photos allow entries up to
    // 1200. p0.jpg is first in the list and therefore last on the page.
    table.StoreEntry(1100, Q("p0.jpg"), Q("late"));
    Lines images = ImageLines(folder.write(s, photos, table));
    ASSERT_EQ(images.size(), 1200u);
    EXPECT_EQ(images.back(), "<img src=\"lowsrc/p0.jpg\"  BORDER=\"0\" Title=\"late\"></A>");
}

// ---- The description file ----

TEST(DescriptionFile, LoadedOverTheTableWithoutClearing) {
    PageFolder folder;
    QFile of(folder.dir().filePath(Q("trip.of")));
    ASSERT_TRUE(of.open(QIODevice::WriteOnly));
    // Lines come in pairs, a file name and then its caption; the first pair goes to entry 1.
    of.write("a.jpg\r\n\xcc\xee\xf0\xe5\r\n");  // a.jpg, "Море" in Windows-1251
    // The page writer opens the file by its name, so the bytes must be on disk by then.
    of.close();
    GallerySettings s;
    s.UseCaptions = true;
    CaptionTable table;
    // The file holds a single pair, so it replaces entry 1 and leaves entry 2 alone. Had the table
    // been cleared first, b.jpg would lose its caption.
    table.StoreEntry(1, Q("b.jpg"), Q("overwritten"));
    table.StoreEntry(2, Q("b.jpg"), Q("kept"));
    Lines images = ImageLines(
        folder.write(s, {Q("a.jpg"), Q("b.jpg")}, table, CaptionsChoice{true, of.fileName()}));
    EXPECT_EQ(images,
              (Lines{"<img src=\"lowsrc/b.jpg\"  BORDER=\"0\" Title=\"kept\"></A>",
                     "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"\xcc\xee\xf0\xe5\"></A>"}));

    // Loaded also when the page shows no captions.
    table.StoreEntry(1, Q("x.jpg"), Q("x"));
    // Such a page cannot show whether the file was read, so the check below looks at the table:
    // entry 1 must change back from x.jpg to a.jpg.
    s.UseCaptions = false;
    folder.write(s, {Q("a.jpg")}, table, CaptionsChoice{true, of.fileName()});
    EXPECT_EQ(table.GetEntryName(1), Q("a.jpg"));
}

// Texts from a profile and captions from a description file reach the page as the
// bytes they were in their files: no-break spaces around a value stay (a blank is a
// space or a tab), and 0x98, which Windows-1251 leaves undefined, is written as it was.
TEST(DescriptionFile, ProfileAndCaptionBytesReachThePageUnchanged) {
    PageFolder folder;
    const QString profile = folder.dir().filePath(Q("my.ini"));
    QFile ini(profile);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The literal is split after \x98 because a hex escape takes in every hex digit that follows,
    // and the e of "end" is one. The blank before that value and the tab after it are trimmed on
    // loading, while the 0xA0 bytes are not.
    ini.write(
        "[Parameters]\r\nStartText=\xA0&nbsp;x\xA0\r\nEndtext= \x98"
        "end\t\r\nusepodpis=1\r\n");
    ini.close();
    QFile of(folder.dir().filePath(Q("trip.of")));
    ASSERT_TRUE(of.open(QIODevice::WriteOnly));
    of.write("a.jpg\r\n\xcc\x98\xa0\r\n");
    of.close();

    GallerySettings s;
    // The profile also turns captions on through its usepodpis line; nothing else in this test
    // does, and the default is off.
    LoadProfile(profile, s);
    CaptionTable table;
    const Lines page = folder.write(s, {Q("a.jpg")}, table, CaptionsChoice{true, of.fileName()});
    // Compares whole lines, so a trimmed or converted byte at either end of the text would make
    // the search fail.
    EXPECT_NE(std::find(page.begin(), page.end(), "\xA0&nbsp;x\xA0"), page.end());
    EXPECT_NE(std::find(page.begin(), page.end(),
                        "\x98"
                        "end"),
              page.end());
    // 0x98 stands between two defined bytes, so a decoder that dropped or replaced it would change
    // the title.
    EXPECT_EQ(ImageLines(page),
              Lines{"<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"\xcc\x98\xa0\"></A>"});
}

TEST(DescriptionFile, ReadFailureKeepsTheOldPage) {
    // Runs once with no page and once with an earlier one, since a failure must neither create a
    // page nor damage one.
    for (const bool oldPage : {false, true}) {
        PageFolder folder;
        QFile page(folder.dir().filePath(Q("index.html")));
        if (oldPage) {
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.write("the earlier gallery");
            page.close();
        }
        CaptionTable table;
        const QString failure = NoticeOf([&] {
            // The description file does not exist, so the failure comes while the captions are
            // loaded.
            WriteGalleryPage(folder.dir(), GallerySettings{}, {Q("a.jpg")},
                             CaptionsChoice{true, folder.dir().filePath(Q("missing.of"))}, table);
        });
        EXPECT_TRUE(failure.startsWith(Q("(failure) "))) << qPrintable(failure);
        // The page exists afterwards exactly when it did before.
        EXPECT_EQ(page.exists(), oldPage);
        if (oldPage) {
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            EXPECT_EQ(page.readAll(), QByteArray("the earlier gallery"));
        }
        // Nothing half-made is left beside it.
        EXPECT_EQ(folder.dir().entryList(QDir::Files).size(), oldPage ? 1 : 0);
    }
}

// ---- The page file ----

TEST(PageFile, CannotBeCreated) {
    PageFolder folder;
    // A folder of the same name takes the page's place, and a file cannot be put there.
    ASSERT_TRUE(folder.dir().mkdir(Q("index.html")));
    CaptionTable table;
    EXPECT_EQ(NoticeOf([&] {
                  // The description file is missing too, yet the notice is about the page: its
                  // place is checked before the captions are read. Loading the captions first
                  // would give a different message.
                  WriteGalleryPage(folder.dir(), GallerySettings{}, {Q("a.jpg")},
                                   CaptionsChoice{true, Q("not read.of")}, table);
              }),
              Q("Ошибка создания файла index.html"));
}

// A page that already holds what the run writes is left as it is; one that differs, or
// that is another file's second name, is replaced, and that other file keeps its bytes.
TEST(PageFile, LeftAloneOnlyWhenItIsAlreadyThePage) {
    PageFolder folder;
    const QString page = folder.dir().filePath(Q("index.html"));
    folder.write(GallerySettings{}, {Q("a.jpg")});
    // The word struct is needed because the function stat has the same name and hides the type.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(page).constData(), &before), 0);
    folder.write(GallerySettings{}, {Q("a.jpg")});
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(page).constData(), &after), 0);
    // A page put in place as a new file would have another inode, and one rewritten in place would
    // have another modification time. Both staying the same means that nothing was written.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    folder.write(GallerySettings{}, {Q("a.jpg"), Q("b.jpg")});
    ASSERT_EQ(::stat(QFile::encodeName(page).constData(), &after), 0);
    // Different content arrives as a new file under the old name, not as bytes written into the
    // existing one.
    EXPECT_NE(after.st_ino, before.st_ino);

    const QString other = folder.dir().filePath(Q("other.html"));
    ASSERT_TRUE(QFile::copy(page, other));
    ASSERT_TRUE(QFile::remove(page));
    // Makes a hard link, so both names lead to one file with a link count of 2. Its bytes already
    // match the page that the next write produces, so equal content alone must not be enough to
    // leave it.
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(page).constData()), 0);
    const QByteArray otherBytes = ReadBytes(other);
    folder.write(GallerySettings{}, {Q("a.jpg"), Q("b.jpg")});
    struct stat otherStat {};
    ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &otherStat), 0);
    // The count falls back to 1 only if the page's name was moved to a file of its own, and
    // other.html stays with the old one.
    EXPECT_EQ(otherStat.st_nlink, 1u) << "the page is a file of its own again";
    EXPECT_EQ(ReadBytes(other), otherBytes);
}

// A link at the page's name gives way to the page: nothing is written where it leads,
// and a link that leads nowhere makes nothing appear there. A fifo (like a device) at
// the name itself is never replaced.
TEST(PageFile, LinkInItsPlaceGivesWayFifoNeverReplaced) {
    // Writes to /dev/full fail for lack of space, so following that link would show up as a
    // failure. The second target is relative and would appear inside the page's own folder if it
    // were followed.
    for (const QString& target : {Q("/dev/full"), Q("missing-target")}) {
        PageFolder folder;
        const QString page = folder.dir().filePath(Q("index.html"));
        // On Unix this makes a symbolic link, and it may point to something that does not exist.
        ASSERT_TRUE(QFile::link(target, page));
        CaptionTable table;
        EXPECT_EQ(FailureOf([&] {
                      WriteGalleryPage(folder.dir(), GallerySettings{}, {Q("a.jpg")}, {}, table);
                  }),
                  QString());
        EXPECT_FALSE(QFileInfo(page).isSymLink());
        // isFile looks through links, so it proves a regular page only together with the check
        // above.
        EXPECT_TRUE(QFileInfo(page).isFile());
        EXPECT_FALSE(QFileInfo::exists(folder.dir().filePath(Q("missing-target"))));
    }
    EXPECT_FALSE(QFileInfo(Q("/dev/full")).isFile()) << "the device was replaced";

    PageFolder folder;
    const QString page = folder.dir().filePath(Q("index.html"));
    // Opening a fifo for writing normally waits for a reader. There is none here, so the page
    // writer has to notice what stands at the name instead of simply opening it.
    ASSERT_EQ(mkfifo(QFile::encodeName(page).constData(), 0600), 0);
    CaptionTable table;
    EXPECT_EQ(NoticeOf([&] {
                  WriteGalleryPage(folder.dir(), GallerySettings{}, {Q("a.jpg")}, {}, table);
              }),
              Q("Ошибка создания файла index.html"));
    struct stat st {};
    // lstat looks at the name itself and does not follow a link, so it shows that the very same
    // kind of entry is still there.
    ASSERT_EQ(lstat(QFile::encodeName(page).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// ---- Hostile and foreign names in the page ----

TEST(PageLinks, EveryPlaceANameGoes) {
    PageFolder folder;
    // Brings together the characters that matter in one place or another: an apostrophe, quotes, a
    // blank, # and ?, and two characters outside Windows-1251.
    const QString name = Q("it's \"日本\" #1?.jpg");
    folder.photo(name, 2000);
    GallerySettings s;
    s.ShowFileName = s.ShowFileSize = true;
    Lines rows = TableRows(folder.write(s, {name}));
    // The script link is percent-encoded twice: an apostrophe becomes %27 and then %2527. A
    // browser decodes a javascript: address once before running it, so the script still sees %27,
    // where a plain apostrophe would end its string.
    EXPECT_EQ(rows[2],
              "<A "
              "href=\"javascript:OpenPopUp('it%2527s%2520%2522&#26085;&#26412;%2522%2520%25231%"
              "253F.jpg','');\">");
    // The image address is encoded once, while the title is escaped as HTML text: its quotes
    // become &quot;, but the apostrophe, # and ? stay. The two foreign characters are numeric
    // references in both.
    EXPECT_EQ(rows[3],
              "<img src=\"lowsrc/it%27s%20%22&#26085;&#26412;%22%20%231%3F.jpg\"  BORDER=\"0\" "
              "Title=\"it's &quot;&#26085;&#26412;&quot; #1?.jpg  2 Kb\"></A>");
    s.UseScript = false;
    rows = TableRows(folder.write(s, {name}));
    // The plain link uses the same single encoding as the image address; Target shows that a new
    // window is the default.
    EXPECT_EQ(rows[2],
              "<A href=\"it%27s%20%22&#26085;&#26412;%22%20%231%3F.jpg\" Target=\"_blank\">");
}

// ---- Our own additions: lazy loading and thumbnails for dense screens ----

struct ExtrasCase {
    const char* title;
    std::function<void(GallerySettings&)> change;
    bool hiDpi;           // the run made the twice-as-fine thumbnails
    bool thumbnailThere;  // a 120 x 90 thumbnail in lowsrc
    // The whole image line expected on the page.
    std::string image;
};
void PrintTo(const ExtrasCase& c, std::ostream* os) {
    *os << c.title;
}

class PageExtras : public testing::TestWithParam<ExtrasCase> {};

TEST_P(PageExtras, ImageLine) {
    const ExtrasCase& c = GetParam();
    PageFolder folder;
    const QString name = Q("my photo.jpg");
    // Ten bytes that are no image, so a width and height on the page cannot have come from the
    // photo itself.
    folder.photo(name);
    if (c.thumbnailThere) {
        ASSERT_TRUE(folder.dir().mkdir(Q("lowsrc")));
        // Has to be a real JPEG, because its dimensions are what the page should state.
        ASSERT_TRUE(fixtures::WriteFile(folder.dir().filePath(Q("lowsrc/my photo.jpg")),
                                        fixtures::MakePhoto({.width = 120, .height = 90})));
    }
    GallerySettings s;
    c.change(s);
    CaptionTable table;
    // Called directly because PageFolder::write has no argument for the finer thumbnails.
    ASSERT_EQ(FailureOf([&] { WriteGalleryPage(folder.dir(), s, {name}, {}, table, c.hiDpi); }),
              QString());
    EXPECT_EQ(ImageLines(folder.readPage(s.ResultName)), Lines{c.image});
}

// Extra attributes follow the address in a fixed order: srcset, loading, then the size. With lazy
// loading the size comes from the thumbnail file, unless the settings already give one; if neither
// is there, it is left out.
INSTANTIATE_TEST_SUITE_P(
    Table, PageExtras,
    testing::Values(
        ExtrasCase{"AllOff", [](GallerySettings&) {}, false, true,
                   "<img src=\"lowsrc/my%20photo.jpg\"  BORDER=\"0\" Title></A>"},
        ExtrasCase{"LazyWithTheThumbnailsOwnSize", [](GallerySettings& s) { s.LazyLoading = true; },
                   false, true,
                   "<img src=\"lowsrc/my%20photo.jpg\" loading=\"lazy\" width=\"120\" "
                   "height=\"90\"  BORDER=\"0\" Title></A>"},
        ExtrasCase{"LazyWhereThePageGivesASizeAddsNoSecond",
                   [](GallerySettings& s) {
                       s.LazyLoading = true;
                       // The size from the settings, 160 x 120 by default, takes precedence over
                       // the 120 x 90 of the thumbnail, so the tag does not get two widths.
                       s.ResizeEnabled = true;
                   },
                   false, true,
                   "<img src=\"lowsrc/my%20photo.jpg\" loading=\"lazy\" Width=160 Height=120 "
                   "BORDER=\"0\" Title></A>"},
        ExtrasCase{"LazyWithoutAThumbnailHasNoSize",
                   [](GallerySettings& s) { s.LazyLoading = true; }, false, false,
                   "<img src=\"lowsrc/my%20photo.jpg\" loading=\"lazy\"  BORDER=\"0\" Title></A>"},
        ExtrasCase{"HiDpi", [](GallerySettings& s) { s.HiDpiThumbnails = true; }, true, true,
                   "<img src=\"lowsrc/my%20photo.jpg\" srcset=\"lowsrc/2x/my%20photo.jpg 2x\"  "
                   "BORDER=\"0\" Title></A>"},
        ExtrasCase{"HiDpiAndLazyInAnotherFolder",
                   [](GallerySettings& s) {
                       // The finer image is looked for in the 2x folder below the thumbnail
                       // folder, under the same file name.
                       s.HiDpiThumbnails = s.LazyLoading = true;
                       s.ResultDir = Q("lowsrc");
                   },
                   true, true,
                   "<img src=\"lowsrc/my%20photo.jpg\" srcset=\"lowsrc/2x/my%20photo.jpg 2x\" "
                   "loading=\"lazy\" width=\"120\" height=\"90\"  BORDER=\"0\" Title></A>"}),
    [](const auto& info) { return info.param.title; });

// ---- Rows in another thumbnail folder, with another cell width ----

struct FolderAndWidthCase {
    const char* title;
    std::function<void(GallerySettings&)> change;
    std::string scriptLine;  // head line 8, or "</HEAD>" when there is no script
    Lines rows;              // everything between "<TABLE BORDER=0>" and "</TABLE>"
};
void PrintTo(const FolderAndWidthCase& c, std::ostream* os) {
    *os << c.title;
}

class PageFolderAndWidth : public testing::TestWithParam<FolderAndWidthCase> {};

// The folder and the width are the user's: a page that always wrote "lowsrc" or 175
// would fail every case here.
TEST_P(PageFolderAndWidth, RowsByteForByte) {
    const FolderAndWidthCase& c = GetParam();
    PageFolder folder;
    GallerySettings s;
    // Three photos then fill one row of two and one of a single cell. These values are set before
    // the case's change, so a case can replace them, as the last one does.
    s.CountRows = 2;
    s.CellWidth = 300;
    c.change(s);
    CaptionTable table;
    // Only b.jpg has a caption, so each page shows captioned and plain cells side by side.
    table.StoreEntry(1, Q("b.jpg"), Q("Bridge"));
    const Lines page = folder.write(s, {Q("a.jpg"), Q("b.jpg"), Q("c.jpg")}, table);
    // Stops the test before it indexes past the end of a short page.
    ASSERT_GT(page.size(), 7u);
    EXPECT_EQ(page[7], c.scriptLine);
    EXPECT_EQ(TableRows(page), c.rows);
}

// The width appears only in the first and last cases, where UseCaptions and CaptionUnderImage are
// both on. The cases between them turn on just one of the two.
INSTANTIATE_TEST_SUITE_P(
    Table, PageFolderAndWidth,
    testing::Values(
        FolderAndWidthCase{"CaptionsUnderThePictureGiveEveryCellTheWidth",
                           [](GallerySettings& s) {
                               s.ResultDir = Q("thumbs");
                               // The width goes to every cell, including those of c.jpg and a.jpg
                               // that have no caption, while the closing CENTER appears only with
                               // the caption itself.
                               s.UseCaptions = s.CaptionUnderImage = true;
                           },
                           "<SCRIPT language=JavaScript src=\"thumbs/popup.js\"></SCRIPT>",
                           {
                               "<TR>",
                               "<TD VALIGN=TOP WIDTH=300><CENTER>",
                               "<A href=\"javascript:OpenPopUp('c.jpg','');\">",
                               "<img src=\"thumbs/c.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "<TD VALIGN=TOP WIDTH=300><CENTER>",
                               "<A href=\"javascript:OpenPopUp('b.jpg','');\">",
                               "<img src=\"thumbs/b.jpg\"  BORDER=\"0\" "
                               "Title=\"Bridge\"></A><br>Bridge</CENTER>",
                               "</TD>",
                               "</TR>",
                               "<TR>",
                               "<TD VALIGN=TOP WIDTH=300><CENTER>",
                               "<A href=\"javascript:OpenPopUp('a.jpg','');\">",
                               "<img src=\"thumbs/a.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "</TR>",
                           }},
        FolderAndWidthCase{"OnlyCaptionUnderThePictureGivesNoWidth",
                           [](GallerySettings& s) {
                               s.ResultDir = Q("t");
                               // A width unlike the default, which must not appear: with captions
                               // off there is no text under the image to keep narrow.
                               s.CellWidth = 25;
                               s.UseCaptions = false;
                               s.CaptionUnderImage = true;
                               s.UseScript = false;
                               s.NewWindow = false;
                           },
                           "</HEAD>",
                           {
                               "<TR>",
                               "<TD VALIGN=TOP ><CENTER>",
                               "<A href=\"c.jpg\">",
                               "<img src=\"t/c.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "<TD VALIGN=TOP ><CENTER>",
                               "<A href=\"b.jpg\">",
                               "<img src=\"t/b.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "</TR>",
                               "<TR>",
                               "<TD VALIGN=TOP ><CENTER>",
                               "<A href=\"a.jpg\">",
                               "<img src=\"t/a.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "</TR>",
                           }},
        FolderAndWidthCase{"CaptionsAloneGiveNoWidth",
                           [](GallerySettings& s) {
                               // The slash separates folders and stays as it is in the addresses,
                               // unlike a blank, which would be encoded.
                               s.ResultDir = Q("pics/small");
                               s.CellWidth = 1024;
                               s.UseCaptions = true;
                               s.CaptionUnderImage = false;
                               s.CaptionsInTitle = false;
                               // Removes the CENTER tag from the cell line, which then ends right
                               // after the blank.
                               s.CenterEachImage = false;
                           },
                           "<SCRIPT language=JavaScript src=\"pics/small/popup.js\"></SCRIPT>",
                           {
                               "<TR>",
                               "<TD VALIGN=TOP >",
                               "<A href=\"javascript:OpenPopUp('c.jpg','');\">",
                               "<img src=\"pics/small/c.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "<TD VALIGN=TOP >",
                               "<A href=\"javascript:OpenPopUp('b.jpg','');\">",
                               "<img src=\"pics/small/b.jpg\"  BORDER=\"0\" Alt=\"Bridge\" ></A>",
                               "</TD>",
                               "</TR>",
                               "<TR>",
                               "<TD VALIGN=TOP >",
                               "<A href=\"javascript:OpenPopUp('a.jpg','');\">",
                               "<img src=\"pics/small/a.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "</TR>",
                           }},
        FolderAndWidthCase{"WidestCellsUnderAnotherFolder",
                           [](GallerySettings& s) {
                               s.ResultDir = Q("mini");
                               s.CellWidth = 1024;
                               // Three cells fit in one row here, so there is a single pair of row
                               // tags.
                               s.CountRows = 3;
                               s.UseCaptions = s.CaptionUnderImage = true;
                               s.CaptionsInTitle = false;
                               s.UseScript = false;
                               s.NewWindow = true;
                           },
                           "</HEAD>",
                           {
                               "<TR>",
                               "<TD VALIGN=TOP WIDTH=1024><CENTER>",
                               "<A href=\"c.jpg\" Target=\"_blank\">",
                               "<img src=\"mini/c.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "<TD VALIGN=TOP WIDTH=1024><CENTER>",
                               "<A href=\"b.jpg\" Target=\"_blank\">",
                               "<img src=\"mini/b.jpg\"  BORDER=\"0\" Alt=\"Bridge\" "
                               "></A><br>Bridge</CENTER>",
                               "</TD>",
                               "<TD VALIGN=TOP WIDTH=1024><CENTER>",
                               "<A href=\"a.jpg\" Target=\"_blank\">",
                               "<img src=\"mini/a.jpg\"  BORDER=\"0\" Title></A>",
                               "</TD>",
                               "</TR>",
                           }}),
    [](const auto& info) { return info.param.title; });

// ---- A whole run: the pages it writes are the classic pages of the models it gathers ----

// The model is written out here from what the folder holds: a fault in what the run
// gathers (a size, a thumbnail's own size, a cover, the order, a link) shows as a page
// that differs from the one its model makes.
TEST(GalleryPage, AWholeRunWritesThePagesOfItsModels) {
    ScratchFolder tmp;
    const QDir top(tmp.path());
    ASSERT_TRUE(top.mkdir(Q("sub")));
    // The ASSERT returns only from this lambda; a photo that could not be written is recorded as a
    // failure, and the test goes on.
    const auto photo = [&](const QString& name, int width, int height) {
        ASSERT_TRUE(WriteBytes(top.filePath(name),
                               fixtures::MakePhoto({.width = width, .height = height})));
    };
    photo(Q("a b.jpg"), 64, 48);
    photo(Q("b.jpg"), 80, 60);
    photo(Q("sub/c.jpg"), 40, 32);
    RunInputs in;
    in.folder = top;
    // Names only the photos of the top folder. The run finds sub and its photo by itself, because
    // Albums is on.
    in.photoList = {Q("a b.jpg"), Q("b.jpg")};
    // Each of these adds something that the model below must hold: an album entry and a way back
    // up, the thumbnails' own sizes, and the finer images.
    in.settings.Albums = in.settings.LazyLoading = in.settings.HiDpiThumbnails = true;
    in.settings.ShowFileSize = in.settings.ShowFileName = in.settings.UseCaptions = true;
    in.settings.SortMode = 0;  // by name
    CaptionTable table;
    table.StoreEntry(1, Q("b.jpg"), Q("Bay"));
    QuietView view;
    RunSnapshot snapshot;
    // An ASSERT, because the pages compared below exist only after a finished run.
    ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);

    // The sizes are read from the files, since the length of an encoded JPEG is not known
    // beforehand.
    const auto size = [&](const QString& name) { return QFileInfo(top.filePath(name)).size(); };
    // finer is true for each image because the run was asked for the finer thumbnails.
    const auto image = [](const QString& folder, const QString& name, int width, int height) {
        return PageImage{
            .folder = folder, .name = name, .finer = true, .size = QSize(width, height)};
    };
    PageModel page;
    page.settings = in.settings;
    // Addresses are relative to the page that shows them, so the cover lies in sub/lowsrc here and
    // in plain lowsrc on the album's own page. Its 10 x 8 is a quarter of the photo's 40 x 32 on
    // each side.
    page.albums = {{.link = Q("sub/index.html"),
                    .name = Q("sub"),
                    .photos = 1,
                    .cover = image(Q("sub/lowsrc"), Q("c.jpg"), 10, 8)}};
    // The model already holds the photos in page order, last name first. The caption comes from
    // entry 1 of the table and goes to b.jpg alone. The thumbnails are again a quarter: 80 x 60
    // gives 20 x 15, and 64 x 48 gives 16 x 12.
    page.photos = {{.link = Q("b.jpg"),
                    .name = Q("b.jpg"),
                    .fileSize = size(Q("b.jpg")),
                    .caption = Q("Bay"),
                    .image = image(Q("lowsrc"), Q("b.jpg"), 20, 15)},
                   {.link = Q("a b.jpg"),
                    .name = Q("a b.jpg"),
                    .fileSize = size(Q("a b.jpg")),
                    .caption = {},
                    .image = image(Q("lowsrc"), Q("a b.jpg"), 16, 12)}};
    EXPECT_EQ(ReadBytes(top.filePath(Q("index.html"))), ClassicPage(page));

    PageModel sub;
    sub.settings = in.settings;
    // The link back is named after the top folder. That is a scratch folder, so its name is taken
    // from the path instead of being written out.
    sub.up = UpLink{Q("../index.html"), QDir(tmp.path()).dirName()};
    // Link and name are relative to sub, while the file size has to be looked up from the top
    // folder.
    sub.photos = {{.link = Q("c.jpg"),
                   .name = Q("c.jpg"),
                   .fileSize = size(Q("sub/c.jpg")),
                   .caption = {},
                   .image = image(Q("lowsrc"), Q("c.jpg"), 10, 8)}};
    // Compares the album's page byte for byte, like the top page above, so a wrong link or size in
    // either one shows up.
    EXPECT_EQ(ReadBytes(top.filePath(Q("sub/index.html"))), ClassicPage(sub));
}
