#include "consoleview.h"

#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <unistd.h>

#include "filenames.h"
#include "folderlisting.h"

namespace brovanta {
namespace {

// Message texts hold "\n\r" pairs meant for message boxes; a terminal wants plain lines.
QString ForTerminal(QString text) {
    text.remove(u'\r');
    return text.trimmed();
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

void ConsoleView::BeginProgress(int total) {
    total_ = total;
    clock_.start();
    StepProgress(0);
}

void ConsoleView::StepProgress(int done) {
    if (!terminal_) return;
    const QString line = ProgressLine(done, total_, clock_.nsecsElapsed() / 1e9);
    // The line can only grow, but clear what is left of it all the same.
    std::fprintf(err_, "\r%s\033[K", line.toUtf8().constData());
    std::fflush(err_);
    barShown_ = true;
}

void ConsoleView::EndProgress() {
    clearBar();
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
