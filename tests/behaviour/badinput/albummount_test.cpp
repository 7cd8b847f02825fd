// A folder reached twice in one tree, through a bind mount, is one album: the walk takes
// it the first time and passes over it after, so a folder mounted inside itself can't
// make the walk loop.
#include <gtest/gtest.h>

#include <QDir>

#include "badinputsupport.h"
#include "captiontable.h"
#include "failureof.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "recordingview.h"
#include "testfiles.h"
#include "utf8text.h"

using namespace brovanta;
using namespace brovanta::badinput;

namespace {

TEST(AlbumTreeMounts, AFolderReachedTwiceIsOneAlbum) {
    ScratchFolder tmp;
    const QString top = tmp.filePath(Q("top"));
    for (const QString& photo : {Q("top/t.jpg"), Q("top/a/a.jpg")}) {
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(photo).section(u'/', 0, -2)));
        ASSERT_TRUE(WriteBytes(tmp.filePath(photo), fixtures::MakePhoto({.width = 40})));
    }
    // Mounted after the folders they show, so unmounted before those go.
    ScopedMount again = ScopedMount::BindAt(top + Q("/a"), top + Q("/again"));
    if (!again.ok()) GTEST_SKIP() << qPrintable(again.why());
    ScopedMount loop = ScopedMount::BindAt(top, top + Q("/loop"));
    if (!loop.ok()) GTEST_SKIP() << qPrintable(loop.why());

    RunInputs in;
    in.folder = QDir(top);
    in.settings.Albums = true;
    in.photoList = QStringList{Q("t.jpg")};
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    ASSERT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
    EXPECT_TRUE(view.calls.contains(Q("Begin 2"))) << view.calls.join(u'\n').toStdString();
    const QByteArray page = ReadBytes(top + Q("/index.html"));
    EXPECT_TRUE(page.contains("<A href=\"a/index.html\">")) << page.toStdString();
    EXPECT_TRUE(page.contains(">a (1)</CENTER>")) << page.toStdString();
    EXPECT_FALSE(page.contains("again/")) << page.toStdString();
    EXPECT_FALSE(page.contains("loop/")) << page.toStdString();
    EXPECT_FALSE(QFileInfo::exists(top + Q("/a/again"))) << "nothing made below the mount";
}

struct SelfMount {
    const char* name;
    const char* album;  // where the photo folder is, below the run's folder
    bool albums;
};

class ThumbnailFolderMount : public ::testing::TestWithParam<SelfMount> {};

// The photo folder bind-mounted at its own thumbnail folder's name: a real folder there,
// no link, and yet the photo folder itself, whose photos the thumbnails (named as they
// are) would replace. The run ends saying so, and every photo stays as it was.
TEST_P(ThumbnailFolderMount, ThePhotoFolderAsItsOwnThumbnailFolderIsRefused) {
    QString why;
    if (!OwnMountNamespace(why)) GTEST_SKIP() << qPrintable(why);
    ScratchFolder tmp;
    const QString top = tmp.filePath(Q("top"));
    const QString folder = top + u'/' + Q(GetParam().album);
    const QByteArray photo = fixtures::MakePhoto({.width = 40});
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {Q("top.jpg"), Q("a.jpg")})
        ASSERT_TRUE(WriteBytes(top + u'/' + name, photo));
    ASSERT_TRUE(WriteBytes(folder + Q("/a.jpg"), photo));
    ScopedMount self = ScopedMount::BindAt(folder, folder + Q("/lowsrc"));
    if (!self.ok()) GTEST_SKIP() << qPrintable(self.why());

    RunInputs in;
    in.folder = QDir(top);
    in.settings.Albums = GetParam().albums;
    in.photoList = QStringList{Q("a.jpg"), Q("top.jpg")};
    CaptionTable table;
    RecordingView view;
    RunSnapshot snapshot;
    const QString failure = FailureOf([&] { GenerateGallery(in, table, view, snapshot, 2); });
    EXPECT_TRUE(failure.contains(Q("Папка миниатюр \"lowsrc\" — это сама папка фотографий")))
        << qPrintable(failure);
    EXPECT_FALSE(QFileInfo::exists(folder + Q("/index.html")));
    EXPECT_FALSE(QFileInfo::exists(top + Q("/index.html")));
    const QList<QByteArray> names = NamesIn(folder);
    EXPECT_TRUE(names.contains("a.jpg") && names.contains("lowsrc"));
    for (const QByteArray& name : names) {
        if (name == "lowsrc") continue;
        EXPECT_TRUE(ReadBytes(folder + u'/' + QString::fromUtf8(name)) == photo)
            << "replaced by its thumbnail: " << name.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailFolderMount,
                         ::testing::Values(SelfMount{"OneFolder", "", false},
                                           SelfMount{"SubAlbum", "sub", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
