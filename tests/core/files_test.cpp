/*
 * Tests listing a folder's photos, reading their size and content, and replacing a file under its
 * name. The tests build small scenes in temporary folders, with real links, fifos, permissions and
 * names in odd bytes, then compare both the results and what is left on disk. A name taken from
 * ListPhotos has to work unchanged in FileSizeText and ReadWholeFile. Replacements go through
 * open, write and commit in that order, and the old file must stay as it was unless commit
 * succeeds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "filesizelimit.h"
#include "permissions.h"
#include "qstringprint.h"
#include "testfiles.h"
#include "utf8text.h"

using namespace brovanta;

namespace {
// The assertion ends only this helper, not the test that called it. The default content is one
// byte, which a size check below relies on.
void Touch(const QDir& dir, const QString& name, QByteArray content = "x") {
    // Closed, and so flushed, when the helper returns; the file is complete by the time a test
    // looks at it.
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
}  // namespace

TEST(ListPhotos, MaskHiddenSpecialAndOrder) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (const char* n : {"b.jpg", "A.JPG", "c.jpeg", ".hidden.jpg", "notes.txt", "a1.jpg"})
        Touch(dir, QString::fromUtf8(n));
    // The folder, the fifo and the links all match the mask by name, so only their type can keep
    // them out.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.jpg")));
    ASSERT_EQ(mkfifo(dir.filePath(QStringLiteral("pipe.jpg")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(
        symlink("missing", dir.filePath(QStringLiteral("dangling.jpg")).toLocal8Bit().constData()),
        0);
    // The target is relative to the link's own folder, so this one leads to the b.jpg made above.
    ASSERT_EQ(symlink("b.jpg", dir.filePath(QStringLiteral("link.jpg")).toLocal8Bit().constData()),
              0);

    // The mask ignores case but matches the whole extension, so A.JPG is in and c.jpeg is out. A
    // link to a regular file counts as a photo under its own name, while one that leads nowhere
    // does not.
    EXPECT_EQ(ListPhotos(dir, QStringLiteral("*.jpg")),
              QStringList({QStringLiteral("A.JPG"), QStringLiteral("a1.jpg"),
                           QStringLiteral("b.jpg"), QStringLiteral("link.jpg")}));
    EXPECT_EQ(ListPhotos(dir, QStringLiteral("*.jpeg")), QStringList({QStringLiteral("c.jpeg")}));
}

TEST(FileSizeText, ExactNameNeverAPattern) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // An asterisk is legal in a file name. Taken as a pattern, this name would match ab.jpg as
    // well.
    Touch(dir, QStringLiteral("a*.jpg"), QByteArray(1234, 'x'));
    Touch(dir, QStringLiteral("ab.jpg"), QByteArray(7, 'x'));
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("a*.jpg")), QStringLiteral("1234"));
    // As a pattern this would match both files; as a name it matches none, and a missing file
    // gives an empty text.
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("a?.jpg")), QString());
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("ab.jpg")), QStringLiteral("7"));
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("x.jpg")));
    EXPECT_THROW(ReadWholeFile(dir.filePath(QStringLiteral("x.jpg"))), Failure);
    EXPECT_THROW(ReadWholeFile(dir.filePath(QStringLiteral("missing.jpg"))), Failure);
    Touch(dir, QStringLiteral("ok.jpg"), "abc");
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("ok.jpg"))), QByteArray("abc"));
    // A fifo in a photo's place is refused at once, never waited on for a writer.
    ASSERT_EQ(mkfifo(dir.filePath(QStringLiteral("pipe.jpg")).toLocal8Bit().constData(), 0600), 0);
    EXPECT_THROW(ReadWholeFile(dir.filePath(QStringLiteral("pipe.jpg"))), Failure);
}

// Only hidden and system files are left out: a photo that cannot be read is listed, and
// reading it fails with the reason, as it will in the run.
TEST(ListPhotos, ListsAPhotoThatCannotBeRead) {
    // Permission bits do not stop root, so the body runs only where this call reports that they
    // count.
    if (!RunsWherePermissionsHold()) return;
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    Touch(dir, QStringLiteral("a.jpg"));
    Touch(dir, QStringLiteral("b.jpg"));
    // Listing a name and asking its size need rights on the folder, not on the file, so only the
    // reading fails.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("b.jpg")), {}));
    EXPECT_EQ(ListPhotos(dir, QStringLiteral("*.jpg")),
              QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(FileSizeText(dir, QStringLiteral("b.jpg")), QStringLiteral("1"));
    try {
        ReadWholeFile(dir.filePath(QStringLiteral("b.jpg")));
        // Without this line, a read that succeeded would skip the handler and pass.
        ADD_FAILURE() << "b.jpg was read";
    } catch (const Failure& failure) {
        // The reason is the system's text for the error, in the language it speaks.
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Не удаётся открыть %1: %2")
                      .arg(dir.filePath(QStringLiteral("b.jpg")), qt_error_string(EACCES)));
    }
}

TEST(ListPhotos, AFolderThatCannotBeReadIsAFailure) {
    if (!RunsWherePermissionsHold()) return;
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    Touch(dir, QStringLiteral("a.jpg"));
    // Write and execute rights still let files be reached by name, but the folder cannot be
    // listed. An empty list would look like a folder without photos, so an exception is expected.
    ASSERT_TRUE(QFile::setPermissions(tmp.path(), QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_THROW(ListPhotos(dir, QStringLiteral("*.jpg")), Failure);
    // The temporary folder has to be readable again before it can be emptied and removed.
    QFile::setPermissions(tmp.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

struct DiskNameCase {
    const char* title;
    const char* disk;   // the file's name as bytes
    const char* shown;  // UTF-8
};
void PrintTo(const DiskNameCase& c, std::ostream* os) {
    *os << c.title;
}

class NamesOnDisk : public testing::TestWithParam<DiskNameCase> {};

}  // namespace

// Whatever its bytes, a photo is listed once, and its listed name reaches that very file.
TEST_P(NamesOnDisk, ListedAndFoundByTheirBytes) {
    const DiskNameCase& c = GetParam();
    ScratchFolder tmp;
    QDir dir(tmp.path());
    const QByteArray disk(c.disk);
    // The content includes the name's own bytes, so reading the wrong file would show.
    const QByteArray content = "photo " + disk;
    ASSERT_TRUE(WriteBytesAtName(tmp.path(), disk, content));
    // A digit sorts before the first character of every name in the table, so the file under test
    // is the last one listed.
    Touch(dir, QStringLiteral("0.jpg"));

    const QStringList listed = ListPhotos(dir, QStringLiteral("*.jpg"));
    // Two means that the name was neither skipped nor listed twice.
    ASSERT_EQ(listed.size(), 2) << listed.join(u'|').toStdString();
    const QString name = listed.last();
    EXPECT_EQ(DiskName(name), disk);
    EXPECT_EQ(DisplayName(name), QString::fromUtf8(c.shown));
    // Counted in bytes: for Windows1251 that is 6 for "photo " and 10 for the name, so "16".
    EXPECT_EQ(FileSizeText(dir, name), QString::number(content.size()));
    EXPECT_TRUE(IsRegularFile(dir.filePath(name)));
    EXPECT_EQ(ReadWholeFile(dir.filePath(name)), content);
}

// In PatternCharacters the asterisk and the brackets belong to the name, and a lookup that took
// them as a pattern would miss the file. The upper-case extension must match the lower-case mask
// even when the rest of the name is not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, NamesOnDisk,
    testing::Values(
        DiskNameCase{"Utf8Cyrillic", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe.jpg", "Фото.jpg"},
        DiskNameCase{"Windows1251", "\xcf\xf0\xe8\xe2\xe5\xf2.jpg", "Привет.jpg"},
        DiskNameCase{"Windows1251UpperCaseExtension", "\xcf\xf0\xe8\xe2\xe5\xf2.JPG", "Привет.JPG"},
        DiskNameCase{"Windows1251WithHostileCharacters",
                     "it's \xb9"
                     "1?#%.jpg",
                     "it's №1?#%.jpg"},
        DiskNameCase{"PatternCharacters", "a*\xe0[1].jpg", "a*а[1].jpg"},
        DiskNameCase{"UndefinedByte", "\xcf\xf0\x98.jpg", "Пр\\x98.jpg"}),
    [](const auto& info) { return info.param.title; });

// The list reads in the order people see: an old archive's name by its Windows-1251
// reading, among UTF-8 names, without regard to case.
TEST(ListPhotos, SortsNamesAsTheyAreShown) {
    ScratchFolder tmp;
    // These read as В, Б, z and а. Sorting by bytes would give z, В, Б, а, and sorting with regard
    // to case would put Б and В before а; the order expected below is neither.
    for (const char* disk : {"\xc2.jpg", "\xd0\x91.jpg", "z.jpg", "\xe0.jpg"})
        ASSERT_TRUE(WriteBytesAtName(tmp.path(), disk, "x"));
    QStringList shown;
    for (const QString& name : ListPhotos(QDir(tmp.path()), QStringLiteral("*.jpg")))
        shown << DisplayName(name);
    EXPECT_EQ(shown, QStringList({QStringLiteral("z.jpg"), QStringLiteral("а.jpg"),
                                  QStringLiteral("Б.jpg"), QStringLiteral("В.jpg")}));
}

// ---- Replacing a file under its name ----

namespace {

// What stands at the name before a replacement, and how it should come out.
struct ReplaceCase {
    const char* label;
    // Puts something at `name` in `dir`; `outside` is a file elsewhere that must keep
    // its bytes unless the name is a link the user meant to follow.
    void (*plant)(const QDir& dir, const QString& name, const QString& outside);
    // Chooses between replacing a link itself and replacing the file it leads to.
    bool followLink;
    bool replaced;          // the name ends up a regular file with the new bytes
    bool outsideRewritten;  // the file a followed link leads to got the new bytes
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.label;
}

// The target comes first, as in symlink(). It is stored as text, so it may be relative or lead
// nowhere.
void Symlink(const QString& target, const QString& at) {
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

const QByteArray kOutsideBytes = "export SECRET=1\n";

// What a row plants at the name: links shared by the rows that replace them and the rows
// that follow them.
void LinkOut(const QDir&, const QString& name, const QString& outside) {
    Symlink(outside, name);
}
// The target's folder exists, so a write that went through the link would create the file; the
// test checks that it did not.
void DanglingLink(const QDir&, const QString& name, const QString& outside) {
    Symlink(QFileInfo(outside).dir().filePath(Q("missing")), name);
}
void LinkToDevice(const QDir&, const QString& name, const QString&) {
    // Opening this device works but every write to it fails for lack of space. A successful
    // replacement therefore proves that nothing was written through the link.
    Symlink(Q("/dev/full"), name);
}

class Replacing : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacing, WhatStandsAtTheName) {
    const ReplaceCase& c = GetParam();
    QTemporaryDir tmp;
    QDir root(tmp.path());
    // The two folders are siblings, so that a relative link can lead from one into the other.
    ASSERT_TRUE(root.mkdir(Q("photos")) && root.mkdir(Q("home")));
    const QDir dir(root.filePath(Q("photos")));
    const QString outside = root.filePath(Q("home/.bashrc"));
    ASSERT_TRUE(WriteBytes(outside, kOutsideBytes));
    const QString name = dir.filePath(Q("a.jpg"));
    c.plant(dir, name, outside);
    const QFileInfo before(name);

    FileReplacement file(name, {.followLink = c.followLink});
    // Each step runs only if the one before succeeded, so this is true only for a committed
    // replacement.
    const bool written = file.open() && file.write("new bytes") && file.commit();
    // Success means that either the name or the file behind a followed link got the new bytes.
    // Rows with both flags false expect a refusal, which must come with an error text.
    EXPECT_EQ(written, c.replaced || c.outsideRewritten) << qPrintable(file.errorString());
    if (!written) {
        EXPECT_FALSE(file.errorString().isEmpty());
    }

    const QFileInfo after(name);
    if (c.replaced) {
        EXPECT_FALSE(after.isSymLink());
        EXPECT_TRUE(after.isFile());
        EXPECT_EQ(ReadBytes(name), QByteArray("new bytes"));
    } else {
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
    }
    EXPECT_EQ(ReadBytes(outside), c.outsideRewritten ? QByteArray("new bytes") : kOutsideBytes);
    // Nothing is left beside the name, and nothing appears where a dangling link leads.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{Q("a.jpg")});
    EXPECT_FALSE(QFileInfo::exists(root.filePath(Q("home/missing"))));
}

// The same three links appear twice. Not followed, each is replaced by a regular file wherever it
// leads. Followed, only the one that leads to a regular file succeeds, and the other two are
// refused. A folder or a fifo at the name is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replacing,
    ::testing::Values(ReplaceCase{"Nothing", [](const QDir&, const QString&, const QString&) {},
                                  false, true, false},
                      ReplaceCase{"OldFile",
                                  [](const QDir&, const QString& name, const QString&) {
                                      ASSERT_TRUE(
                                          WriteBytes(name, "old bytes, more of them than new"));
                                  },
                                  false, true, false},
                      ReplaceCase{"LinkToAFileElsewhere", LinkOut, false, true, false},
                      ReplaceCase{"RelativeLinkLeadingOut",
                                  [](const QDir&, const QString& name, const QString&) {
                                      // Resolved from the photos folder, this leads to the same
                                      // outside file.
                                      Symlink(Q("../home/.bashrc"), name);
                                  },
                                  false, true, false},
                      ReplaceCase{"DanglingLink", DanglingLink, false, true, false},
                      ReplaceCase{"LinkToADevice", LinkToDevice, false, true, false},
                      ReplaceCase{"HardLinkToAFileElsewhere",
                                  [](const QDir&, const QString& name, const QString& outside) {
                                      // Both names now stand for one file, and no link is there to
                                      // be seen. Writing in place would change the outside file
                                      // too, so the new bytes must go into a new file that takes
                                      // over the name.
                                      ASSERT_EQ(link(QFile::encodeName(outside).constData(),
                                                     QFile::encodeName(name).constData()),
                                                0);
                                  },
                                  false, true, false},
                      ReplaceCase{"Folder",
                                  [](const QDir& dir, const QString&, const QString&) {
                                      ASSERT_TRUE(dir.mkdir(Q("a.jpg")));
                                  },
                                  false, false, false},
                      ReplaceCase{"Fifo",
                                  [](const QDir&, const QString& name, const QString&) {
                                      ASSERT_EQ(mkfifo(QFile::encodeName(name).constData(), 0600),
                                                0);
                                  },
                                  false, false, false},
                      ReplaceCase{"FollowedLinkToAFile", LinkOut, true, false, true},
                      ReplaceCase{"FollowedDanglingLink", DanglingLink, true, false, false},
                      ReplaceCase{"FollowedLinkToADevice", LinkToDevice, true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Replacing, KeepsTheOldFilesPermissionsAndGivesANewOneTheUsual) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const QString old = dir.filePath(Q("old.html"));
    ASSERT_TRUE(WriteBytes(old, "old"));
    // Differs from the 0644 that a new file gets below, so kept permissions can be told from
    // default ones.
    ASSERT_EQ(chmod(QFile::encodeName(old).constData(), 0640), 0);
    // The mask belongs to the whole process. Fixing it makes the result independent of the
    // caller's setting: 0666 without 022 is 0644.
    const mode_t mask = umask(022);
    for (const QString& name : {old, dir.filePath(Q("new.html"))}) {
        FileReplacement file(name);
        ASSERT_TRUE(file.open() && file.write("x") && file.commit())
            << qPrintable(file.errorString());
    }
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(old).constData(), &st), 0);
    // The mode also carries the file's type, which the mask removes.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(QFile::encodeName(dir.filePath(Q("new.html"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a thumbnail the web server cannot read";
}

// A file its owner made read-only is not replaced, followed link or not. Permission
// bits do not stop root: as root this runs without the capabilities that pass over them.
TEST(Replacing, ReadOnlyFileIsKept) {
    if (!RunsWherePermissionsHold()) return;
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const QString name = dir.filePath(Q("default.ini"));
    ASSERT_TRUE(WriteBytes(name, "mine"));
    // The folder stays writable, and that is enough to rename another file over this one. The
    // refusal must therefore come from looking at the file's own permissions.
    ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0444), 0);
    ASSERT_TRUE(QFile::link(name, dir.filePath(Q("link.ini"))));
    // The second name reaches the same file through a followed link, where the target's
    // permissions decide.
    for (const char* at : {"default.ini", "link.ini"}) {
        FileReplacement file(dir.filePath(Q(at)), {.followLink = true});
        // The refusal comes at open, before anything is written.
        EXPECT_FALSE(file.open()) << at;
        EXPECT_TRUE(file.errorString().contains(Q("только для чтения")))
            << qPrintable(file.errorString());
    }
    EXPECT_EQ(ReadBytes(name), QByteArray("mine"));
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{Q("default.ini"), Q("link.ini")}));
}

// The size limit binds root too: a write cut short, or one never committed, leaves the
// old file whole and nothing beside it.
TEST(Replacing, FailedOrAbandonedWriteKeepsTheOldFile) {
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const QString name = dir.filePath(Q("index.html"));
    ASSERT_TRUE(WriteBytes(name, "the old page"));

    bool wrote = false;
    QString why;
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        FileReplacement file(name);
        // 5000 bytes against a limit of 100. Whichever step notices it, the chain ends false.
        wrote = file.open() && file.write(QByteArray(5000, 'x')) && file.commit();
        // Copied because the replacement object ends with the block.
        why = file.errorString();
    }
    EXPECT_FALSE(wrote);
    // The message must end with the system's own reason for a file grown too large.
    EXPECT_TRUE(why.endsWith(qt_error_string(EFBIG))) << qPrintable(why);

    {
        // Goes out of scope after a successful write but without a commit, which must discard the
        // new content.
        FileReplacement abandoned(name);
        ASSERT_TRUE(abandoned.open() && abandoned.write("never committed"));
    }
    EXPECT_EQ(ReadBytes(name), QByteArray("the old page"));
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{Q("index.html")});

    // A missing folder is reported at open, with the system's reason, and is not created.
    FileReplacement missingFolder(dir.filePath(Q("missing/index.html")));
    EXPECT_FALSE(missingFolder.open());
    EXPECT_TRUE(missingFolder.errorString().endsWith(qt_error_string(ENOENT)))
        << qPrintable(missingFolder.errorString());
}

}  // namespace
