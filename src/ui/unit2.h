#pragma once

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "imagearea.h"
#include "picture.h"

namespace brovanta {

// The progress window of a gallery run: a bar counting the converted photos and the
// photo being converted, centred at its own size in a small picture area; in a run over
// a tree of albums also the album being made, beside the picture.
class TProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    void BeginProgress(int total);
    void ShowCurrentPhoto(const QImage& image);
    // Image1's size, inside Panel1's bevel: a larger photo shows only its middle.
    static constexpr QSize kShownSize{149, 119};
    // The part of `picture` that Image1 shows: its middle, at most kShownSize.
    // Safe on any thread, so that a run cuts it out without waiting for the GUI.
    static QImage VisiblePart(const Picture& picture);
    void StepProgress(int done);
    // `album` as people read it; the line stays hidden in a run of one folder.
    void ShowAlbum(const QString& album);
    void EndProgress();
    // While a run converts, the window cannot be closed.
    void SetRunning(bool running) { running_ = running; }

    QProgressBar* ProgressBar1;  // photos converted so far
    ImageArea* Image1;           // the photo being converted
    QLabel* AlbumLabel;          // the album being made

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool running_ = false;
};

}  // namespace brovanta
