// A folder reached twice in one tree, through a bind mount, is one album: the walk takes
// it the first time and passes over it after, so a folder mounted inside itself can't
// make the walk loop.
#include <gtest/gtest.h>

#include <QDir>

#include "badinputsupport.h"
#include "captiontable.h"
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

}  // namespace
