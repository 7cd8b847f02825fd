// Runs over a tree of albums: one question, one progress, a page per album, re-runs that
// keep what is up to date, and with the Albums extra off every byte as a one-folder run.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

#include <map>

#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "otherformats.h"
#include "permissions.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"
#include "utf8text.h"

using namespace brovanta;

namespace {

// What a file is on disk: its inode and time tell a file kept from one written anew.
struct FileState {
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    QByteArray bytes;
    bool operator==(const FileState&) const = default;
};

std::map<QString, FileState> FilesUnder(const QString& root) {
    std::map<QString, FileState> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        files[path.mid(root.size() + 1)] = {
            st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            ReadBytes(path)};
    }
    return files;
}

QStringList Names(const std::map<QString, FileState>& files) {
    QStringList names;
    for (const auto& [name, state] : files) names << name;
    return names;
}

// A tree of albums in a folder of its own, and its runs on `threads`.
class AlbumFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        in.folder = QDir(tmp.path());
        in.settings.Albums = true;
    }
    void Photo(const QString& path, int width = 40) {
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(path).section(u'/', 0, -2)));
        ASSERT_TRUE(
            WriteBytes(tmp.filePath(path), fixtures::MakePhoto({.width = width, .height = 30})));
    }
    // The tree most tests take: photos at the top, one level down and three levels down,
    // and a folder with no photos of its own.
    void Tree() {
        Photo(Q("t1.jpg"));
        Photo(Q("t2.jpg"));
        Photo(Q("a/a1.jpg"));
        Photo(Q("a/b/c/c1.jpg"));
        Photo(Q("a/b/c/c2.jpg"));
        Photo(Q("z/z1.jpg"));
        in.photoList = QStringList{Q("t1.jpg"), Q("t2.jpg")};
        // z's photo is the last one written: once the clock is past it, a run trusts
        // every photo to be as it is.
        WaitForTheFileClockToPass(tmp.filePath(Q("z")));
    }
    RunEnd Run(RecordingView& view) {
        CaptionTable table;
        RunSnapshot snapshot;
        return GenerateGallery(in, table, view, snapshot, threads);
    }
    RunEnd Run() {
        RecordingView view;
        return Run(view);
    }
    QByteArray Page(const QString& album) const {
        return ReadBytes(
            tmp.filePath(album.isEmpty() ? Q("index.html") : album + Q("/index.html")));
    }

    ScratchFolder tmp;
    RunInputs in;
    int threads = 2;
};

class AlbumRun : public AlbumFolder, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        threads = GetParam();
        AlbumFolder::SetUp();
    }
};

TEST_P(AlbumRun, OneProgressForTheTreeAndAPagePerAlbum) {
    Tree();
    RecordingView view;
    ASSERT_EQ(Run(view), RunEnd::Finished);
    QStringList calls = view.calls;
    calls.removeAll(Q("Show 10x8"));
    EXPECT_EQ(calls, QStringList({Q("Begin 6"), Q("Album "), Q("Step 1"), Q("Step 2"), Q("Album a"),
                                  Q("Step 3"), Q("Album a/b/c"), Q("Step 4"), Q("Step 5"),
                                  Q("Album z"), Q("Step 6"), Q("End"), Q("Ask"),
                                  Q("Open ") + tmp.filePath(Q("index.html"))}));
    // A page for every album, the folder without photos of its own too; its popup.js
    // and an empty thumbnail folder come with it.
    for (const QString& album : {Q(""), Q("a"), Q("a/b"), Q("a/b/c"), Q("z")}) {
        const QString at = album.isEmpty() ? album : album + u'/';
        EXPECT_FALSE(Page(album).isEmpty()) << album.toStdString();
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath(at + Q("lowsrc/popup.js"))))
            << album.toStdString();
    }
    for (const QString& thumb :
         {Q("lowsrc/t1.jpg"), Q("a/lowsrc/a1.jpg"), Q("a/b/c/lowsrc/c2.jpg"), Q("z/lowsrc/z1.jpg")})
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath(thumb))) << thumb.toStdString();
    // Each page links its sub-albums and, below the top, the page above.
    EXPECT_TRUE(Page(Q("")).contains("<A href=\"a/index.html\">"));
    EXPECT_TRUE(Page(Q("")).contains("<A href=\"z/index.html\">"));
    EXPECT_TRUE(Page(Q("a")).contains("<A href=\"b/index.html\">"));
    // Its cover: c's page shows c2 first.
    EXPECT_TRUE(Page(Q("a/b")).contains("src=\"c/lowsrc/c2.jpg\""));
    EXPECT_TRUE(Page(Q("a/b/c")).contains("<A href=\"../index.html\">&#8593; b</A><br>"));
    EXPECT_FALSE(Page(Q("")).contains("../index.html"));
    EXPECT_TRUE(Page(Q("")).contains(">a (3)</CENTER>"));
}

TEST_P(AlbumRun, OneQuestionForAllExistingThumbnailFolders) {
    Tree();
    for (const QString& folder : {Q("lowsrc"), Q("a/lowsrc"), Q("a/b/c/lowsrc")})
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(folder)));
    const auto before = FilesUnder(tmp.path());
    RecordingView no;
    no.confirmAnswer = false;
    EXPECT_EQ(Run(no), RunEnd::FolderDeclined);
    EXPECT_EQ(no.calls, QStringList{Q("Confirm 3 albums")});
    EXPECT_EQ(FilesUnder(tmp.path()), before);  // nothing written anywhere
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(Q("z/lowsrc"))));

    RecordingView yes;
    EXPECT_EQ(Run(yes), RunEnd::Finished);
    EXPECT_EQ(yes.calls.count(Q("Confirm 3 albums")), 1);
    EXPECT_EQ(yes.askedExistingFolder, 1);
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(Q("z/lowsrc/z1.jpg"))));
}

TEST_P(AlbumRun, ARerunKeepsEveryThumbnailPageAndScript) {
    Tree();
    ASSERT_EQ(Run(), RunEnd::Finished);
    WaitForTheFileClockToPass(tmp.path());
    const auto first = FilesUnder(tmp.path());
    ASSERT_EQ(Run(), RunEnd::Finished);
    const auto second = FilesUnder(tmp.path());
    ASSERT_EQ(Names(second), Names(first));
    // Nothing is written again: thumbnails, pages and scripts are all as they were.
    for (const auto& [name, state] : second)
        EXPECT_TRUE(state == first.at(name)) << name.toStdString() << " was written again";
}

// A killed run leaves half-written files beside a page or a thumbnail in any album; the
// next run over the tree removes them there, and only them, whether the walk saw them or
// they are in a thumbnail folder it doesn't list.
TEST_P(AlbumRun, WhatAKilledRunLeftInAnyAlbumIsRemoved) {
    Tree();
    ASSERT_EQ(Run(), RunEnd::Finished);
    const QStringList stray{Q(".brovanta-0123abcd.tmp"), Q("a/b/c/.brovanta-89abcdef.tmp"),
                            Q("a/b/c/lowsrc/.brovanta-00000000.tmp"),
                            Q("z/lowsrc/.brovanta-ffffffff.tmp")};
    const QStringList own{Q("a/.brovanta-notes.tmp"), Q("a/b/c/.brovanta-0123ABCD.tmp")};
    for (const QString& name : stray + own) ASSERT_TRUE(WriteBytes(tmp.filePath(name), "x"));
    ASSERT_EQ(Run(), RunEnd::Finished);
    for (const QString& name : stray)
        EXPECT_FALSE(QFile::exists(tmp.filePath(name))) << qPrintable(name);
    for (const QString& name : own)
        EXPECT_TRUE(QFile::exists(tmp.filePath(name))) << qPrintable(name);
}

TEST_P(AlbumRun, AnAlbumThatIsGoneIsNoLongerLinkedAndNothingOfItIsDeleted) {
    Tree();
    ASSERT_EQ(Run(), RunEnd::Finished);
    ASSERT_TRUE(Page(Q("")).contains("z/index.html"));
    // z's photos go; its thumbnails and page stay where they are.
    ASSERT_TRUE(QFile::remove(tmp.filePath(Q("z/z1.jpg"))));
    const auto zBefore = FilesUnder(tmp.filePath(Q("z")));
    // a/b/c moves out of the tree altogether.
    ScratchFolder outside;
    ASSERT_TRUE(QDir().rename(tmp.filePath(Q("a/b/c")), outside.filePath(Q("c"))));
    ASSERT_EQ(Run(), RunEnd::Finished);
    EXPECT_FALSE(Page(Q("")).contains("z/"));
    EXPECT_FALSE(Page(Q("a")).contains("b/index.html"));  // b holds nothing below it now
    EXPECT_EQ(FilesUnder(tmp.filePath(Q("z"))), zBefore);
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(Q("a/b/index.html"))));
    EXPECT_TRUE(Page(Q("")).contains(">a (1)</CENTER>"));
}

TEST_P(AlbumRun, EachSubAlbumIsCaptionedByItsOwnFileOfTheSameName) {
    Tree();
    in.settings.UseCaptions = true;
    in.settings.CaptionsInTitle = true;
    ASSERT_TRUE(WriteBytes(tmp.filePath(Q("notes.txt")), "t1.jpg\r\nAt the top\r\n"));
    ASSERT_TRUE(WriteBytes(tmp.filePath(Q("a/b/c/notes.txt")), "c2.jpg\r\nDeep down\r\n"));
    // A folder at the name captions nothing.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(Q("a/notes.txt"))));
    in.captions = {true, tmp.filePath(Q("notes.txt"))};
    ASSERT_EQ(Run(), RunEnd::Finished);
    EXPECT_TRUE(Page(Q("")).contains("Title=\"At the top\""));
    EXPECT_TRUE(Page(Q("a/b/c")).contains("Title=\"Deep down\""));
    EXPECT_FALSE(Page(Q("a/b/c")).contains("At the top"));
    EXPECT_FALSE(Page(Q("z")).contains("At the top"));
    EXPECT_FALSE(Page(Q("a")).isEmpty());
}

TEST_P(AlbumRun, ASubfolderThatCannotBeListedEndsTheRunBeforeAnythingIsWritten) {
    if (!RunsWherePermissionsHold()) return;
    Tree();
    const QByteArray locked = QFile::encodeName(tmp.filePath(Q("a/b")));
    const auto before = FilesUnder(tmp.path());
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    const QString why = FailureOf([&] { Run(); });
    ::chmod(locked.constData(), 0755);
    EXPECT_TRUE(why.contains(tmp.filePath(Q("a/b")))) << why.toStdString();
    EXPECT_EQ(FilesUnder(tmp.path()), before);
}

// Read-only, the folder's thumbnail folder can't be made: the run ends before it writes
// the albums ahead of it.
TEST_P(AlbumRun, ASubAlbumWhereNothingCanBeWrittenEndsTheRunBeforeAnythingIsWritten) {
    if (!RunsWherePermissionsHold()) return;
    Tree();
    const QByteArray readOnly = QFile::encodeName(tmp.filePath(Q("z")));
    const auto before = FilesUnder(tmp.path());
    ASSERT_EQ(::chmod(readOnly.constData(), 0555), 0);
    const QString why = FailureOf([&] { Run(); });
    ::chmod(readOnly.constData(), 0755);
    EXPECT_TRUE(why.contains(tmp.filePath(Q("z/lowsrc")))) << why.toStdString();
    EXPECT_EQ(FilesUnder(tmp.path()), before);
}

TEST_P(AlbumRun, LinkedFoldersAreNamedAndNothingIsWrittenThroughThem) {
    Tree();
    ScratchFolder outside;
    ASSERT_TRUE(WriteBytes(outside.filePath(Q("o.jpg")), fixtures::MakePhoto({.width = 20})));
    ASSERT_TRUE(QFile::link(outside.path(), tmp.filePath(Q("a/elsewhere"))));
    RecordingView view;
    ASSERT_EQ(Run(view), RunEnd::Finished);
    const QString note = Q("Links a/elsewhere → ") + outside.path();
    ASSERT_TRUE(view.calls.contains(note)) << view.calls.join(u"\n").toStdString();
    // Named before the end of the run.
    EXPECT_LT(view.calls.indexOf(note), view.calls.indexOf(Q("End")));
    EXPECT_EQ(NamesIn(outside.path()), QList<QByteArray>{"o.jpg"});
    EXPECT_FALSE(Page(Q("a")).contains("elsewhere"));
}

// With the extra off a run over a tree is the run over its top folder alone, byte for
// byte; and with it on, a folder without sub-albums gives the same bytes.
TEST_P(AlbumRun, WithoutSubAlbumsEveryByteIsAsAOneFolderRun) {
    ScratchFolder alone;
    auto runIn = [&](const QString& folder, bool albums) {
        in.folder = QDir(folder);
        in.settings.Albums = albums;
        ASSERT_EQ(Run(), RunEnd::Finished);
    };
    Tree();
    for (const QString& name : in.photoList)
        ASSERT_TRUE(QFile::copy(tmp.filePath(name), alone.filePath(name)));
    runIn(alone.path(), false);
    const auto oneFolder = FilesUnder(alone.path());

    runIn(tmp.path(), false);
    auto top = FilesUnder(tmp.path());
    std::erase_if(top, [](const auto& file) {
        return file.first.contains(u'/') && !file.first.startsWith(Q("lowsrc/"));
    });
    ASSERT_EQ(Names(top), Names(oneFolder));
    for (const auto& [name, state] : top)
        EXPECT_EQ(state.bytes, oneFolder.at(name).bytes) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(Q("a/index.html"))));

    // Empty subfolders and folders of other files make no albums.
    ScratchFolder flat;
    for (const QString& name : in.photoList)
        ASSERT_TRUE(QFile::copy(tmp.filePath(name), flat.filePath(name)));
    ASSERT_TRUE(QDir().mkpath(flat.filePath(Q("empty"))));
    ASSERT_TRUE(QDir().mkpath(flat.filePath(Q("docs"))));
    ASSERT_TRUE(WriteBytes(flat.filePath(Q("docs/readme.txt")), "x"));
    runIn(flat.path(), true);
    auto flatFiles = FilesUnder(flat.path());
    flatFiles.erase(Q("docs/readme.txt"));
    ASSERT_EQ(Names(flatFiles), Names(oneFolder));
    for (const auto& [name, state] : flatFiles)
        EXPECT_EQ(state.bytes, oneFolder.at(name).bytes) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Threads, AlbumRun, ::testing::Values(1, 2),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

// ---- What would end a run over a tree midway is found before anything is written ----

// Every folder below `root`, for telling a folder the run made.
QStringList FoldersUnder(const QString& root) {
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) folders << it.next().mid(root.size() + 1);
    folders.sort();
    return folders;
}

struct CheckedFirstCase {
    const char* label;
    // Puts the fault in z, the last album the run makes, after the tree is made.
    void (*plant)(const QString& root, RunInputs& in);
    const char* says;  // in the run's message
};

void PrintTo(const CheckedFirstCase& c, std::ostream* os) {
    *os << c.label;
}

class ATreeCheckedFirst : public AlbumFolder,
                          public ::testing::WithParamInterface<CheckedFirstCase> {};

TEST_P(ATreeCheckedFirst, EndsWithItsMessageAndWritesNothingAnywhere) {
    const CheckedFirstCase& c = GetParam();
    Tree();
    in.settings.UseScript = true;
    c.plant(tmp.path(), in);
    const auto files = FilesUnder(tmp.path());
    const QStringList folders = FoldersUnder(tmp.path());
    RecordingView view;
    const QString why = FailureOf([&] { Run(view); });
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    EXPECT_EQ(FilesUnder(tmp.path()), files);
    EXPECT_EQ(FoldersUnder(tmp.path()), folders);  // no thumbnail folder made
    EXPECT_FALSE(view.calls.contains(Q("Step 1"))) << view.calls.join(u' ').toStdString();
}

void MakeFolder(const QString& root, const char* path) {
    ASSERT_TRUE(QDir(root).mkpath(Q(path)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ATreeCheckedFirst,
    ::testing::Values(
        CheckedFirstCase{"FolderAtASubAlbumsPage",
                         [](const QString& root, RunInputs&) { MakeFolder(root, "z/index.html"); },
                         "Ошибка создания файла z/index.html"},
        CheckedFirstCase{"PhotoNamedWithAByteNoTextHas",
                         [](const QString& root, RunInputs&) {
                             ASSERT_TRUE(WriteBytesAtName(
                                 root + Q("/z"), "\xcf\xf0\x98.jpg",
                                 fixtures::MakePhoto({.width = 20, .height = 15})));
                         },
                         "Пр\\x98.jpg"},
        CheckedFirstCase{
            "PhotoNameReadingAsAnothersInWindows1251",
            [](const QString& root, RunInputs&) {
                for (const char* name : {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.jpg",
                                         "\xcf\xf0\xe8\xe2\xe5\xf2.jpg"})
                    ASSERT_TRUE(WriteBytesAtName(root + Q("/z"), name,
                                                 fixtures::MakePhoto({.width = 20, .height = 15})));
            },
            "читается в Windows-1251 как Привет.jpg"},
        CheckedFirstCase{
            "PageNamedAsASubAlbumsPhoto",
            [](const QString&, RunInputs& in) { in.settings.ResultName = Q("z1.jpg"); },
            "совпадает с именем фотографии"},
        CheckedFirstCase{
            "FolderAtAThumbnailsName",
            [](const QString& root, RunInputs&) { MakeFolder(root, "z/lowsrc/z1.jpg"); },
            "z/lowsrc/z1.jpg: на этом месте папка с тем же именем"},
        CheckedFirstCase{
            "FifoAtATwiceAsFineThumbnailsName",
            [](const QString& root, RunInputs& in) {
                in.settings.HiDpiThumbnails = true;
                MakeFolder(root, "z/lowsrc/2x");
                ASSERT_EQ(
                    ::mkfifo(QFile::encodeName(root + Q("/z/lowsrc/2x/z1.jpg")).constData(), 0600),
                    0);
            },
            "z/lowsrc/2x/z1.jpg: это не обычный файл"},
        CheckedFirstCase{
            "FolderAtASubAlbumsPopupScript",
            [](const QString& root, RunInputs&) { MakeFolder(root, "z/lowsrc/popup.js"); },
            "Ошибка создания файла z/lowsrc/popup.js"},
        CheckedFirstCase{"FileAtASubAlbumsWebCopyFolder",
                         [](const QString& root, RunInputs& in) {
                             in.settings.OtherFormats = true;
                             in.photoMask = OtherFormatsMask();
                             MakeFolder(root, "z/lowsrc");
                             ASSERT_TRUE(WriteBytes(root + Q("/z/w.tif"), "II*"));
                             ASSERT_TRUE(WriteBytes(root + Q("/z/lowsrc/web"), "x"));
                         },
                         "z/lowsrc/web: на её месте файл"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
