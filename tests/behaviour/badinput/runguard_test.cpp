// What a run guards against beyond the photos themselves: another run writing the same
// gallery, what a killed run left behind, a fifo put at a photo's name after the folder
// was listed, and a photo stamped so recently that a change within the same clock tick
// would go unseen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include "badinputsupport.h"
#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "files.h"
#include "folderhandle.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "testfiles.h"
#include "utf8text.h"

using namespace brovanta;
using namespace brovanta::badinput;
namespace fx = brovanta::fixtures;

namespace {

class RunGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        photos = QDir(tmp.path());
        for (const char* name : {"a.jpg", "b.jpg"}) {
            ASSERT_TRUE(WriteBytes(photos.filePath(Q(name)), fx::MakePhoto({})));
            in.photoList << Q(name);
        }
        in.folder = photos;
    }

    // The run's Failure, or empty when it finished.
    QString Run(RecordingView& view) {
        return FailureOf([&] {
            CaptionTable table;
            RunSnapshot snapshot;
            EXPECT_EQ(GenerateGallery(in, table, view, snapshot, 2), RunEnd::Finished);
        });
    }

    ino_t Inode(const char* name) const {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(photos.filePath(Q(name))).constData(), &st), 0);
        return st.st_ino;
    }

    QTemporaryDir tmp;
    QDir photos;
    RunInputs in;
};

TEST_F(RunGuard, AnotherRunWritingTheGalleryChangesNothing) {
    const FolderHandle other = FolderHandle::Open(photos.path());
    ASSERT_TRUE(other.lockExclusively());
    const auto before = FilesUnder(photos.path());
    RecordingView view;
    const QString failure = Run(view);
    EXPECT_TRUE(failure.contains(Q("сейчас записывает другой запуск"))) << qPrintable(failure);
    EXPECT_EQ(FilesUnder(photos.path()), before);
    EXPECT_TRUE(view.calls.isEmpty());
}

// A run over a tree meets every album's lock before it writes anything: another run
// writing a sub-album's gallery leaves every folder of the tree as it was.
TEST_F(RunGuard, AnotherRunWritingASubAlbumChangesNothingInTheTree) {
    in.settings.Albums = true;
    for (const char* name : {"A/a1.jpg", "A/a2.jpg", "B/b1.jpg", "B/C/c1.jpg"}) {
        ASSERT_TRUE(photos.mkpath(Q(name).section(u'/', 0, -2)));
        ASSERT_TRUE(WriteBytes(photos.filePath(Q(name)), fx::MakePhoto({})));
    }
    for (const char* album : {"B", "B/C"}) {
        const FolderHandle other = FolderHandle::Open(photos.filePath(Q(album)));
        ASSERT_TRUE(other.lockExclusively());
        const auto before = FilesUnder(photos.path());
        RecordingView view;
        const QString failure = Run(view);
        EXPECT_TRUE(failure.contains(Q("сейчас записывает другой запуск; ничего не изменено")))
            << qPrintable(failure);
        EXPECT_TRUE(failure.contains(photos.filePath(Q(album)))) << qPrintable(failure);
        EXPECT_EQ(FilesUnder(photos.path()), before);
        for (const char* folder : {"lowsrc", "A/lowsrc", "B/lowsrc", "B/C/lowsrc"})
            EXPECT_FALSE(QFileInfo::exists(photos.filePath(Q(folder)))) << folder;
        EXPECT_TRUE(view.calls.isEmpty()) << qPrintable(view.calls.join(u' '));
    }
}

// Holds every album's lock from before its first write to its page, so that a run
// starting meanwhile on a sub-album is refused rather than meeting this one midway.
class TriesEveryLock : public RecordingView {
public:
    explicit TriesEveryLock(QStringList folders) : folders_(std::move(folders)) {}
    void BeginProgress(int total) override {
        RecordingView::BeginProgress(total);
        for (const QString& folder : folders_)
            if (FolderHandle::Open(folder).lockExclusively()) free << folder;
    }
    QStringList free;

private:
    QStringList folders_;
};

TEST_F(RunGuard, ATreeRunHoldsEveryAlbumsLockFromItsStart) {
    in.settings.Albums = true;
    QStringList albums;
    for (const char* name : {"A/a1.jpg", "B/b1.jpg", "B/C/c1.jpg"}) {
        ASSERT_TRUE(photos.mkpath(Q(name).section(u'/', 0, -2)));
        ASSERT_TRUE(WriteBytes(photos.filePath(Q(name)), fx::MakePhoto({})));
        albums << photos.filePath(Q(name).section(u'/', 0, -2));
    }
    albums << photos.path();
    TriesEveryLock view(albums);
    EXPECT_EQ(Run(view), QString());
    EXPECT_EQ(view.free, QStringList());
    // And lets go of them when it is done.
    for (const QString& album : albums)
        EXPECT_TRUE(FolderHandle::Open(album).lockExclusively()) << qPrintable(album);
}

TEST_F(RunGuard, WhatAKilledRunLeftIsRemoved) {
    in.settings.HiDpiThumbnails = true;
    ASSERT_TRUE(photos.mkpath(Q("lowsrc/2x")));
    const QStringList stray{Q(".brovanta-0123abcd.tmp"), Q("lowsrc/.brovanta-89abcdef.tmp"),
                            Q("lowsrc/2x/.brovanta-00000000.tmp")};
    // Names of the user's own that only look alike stay.
    const QStringList own{Q(".brovanta-notes.tmp"), Q("lowsrc/.brovanta-0123ABCD.tmp"),
                          Q(".brovanta-0123abcd.tmp.jpg")};
    for (const QString& name : stray + own) ASSERT_TRUE(WriteBytes(photos.filePath(name), "x"));
    RecordingView view;
    EXPECT_EQ(Run(view), QString());
    for (const QString& name : stray)
        EXPECT_FALSE(QFileInfo::exists(photos.filePath(name))) << qPrintable(name);
    for (const QString& name : own)
        EXPECT_TRUE(QFileInfo::exists(photos.filePath(name))) << qPrintable(name);
}

// The folder was listed with a photo there; a fifo now stands in its place. The run
// ends naming it, rather than waiting for a writer that never comes.
TEST_F(RunGuard, FifoAtAPhotosNameAfterTheListing) {
    ASSERT_TRUE(QFile::remove(photos.filePath(Q("b.jpg"))));
    ASSERT_EQ(mkfifo(QFile::encodeName(photos.filePath(Q("b.jpg"))).constData(), 0600), 0);
    RecordingView view;
    const QString failure = Run(view);
    EXPECT_TRUE(failure.contains(Q("b.jpg"))) << qPrintable(failure);
    EXPECT_TRUE(failure.contains(Q("это не обычный файл"))) << qPrintable(failure);
}

// A photo stamped at or after the run's start may change again within the same clock
// tick without a trace in its times: its thumbnail is made again next time, not kept.
TEST_F(RunGuard, RacyPhotoIsNotTrusted) {
    WaitForTheFileClockToPass(photos.path());
    const QString racy = photos.filePath(Q("a.jpg"));
    const timespec future[2] = {{0, UTIME_OMIT}, {time(nullptr) + 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(racy).constData(), future, 0), 0);
    RecordingView first;
    ASSERT_EQ(Run(first), QString());
    const ino_t racyThumb = Inode("lowsrc/a.jpg"), settledThumb = Inode("lowsrc/b.jpg");
    RecordingView second;
    ASSERT_EQ(Run(second), QString());
    EXPECT_NE(Inode("lowsrc/a.jpg"), racyThumb) << "the racy photo's thumbnail was kept";
    EXPECT_EQ(Inode("lowsrc/b.jpg"), settledThumb) << "a settled photo's thumbnail was made again";
}

}  // namespace
