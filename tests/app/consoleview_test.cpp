// What the command line's view of a run prints: off a terminal into a file, on one
// through a pseudo-terminal, whose other end the test reads.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "consoleview.h"
#include "qstringprint.h"

using namespace brovanta;

namespace {

// Everything written to the stream so far.
QByteArray WrittenTo(std::FILE* file) {
    // The view writes and this function reads through the same stream, so the flush and the rewind
    // have to come between the two. Rewinding also makes each call return the text from its
    // beginning, not just what is new.
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    // Appends by the length read, so a zero byte would not cut the text short; a read of nothing
    // ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return bytes;
}

// One row of the question's table: `albums` selects which question is asked, `yes` goes to the
// view, `answer` is the expected return value and `printed` the exact text expected on the stream,
// "" for silence.
struct QuestionCase {
    const char* name;
    int albums;
    bool yes;
    bool answer;
    const char* printed;
};

class ExistingFolders : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(ExistingFolders, AreWrittenIntoWithYesAndOtherwiseRefusedSayingSo) {
    const QuestionCase& c = GetParam();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ConsoleView view(c.yes, false, QStringLiteral("lowsrc"), err);
    // A count of 0 goes to the question without a number; others pass their count on, so 1 checks
    // the singular wording ("1 album already has its") and 3 the plural one.
    EXPECT_EQ(c.albums == 0 ? view.ConfirmExistingFolder() : view.ConfirmExistingFolders(c.albums),
              c.answer);
    EXPECT_EQ(WrittenTo(err), QByteArray(c.printed));
    std::fclose(err);
}

// The last argument names each test after its row, so a row's name has to be unique and made of
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingFolders,
    ::testing::Values(
        // 0: the question of a run over one folder.
        QuestionCase{"OneFolder", 0, false, false,
                     "brovanta: the thumbnail folder \"lowsrc\" already exists (or cannot be "
                     "created); nothing was written. Use --yes to write into it.\n"},
        QuestionCase{"OneFolderWithYes", 0, true, true, ""},
        QuestionCase{"OneAlbumOfATree", 1, false, false,
                     "brovanta: 1 album already has its thumbnail folder \"lowsrc\"; nothing was "
                     "written. Use --yes to write into it.\n"},
        QuestionCase{"AlbumsOfATree", 3, false, false,
                     "brovanta: 3 albums already have their thumbnail folders \"lowsrc\"; nothing "
                     "was written. Use --yes to write into them.\n"},
        QuestionCase{"AlbumsOfATreeWithYes", 3, true, true, ""}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });

// A temporary file is no terminal, so the progress calls here must add nothing: the expected text
// holds just the two links, one line each, in the order of the list.
TEST(ConsoleView, OffATerminalNamesEveryLinkNotFollowedAndNoAlbum) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ConsoleView view(false, false, QStringLiteral("lowsrc"), err);
    view.BeginProgress(3);
    view.ShowAlbum(QStringLiteral("a/b"));
    view.StepProgress(1);
    view.NoteLinksNotFollowed(
        {QStringLiteral("pics → /mnt/pics"), QStringLiteral("a/back → /home/ann/photos")});
    view.EndProgress();
    // Decoded from UTF-8 before comparing, since the arrow takes several bytes.
    EXPECT_EQ(QString::fromUtf8(WrittenTo(err)),
              QStringLiteral("brovanta: not followed: pics → /mnt/pics\n"
                             "brovanta: not followed: a/back → /home/ann/photos\n"));
    std::fclose(err);
}

TEST(ConsoleView, NamesEveryFolderOfPhotosLeftOutInAThumbnailFolder) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ConsoleView view(false, false, QStringLiteral("lowsrc"), err);
    view.BeginProgress(1);
    view.StepProgress(1);
    // Noted after the last step and before the end of progress; each folder must get a line of its
    // own with the path as given.
    view.NotePhotosInThumbnailFolders({QStringLiteral("lowsrc/old"), QStringLiteral("a/lowsrc/x")});
    view.EndProgress();
    EXPECT_EQ(QString::fromUtf8(WrittenTo(err)),
              QStringLiteral("brovanta: left out, photos inside a thumbnail folder: lowsrc/old\n"
                             "brovanta: left out, photos inside a thumbnail folder: a/lowsrc/x\n"));
    std::fclose(err);
}

// A pseudo-terminal of `columns` columns that passes the bytes through as they are.
class Terminal {
public:
    explicit Terminal(int columns) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        // On failure both descriptors stay -1 and `file_` stays null, which the tests check before
        // they use the terminal.
        if (::openpty(&reader_, &writer_, nullptr, nullptr, &size) != 0) return;
        // Raw mode turns off output processing, which could otherwise send "\r\n" for "\n" and
        // spoil the exact comparisons. The reading end is made non-blocking so that read() can
        // stop once nothing is waiting.
        termios raw{};
        ::tcgetattr(writer_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(writer_, TCSANOW, &raw);
        ::fcntl(reader_, F_SETFL, ::fcntl(reader_, F_GETFL) | O_NONBLOCK);
        // From here the stream owns `writer_`: closing the stream closes the descriptor too, so
        // the destructor closes just `reader_` by itself.
        file_ = ::fdopen(writer_, "w");
    }
    ~Terminal() {
        if (file_) std::fclose(file_);
        if (reader_ >= 0) ::close(reader_);
    }
    std::FILE* file() const { return file_; }
    // What reached the terminal since the last call.
    QString read() {
        // Text still in the stream's buffer has not reached the terminal, so it is pushed out
        // before the other end is read.
        std::fflush(file_);
        QByteArray bytes;
        char buffer[4096];
        // Ends when the non-blocking read reports that nothing is waiting. What is read is gone
        // from the terminal, which is why each call returns only newer text.
        for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        return QString::fromUtf8(bytes);
    }

private:
    int reader_ = -1;
    int writer_ = -1;
    std::FILE* file_ = nullptr;
};

// With 40 photos and a bar of 40 cells each photo fills one cell, so the expected bars can be
// counted by eye.
TEST(ConsoleView, OnATerminalTheBarShowsTheAlbumBeingMadeToTheTerminalsWidth) {
    Terminal terminal(60);
    ASSERT_NE(terminal.file(), nullptr) << "no pseudo-terminal";
    ConsoleView view(false, false, QStringLiteral("lowsrc"), terminal.file());
    // Two photos at most: from the third on the line shows the rate, which the clock sets.
    view.BeginProgress(40);
    // An empty path puts no name after the count. ShowAlbum prints nothing by itself: the first
    // read expects one line from BeginProgress and one from StepProgress.
    view.ShowAlbum(QString());
    view.StepProgress(1);
    EXPECT_EQ(terminal.read(),
              QStringLiteral("\r[........................................] 0/40\033[K"
                             "\r[#.......................................] 1/40\033[K"));
    // 60 columns leave 10 after "[##...] 2/40  " and the last column.
    view.ShowAlbum(QStringLiteral("2024/summer/sea"));
    // The line up to "2/40" takes 47 columns and two spaces follow. "…/summer/sea" would need 12
    // of the 10 columns left, so the path is cut to "…/sea".
    view.StepProgress(2);
    EXPECT_EQ(terminal.read(),
              QStringLiteral("\r[##......................................] 2/40  …/sea\033[K"));
    // The count stays at 2, yet the line must be drawn again for the new album. The closing
    // "\033[K" wipes what the longer "…/sea" would leave behind "b".
    view.ShowAlbum(QStringLiteral("b"));
    view.StepProgress(2);
    EXPECT_EQ(terminal.read(),
              QStringLiteral("\r[##......................................] 2/40  b\033[K"));
    // A message takes the bar's line, cleared first.
    view.NoteLinksNotFollowed({QStringLiteral("pics → /mnt/pics")});
    EXPECT_EQ(terminal.read(),
              QStringLiteral("\r\033[Kbrovanta: not followed: pics → /mnt/pics\n"));
}

// The command line's own line for the end (the files left out) is said once the bar is
// gone, before the run's last words; an empty one says nothing.
TEST(ConsoleView, SaysTheLineForTheEndInTheBarsPlaceBeforeTheRunsLastWords) {
    Terminal terminal(80);
    ASSERT_NE(terminal.file(), nullptr) << "no pseudo-terminal";
    ConsoleView view(false, false, QStringLiteral("lowsrc"), terminal.file());
    // Given before progress begins and held back: the first read below must show the two bars and
    // nothing of this line.
    view.SayWhenDone(QStringLiteral("brovanta: 2 files left out"));
    view.BeginProgress(1);
    view.StepProgress(1);
    EXPECT_EQ(terminal.read(),
              QStringLiteral("\r[........................................] 0/1\033[K"
                             "\r[########################################] 1/1\033[K"));
    view.EndProgress();
    // The second text starts with "\n\r", and the expected output has a single space there, so
    // both parts end up on one line.
    view.ShowInfo(QStringLiteral("Done!"), QStringLiteral("\n\rAll written."));
    EXPECT_EQ(terminal.read(),
              QStringLiteral("\r\033[Kbrovanta: 2 files left out\nDone! All written.\n"));

    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ConsoleView quiet(false, false, QStringLiteral("lowsrc"), err);
    // With an empty line for the end not even a newline may come out, so the file must stay empty.
    quiet.SayWhenDone(QString());
    quiet.BeginProgress(1);
    quiet.EndProgress();
    EXPECT_EQ(WrittenTo(err), QByteArray());
    std::fclose(err);
}

}  // namespace
