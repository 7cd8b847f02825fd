// The pages of a small tree of albums, byte for byte: the lines docs/albums.md gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "captiontable.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "recordingview.h"
#include "testfiles.h"
#include "testversion.h"
#include "utf8text.h"

using namespace brovanta;
using Lines = std::vector<std::string>;

namespace {

const QByteArray kOldArchiveName("\xCF\xF0\xE8\xE2\xE5\xF2");  // "Привет" in Windows-1251

const Lines kHead = {
    "<!-- Made with Brovanta " BROVANTA_TEST_VERSION ": https://brovanta.example.org/ -->",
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
};
const Lines kTail = {
    "</TABLE>",
    "</CENTER>",
    "</BODY>",
    "<!-- Gallery made with Brovanta, free software by The Brovanta developers: "
    "https://brovanta.example.org/ -->",
    "</HTML>",
};

Lines Page(const Lines& body) {
    Lines page = kHead;
    page.insert(page.end(), body.begin(), body.end());
    page.insert(page.end(), kTail.begin(), kTail.end());
    return page;
}

// The page's lines as bytes (a name from an old archive stays in its own bytes), each
// of which must end with CR LF.
Lines PageLines(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    Lines lines;
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
    return lines;
}

Lines ReadPage(const QString& path) {
    return PageLines(ReadBytes(path));
}

class AlbumPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        top = tmp.filePath(Q("top"));
        for (const QString& photo :
             {Q("t.jpg"), Q("Trips/2024 Norway/n.jpg"), Q("Trips/2024 Norway/Day 1/d.jpg"),
              Q("a'b\"c#d%e&f/p.jpg"), Q(".hidden/h.jpg")})
            Photo(top + u'/' + photo);
        ASSERT_TRUE(QDir().mkpath(top + Q("/empty")));
        ASSERT_EQ(::mkdir((QFile::encodeName(top) + '/' + kOldArchiveName).constData(), 0755), 0);
        ASSERT_TRUE(WriteBytesAtName(top, kOldArchiveName + "/w.jpg",
                                     fixtures::MakePhoto({.width = 40, .height = 30})));
        Photo(outside.filePath(Q("o.jpg")));
        ASSERT_TRUE(QFile::link(outside.path(), top + Q("/linked")));
        in.folder = QDir(top);
        in.settings.Albums = true;
        in.photoList = QStringList{Q("t.jpg")};
    }
    void Photo(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(path.section(u'/', 0, -2)));
        ASSERT_TRUE(WriteBytes(path, fixtures::MakePhoto({.width = 40, .height = 30})));
    }
    void Run() {
        CaptionTable table;
        RecordingView view;
        RunSnapshot snapshot;
        ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
        ASSERT_TRUE(view.calls.contains(Q("Links linked → ") + outside.path()))
            << view.calls.join(u'\n').toStdString();
    }

    ScratchFolder tmp;
    ScratchFolder outside;
    QString top;
    RunInputs in;
};

TEST_F(AlbumPages, EveryPageOfTheTreeByteForByte) {
    Run();
    // Sub-albums first, last to first as photos are listed; each shows its cover from its
    // own thumbnail folder, or from its first sub-album's when it has no photos itself.
    EXPECT_EQ(
        ReadPage(top + Q("/index.html")),
        Page({
            "<CENTER>",
            "<TABLE BORDER=0>",
            "<TR>",
            "<TD VALIGN=TOP ><CENTER>",
            "<A href=\"%CF%F0%E8%E2%E5%F2/index.html\">",
            "<img src=\"%CF%F0%E8%E2%E5%F2/lowsrc/w.jpg\"  BORDER=\"0\" "
            "Title=\"\xCF\xF0\xE8\xE2\xE5\xF2\"></A><br>\xCF\xF0\xE8\xE2\xE5\xF2 (1)</CENTER>",
            "</TD>",
            "<TD VALIGN=TOP ><CENTER>",
            "<A href=\"Trips/index.html\">",
            "<img src=\"Trips/2024%20Norway/lowsrc/n.jpg\"  BORDER=\"0\" "
            "Title=\"Trips\"></A><br>Trips (2)</CENTER>",
            "</TD>",
            "<TD VALIGN=TOP ><CENTER>",
            "<A href=\"a%27b%22c%23d%25e%26f/index.html\">",
            "<img src=\"a%27b%22c%23d%25e%26f/lowsrc/p.jpg\"  BORDER=\"0\" "
            "Title=\"a'b&quot;c#d%e&amp;f\"></A><br>a'b&quot;c#d%e&amp;f (1)</CENTER>",
            "</TD>",
            "</TR>",
            "<TR>",
            "<TD VALIGN=TOP ><CENTER>",
            "<A href=\"javascript:OpenPopUp('t.jpg','');\">",
            "<img src=\"lowsrc/t.jpg\"  BORDER=\"0\" Title></A>",
            "</TD>",
            "</TR>",
        }));
    // A folder with sub-albums only: the link up, then its albums.
    EXPECT_EQ(ReadPage(top + Q("/Trips/index.html")),
              Page({
                  "<A href=\"../index.html\">&#8593; top</A><br>",
                  "<CENTER>",
                  "<TABLE BORDER=0>",
                  "<TR>",
                  "<TD VALIGN=TOP ><CENTER>",
                  "<A href=\"2024%20Norway/index.html\">",
                  "<img src=\"2024%20Norway/lowsrc/n.jpg\"  BORDER=\"0\" "
                  "Title=\"2024 Norway\"></A><br>2024 Norway (2)</CENTER>",
                  "</TD>",
                  "</TR>",
              }));
    // Three levels down: a page like a one-folder run's, with the link up first.
    EXPECT_EQ(ReadPage(top + Q("/Trips/2024 Norway/Day 1/index.html")),
              Page({
                  "<A href=\"../index.html\">&#8593; 2024 Norway</A><br>",
                  "<CENTER>",
                  "<TABLE BORDER=0>",
                  "<TR>",
                  "<TD VALIGN=TOP ><CENTER>",
                  "<A href=\"javascript:OpenPopUp('d.jpg','');\">",
                  "<img src=\"lowsrc/d.jpg\"  BORDER=\"0\" Title></A>",
                  "</TD>",
                  "</TR>",
              }));
    // The old archive's folder keeps its bytes, up to the name in its link up.
    const Lines oldArchive = PageLines(ReadBytesAtName(top, kOldArchiveName + "/index.html"));
    ASSERT_GT(oldArchive.size(), kHead.size());
    EXPECT_EQ(oldArchive[kHead.size()], "<A href=\"../index.html\">&#8593; top</A><br>");
    // Nothing of a gallery in the hidden, the empty and the linked folder.
    for (const QString& none : {Q("/.hidden/lowsrc"), Q("/.hidden/index.html"), Q("/empty/lowsrc"),
                                Q("/empty/index.html")})
        EXPECT_FALSE(QFileInfo::exists(top + none)) << none.toStdString();
    EXPECT_EQ(NamesIn(outside.path()), QList<QByteArray>{"o.jpg"});
}

// With lazy loading and sharper thumbnails a cover takes the same extras as a thumbnail;
// with more cells a row the albums share their rows, apart from the photos'.
TEST_F(AlbumPages, CoversTakeTheThumbnailsExtrasAndTheRowsTheirCount) {
    in.settings.LazyLoading = true;
    in.settings.HiDpiThumbnails = true;
    in.settings.CountRows = 2;
    in.settings.UseScript = false;
    Run();
    const Lines page = ReadPage(top + Q("/Trips/index.html"));
    EXPECT_NE(std::find(page.begin(), page.end(),
                        "<img src=\"2024%20Norway/lowsrc/n.jpg\" srcset=\"2024%20Norway/lowsrc/2x/"
                        "n.jpg 2x\" loading=\"lazy\" width=\"10\" height=\"8\"  BORDER=\"0\" "
                        "Title=\"2024 Norway\"></A><br>2024 Norway (2)</CENTER>"),
              page.end());
    const Lines topPage = ReadPage(top + Q("/index.html"));
    const auto rowsFrom = std::find(topPage.begin(), topPage.end(), "<TABLE BORDER=0>");
    ASSERT_NE(rowsFrom, topPage.end());
    Lines starts;
    for (auto it = rowsFrom; it != topPage.end(); ++it)
        if (*it == "<TR>" || *it == "</TR>" || it->rfind("<A href=", 0) == 0) starts.push_back(*it);
    EXPECT_EQ(starts, Lines({"<TR>", "<A href=\"%CF%F0%E8%E2%E5%F2/index.html\">",
                             "<A href=\"Trips/index.html\">", "</TR>", "<TR>",
                             "<A href=\"a%27b%22c%23d%25e%26f/index.html\">", "</TR>", "<TR>",
                             "<A href=\"t.jpg\" Target=\"_blank\">", "</TR>"}));
}

// A tree of two levels and two photos an album, for the covers: the first thing a
// visitor sees of an album stands for it.
class AlbumCovers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        top = tmp.filePath(Q("top"));
        for (const QString& photo : {Q("t.jpg"), Q("trip/day1/a.jpg"), Q("trip/day1/b.jpg"),
                                     Q("trip/day2/c.jpg"), Q("trip/day2/d.jpg")}) {
            ASSERT_TRUE(QDir().mkpath((top + u'/' + photo).section(u'/', 0, -2)));
            ASSERT_TRUE(WriteBytes(top + u'/' + photo, fixtures::MakePhoto({.width = 40})));
        }
        in.folder = QDir(top);
        in.settings.Albums = true;
        in.photoList = QStringList{Q("t.jpg")};
    }
    void Run() {
        CaptionTable table;
        RunSnapshot snapshot;
        ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
    }
    // The lines of a page that show an image, in the page's order.
    Lines Images(const QString& page) {
        Lines images;
        for (const std::string& line : ReadPage(top + u'/' + page))
            if (line.rfind("<img src=\"", 0) == 0)
                images.push_back(line.substr(10, line.find('"', 10) - 10));
        return images;
    }

    ScratchFolder tmp;
    QString top;
    RunInputs in;
    RecordingView view;
};

// The page lists photos and sub-albums last to first: an album's cover is the photo its
// page shows first, and an album without photos of its own takes the cover of the
// sub-album its page shows first.
TEST_F(AlbumCovers, TheCoverIsWhatTheAlbumsPageShowsFirst) {
    Run();
    EXPECT_EQ(Images(Q("trip/day1/index.html")), Lines({"lowsrc/b.jpg", "lowsrc/a.jpg"}));
    EXPECT_EQ(Images(Q("trip/index.html")), Lines({"day2/lowsrc/d.jpg", "day1/lowsrc/b.jpg"}));
    EXPECT_EQ(Images(Q("index.html")), Lines({"trip/day2/lowsrc/d.jpg", "lowsrc/t.jpg"}));
}

// Ordered by name from the last, the photos and sub-albums come the other way round; so
// do the covers.
TEST_F(AlbumCovers, TheCoverFollowsTheSortMode) {
    in.settings.SortMode = 1;  // by name, from the last
    Run();
    EXPECT_EQ(Images(Q("trip/index.html")), Lines({"day1/lowsrc/a.jpg", "day2/lowsrc/c.jpg"}));
    EXPECT_EQ(Images(Q("index.html")), Lines({"trip/day1/lowsrc/a.jpg", "lowsrc/t.jpg"}));
}

// A run that writes no page writes nothing for an album without photos of its own: no
// thumbnail folder is made there.
TEST_F(AlbumCovers, WithoutPagesAnAlbumWithoutPhotosOfItsOwnGetsNothing) {
    in.settings.NoHtml = true;
    in.settings.HiDpiThumbnails = true;
    Run();
    EXPECT_EQ(NamesIn(top + Q("/trip")), QList<QByteArray>({"day1", "day2"}));
    EXPECT_EQ(NamesIn(top + Q("/trip/day1/lowsrc")), QList<QByteArray>({"2x", "a.jpg", "b.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(top + Q("/index.html")));
}

// The thumbnail folder is where the run writes: no folder in it is an album. Photos
// someone put there, but for the run's own (its thumbnails, 2x and web), are named at
// the end, before the run's last words, and nothing is written beside them.
TEST_F(AlbumCovers, PhotosInAThumbnailFolderAreNamedAtTheEnd) {
    for (const QString& photo : {Q("lowsrc/kept/k.jpg"), Q("trip/day1/lowsrc/old/x.jpg"),
                                 Q("trip/day1/lowsrc/2x/b.jpg"), Q("trip/lowsrc/web/y.jpg")}) {
        ASSERT_TRUE(QDir().mkpath((top + u'/' + photo).section(u'/', 0, -2)));
        ASSERT_TRUE(WriteBytes(top + u'/' + photo, fixtures::MakePhoto({.width = 40})));
    }
    Run();
    const QString note = Q("In thumbnail folders lowsrc/kept, trip/day1/lowsrc/old");
    const qsizetype at = view.calls.indexOf(note);
    EXPECT_GE(at, 0) << view.calls.join(u'\n').toStdString();
    EXPECT_LT(at, view.calls.indexOf(Q("Ask")));
    EXPECT_EQ(view.calls.filter(Q("In thumbnail folders")).size(), 1);
    EXPECT_EQ(NamesIn(top + Q("/trip/day1/lowsrc/old")), QList<QByteArray>{"x.jpg"});
    EXPECT_EQ(Images(Q("trip/index.html")), Lines({"day2/lowsrc/d.jpg", "day1/lowsrc/b.jpg"}));
}

}  // namespace
