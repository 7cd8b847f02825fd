#pragma once

#include <QSize>
#include <QString>

#include "galleryrunview.h"

namespace brovanta {

// A run's view that shows nothing and answers the run's two questions as it is set. The
// benchmarks time the run through it; the tests' views build on it. It needs the run's
// headers only, never GoogleTest.
class QuietView : public GalleryRunView {
public:
    bool confirmAnswer = true;  // write into a thumbnail folder that is already there?
    bool viewAnswer = false;    // open the finished page?
    bool showsPictures = true;  // a view that shows none is spared decoding kept thumbnails
    QSize partShown;            // the most of a picture shown, from its middle; invalid: all

    bool ConfirmExistingFolder() override { return confirmAnswer; }
    bool ShowsPictures() const override { return showsPictures; }
    QSize PicturePartShown() const override { return partShown; }
    void BeginProgress(int) override {}
    void ShowCurrentPhoto(const Picture*) override {}
    void StepProgress(int) override {}
    void EndProgress() override {}
    void ShowInfo(const QString&, const QString&) override {}
    void ShowNotice(const QString&) override {}
    void ShowFailure(const QString&) override {}
    bool AskViewResult() override { return viewAnswer; }
    void OpenDocument(const QString&) override {}
};

}  // namespace brovanta
