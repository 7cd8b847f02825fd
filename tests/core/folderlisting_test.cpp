#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include "filenames.h"
#include "folderlisting.h"
#include "permissions.h"
#include "qstringprint.h"
#include "rownames.h"
#include "testfiles.h"

using namespace brovanta;

namespace {

// "Привет" as an old archive names it: Windows-1251 bytes, no UTF-8.
const QByteArray kPrivet1251("\xcf\xf0\xe8\xe2\xe5\xf2");
const QByteArray kFotoUtf8("\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe");

// A scratch folder whose entries are made by their bytes.
class FolderListing : public testing::Test {
protected:
    QByteArray At(const QByteArray& name) const { return DiskName(scratch_.path()) + '/' + name; }
    void MakeFolder(const QByteArray& name, mode_t mode = 0755) const {
        ASSERT_EQ(::mkdir(At(name).constData(), mode), 0) << name.constData();
    }
    void MakeLink(const QByteArray& target, const QByteArray& name) const {
        ASSERT_EQ(::symlink(target.constData(), At(name).constData()), 0) << name.constData();
    }
    void MakeFile(const QByteArray& name) const {
        ASSERT_TRUE(WriteBytesAtName(scratch_.path(), name, "x")) << name.constData();
    }
    QString Held(const QByteArray& name) const { return NameFromDisk(At(name)); }

    ScratchFolder scratch_;
};

// Restores the process's current directory after a test that moves it.
class CurrentDirectoryKept {
public:
    CurrentDirectoryKept() : saved_(CurrentDirectory()) {}
    ~CurrentDirectoryKept() { SetCurrentDirectory(saved_); }

private:
    QString saved_;
};

}  // namespace

// Every sub-folder is listed whatever its name's bytes, as it reads; what is no folder,
// or hidden, is not.
TEST_F(FolderListing, SubfoldersByTheirBytesSortedAsTheyRead) {
    MakeFolder(kPrivet1251);
    MakeFolder(kFotoUtf8);
    MakeFolder("beta");
    MakeFolder("Alpha");
    MakeFolder(".hidden");
    MakeFolder("zeta");
    MakeLink("zeta", "link-to-folder");
    MakeLink("missing", "dangling");
    MakeFile("a.jpg");
    MakeLink("a.jpg", "link-to-file");

    QList<QByteArray> listed;
    QStringList shown;
    for (const QString& name : ListSubfolders(scratch_.path())) {
        listed << DiskName(name);
        shown << DisplayName(name);
    }
    EXPECT_EQ(listed, (QList<QByteArray>{"Alpha", "beta", "link-to-folder", "zeta", kPrivet1251,
                                         kFotoUtf8}));
    EXPECT_EQ(shown.mid(4), (QStringList{QStringLiteral("Привет"), QStringLiteral("Фото")}));
}

// Inside a folder named in Windows-1251 its own sub-folders are found too.
TEST_F(FolderListing, SubfoldersOfAFolderNamedInWindows1251) {
    MakeFolder(kPrivet1251);
    MakeFolder(kPrivet1251 + "/inner");
    EXPECT_EQ(ListSubfolders(Held(kPrivet1251)), QStringList{QStringLiteral("inner")});
    EXPECT_EQ(ListSubfolders(Held("missing")), QStringList());
}

TEST_F(FolderListing, WhatCountsAsAFolder) {
    MakeFolder(kPrivet1251);
    MakeLink(kPrivet1251, "link");
    MakeFile("file");
    MakeLink("missing", "dangling");
    struct Row {
        QByteArray name;
        bool folder;
    };
    for (const Row& row : {Row{kPrivet1251, true}, Row{"link", true}, Row{"file", false},
                           Row{"dangling", false}, Row{"missing", false}}) {
        SCOPED_TRACE(rowName(row.name.toStdString()));
        EXPECT_EQ(IsFolder(Held(row.name)), row.folder);
        EXPECT_EQ(IsOpenableFolder(Held(row.name)), row.folder);
    }
}

// A folder that cannot be listed, or cannot be entered, is no folder to open; it is
// a folder all the same.
TEST_F(FolderListing, OpenableOnlyWhenItCanBeListedAndEntered) {
    if (!RunsWherePermissionsHold()) return;
    struct Row {
        QByteArray name;
        mode_t mode;
        bool openable;
    };
    for (const Row& row : {Row{"rwx", 0700, true}, Row{"no-read", 0300, false},
                           Row{"no-enter", 0600, false}, Row{kPrivet1251 + "-none", 0, false}}) {
        SCOPED_TRACE(rowName(row.name.toStdString()));
        MakeFolder(row.name);
        ASSERT_EQ(::chmod(At(row.name).constData(), row.mode), 0);
        EXPECT_TRUE(IsFolder(Held(row.name)));
        EXPECT_EQ(IsOpenableFolder(Held(row.name)), row.openable);
        ::chmod(At(row.name).constData(), 0700);  // so that the scratch folder goes
    }
}

// The current directory comes back with its bytes, and relative paths resolve against
// them; Qt's own current path would hold replacement characters instead.
TEST_F(FolderListing, CurrentDirectoryNamedInWindows1251) {
    MakeFolder(kPrivet1251);
    MakeFolder(kPrivet1251 + "/inner");
    const CurrentDirectoryKept kept;
    const QString privet = Held(kPrivet1251);
    ASSERT_TRUE(SetCurrentDirectory(privet));
    EXPECT_EQ(CurrentDirectory(), privet);

    struct Row {
        const char* given;
        QString absolute;
    };
    const QString parent = QDir(scratch_.path()).absolutePath();
    for (const Row& row : {Row{".", privet}, Row{"", privet}, Row{"inner/", privet + "/inner"},
                           Row{"./inner/..", privet}, Row{"..", parent},
                           Row{"/tmp/../tmp/x", QStringLiteral("/tmp/x")}}) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(AbsoluteCleanPath(QString::fromUtf8(row.given)), row.absolute);
    }

    ASSERT_TRUE(SetCurrentDirectory(QStringLiteral("inner")));
    EXPECT_EQ(CurrentDirectory(), privet + "/inner");
    EXPECT_FALSE(SetCurrentDirectory(Held("missing")));
    EXPECT_FALSE(SetCurrentDirectory(QString()));
    EXPECT_EQ(CurrentDirectory(), privet + "/inner");
}

// The page's address carries the path's bytes: a Windows-1251 name as its own bytes,
// a UTF-8 name as UTF-8.
TEST(LocalFileUrl, CarriesThePathsBytes) {
    EXPECT_EQ(LocalFileUrl(NameFromDisk("/photos/" + kPrivet1251 + "/index.html")).toEncoded(),
              QByteArray("file:///photos/%CF%F0%E8%E2%E5%F2/index.html"));
    EXPECT_EQ(LocalFileUrl(NameFromDisk("/photos/" + kFotoUtf8 + " 1/index.html")).toEncoded(),
              QByteArray("file:///photos/%D0%A4%D0%BE%D1%82%D0%BE%201/index.html"));
    EXPECT_EQ(LocalFileUrl(QStringLiteral("/photos/a#b?.html")),
              QUrl::fromLocalFile(QStringLiteral("/photos/a#b?.html")));
}
