#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "albumtree.h"
#include "failure.h"
#include "failureof.h"
#include "filenames.h"
#include "jpegfixtures.h"
#include "permissions.h"
#include "qstringprint.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

// A folder tree made from "path" lines: a name ending in ".jpg" (or any other file) is a
// file, anything else a folder.
class AlbumTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    void Folder(const QString& path) { ASSERT_TRUE(QDir().mkpath(tmp.filePath(path))); }
    void File(const QString& path) {
        Folder(path.section(u'/', 0, -2));
        ASSERT_TRUE(WriteBytes(tmp.filePath(path), fixtures::MakePhoto({.width = 8, .height = 8})));
    }
    void Link(const QString& path, const QString& to) {
        ASSERT_TRUE(QFile::link(to, tmp.filePath(path)));
    }
    // The walk of a run with the default settings but for `change`.
    AlbumTree Walk(const std::function<void(AlbumWalk&)>& change = {}) {
        AlbumWalk walk;
        walk.resultDir = QStringLiteral("lowsrc");
        if (change) change(walk);
        return WalkAlbumTree(FolderHandle::Open(tmp.path()), walk);
    }
    // Each album as "path: photos | children paths".
    static QStringList Shape(const AlbumTree& tree) {
        QStringList out;
        for (const Album& album : tree.albums) {
            QStringList children;
            for (int c : album.children) children << tree.albums[c].path;
            out << QStringLiteral("%1: %2 (%3) | %4")
                       .arg(album.path, album.photos.join(u','))
                       .arg(album.photosBelow)
                       .arg(children.join(u','));
        }
        return out;
    }

    ScratchFolder tmp;
};

TEST_F(AlbumTreeTest, EveryFolderWithAPhotoBelowIsAnAlbumBeforeTheOnesBelowIt) {
    File(QStringLiteral("top.jpg"));
    File(QStringLiteral("b/one.jpg"));
    File(QStringLiteral("a/x/y/deep.jpg"));
    File(QStringLiteral("a/own.JPG"));
    File(QStringLiteral("a/notes.txt"));
    Folder(QStringLiteral("empty/inner"));
    File(QStringLiteral("textonly/readme.txt"));
    const AlbumTree tree = Walk();
    EXPECT_EQ(
        Shape(tree),
        QStringList({QStringLiteral(": top.jpg (4) | a,b"), QStringLiteral("a: own.JPG (2) | a/x"),
                     QStringLiteral("a/x:  (1) | a/x/y"), QStringLiteral("a/x/y: deep.jpg (1) | "),
                     QStringLiteral("b: one.jpg (1) | ")}));
    EXPECT_EQ(tree.photoCount(), 4);
    // Each album's subtree is a run of the list.
    EXPECT_EQ(tree.albums[0].subtreeEnd, 5);
    EXPECT_EQ(tree.albums[1].subtreeEnd, 4);
    EXPECT_EQ(tree.albums[3].subtreeEnd, 4);
    EXPECT_EQ(tree.albums[4].subtreeEnd, 5);
    EXPECT_EQ(tree.albums[3].parent, 2);
    EXPECT_EQ(tree.albums[3].name, QStringLiteral("y"));
    EXPECT_TRUE(tree.linksNotFollowed.isEmpty());
}

TEST_F(AlbumTreeTest, HiddenThumbnailAndLinkedFoldersAreNoAlbums) {
    File(QStringLiteral("p.jpg"));
    File(QStringLiteral(".hidden/h.jpg"));
    File(QStringLiteral("lowsrc/t.jpg"));
    File(QStringLiteral("lowsrc/2x/t.jpg"));
    File(QStringLiteral("a/lowsrc/t.jpg"));  // a's own thumbnails
    File(QStringLiteral("a/p.jpg"));
    ScratchFolder outside;
    ASSERT_TRUE(WriteBytes(outside.filePath(QStringLiteral("o.jpg")),
                           fixtures::MakePhoto({.width = 8, .height = 8})));
    Link(QStringLiteral("elsewhere"), outside.path());
    Link(QStringLiteral("a/up"), QStringLiteral(".."));
    Link(QStringLiteral("linked.jpg"), tmp.filePath(QStringLiteral("p.jpg")));
    const AlbumTree tree = Walk();
    EXPECT_EQ(Shape(tree), QStringList({QStringLiteral(": linked.jpg,p.jpg (3) | a"),
                                        QStringLiteral("a: p.jpg (1) | ")}));
    EXPECT_EQ(tree.linksNotFollowed, QStringList({QStringLiteral("elsewhere → ") + outside.path(),
                                                  QStringLiteral("a/up → ") + tmp.path()}));
}

TEST_F(AlbumTreeTest, AThumbnailFolderDeeperThanOneLevelLeavesOnlyItsFirstLevelOut) {
    File(QStringLiteral("p.jpg"));
    File(QStringLiteral("web/thumbs/t.jpg"));
    File(QStringLiteral("web/own.jpg"));
    File(QStringLiteral("sub/web/thumbs/t.jpg"));
    File(QStringLiteral("sub/s.jpg"));
    const AlbumTree tree = Walk([](AlbumWalk& w) { w.resultDir = QStringLiteral("./web/thumbs"); });
    EXPECT_EQ(Shape(tree), QStringList({QStringLiteral(": p.jpg (2) | sub"),
                                        QStringLiteral("sub: s.jpg (1) | ")}));
    // web/ is not the thumbnail folder itself: its photo is in no album, and said so.
    EXPECT_EQ(tree.photosInThumbnailFolders, QStringList{QStringLiteral("web")});
}

// Nothing in a thumbnail folder is an album, at any depth: the run writes there, and its
// 2x and web hold files named as the photos are. Every folder in it holding a photo that
// is not the run's own is noted; links there are not followed, nor noted as links.
TEST_F(AlbumTreeTest, PhotosInAThumbnailFolderAreNotedNotTaken) {
    for (const char* file :
         {"p.jpg", "lowsrc/p.jpg", "lowsrc/2x/p.jpg", "lowsrc/web/p.heic.jpg", "lowsrc/C/c.jpg",
          "lowsrc/C/D/d.JPG", "lowsrc/2x/old/o.jpg", "lowsrc/web/old/o.jpg", "lowsrc/.h/h.jpg",
          "lowsrc/text/readme.txt", "B/lowsrc/C/c.jpg", "B/C/c.jpg", "E/lowsrc/e.jpg"})
        File(QString::fromUtf8(file));
    Folder(QStringLiteral("lowsrc/empty"));
    ScratchFolder outside;
    ASSERT_TRUE(WriteBytes(outside.filePath(QStringLiteral("o.jpg")),
                           fixtures::MakePhoto({.width = 8, .height = 8})));
    Link(QStringLiteral("lowsrc/L"), outside.path());
    const AlbumTree tree = Walk();
    EXPECT_EQ(Shape(tree),
              QStringList({QStringLiteral(": p.jpg (2) | B"), QStringLiteral("B:  (1) | B/C"),
                           QStringLiteral("B/C: c.jpg (1) | ")}));
    EXPECT_EQ(tree.photosInThumbnailFolders,
              QStringList({QStringLiteral("lowsrc/2x/old"), QStringLiteral("lowsrc/C"),
                           QStringLiteral("lowsrc/C/D"), QStringLiteral("lowsrc/web/old"),
                           QStringLiteral("B/lowsrc/C")}));
    EXPECT_TRUE(tree.linksNotFollowed.isEmpty()) << tree.linksNotFollowed.join(u'\n').toStdString();
}

TEST_F(AlbumTreeTest, TheTopAlbumTakesThePhotosItWasGiven) {
    File(QStringLiteral("a.jpg"));
    File(QStringLiteral("b.jpg"));
    File(QStringLiteral("sub/c.jpg"));
    const AlbumTree tree =
        Walk([](AlbumWalk& w) { w.topPhotos = QStringList{QStringLiteral("b.jpg")}; });
    EXPECT_EQ(Shape(tree), QStringList({QStringLiteral(": b.jpg (2) | sub"),
                                        QStringLiteral("sub: c.jpg (1) | ")}));
}

TEST_F(AlbumTreeTest, AMaskPicksThePhotosOfEveryAlbum) {
    File(QStringLiteral("a.jpeg"));
    File(QStringLiteral("b.jpg"));
    File(QStringLiteral("sub/c.JPEG"));
    File(QStringLiteral("only-jpg/d.jpg"));
    const AlbumTree tree = Walk([](AlbumWalk& w) { w.photoMask = QStringLiteral("*.jpeg"); });
    EXPECT_EQ(Shape(tree), QStringList({QStringLiteral(": a.jpeg (2) | sub"),
                                        QStringLiteral("sub: c.JPEG (1) | ")}));
}

void SetFolderTime(const QString& path, qint64 seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// Sub-albums take the order a page gives its photos, by the folder's name or time.
TEST_F(AlbumTreeTest, SubAlbumsFollowTheSortMode) {
    for (const char* name : {"b", "a", "c"})
        File(QString::fromUtf8(name) + QStringLiteral("/p.jpg"));
    SetFolderTime(tmp.filePath(QStringLiteral("a")), 3000);
    SetFolderTime(tmp.filePath(QStringLiteral("b")), 1000);
    SetFolderTime(tmp.filePath(QStringLiteral("c")), 2000);
    const struct {
        int sortMode;
        const char* order;
    } cases[] = {{0, "abc"}, {1, "cba"}, {2, "abc"}, {3, "acb"}, {4, "bca"}};
    for (const auto& c : cases) {
        const AlbumTree tree = Walk([&](AlbumWalk& w) { w.sortMode = c.sortMode; });
        QString children;
        for (int child : tree.albums[0].children) children += tree.albums[child].name;
        EXPECT_EQ(children, QString::fromUtf8(c.order)) << "sort mode " << c.sortMode;
        // The run's list follows the same order.
        QString listed;
        for (std::size_t i = 1; i < tree.albums.size(); ++i) listed += tree.albums[i].name;
        EXPECT_EQ(listed, children) << "sort mode " << c.sortMode;
    }
}

TEST_F(AlbumTreeTest, NamesThatAreNotUtf8AreKeptAsTheyAre) {
    const QByteArray folder("\xCF\xF0\xE8\xE2\xE5\xF2");  // "Привет" in Windows-1251
    const QByteArray top = QFile::encodeName(tmp.path());
    ASSERT_EQ(::mkdir((top + '/' + folder).constData(), 0755), 0);
    ASSERT_TRUE(WriteBytesAtName(tmp.path(), folder + "/p.jpg",
                                 fixtures::MakePhoto({.width = 8, .height = 8})));
    // A link that leads nowhere is no folder, so no link left unfollowed either.
    ASSERT_EQ(::symlink("/nonexistent", (top + "/dead").constData()), 0);
    const AlbumTree tree = Walk();
    ASSERT_EQ(tree.albums.size(), 2u);
    EXPECT_EQ(DiskName(tree.albums[1].name), folder);
    EXPECT_EQ(DiskName(tree.albums[1].path), folder);
    EXPECT_EQ(tree.albums[1].photos, QStringList{QStringLiteral("p.jpg")});
    EXPECT_TRUE(tree.linksNotFollowed.isEmpty());
    const FolderHandle opened =
        OpenAlbumFolder(FolderHandle::Open(tmp.path()), tree.albums[1].path);
    EXPECT_EQ(opened.kindOf(QStringLiteral("p.jpg")), EntryKind::File);
}

TEST_F(AlbumTreeTest, AFolderThatCannotBeListedEndsTheWalkNamingIt) {
    if (!RunsWherePermissionsHold()) return;
    File(QStringLiteral("p.jpg"));
    File(QStringLiteral("a/locked/p.jpg"));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.filePath(QStringLiteral("a/locked"))).constData(), 0),
              0);
    const QString why = FailureOf([&] { Walk(); });
    ::chmod(QFile::encodeName(tmp.filePath(QStringLiteral("a/locked"))).constData(), 0755);
    EXPECT_TRUE(why.contains(tmp.filePath(QStringLiteral("a/locked")))) << why.toStdString();
}

TEST_F(AlbumTreeTest, OpeningAnAlbumNeverGoesThroughALink) {
    File(QStringLiteral("a/b/p.jpg"));
    ScratchFolder outside;
    ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("b"))));
    const FolderHandle top = FolderHandle::Open(tmp.path());
    EXPECT_EQ(OpenAlbumFolder(top, QStringLiteral("a/b")).path(),
              tmp.filePath(QStringLiteral("a/b")));
    // The folder swapped for a link after the walk: opening it fails, naming it.
    ASSERT_TRUE(QDir(tmp.filePath(QStringLiteral("a")))
                    .rename(QStringLiteral("b"), QStringLiteral("was-b")));
    Link(QStringLiteral("a/b"), outside.filePath(QStringLiteral("b")));
    const QString why = FailureOf([&] { OpenAlbumFolder(top, QStringLiteral("a/b")); });
    EXPECT_TRUE(why.contains(tmp.filePath(QStringLiteral("a/b")))) << why.toStdString();
}

// A level above the album's folder swapped for a link after the walk: the album is not
// opened where the link leads, outside the tree, though the folders there have its names.
TEST_F(AlbumTreeTest, OpeningAnAlbumRefusesALinkAtAHigherLevel) {
    File(QStringLiteral("a/b/c/p.jpg"));
    ScratchFolder outside;
    ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("b/c"))));
    const FolderHandle top = FolderHandle::Open(tmp.path());
    ASSERT_TRUE(QDir(tmp.path()).rename(QStringLiteral("a"), QStringLiteral("was-a")));
    Link(QStringLiteral("a"), outside.path());
    const QString why = FailureOf([&] { OpenAlbumFolder(top, QStringLiteral("a/b/c")); });
    const QString named = tmp.filePath(QStringLiteral("a")) + QStringLiteral(" заменена ссылкой");
    EXPECT_TRUE(why.contains(named)) << why.toStdString();
    EXPECT_TRUE(why.contains(outside.path())) << why.toStdString();
    // Nor is a link inside the tree taken for a level: it could lead to another album.
    ASSERT_TRUE(QFile::remove(tmp.filePath(QStringLiteral("a"))));
    Link(QStringLiteral("a"), QStringLiteral("was-a"));
    EXPECT_FALSE(FailureOf([&] { OpenAlbumFolder(top, QStringLiteral("a/b/c")); }).isEmpty());
    EXPECT_TRUE(top.openBelow(QStringLiteral("was-a/b/c")).has_value());
    EXPECT_FALSE(top.openBelow(QStringLiteral("a/b/c")).has_value());
}

// Files in other formats are noted wherever the walk goes, in albums or not.
TEST_F(AlbumTreeTest, FilesOfTheLeftOutMaskAreNotedNotTaken) {
    File(QStringLiteral("p.jpg"));
    File(QStringLiteral("q.PNG"));
    File(QStringLiteral("a/b.heic"));
    File(QStringLiteral("a/c.jpg"));
    File(QStringLiteral("gifs/only.png"));
    File(QStringLiteral(".hidden/h.png"));
    File(QStringLiteral("lowsrc/t.png"));
    const AlbumTree tree =
        Walk([](AlbumWalk& w) { w.leftOutMask = QStringLiteral("*.png *.heic *.jpg"); });
    EXPECT_EQ(Shape(tree),
              QStringList({QStringLiteral(": p.jpg (2) | a"), QStringLiteral("a: c.jpg (1) | ")}));
    EXPECT_EQ(tree.filesLeftOut, QStringList({QStringLiteral("q.PNG"), QStringLiteral("a/b.heic"),
                                              QStringLiteral("gifs/only.png")}));
}

TEST_F(AlbumTreeTest, AnAbandonedWalkStopsWithAnEmptyTree) {
    File(QStringLiteral("p.jpg"));
    File(QStringLiteral("a/b/p.jpg"));
    const std::atomic<bool> abandoned{true};
    EXPECT_TRUE(Walk([&](AlbumWalk& w) { w.abandoned = &abandoned; }).albums.empty());
}

// Hundreds of levels deep: the walk makes no call per level.
TEST_F(AlbumTreeTest, AVeryDeepTreeIsWalkedWithoutRecursion) {
    constexpr int kDepth = 400;
    QString path;
    for (int i = 0; i < kDepth; ++i) path += QStringLiteral("d/");
    File(path + QStringLiteral("p.jpg"));
    const AlbumTree tree = Walk();
    ASSERT_EQ(tree.albums.size(), std::size_t(kDepth + 1));
    EXPECT_EQ(tree.albums.back().photos, QStringList{QStringLiteral("p.jpg")});
    EXPECT_EQ(tree.albums.front().photosBelow, 1);
}

}  // namespace
