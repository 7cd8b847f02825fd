#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "galleryrunview.h"

namespace brovanta {

// The progress line: a bar, the count, and once a few photos are done the rate and the
// time left at that rate ("[###...] 12/48  3.4 photos/s  0:11 left").
QString ProgressLine(int done, int total, double elapsedSeconds);

// The progress line with the album being made after it, its path cut from the left
// ("…/b/c") so that the line fits in `columns` without reaching the last one, where a
// terminal would wrap it; the line alone when too little of the path would be left.
QString WithAlbum(const QString& line, const QString& album, int columns);

// The command line's view of a run: a progress bar on a terminal, messages on
// standard error, questions answered by the options given.
class ConsoleView : public GalleryRunView {
public:
    ConsoleView(bool writeIntoExistingFolder, bool openWhenDone, QString resultDir,
                std::FILE* err = stderr);

    bool ConfirmExistingFolder() override;
    bool ConfirmExistingFolders(int albums) override;
    void BeginProgress(int total) override;
    void ShowCurrentPhoto(const Picture*) override {}
    bool ShowsPictures() const override { return false; }
    void StepProgress(int done) override;
    void ShowAlbum(const QString& album) override { album_ = album; }
    void NoteLinksNotFollowed(const QStringList& links) override;
    void NotePhotosInThumbnailFolders(const QStringList& folders) override;
    void EndProgress() override;
    void ShowInfo(const QString& caption, const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ShowFailure(const QString& text) override;
    bool AskViewResult() override { return openWhenDone_; }
    void OpenDocument(const QString& path) override;
    // A line of the command line's own, said once the progress ends, before the run's
    // last words; none when empty.
    void SayWhenDone(QString line) { whenDone_ = std::move(line); }
    // The files a tree's walk left out for their format become that line, in the words
    // `say` makes of them.
    void SayOfFilesLeftOut(std::function<QString(const QStringList&)> say) {
        sayOfFilesLeftOut_ = std::move(say);
    }
    void NoteFilesLeftOut(const QStringList& files) override {
        if (sayOfFilesLeftOut_) SayWhenDone(sayOfFilesLeftOut_(files));
    }

private:
    void print(const QString& text);
    void clearBar();

    bool writeIntoExistingFolder_;
    bool openWhenDone_;
    QString resultDir_;
    std::FILE* err_;
    bool terminal_;
    bool barShown_ = false;
    int total_ = 0;
    QString album_;  // the album being made, shown on the bar; empty for the top one
    QElapsedTimer clock_;
    QString whenDone_;
    std::function<QString(const QStringList&)> sayOfFilesLeftOut_;
};

}  // namespace brovanta
