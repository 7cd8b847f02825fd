#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "galleryrunview.h"

namespace brovanta {

// The progress line: a bar, the count, and once a few photos are done the rate and the
// time left at that rate ("[###...] 12/48  3.4 photos/s  0:11 left").
QString ProgressLine(int done, int total, double elapsedSeconds);

// The command line's view of a run: a progress bar on a terminal, messages on
// standard error, questions answered by the options given.
class ConsoleView : public GalleryRunView {
public:
    ConsoleView(bool writeIntoExistingFolder, bool openWhenDone, QString resultDir,
                std::FILE* err = stderr);

    bool ConfirmExistingFolder() override;
    void BeginProgress(int total) override;
    void ShowCurrentPhoto(const Picture*) override {}
    bool ShowsPictures() const override { return false; }
    void StepProgress(int done) override;
    void EndProgress() override;
    void ShowInfo(const QString& caption, const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ShowFailure(const QString& text) override;
    bool AskViewResult() override { return openWhenDone_; }
    void OpenDocument(const QString& path) override;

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
    QElapsedTimer clock_;
};

}  // namespace brovanta
