// A photo folder unpacked from someone else's archive may hold links where the run
// writes: a thumbnail, popup.js or the page that leads to a file of the user's
// elsewhere, or a thumbnail folder that leads out of the photo folder. The run writes
// nothing outside the photo folder: a link at a file's name gives way to the file, and
// a thumbnail folder that leads out ends the run, naming where it leads, before
// anything is written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include "badinputsupport.h"
#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "utf8text.h"

using namespace brovanta;
using namespace brovanta::badinput;
namespace fx = brovanta::fixtures;

namespace {

const QByteArray kBashrc = "alias ls='ls --color'\nexport PATH=$HOME/bin:$PATH\n";

// Where a planted link points to and what the run must leave there.
struct Planted {
    const char* label;
    const char* linkAt;      // inside the photo folder
    const char* leadsTo;     // relative to the user's home folder
    const char* endsNaming;  // the run ends with a message holding this; null: it finishes
};

void PrintTo(const Planted& p, std::ostream* os) {
    *os << p.label;
}

class PlantedLink : public ::testing::TestWithParam<Planted> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        QDir root(tmp.path());
        ASSERT_TRUE(root.mkpath(Q("home/.ssh")) && root.mkpath(Q("photos/lowsrc")));
        home = QDir(root.filePath(Q("home")));
        photos = QDir(root.filePath(Q("photos")));
        ASSERT_TRUE(WriteBytes(home.filePath(Q(".bashrc")), kBashrc));
        ASSERT_TRUE(WriteBytes(home.filePath(Q(".ssh/a.jpg")), "not a thumbnail\n"));
        for (const char* name : {"a.jpg", "b.jpg"}) {
            fx::PhotoRecipe recipe;
            ASSERT_TRUE(WriteBytes(photos.filePath(Q(name)), fx::MakePhoto(recipe)));
            in.photoList << Q(name);
        }
        in.folder = photos;
        in.settings.UseScript = true;
    }

    QTemporaryDir tmp;
    QDir home;
    QDir photos;
    RunInputs in;
    CaptionTable table;
    RunSnapshot snapshot;
};

TEST_P(PlantedLink, NothingOutsideThePhotoFolderChanges) {
    const Planted& p = GetParam();
    const QString link = photos.filePath(Q(p.linkAt));
    if (QFileInfo(link).isDir()) {
        ASSERT_TRUE(QDir(link).removeRecursively());
    }
    ASSERT_TRUE(QFile::link(home.filePath(Q(p.leadsTo)), link));
    const auto homeBefore = FilesUnder(home.path());

    RecordingView view;
    std::optional<RunEnd> end;  // none when the run throws
    const QString failure = FailureOf([&] { end = GenerateGallery(in, table, view, snapshot, 2); });

    EXPECT_EQ(FilesUnder(home.path()), homeBefore) << "a file outside the photo folder changed";
    EXPECT_EQ(ReadBytes(home.filePath(Q(".bashrc"))), kBashrc);
    if (p.endsNaming) {
        EXPECT_TRUE(failure.contains(Q(p.endsNaming))) << qPrintable(failure);
        EXPECT_TRUE(failure.contains(home.canonicalPath()))
            << "where it leads: " << qPrintable(failure);
        EXPECT_EQ(view.askedExistingFolder, 0) << "asked before refusing";
        EXPECT_TRUE(view.shown.empty());
        EXPECT_FALSE(QFileInfo::exists(photos.filePath(Q("index.html"))));
    } else {
        EXPECT_EQ(end, RunEnd::Finished) << qPrintable(failure);
        EXPECT_TRUE(view.ended);
        // The name now holds what the run wrote there, as a file of its own.
        const QFileInfo written(link);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_GT(written.size(), 0);
        for (const char* name : {"lowsrc/a.jpg", "lowsrc/b.jpg", "lowsrc/popup.js", "index.html"})
            EXPECT_TRUE(QFileInfo(photos.filePath(Q(name))).isFile()) << name;
        // The script the page calls, written anew: nothing of the file the link led to
        // is left in it (its exact bytes are the pop-up script test's).
        const QByteArray script = ReadBytes(photos.filePath(Q("lowsrc/popup.js")));
        EXPECT_TRUE(script.contains("function OpenPopUp(kartinka,descr) {\n"))
            << script.constData();
        EXPECT_FALSE(script.contains("alias ls=")) << script.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLink,
    ::testing::Values(Planted{"Thumbnail", "lowsrc/a.jpg", ".bashrc", nullptr},
                      Planted{"PopupScript", "lowsrc/popup.js", ".bashrc", nullptr},
                      Planted{"Page", "index.html", ".bashrc", nullptr},
                      Planted{"ThumbnailFolderLeadingOut", "lowsrc", ".ssh", "lowsrc"},
                      Planted{"DanglingThumbnailFolder", "lowsrc", "missing", "lowsrc"}),
    [](const auto& info) { return std::string(info.param.label); });

// A thumbnail folder of two levels whose first level leads out: the second would be
// made where the link leads.
TEST_F(PlantedLink, FirstLevelOfTheThumbnailFolderLeadingOut) {
    ASSERT_TRUE(QFile::link(home.path(), photos.filePath(Q("web"))));
    in.settings.ResultDir = Q("web/thumbs");
    const auto homeBefore = FilesUnder(home.path());
    RecordingView view;
    try {
        GenerateGallery(in, table, view, snapshot, 2);
        FAIL() << "thumbnails were written through web";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(Q("web/thumbs"))) << f.what();
        EXPECT_TRUE(f.message().contains(home.canonicalPath())) << f.what();
    }
    EXPECT_FALSE(QFileInfo::exists(home.filePath(Q("thumbs"))));
    EXPECT_EQ(FilesUnder(home.path()), homeBefore);
}

// A link to another folder inside the photo folder is refused too: that folder may hold
// photos of its own, which the thumbnails (named as the photos are) would replace.
TEST_F(PlantedLink, ThumbnailFolderLeadingToAFolderInside) {
    ASSERT_TRUE(QDir(photos.filePath(Q("lowsrc"))).removeRecursively());
    ASSERT_TRUE(photos.mkdir(Q("sub")));
    fx::PhotoRecipe recipe;
    const QByteArray own = fx::MakePhoto(recipe);
    ASSERT_TRUE(WriteBytes(photos.filePath(Q("sub/a.jpg")), own));
    ASSERT_TRUE(QFile::link(Q("sub"), photos.filePath(Q("lowsrc"))));
    RecordingView view;
    try {
        GenerateGallery(in, table, view, snapshot, 2);
        FAIL() << "thumbnails were written into sub";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(Q("\"lowsrc\" — это ссылка"))) << f.what();
        EXPECT_TRUE(f.message().contains(photos.canonicalPath() + Q("/sub"))) << f.what();
    }
    EXPECT_EQ(ReadBytes(photos.filePath(Q("sub/a.jpg"))), own);
    EXPECT_EQ(view.askedExistingFolder, 0);
}

// A link swapped in for the thumbnail folder while the user is asked whether to write
// into it redirects nothing: the folder is opened, without following a link, after the
// answer.
TEST_F(PlantedLink, SwappedInWhileTheQuestionIsOpen) {
    ASSERT_TRUE(photos.mkdir(Q("sub")));
    ASSERT_TRUE(WriteBytes(photos.filePath(Q("sub/a.jpg")), "the subfolder's own photo"));
    struct SwappingView : RecordingView {
        QDir photos;
        bool ConfirmExistingFolder() override {
            EXPECT_TRUE(QDir(photos.filePath(Q("lowsrc"))).removeRecursively());
            EXPECT_TRUE(QFile::link(Q("sub"), photos.filePath(Q("lowsrc"))));
            return RecordingView::ConfirmExistingFolder();
        }
    } view;
    view.photos = photos;
    try {
        GenerateGallery(in, table, view, snapshot, 2);
        FAIL() << "the run wrote through the link";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.message().contains(Q("lowsrc"))) << f.what();
    }
    EXPECT_EQ(ReadBytes(photos.filePath(Q("sub/a.jpg"))), QByteArray("the subfolder's own photo"));
    EXPECT_FALSE(QFileInfo::exists(photos.filePath(Q("index.html"))));
}

// A link swapped in for the thumbnail folder while a photo is being shown: every
// thumbnail from then on is written through the folder the run holds (now moved away),
// never where the link leads.
TEST_F(PlantedLink, ThumbnailFolderSwappedForALinkDuringTheRun) {
    struct SwappingView : RecordingView {
        QDir photos, home;
        void ShowCurrentPhoto(const Picture* picture) override {
            if (shown.empty()) {
                EXPECT_TRUE(photos.rename(Q("lowsrc"), Q("moved")));
                EXPECT_TRUE(QFile::link(home.filePath(Q(".ssh")), photos.filePath(Q("lowsrc"))));
            }
            RecordingView::ShowCurrentPhoto(picture);
        }
    } view;
    view.photos = photos;
    view.home = home;
    const auto homeBefore = FilesUnder(home.path());
    std::optional<RunEnd> end;
    const QString failure = FailureOf([&] { end = GenerateGallery(in, table, view, snapshot, 1); });
    EXPECT_EQ(FilesUnder(home.path()), homeBefore) << "written where the link leads";
    ASSERT_EQ(view.shown.size(), 2u) << qPrintable(failure);
    EXPECT_EQ(end, RunEnd::Finished) << qPrintable(failure);
    for (const char* name : {"a.jpg", "b.jpg"})
        EXPECT_TRUE(ReadBytes(photos.filePath(Q("moved/") + Q(name))).startsWith("\xFF\xD8"))
            << name;
    EXPECT_TRUE(QFileInfo(photos.filePath(Q("moved/popup.js"))).isFile());
}

// An album's higher level swapped for a link after the walk, before the album is made:
// nothing is written where the link leads, though the folders there have the album's
// names; the run ends naming the link, or writes into the folder it walked.
TEST_F(PlantedLink, AlbumsHigherLevelSwappedForALinkAfterTheWalk) {
    fx::PhotoRecipe recipe;
    ASSERT_TRUE(photos.mkpath(Q("trip/day")) && home.mkpath(Q("day")));
    ASSERT_TRUE(WriteBytes(photos.filePath(Q("trip/day/p.jpg")), fx::MakePhoto(recipe)));
    ASSERT_TRUE(WriteBytes(home.filePath(Q("day/p.jpg")), fx::MakePhoto(recipe)));
    in.settings.Albums = true;
    struct SwappingView : RecordingView {
        QDir photos, home;
        void BeginProgress(int total) override {
            EXPECT_TRUE(photos.rename(Q("trip"), Q("walked")));
            EXPECT_TRUE(QFile::link(home.path(), photos.filePath(Q("trip"))));
            RecordingView::BeginProgress(total);
        }
    } view;
    view.photos = photos;
    view.home = home;
    const auto homeBefore = FilesUnder(home.path());
    std::optional<RunEnd> end;
    const QString failure = FailureOf([&] { end = GenerateGallery(in, table, view, snapshot, 2); });
    EXPECT_EQ(FilesUnder(home.path()), homeBefore) << "the album was written outside the tree";
    EXPECT_FALSE(QFileInfo::exists(home.filePath(Q("day/lowsrc"))));
    if (failure.isEmpty()) {
        EXPECT_EQ(end, RunEnd::Finished);
        EXPECT_TRUE(QFileInfo(photos.filePath(Q("walked/day/lowsrc/p.jpg"))).isFile());
    } else {
        EXPECT_TRUE(failure.contains(photos.filePath(Q("trip")))) << qPrintable(failure);
        EXPECT_TRUE(failure.contains(home.canonicalPath())) << qPrintable(failure);
    }
}

}  // namespace
