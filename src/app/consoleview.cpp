#include "consoleview.h"

#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace brovanta {
namespace {

// Message texts hold "\n\r" pairs meant for message boxes; a terminal wants plain lines.
QString ForTerminal(QString text) {
    text.remove(u'\r');
    return text.trimmed();
}

}  // namespace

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
    StepProgress(0);
}

void ConsoleView::StepProgress(int done) {
    if (!terminal_) return;
    constexpr int kWidth = 40;
    const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
    const QString bar = QString(filled, u'#') + QString(kWidth - filled, u'.');
    std::fprintf(err_, "\r[%s] %d/%d", bar.toUtf8().constData(), done, total_);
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
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
        print(QStringLiteral("brovanta: could not open %1 (is xdg-open installed?)").arg(path));
}

}  // namespace brovanta
