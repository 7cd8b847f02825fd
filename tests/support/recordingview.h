#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "quietview.h"

namespace brovanta {

// Stands in for the user interface of a run (for tests that link the gallery). It notes
// every call in `calls`, in order: "Confirm", "Confirm 2 albums", "Begin 3", "Show 80x60"
// ("Show none" when nothing decoded), "Step 1", "Album a/b", "Links x → /y",
// "In thumbnail folders a/lowsrc/b", "End",
// "Info caption|text", "Notice text", "Failure text", "Ask", "Open path"; keeps the parts
// that tests look at most apart; and answers the two questions as the test sets them
// (yes to both unless told otherwise).
class RecordingView : public QuietView {
public:
    RecordingView() { viewAnswer = true; }

    QStringList calls;
    QStringList notices;       // the texts of ShowNotice
    QStringList failures;      // the texts of ShowFailure
    std::vector<QSize> shown;  // every picture shown; an invalid size when nothing decoded
    int askedExistingFolder = 0;
    int steps = 0;  // the last progress step
    bool ended = false;

    bool ConfirmExistingFolder() override {
        calls << QStringLiteral("Confirm");
        ++askedExistingFolder;
        return confirmAnswer;
    }
    bool ConfirmExistingFolders(int albums) override {
        calls << QStringLiteral("Confirm %1 albums").arg(albums);
        ++askedExistingFolder;
        return confirmAnswer;
    }
    void ShowAlbum(const QString& album) override { calls << QStringLiteral("Album ") + album; }
    void NoteLinksNotFollowed(const QStringList& links) override {
        calls << QStringLiteral("Links ") + links.join(QStringLiteral(", "));
    }
    void NotePhotosInThumbnailFolders(const QStringList& folders) override {
        calls << QStringLiteral("In thumbnail folders ") + folders.join(QStringLiteral(", "));
    }
    void BeginProgress(int total) override { calls << QStringLiteral("Begin %1").arg(total); }
    void ShowCurrentPhoto(const Picture* p) override {
        shown.push_back(p ? QSize(p->width, p->height) : QSize());
        calls << (p ? QStringLiteral("Show %1x%2").arg(p->width).arg(p->height)
                    : QStringLiteral("Show none"));
    }
    void StepProgress(int done) override {
        steps = done;
        calls << QStringLiteral("Step %1").arg(done);
    }
    void EndProgress() override {
        ended = true;
        calls << QStringLiteral("End");
    }
    void ShowInfo(const QString& caption, const QString& text) override {
        calls << QStringLiteral("Info ") + caption + u'|' + text;
    }
    void ShowNotice(const QString& text) override {
        notices << text;
        calls << QStringLiteral("Notice ") + text;
    }
    void ShowFailure(const QString& text) override {
        failures << text;
        calls << QStringLiteral("Failure ") + text;
    }
    bool AskViewResult() override {
        calls << QStringLiteral("Ask");
        return viewAnswer;
    }
    void OpenDocument(const QString& path) override { calls << QStringLiteral("Open ") + path; }
};

}  // namespace brovanta
