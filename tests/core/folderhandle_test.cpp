// Every call a run makes on the file system takes a name's very bytes: a name of every
// kind goes through each of them and reaches that file, and no other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "folderhandle.h"
#include "hostilenames.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

class EveryName : public ::testing::TestWithParam<HostileName> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        folder = FolderHandle::Open(scratch.path());
        name = NameFromDisk(GetParam().bytes);
        // A neighbour that a lossy name ('?' for every byte it can't hold) would meet.
        QByteArray lossy = GetParam().bytes;
        for (char& c : lossy)
            if (uchar(c) >= 0x80) c = '?';
        if (lossy != GetParam().bytes) {
            ASSERT_TRUE(WriteBytesAtName(scratch.path(), lossy, "the neighbour"));
        }
        neighbours = NamesIn(scratch.path());
    }

    // Every name in the folder but ours is as it was.
    void ExpectNeighboursUntouched() {
        QList<QByteArray> now = NamesIn(scratch.path());
        now.removeAll(GetParam().bytes);
        EXPECT_EQ(now, neighbours);
        for (const QByteArray& other : neighbours)
            EXPECT_EQ(ReadBytesAtName(scratch.path(), other), QByteArray("the neighbour"));
    }

    ScratchFolder scratch;
    FolderHandle folder;
    QString name;
    QList<QByteArray> neighbours;
};

TEST_P(EveryName, ReachesItsOwnFileThroughEveryCall) {
    const QByteArray& bytes = GetParam().bytes;
    EXPECT_EQ(folder.kindOf(name), EntryKind::Missing);

    // Written whole, then replaced; the replacement keeps the file's permissions.
    for (const QByteArray& content : {QByteArray("first"), QByteArray("second, longer")}) {
        FileReplacement file(folder, name, {.syncToDisk = false});
        ASSERT_TRUE(file.open() && file.write(content) && file.commit())
            << qPrintable(file.errorString());
        EXPECT_EQ(ReadBytesAtName(scratch.path(), bytes), content);
        if (content == "first") {
            ASSERT_EQ(::fchmodat(folder.fd(), bytes.constData(), 0640, 0), 0);
        }
    }
    struct stat st {};
    ASSERT_EQ(::fstatat(folder.fd(), bytes.constData(), &st, 0), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    EXPECT_EQ(folder.kindOf(name), EntryKind::File);
    EXPECT_EQ(folder.readFile(name), QByteArray("second, longer"));
    const auto id = folder.identify(name, false);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size, 14);
    EXPECT_EQ(id->inode, st.st_ino);
    ASSERT_TRUE(folder.regularFile(name).has_value());
    EXPECT_EQ(folder.regularFile(name)->size, 14);
    const int fd = folder.openForReading(name);
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(ReadWholeFile(folder.filePath(name)), QByteArray("second, longer"));
    EXPECT_EQ(RegularFile(folder.filePath(name))->size, 14);

    // As a link's name and a link's target.
    ASSERT_EQ(::unlinkat(folder.fd(), bytes.constData(), 0), 0);
    ASSERT_TRUE(WriteBytesAtName(scratch.path(), "target", "the target"));
    ASSERT_EQ(::symlinkat("target", folder.fd(), bytes.constData()), 0);
    EXPECT_EQ(folder.kindOf(name), EntryKind::Link);
    EXPECT_EQ(folder.linkTarget(name), QStringLiteral("target"));
    EXPECT_EQ(folder.readFile(name), QByteArray("the target"));
    EXPECT_FALSE(folder.identify(name, false).has_value());
    ASSERT_EQ(::unlinkat(folder.fd(), bytes.constData(), 0), 0);
    ASSERT_EQ(::symlinkat(bytes.constData(), folder.fd(), "link"), 0);
    EXPECT_EQ(folder.linkTarget(QStringLiteral("link")), name);
    ASSERT_EQ(::unlinkat(folder.fd(), "link", 0), 0);
    ASSERT_EQ(::unlinkat(folder.fd(), "target", 0), 0);

    // As a folder's name.
    ASSERT_TRUE(folder.makeSubfolder(name));
    EXPECT_EQ(folder.kindOf(name), EntryKind::Folder);
    const std::optional<FolderHandle> sub = folder.openSubfolder(name);
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(FolderHandle::Open(folder.filePath(name)).sameFolderAs(*sub), true);
    EXPECT_EQ(CanonicalPath(folder.filePath(name)), CanonicalPath(scratch.path()) + u'/' + name);
    ASSERT_EQ(::unlinkat(folder.fd(), bytes.constData(), AT_REMOVEDIR), 0);

    ExpectNeighboursUntouched();
}

INSTANTIATE_TEST_SUITE_P(Names, EveryName, ::testing::ValuesIn(HostileNames()),
                         [](const auto& info) { return std::string(info.param.label); });

// A temporary file left by a killed write goes; a name that only looks alike stays.
TEST(FolderHandle, RemovesOnlyWhatAWriteLeaves) {
    ScratchFolder scratch;
    const FolderHandle folder = FolderHandle::Open(scratch.path());
    for (const char* name : {".brovanta-0badf00d.tmp", ".brovanta-0BADF00D.tmp", ".brovanta-x.tmp",
                             ".brovanta-0badf00d.tmp.jpg"})
        ASSERT_TRUE(WriteBytesAtName(scratch.path(), name, "x"));
    ASSERT_EQ(::mkdirat(folder.fd(), ".brovanta-12345678.tmp", 0700), 0);
    folder.removeStrayTemporaries();
    EXPECT_EQ(NamesIn(scratch.path()),
              (QList<QByteArray>{".brovanta-0BADF00D.tmp", ".brovanta-0badf00d.tmp.jpg",
                                 ".brovanta-12345678.tmp", ".brovanta-x.tmp"}));
}

// The folder's lock is held by one handle at a time, in this process or another.
TEST(FolderHandle, OneLockHolderAtATime) {
    ScratchFolder scratch;
    std::optional<FolderHandle> first = FolderHandle::Open(scratch.path());
    const FolderHandle second = FolderHandle::Open(scratch.path());
    ASSERT_TRUE(first->lockExclusively());
    EXPECT_FALSE(second.lockExclusively());
    first.reset();
    EXPECT_TRUE(second.lockExclusively());
}

}  // namespace
