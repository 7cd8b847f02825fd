// The page of a folder of photos in every format, byte for byte: each cell links the photo
// itself, or for HEIC and TIFF its JPEG copy in <ResultDir>/web, shows the thumbnail named
// after the photo with .jpg, and gives the size of what its link opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "captiontable.h"
#include "failureof.h"
#include "gallerypage.h"
#include "jpegfixtures.h"
#include "qstringprint.h"
#include "utf8text.h"

using namespace brovanta;
using Lines = std::vector<std::string>;

namespace {

// The bytes padded to `size`: what follows a JPEG's end is not read, and the size is the
// one the page gives.
QByteArray Padded(QByteArray bytes, qsizetype size) {
    EXPECT_LE(bytes.size(), size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// A photo, its file's size, the size of its thumbnail, and where it has a web copy the
// size of that copy's file.
struct Photo {
    const char* name;
    qsizetype bytes;
    int thumbWidth, thumbHeight;
    qsizetype webCopyBytes;  // 0: none
};
const Photo kPhotos[] = {
    {"a.jpg", 1 * 1024, 40, 30, 0},         {"b.png", 2 * 1024, 41, 31, 0},
    {"c.webp", 3 * 1024, 42, 32, 0},        {"d.gif", 4 * 1024, 43, 33, 0},
    {"e.tif", 50 * 1024, 44, 34, 6 * 1024}, {"f.heic", 70 * 1024, 45, 35, 8 * 1024},
    {"g.avif", 9 * 1024, 46, 36, 0},
};

// A photo folder as a run leaves it: the photos (their bytes don't matter to the page),
// their thumbnails, and the web copies.
class MixedPage {
public:
    MixedPage() : dir_(tmp_.path()) {
        dir_.mkpath(Q("lowsrc/web"));
        for (const Photo& p : kPhotos) {
            const QString name = Q(p.name);
            const QString thumb = name.endsWith(Q(".jpg")) ? name : name + Q(".jpg");
            EXPECT_TRUE(fixtures::WriteFile(dir_.filePath(name), QByteArray(p.bytes, 'x')));
            EXPECT_TRUE(fixtures::WriteFile(
                dir_.filePath(Q("lowsrc/") + thumb),
                fixtures::MakePhoto({.width = p.thumbWidth, .height = p.thumbHeight})));
            if (p.webCopyBytes) {
                EXPECT_TRUE(fixtures::WriteFile(
                    dir_.filePath(Q("lowsrc/web/") + thumb),
                    Padded(fixtures::MakePhoto({.width = 88, .height = 66}), p.webCopyBytes)));
            }
        }
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The page's rows between "<TABLE BORDER=0>" and "</TABLE>".
    Lines rows(const GallerySettings& s, const QStringList& photos, bool hiDpi = false) {
        CaptionTable table;
        EXPECT_EQ(FailureOf([&] { WriteGalleryPage(dir_, s, photos, {}, table, hiDpi); }),
                  QString());
        QFile f(dir_.filePath(s.ResultName));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        Lines lines;
        bool in = false;
        for (QByteArray line : f.readAll().split('\n')) {
            line.chop(line.endsWith('\r') ? 1 : 0);
            if (line == "</TABLE>") in = false;
            if (in) lines.push_back(line.toStdString());
            if (line == "<TABLE BORDER=0>") in = true;
        }
        return lines;
    }

private:
    QTemporaryDir tmp_;
    QDir dir_;
};

QStringList AllPhotos() {
    QStringList names;
    for (const Photo& p : kPhotos) names << Q(p.name);
    return names;
}

GallerySettings OneRow() {
    GallerySettings s;
    s.CountRows = 7;
    s.UseScript = false;
    s.NewWindow = false;
    s.ShowFileSize = false;
    s.ShowFileName = false;
    return s;
}

struct Case {
    const char* title;
    std::function<void(GallerySettings&)> change;
    bool hiDpi;
    Lines cells;  // each cell's link and image lines, last photo first
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.title;
}

class MixedFolderPage : public testing::TestWithParam<Case> {};

TEST_P(MixedFolderPage, CellsByteForByte) {
    MixedPage folder;
    GallerySettings s = OneRow();
    GetParam().change(s);
    const Lines rows = folder.rows(s, AllPhotos(), GetParam().hiDpi);
    Lines cells;
    for (const std::string& line : rows)
        if (line.rfind("<A ", 0) == 0 || line.rfind("<img ", 0) == 0) cells.push_back(line);
    EXPECT_EQ(cells, GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MixedFolderPage,
    testing::Values(
        Case{"LinksTheBrowsersFormatsThemselvesAndTheOthersCopies",
             [](GallerySettings&) {},
             false,
             {"<A href=\"g.avif\">", "<img src=\"lowsrc/g.avif.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"lowsrc/web/f.heic.jpg\">",
              "<img src=\"lowsrc/f.heic.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"lowsrc/web/e.tif.jpg\">",
              "<img src=\"lowsrc/e.tif.jpg\"  BORDER=\"0\" Title></A>", "<A href=\"d.gif\">",
              "<img src=\"lowsrc/d.gif.jpg\"  BORDER=\"0\" Title></A>", "<A href=\"c.webp\">",
              "<img src=\"lowsrc/c.webp.jpg\"  BORDER=\"0\" Title></A>", "<A href=\"b.png\">",
              "<img src=\"lowsrc/b.png.jpg\"  BORDER=\"0\" Title></A>", "<A href=\"a.jpg\">",
              "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title></A>"}},
        Case{"PopUpOpensWhatTheLinkWould",
             [](GallerySettings& s) { s.UseScript = true; },
             false,
             {"<A href=\"javascript:OpenPopUp('g.avif','');\">",
              "<img src=\"lowsrc/g.avif.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"javascript:OpenPopUp('lowsrc/web/f.heic.jpg','');\">",
              "<img src=\"lowsrc/f.heic.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"javascript:OpenPopUp('lowsrc/web/e.tif.jpg','');\">",
              "<img src=\"lowsrc/e.tif.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"javascript:OpenPopUp('d.gif','');\">",
              "<img src=\"lowsrc/d.gif.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"javascript:OpenPopUp('c.webp','');\">",
              "<img src=\"lowsrc/c.webp.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"javascript:OpenPopUp('b.png','');\">",
              "<img src=\"lowsrc/b.png.jpg\"  BORDER=\"0\" Title></A>",
              "<A href=\"javascript:OpenPopUp('a.jpg','');\">",
              "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title></A>"}},
        // The HEIC and the TIFF are far larger than their copies: the size is the copy's.
        Case{"SizeOfWhatTheLinkOpens",
             [](GallerySettings& s) {
                 s.ShowFileSize = s.SizeInKilobytes = true;
                 s.SizePrefix = Q("Kb");
             },
             false,
             {"<A href=\"g.avif\">",
              "<img src=\"lowsrc/g.avif.jpg\"  BORDER=\"0\" Title=\"9 Kb\"></A>",
              "<A href=\"lowsrc/web/f.heic.jpg\">",
              "<img src=\"lowsrc/f.heic.jpg\"  BORDER=\"0\" Title=\"8 Kb\"></A>",
              "<A href=\"lowsrc/web/e.tif.jpg\">",
              "<img src=\"lowsrc/e.tif.jpg\"  BORDER=\"0\" Title=\"6 Kb\"></A>",
              "<A href=\"d.gif\">",
              "<img src=\"lowsrc/d.gif.jpg\"  BORDER=\"0\" Title=\"4 Kb\"></A>",
              "<A href=\"c.webp\">",
              "<img src=\"lowsrc/c.webp.jpg\"  BORDER=\"0\" Title=\"3 Kb\"></A>",
              "<A href=\"b.png\">",
              "<img src=\"lowsrc/b.png.jpg\"  BORDER=\"0\" Title=\"2 Kb\"></A>",
              "<A href=\"a.jpg\">", "<img src=\"lowsrc/a.jpg\"  BORDER=\"0\" Title=\"1 Kb\"></A>"}},
        Case{"LazyWithEachThumbnailsSizeAndTheFinerOnes",
             [](GallerySettings& s) { s.LazyLoading = s.HiDpiThumbnails = true; },
             true,
             {"<A href=\"g.avif\">",
              "<img src=\"lowsrc/g.avif.jpg\" srcset=\"lowsrc/2x/g.avif.jpg 2x\" loading=\"lazy\" "
              "width=\"46\" height=\"36\"  BORDER=\"0\" Title></A>",
              "<A href=\"lowsrc/web/f.heic.jpg\">",
              "<img src=\"lowsrc/f.heic.jpg\" srcset=\"lowsrc/2x/f.heic.jpg 2x\" loading=\"lazy\" "
              "width=\"45\" height=\"35\"  BORDER=\"0\" Title></A>",
              "<A href=\"lowsrc/web/e.tif.jpg\">",
              "<img src=\"lowsrc/e.tif.jpg\" srcset=\"lowsrc/2x/e.tif.jpg 2x\" loading=\"lazy\" "
              "width=\"44\" height=\"34\"  BORDER=\"0\" Title></A>",
              "<A href=\"d.gif\">",
              "<img src=\"lowsrc/d.gif.jpg\" srcset=\"lowsrc/2x/d.gif.jpg 2x\" loading=\"lazy\" "
              "width=\"43\" height=\"33\"  BORDER=\"0\" Title></A>",
              "<A href=\"c.webp\">",
              "<img src=\"lowsrc/c.webp.jpg\" srcset=\"lowsrc/2x/c.webp.jpg 2x\" loading=\"lazy\" "
              "width=\"42\" height=\"32\"  BORDER=\"0\" Title></A>",
              "<A href=\"b.png\">",
              "<img src=\"lowsrc/b.png.jpg\" srcset=\"lowsrc/2x/b.png.jpg 2x\" loading=\"lazy\" "
              "width=\"41\" height=\"31\"  BORDER=\"0\" Title></A>",
              "<A href=\"a.jpg\">",
              "<img src=\"lowsrc/a.jpg\" srcset=\"lowsrc/2x/a.jpg 2x\" loading=\"lazy\" "
              "width=\"40\" height=\"30\"  BORDER=\"0\" Title></A>"}}),
    [](const auto& info) { return info.param.title; });

// A HEIC's name that ends an attribute or a URL's path is escaped on the way to its copy
// as any photo's is: once in the link, twice in the pop-up's argument.
TEST(MixedFolderPageNames, AHostileHeicNameReachesItsCopy) {
    MixedPage folder;
    const QString name = Q("it's #1.HEIC");
    ASSERT_TRUE(fixtures::WriteFile(folder.path(name), QByteArray(10, 'x')));
    GallerySettings s = OneRow();
    EXPECT_EQ(folder.rows(s, {name})[2], "<A href=\"lowsrc/web/it%27s%20%231.HEIC.jpg\">");
    EXPECT_EQ(folder.rows(s, {name})[3],
              "<img src=\"lowsrc/it%27s%20%231.HEIC.jpg\"  BORDER=\"0\" Title></A>");
    s.UseScript = true;
    EXPECT_EQ(folder.rows(s, {name})[2],
              "<A href=\"javascript:OpenPopUp('lowsrc/web/it%2527s%2520%25231.HEIC.jpg','');\">");
}

// With the extra off the file list holds the JPEG photos alone, and the page of a folder
// that also holds photos in other formats (and a web folder of an earlier run) is, byte
// for byte, the page of its JPEG photos alone.
TEST(MixedFolderPageNames, WithTheExtraOffThePageIsTheJpegPhotosAlone) {
    for (const bool script : {false, true}) {
        MixedPage mixed;
        QTemporaryDir alone;
        ASSERT_TRUE(QDir(alone.path()).mkpath(Q("lowsrc")));
        ASSERT_TRUE(QFile::copy(mixed.path(Q("a.jpg")), alone.path() + Q("/a.jpg")));
        ASSERT_TRUE(QFile::copy(mixed.path(Q("lowsrc/a.jpg")), alone.path() + Q("/lowsrc/a.jpg")));
        GallerySettings s;
        s.UseScript = script;
        s.ShowFileSize = s.LazyLoading = true;
        CaptionTable table;
        ASSERT_EQ(
            FailureOf([&] { WriteGalleryPage(QDir(alone.path()), s, {Q("a.jpg")}, {}, table); }),
            QString());
        QFile page(alone.path() + u'/' + s.ResultName);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        mixed.rows(s, {Q("a.jpg")});
        QFile mixedPage(mixed.path(s.ResultName));
        ASSERT_TRUE(mixedPage.open(QIODevice::ReadOnly));
        EXPECT_EQ(mixedPage.readAll(), page.readAll());
    }
}

}  // namespace
