/*
 * Builds a small window of fixed size and drives it through a gallery run. BeginProgress clears
 * what the run before left in the bar, the picture and the album line, then shows the window;
 * ShowCurrentPhoto, StepProgress and ShowAlbum each change one control and repaint it at once,
 * without waiting for the event loop; EndProgress only hides the window, so it can serve the next
 * run. VisiblePart touches no widget and cuts the image that ShowCurrentPhoto takes. Closing
 * depends on running_ alone, which neither BeginProgress nor EndProgress changes.
 */
#include "unit2.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <algorithm>

#include "pictureimage.h"
#include "windowhelpers.h"

namespace brovanta {
TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(tr("Процесс..."));
    setFixedSize(514, 181);
    KeepNormalState(this);

    auto* GroupBox1 = Named<QGroupBox>("GroupBox1", this);
    GroupBox1->setGeometry(0, 0, 514, 181);

    // A child of the window, made after GroupBox1 and so stacked above it; made earlier, it would
    // lie under the group box.
    ProgressBar1 = Named<QProgressBar>("ProgressBar1", this);
    ProgressBar1->setGeometry(9, 15, 496, 28);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);

    auto* Panel1 = Named<QFrame>("Panel1", GroupBox1);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(181, 51, 151, 121);

    // Panel1's line of 1 on each side leaves 151 - 2 by 121 - 2, which is kShownSize, 149 by 119.
    Image1 = Named<ImageArea>("Image1", ImageArea::Placement::Centre, Panel1);
    Image1->setGeometry(QRect(QPoint(1, 1), kShownSize));

    // Left of the picture, where a run of one folder shows nothing.
    AlbumLabel = Named<QLabel>("AlbumLabel", GroupBox1);
    AlbumLabel->setGeometry(9, 51, 166, 40);
    AlbumLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AlbumLabel->setTextFormat(Qt::PlainText);
    AlbumLabel->hide();
}

void TProgressForm::BeginProgress(int total) {
    // Qt draws a range of 0..0 as a busy indicator; an empty run shows an empty bar.
    ProgressBar1->setRange(0, std::max(total, 1));
    ProgressBar1->setValue(0);
    Image1->setImage({});
    AlbumLabel->clear();
    AlbumLabel->hide();
    CentreOnDesktop(this);
    show();
    raise();
}

void TProgressForm::ShowCurrentPhoto(const QImage& image) {
    Image1->setImage(image);
    Image1->repaint();
}

QImage TProgressForm::VisiblePart(const Picture& picture) {
    return ToImage(MiddleOf(picture, kShownSize.width(), kShownSize.height()));
}

void TProgressForm::StepProgress(int done) {
    ProgressBar1->setValue(done);
    ProgressBar1->repaint();
}

void TProgressForm::ShowAlbum(const QString& album) {
    // A long path keeps its start and its own name.
    const QString shown =
        AlbumLabel->fontMetrics().elidedText(album, Qt::ElideMiddle, AlbumLabel->width());
    AlbumLabel->setText(tr("Альбом:") + u'\n' + shown);
    AlbumLabel->show();
    AlbumLabel->repaint();
}

void TProgressForm::EndProgress() {
    hide();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    if (running_)
        event->ignore();
    else
        event->accept();
}

}  // namespace brovanta
