#include "consoleview.h"

#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <sys/ioctl.h>
#include <unistd.h>
#include <cwchar>

#include "filenames.h"
#include "folderlisting.h"

namespace brovanta {
namespace {

// Message texts hold "\n\r" pairs meant for message boxes; a terminal wants plain lines.
QString ForTerminal(QString text) {
    text.remove(u'\r');
    return text.trimmed();
}

// The columns a character takes on a terminal; one where the locale can't tell.
int ColumnsOf(char32_t c) {
    const int columns = ::wcwidth(static_cast<wchar_t>(c));
    return columns < 0 ? 1 : columns;
}

// The terminal's width, or the usual 80 where it can't be told.
int TerminalColumns(std::FILE* terminal) {
    winsize size{};
    if (::ioctl(fileno(terminal), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

}  // namespace

QString ProgressLine(int done, int total, double elapsedSeconds) {
    constexpr int kWidth = 40;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    QString line = u'[' + QString(filled, u'#') + QString(kWidth - filled, u'.') + u']' +
                   QStringLiteral(" %1/%2").arg(done).arg(total);
    // The first photos include starting up and say little about the rate.
    constexpr int kFewPhotos = 3;
    if (done < kFewPhotos || elapsedSeconds <= 0) return line;
    const double rate = done / elapsedSeconds;
    const auto left = static_cast<long long>((total - done) / rate + 0.5);
    line += QStringLiteral("  %1 photos/s  %2:%3 left")
                .arg(rate, 0, 'f', 1)
                .arg(left / 60)
                .arg(left % 60, 2, 10, QLatin1Char('0'));
    return line;
}

QString WithAlbum(const QString& line, const QString& album, int columns) {
    if (album.isEmpty()) return line;
    // A control character in a folder's name would move the cursor off the bar's line.
    QList<uint> path = album.toUcs4();
    for (uint& c : path)
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) c = u'?';
    const QString gap = QStringLiteral("  ");
    int room = columns - 1 - static_cast<int>(line.size() + gap.size());
    int width = 0;
    for (uint c : path) width += ColumnsOf(c);
    qsizetype from = 0;
    QString cut;
    if (width > room) {
        // The end of the path names the album; "…" stands for what is cut.
        cut = QStringLiteral("…");
        room -= 1;
        constexpr int kLeast = 4;
        if (room < kLeast) return line;
        from = path.size();
        for (int kept = 0; from > 0 && kept + ColumnsOf(path[from - 1]) <= room;)
            kept += ColumnsOf(path[--from]);
        // Whole names read better: the cut moves on to the next slash, where there is one.
        if (path[from - 1] != u'/')
            if (const qsizetype slash = path.indexOf(u'/', from); slash >= 0) from = slash;
    }
    return line + gap + cut +
           QString::fromUcs4(reinterpret_cast<const char32_t*>(path.constData()) + from,
                             path.size() - from);
}

ConsoleView::ConsoleView(bool writeIntoExistingFolder, bool openWhenDone, QString resultDir,
                         std::FILE* err)
    : writeIntoExistingFolder_(writeIntoExistingFolder),
      openWhenDone_(openWhenDone),
      resultDir_(std::move(resultDir)),
      err_(err),
      terminal_(isatty(fileno(err)) != 0) {}

void ConsoleView::print(const QString& text) {
    clearBar();
    std::fputs(text.toUtf8().constData(), err_);
    std::fputc('\n', err_);
    std::fflush(err_);
}

void ConsoleView::clearBar() {
    if (!barShown_) return;
    std::fputs("\r\033[K", err_);
    barShown_ = false;
}

bool ConsoleView::ConfirmExistingFolder() {
    if (writeIntoExistingFolder_) return true;
    print(QStringLiteral("brovanta: the thumbnail folder \"%1\" already exists (or cannot be "
                         "created); nothing was written. Use --yes to write into it.")
              .arg(resultDir_));
    return false;
}

bool ConsoleView::ConfirmExistingFolders(int albums) {
    if (writeIntoExistingFolder_) return true;
    if (albums == 1)
        print(QStringLiteral("brovanta: 1 album already has its thumbnail folder \"%1\"; nothing "
                             "was written. Use --yes to write into it.")
                  .arg(resultDir_));
    else
        print(QStringLiteral("brovanta: %1 albums already have their thumbnail folders \"%2\"; "
                             "nothing was written. Use --yes to write into them.")
                  .arg(QString::number(albums), resultDir_));
    return false;
}

void ConsoleView::BeginProgress(int total) {
    total_ = total;
    clock_.start();
    StepProgress(0);
}

void ConsoleView::StepProgress(int done) {
    if (!terminal_) return;
    QString line = ProgressLine(done, total_, clock_.nsecsElapsed() / 1e9);
    if (!album_.isEmpty()) line = WithAlbum(line, album_, TerminalColumns(err_));
    // The album's name can be shorter than the last one: clear what is left of the line.
    std::fprintf(err_, "\r%s\033[K", line.toUtf8().constData());
    std::fflush(err_);
    barShown_ = true;
}

void ConsoleView::NoteLinksNotFollowed(const QStringList& links) {
    for (const QString& link : links) print(QStringLiteral("brovanta: not followed: ") + link);
}

void ConsoleView::NotePhotosInThumbnailFolders(const QStringList& folders) {
    for (const QString& folder : folders)
        print(QStringLiteral("brovanta: left out, photos inside a thumbnail folder: ") + folder);
}

void ConsoleView::EndProgress() {
    clearBar();
    if (!whenDone_.isEmpty()) print(whenDone_);
}

void ConsoleView::ShowInfo(const QString& caption, const QString& text) {
    print(ForTerminal(caption) + u' ' + ForTerminal(text));
}

void ConsoleView::ShowNotice(const QString& text) {
    print(QStringLiteral("brovanta: ") + ForTerminal(text));
}

void ConsoleView::ShowFailure(const QString& text) {
    print(QStringLiteral("brovanta: ") + ForTerminal(text));
}

void ConsoleView::OpenDocument(const QString& path) {
    // The address, not the path: its bytes reach xdg-open whole whatever the name's
    // encoding.
    const QString url = LocalFileUrl(path).toString(QUrl::FullyEncoded);
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url}))
        print(QStringLiteral("brovanta: could not open %1 (is xdg-open installed?)")
                  .arg(NameForMessage(path)));
}

}  // namespace brovanta
