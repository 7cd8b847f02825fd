/*
 * A view for tests that shows nothing and never waits for an answer: notices go into one list and
 * every other call into a second, both in call order.
 */
#pragma once

#include <QStringList>

#include "galleryrunview.h"

// Records what a writer tells the user; the writers use nothing but ShowNotice.
class RecordingView : public brovanta::GalleryRunView {
public:
    QStringList notices;
    // Holds method names, except for ShowFailure, which adds its text.
    QStringList others;

    // The comma operator records the call, then yields false, so the question counts as declined.
    bool ConfirmExistingFolder() override { return note(u"ConfirmExistingFolder"), false; }
    void BeginProgress(int) override { note(u"BeginProgress"); }
    void ShowCurrentPhoto(const brovanta::Picture*) override { note(u"ShowCurrentPhoto"); }
    void StepProgress(int) override { note(u"StepProgress"); }
    void EndProgress() override { note(u"EndProgress"); }
    void ShowInfo(const QString&, const QString&) override { note(u"ShowInfo"); }
    void ShowNotice(const QString& text) override { notices << text; }
    void ShowFailure(const QString& text) override { others << text; }
    bool AskViewResult() override { return note(u"AskViewResult"), false; }
    void OpenDocument(const QString&) override { note(u"OpenDocument"); }

private:
    void note(QStringView what) { others << what.toString(); }
};
