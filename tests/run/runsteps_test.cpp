// Where a run's messages fall among its steps, as the user sees them: the exact
// sequence of calls on the run's view.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "captiontable.h"
#include "failure.h"
#include "galleryrun.h"
#include "jpegfixtures.h"
#include "permissions.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "testfiles.h"
#include "utf8text.h"

using namespace brovanta;

namespace {

class RunFolder {
public:
    RunFolder() : dir_(tmp_.path()) { in.folder = dir_; }

    void photo(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        in.photoList << name;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }

    // A run as the windows and the command line make it: a failure that ends it is shown
    // on its view, in the box it asks for, and the run has no end of its own.
    std::optional<RunEnd> run(RecordingView& view, int threads) {
        CaptionTable table;
        RunSnapshot snapshot;
        try {
            return GenerateGallery(in, table, view, snapshot, threads);
        } catch (const Failure& failure) {
            ShowRunFailure(view, failure);
            return std::nullopt;
        }
    }

    RunInputs in;

private:
    QTemporaryDir tmp_;
    QDir dir_;
};

// The calls one to a line, so a failure shows them as text.
std::string Lines(const QStringList& calls) {
    return calls.join(u'\n').toStdString();
}

QByteArray Good() {
    return fixtures::MakePhoto({.width = 80, .height = 60});
}

// ---- A picture that fails to decode: its message comes at its own turn ----

struct DecodeCase {
    const char* title;
    int scale;
    QByteArray middle;  // the second of three photos
    QStringList calls;  // every call but the last, which opens the page
};
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.title;
}

class DecodeFailureInTheRun : public testing::TestWithParam<std::tuple<DecodeCase, int>> {};

TEST_P(DecodeFailureInTheRun, MessageBetweenTheStepsOfItsPhoto) {
    const auto& [c, threads] = GetParam();
    RunFolder folder;
    folder.photo(Q("a.jpg"), Good());
    folder.photo(Q("m.jpg"), c.middle);
    folder.photo(Q("z.jpg"), Good());
    folder.in.thumbnailScale = c.scale;
    RecordingView view;
    EXPECT_EQ(folder.run(view, threads), RunEnd::Finished);
    EXPECT_EQ(Lines(view.calls),
              Lines(c.calls + QStringList{Q("Open ") + folder.path(Q("index.html"))}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeFailureInTheRun,
    testing::Combine(
        testing::Values(DecodeCase{"DamagedScan",
                                   2,
                                   fixtures::damagedPhoto(80, 60),
                                   {Q("Begin 3"), Q("Show 20x15"), Q("Step 1"),
                                    Q("Failure m.jpg: JPEG error #16"), Q("Show none"), Q("Step 2"),
                                    Q("Show 20x15"), Q("Step 3"), Q("End"), Q("Ask")}},
                        DecodeCase{"EmptyFileAtFullSize",
                                   0,
                                   QByteArray(),
                                   {Q("Begin 3"), Q("Show 80x60"), Q("Step 1"),
                                    Q("Failure m.jpg: JPEG error #42"), Q("Show none"), Q("Step 2"),
                                    Q("Show 80x60"), Q("Step 3"), Q("End"), Q("Ask")}}),
        testing::Values(1, 4)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).title) + "Threads" +
               std::to_string(std::get<1>(info.param));
    });

// ---- A writer that can't create its file ends the run: no page, no question ----

struct WriterCase {
    const char* title;
    const char* blocked;  // a folder stands at this name
    QStringList calls;
    bool scriptWritten;
};
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.title;
}

class WriterCannotCreate : public testing::TestWithParam<WriterCase> {};

TEST_P(WriterCannotCreate, RunEndsWithItsNotice) {
    const WriterCase& c = GetParam();
    RunFolder folder;
    folder.photo(Q("a.jpg"), Good());
    folder.photo(Q("b.jpg"), Good());
    ASSERT_TRUE(QDir(folder.path({})).mkpath(Q(c.blocked)));
    RecordingView view;
    EXPECT_EQ(folder.run(view, 2), std::nullopt);
    EXPECT_EQ(Lines(view.calls), Lines(c.calls));
    EXPECT_TRUE(folder.exists(Q("lowsrc/a.jpg")));
    EXPECT_TRUE(folder.exists(Q("lowsrc/b.jpg")));
    EXPECT_EQ(QFileInfo(folder.path(Q("lowsrc/popup.js"))).isFile(), c.scriptWritten);
    EXPECT_FALSE(QFileInfo(folder.path(Q("index.html"))).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterCannotCreate,
    testing::Values(
        // The thumbnail folder is there already, so the run asks first.
        WriterCase{"FolderAtThePopupScriptsName",
                   "lowsrc/popup.js",
                   {Q("Confirm"), Q("Begin 2"), Q("Show 20x15"), Q("Step 1"), Q("Show 20x15"),
                    Q("Step 2"), Q("Notice Ошибка создания файла popup.js")},
                   false},
        WriterCase{"FolderAtThePagesName",
                   "index.html",
                   {Q("Begin 2"), Q("Show 20x15"), Q("Step 1"), Q("Show 20x15"), Q("Step 2"),
                    Q("Notice Ошибка создания файла index.html")},
                   true}),
    [](const auto& info) { return info.param.title; });

// A thumbnail folder that can't take a write: the thumbnails, up to date, are kept, and
// the script is where the run ends.
TEST(ScriptCannotBeWritten, ThumbnailFolderReadOnly) {
    if (!RunsWherePermissionsHold()) return;
    RunFolder folder;
    folder.photo(Q("a.jpg"), Good());
    folder.photo(Q("b.jpg"), Good());
    // Photos written in the run's own clock tick are never trusted as unchanged.
    WaitForTheFileClockToPass(folder.path({}));
    RecordingView first;
    ASSERT_EQ(folder.run(first, 2), RunEnd::Finished);
    const QByteArray lowsrc = QFile::encodeName(folder.path(Q("lowsrc")));
    // A script that is still as the run writes it is left alone: this one must be made.
    ASSERT_TRUE(QFile::remove(folder.path(Q("lowsrc/popup.js"))));
    ASSERT_EQ(::chmod(lowsrc.constData(), 0555), 0);
    WaitForTheFileClockToPass(folder.path({}));
    RecordingView view;
    std::optional<RunEnd> end;
    try {
        end = folder.run(view, 2);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    ::chmod(lowsrc.constData(), 0755);
    EXPECT_EQ(end, std::nullopt);
    EXPECT_EQ(Lines(view.calls),
              Lines({Q("Confirm"), Q("Begin 2"), Q("Show 20x15"), Q("Step 1"), Q("Show 20x15"),
                     Q("Step 2"), Q("Notice Ошибка создания файла popup.js")}));
}

}  // namespace
