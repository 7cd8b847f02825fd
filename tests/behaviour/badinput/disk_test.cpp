// The file system in the way: photos that vanish or turn into folders between listing
// and conversion, a full disk, a read-only photo folder, a file where the thumbnail
// folder should be. Each ends with a message naming the path; nothing that was there
// before is lost, and the next run works once the cause is gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>

#include "badinputsupport.h"
#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "files.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "permissions.h"
#include "profile.h"

using namespace brovanta;
using namespace brovanta::badinput;
namespace fx = brovanta::fixtures;

namespace {

QByteArray Photo(int w = 64, int h = 48) {
    fx::PhotoRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    return fx::MakePhoto(recipe);
}

// A photo folder at `root`: a.jpg, b.jpg, c.jpg and a page of an earlier run.
class PhotoFolder {
public:
    explicit PhotoFolder(const QString& root) : root_(root) {
        QDir().mkpath(root);
        in.folder = QDir(root);
        in.thumbnailScale = 2;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            WriteBytes(path(QString::fromLatin1(name)), Photo());
            in.photoList << QString::fromLatin1(name);
        }
        WriteBytes(path(QStringLiteral("index.html")), "the page of an earlier run\r\n");
    }
    QString path(const QString& name) const { return root_ + u'/' + name; }
    RunEnd Run(RecordingView& view, int threads = 2) {
        return GenerateGallery(in, table, view, snapshot, threads);
    }
    // The message of the failure that ends the run; empty when it went through.
    QString FailureOf(RecordingView& view, int threads = 2) {
        return brovanta::FailureOf([&] { Run(view, threads); });
    }

    RunInputs in;
    CaptionTable table;
    RunSnapshot snapshot;

private:
    QString root_;
};

class VanishedPhoto : public ::testing::TestWithParam<int> {};

TEST_P(VanishedPhoto, MissingOrFolderEndsTheRunNamingIt) {
    QTemporaryDir dir;
    PhotoFolder f(dir.path());
    if (GetParam() == 0) {
        ASSERT_TRUE(QFile::remove(f.path(QStringLiteral("b.jpg"))));  // removed after listing
    } else {
        ASSERT_TRUE(QFile::remove(f.path(QStringLiteral("b.jpg"))));
        ASSERT_TRUE(QDir().mkdir(f.path(QStringLiteral("b.jpg"))));  // a folder in its place
    }
    const auto before = FilesUnder(dir.path(), {QStringLiteral("lowsrc")});
    RecordingView view;
    const QString message = f.FailureOf(view);
    EXPECT_TRUE(message.contains(f.path(QStringLiteral("b.jpg")))) << qPrintable(message);
    EXPECT_EQ(FilesUnder(dir.path(), {QStringLiteral("lowsrc")}), before);

    f.in.photoList.removeAll(QStringLiteral("b.jpg"));
    RecordingView again;
    EXPECT_EQ(f.Run(again), RunEnd::Finished);
}

INSTANTIATE_TEST_SUITE_P(Cases, VanishedPhoto, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param == 0 ? "Removed" : "FolderInItsPlace");
});

// A photo that cannot be read is listed like any other; the run ends at it with its
// name and the reason, the photo before it keeps its thumbnail, and no page is written.
TEST(UnreadablePhoto, EndsTheRunNamingIt) {
    if (!RunsWherePermissionsHold()) return;
    QTemporaryDir dir;
    PhotoFolder f(dir.path());
    const QString unreadable = f.path(QStringLiteral("b.jpg"));
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
    ASSERT_FALSE(QFile(unreadable).open(QIODevice::ReadOnly))
        << "a photo without read permission is still readable here";
    f.in.photoList = ListPhotos(f.in.folder, QStringLiteral("*.jpg"));
    EXPECT_EQ(f.in.photoList, QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                           QStringLiteral("c.jpg")}));
    const auto before = FilesUnder(dir.path(), {QStringLiteral("lowsrc")});
    RecordingView view;
    EXPECT_EQ(f.FailureOf(view),
              QStringLiteral("Не удаётся открыть %1: %2").arg(unreadable, qt_error_string(EACCES)));
    EXPECT_EQ(FilesUnder(dir.path(), {QStringLiteral("lowsrc")}), before);
    EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("lowsrc/a.jpg"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("lowsrc/b.jpg"))));
    EXPECT_EQ(ReadBytes(f.path(QStringLiteral("index.html"))),
              QByteArray("the page of an earlier run\r\n"));
    QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(FullDisk, WhileThumbnailsAreWritten) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ScopedMount mount = ScopedMount::SmallTmpfs(disk, 200);
    if (!mount.ok()) GTEST_SKIP() << qPrintable(mount.why());
    PhotoFolder f(disk);
    FillDisk(disk);
    const auto before = FilesUnder(disk, {QStringLiteral("lowsrc")});

    RecordingView view;
    const QString message = f.FailureOf(view);
    EXPECT_TRUE(message.contains(QStringLiteral("lowsrc/"))) << qPrintable(message);
    EXPECT_TRUE(message.endsWith(QStringLiteral(": ") + qt_error_string(ENOSPC)))
        << qPrintable(message);
    EXPECT_EQ(FilesUnder(disk, {QStringLiteral("lowsrc")}), before);

    ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
    RecordingView again;
    EXPECT_EQ(f.Run(again), RunEnd::Finished);
}

// The page of the last run is all the user has until a new one is whole.
TEST(FullDisk, WhileThePageIsWrittenKeepsTheOldPage) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ScopedMount mount = ScopedMount::SmallTmpfs(disk, 200);
    if (!mount.ok()) GTEST_SKIP() << qPrintable(mount.why());
    PhotoFolder f(disk);
    RecordingView first;
    ASSERT_EQ(f.Run(first), RunEnd::Finished);
    const QByteArray oldPage = ReadBytes(f.path(QStringLiteral("index.html")));
    FillDisk(disk);
    // A new thumbnail is written whole beside the old one before it takes its place: with
    // the old ones gone, the same thumbnails fit again where they stood.
    ASSERT_TRUE(QDir(f.path(QStringLiteral("lowsrc"))).removeRecursively());

    // Same thumbnails, a longer page: only the page no longer fits.
    f.in.settings.ShowFileName = true;
    f.in.settings.StartText = QString(4000, u'x');  // past the blocks the old page frees
    RecordingView view;
    const QString message = f.FailureOf(view);
    EXPECT_TRUE(message.contains(QStringLiteral("index.html"))) << qPrintable(message);
    EXPECT_EQ(ReadBytes(f.path(QStringLiteral("index.html"))), oldPage);
}

TEST(FullDisk, ProfileSaveKeepsTheOldProfile) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ScopedMount mount = ScopedMount::SmallTmpfs(disk, 64);
    if (!mount.ok()) GTEST_SKIP() << qPrintable(mount.why());
    const QString profile = disk + QStringLiteral("/default.ini");
    GallerySettings settings;
    settings.CountRows = 7;
    SaveProfile(profile, settings, QPoint(1, 2));
    const QByteArray old = ReadBytes(profile);
    FillDisk(disk);

    settings.CountRows = 3;
    settings.StartText = QString(3000, u'y');
    try {
        SaveProfile(profile, settings, QPoint(1, 2));
        FAIL() << "a save on a full disk went through";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("Unable to write to ")));
        EXPECT_TRUE(failure.message().contains(profile)) << qPrintable(failure.message());
    }
    EXPECT_EQ(ReadBytes(profile), old);

    // Loading writes the identification first; on a full disk it fails without a change.
    GallerySettings loaded;
    loaded.CountRows = 9;
    EXPECT_THROW(LoadProfile(profile, loaded), Failure);
    EXPECT_EQ(loaded.CountRows, 9);
    EXPECT_EQ(ReadBytes(profile), old);
    EXPECT_FALSE(
        QDir(disk).entryList(QDir::Files | QDir::Hidden).join(u',').contains(u"default.ini."))
        << "a temporary file was left behind";
}

// A page name that is a link to a device gives way to the page; the device is never
// written to nor replaced by a file.
TEST(FullDisk, PageNameLinkedToDevFull) {
    QTemporaryDir dir;
    PhotoFolder f(dir.path());
    ASSERT_TRUE(QFile::remove(f.path(QStringLiteral("index.html"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), f.path(QStringLiteral("index.html"))));
    RecordingView view;
    EXPECT_EQ(f.Run(view), RunEnd::Finished);
    EXPECT_TRUE(view.ended);
    EXPECT_FALSE(QFileInfo(f.path(QStringLiteral("index.html"))).isSymLink());
    EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("index.html"))).isFile());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the device was replaced";
}

// A photo folder the user may not write to: by its permission bits (as root, checked
// without the capabilities that pass over them), or on a read-only file system.
enum class ReadOnlyBy { PermissionBits, ReadOnlyMount };

class ReadOnlyFolder : public ::testing::TestWithParam<ReadOnlyBy> {};

TEST_P(ReadOnlyFolder, EndsWithAMessageAndWritesNothing) {
    if (GetParam() == ReadOnlyBy::PermissionBits && !RunsWherePermissionsHold()) return;
    QTemporaryDir dir;
    PhotoFolder f(dir.path());
    const auto before = FilesUnder(dir.path());
    std::optional<ScopedMount> mount;
    if (GetParam() == ReadOnlyBy::ReadOnlyMount) {
        mount.emplace(ScopedMount::ReadOnlyView(dir.path()));
        if (!mount->ok()) GTEST_SKIP() << qPrintable(mount->why());
    }
    const QFileDevice::Permissions writable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto restore = qScopeGuard([&] { QFile::setPermissions(dir.path(), writable); });
    if (GetParam() == ReadOnlyBy::PermissionBits) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), writable & ~QFileDevice::WriteOwner));
    }
    ASSERT_FALSE(QDir(dir.path()).mkdir(QStringLiteral("probe")))
        << "the read-only folder is still writable here";

    RecordingView view;
    const QString message = f.FailureOf(view);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удаётся создать папку миниатюр ")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("lowsrc"))) << qPrintable(message);
    EXPECT_EQ(view.askedExistingFolder, 0) << "asked about a folder that is not there";
    EXPECT_EQ(FilesUnder(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyFolder,
                         ::testing::Values(ReadOnlyBy::PermissionBits, ReadOnlyBy::ReadOnlyMount),
                         [](const auto& info) {
                             return std::string(info.param == ReadOnlyBy::PermissionBits
                                                    ? "PermissionBits"
                                                    : "ReadOnlyMount");
                         });

TEST(ThumbnailFolderTakenByAFile, EndsWithAMessageAndKeepsTheFile) {
    QTemporaryDir dir;
    PhotoFolder f(dir.path());
    ASSERT_TRUE(WriteBytes(f.path(QStringLiteral("lowsrc")), "a file of the user's\n"));
    const auto before = FilesUnder(dir.path());
    RecordingView view;
    const QString message = f.FailureOf(view);
    EXPECT_TRUE(message.contains(QStringLiteral("lowsrc"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("на её месте файл"))) << qPrintable(message);
    EXPECT_EQ(view.askedExistingFolder, 0) << "asked about a folder that is a file";
    EXPECT_EQ(FilesUnder(dir.path()), before);
}

}  // namespace
