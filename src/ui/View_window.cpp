#include "View_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "desktopservices.h"
#include "failure.h"
#include "filenames.h"
#include "files.h"
#include "photocost.h"
#include "pictureimage.h"
#include "thumbnail.h"
#include "windowhelpers.h"

namespace brovanta {

namespace {
constexpr int kStatusHeight = 19;
constexpr int kFitExtraHeight = 48;
const QString kNoPhoto = QStringLiteral("—");

QLabel* MakePanel(QWidget* bar, const char* name, int left, int width) {
    auto* panel = Named<QLabel>(name, bar);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(left, 1, width, kStatusHeight - 1);
    return panel;
}

QImage DecodeAt(const QByteArray& bytes, const QString& name, int scale) {
    DecodedPhoto decoded = DecodeShownPhoto(bytes, name, scale);
    if (!decoded.picture)
        throw Failure(decoded.decodeError.isEmpty()
                          ? QCoreApplication::translate("brovanta::TViewForm",
                                                        "Не удаётся декодировать фотографию")
                          : decoded.decodeError);
    return ToImage(*decoded.picture);
}
}  // namespace

void LoadPreviewPicture(const QDir& folder, const QString& name, int scale, PhotoHolder& holder) {
    QByteArray bytes = ReadWholeFile(folder.filePath(name), qint64(kMaxPhotoFileBytes));
    QImage image = DecodeAt(bytes, name, scale);
    holder = PhotoHolder{name, std::move(bytes), scale, std::move(image)};
}

TViewForm::TViewForm(DesktopServices& desktop, const PhotoListAccess& photos, PreviewHost& host,
                     QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      desktop_(desktop),
      photos_(photos),
      host_(host) {
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(tr("View window"));
    // The main window hands the focus back to its file list when it shows the preview;
    // the desktop must not give the new window the focus after that.
    setAttribute(Qt::WA_ShowWithoutActivating);
    Image1 = Named<ImageArea>("Image1", ImageArea::Placement::TopLeft, this);
    Image1->installEventFilter(this);
    StatusBar1 = Named<QWidget>("StatusBar1", this);
    sizePanel_ = MakePanel(StatusBar1, "Panel0", 0, 115);
    namePanel_ = MakePanel(StatusBar1, "Panel1", 117, 150);
    sizePanel_->setText(tr("Объём файла: ") + kNoPhoto);
    namePanel_->setText(tr("Имя файла: ") + kNoPhoto);
    setFixedSize(345, 273);
    KeepNormalState(this);
}

void TViewForm::ShowPhoto(const QString& name) {
    LoadPreviewPicture(QDir(photos_.CurrentFolder()), name, host_.ThumbnailScale(), holder_);
    Image1->setImage(holder_.image);
    ApplyPreviewScale();
    SetNameText(name);
    SetSizeText(name);
}

void TViewForm::ApplyPreviewScale() {
    if (!holder_.loaded()) return;
    const int scale = host_.ThumbnailScale();
    if (holder_.scale != scale) {
        holder_.image = DecodeAt(holder_.bytes, holder_.name, scale);
        holder_.scale = scale;
        Image1->setImage(holder_.image);
    }
    Image1->update();
    if (!host_.FitToPicture()) return;
    // The outer size counts title bar and frame; the client area is what is left.
    const QSize frame = FrameSize();
    fittedFrame_ = frame;
    const int width = std::max(1, holder_.image.width() - frame.width());
    const int height =
        std::max(kStatusHeight, holder_.image.height() + kFitExtraHeight - frame.height());
    if (size() != QSize(width, height)) setFixedSize(width, height);
}

QSize TViewForm::FrameSize() const {
    return frameGeometry().size() - geometry().size();
}

void TViewForm::TryApplyPreviewScale() {
    try {
        ApplyPreviewScale();
    } catch (const Failure& failure) {
        desktop_.showFailure(this, failure.message());
    }
}

QString TViewForm::SelectedName() const {
    const int index = photos_.SelectedIndex();
    return index >= 0 && index < photos_.PhotoCount() ? photos_.PhotoName(index) : QString();
}

void TViewForm::SetNameText(const QString& name) {
    namePanel_->setText(tr("Имя файла: ") + DisplayName(name));
}

void TViewForm::SetSizeText(const QString& name) {
    sizePanel_->setText(tr("Объём файла: ") + FileSizeText(QDir(photos_.CurrentFolder()), name));
}

// Every activation reads the photo again, so a file changed on disk shows its new
// content. With no photo selected the preview keeps what it shows.
void TViewForm::LoadSelected() {
    if (busy_) return;
    const QString name = SelectedName();
    if (name.isEmpty()) return;
    try {
        LoadPreviewPicture(QDir(photos_.CurrentFolder()), name, host_.ThumbnailScale(), holder_);
        Image1->setImage(holder_.image);
        lastActivationFailure_.clear();
        SetNameText(name);
        ApplyPreviewScale();
    } catch (const Failure& failure) {
        const QString key = name + u'\n' + failure.message();
        if (key == lastActivationFailure_) return;
        lastActivationFailure_ = key;
        desktop_.showFailure(this, failure.message());
    }
}

void TViewForm::FormResize() {
    const QString name = SelectedName();
    if (name.isEmpty()) return;
    SetNameText(name);
    SetSizeText(name);
}

void TViewForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) LoadSelected();
}

void TViewForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Image1->setGeometry(0, 0, width(), height() - kStatusHeight);
    StatusBar1->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
    if (isVisible()) FormResize();
}

void TViewForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame's size is known once the window is on screen; fit again then.
    QTimer::singleShot(0, this, [this] { TryApplyPreviewScale(); });
}

// A desktop frames a new window only after it is shown: the first paint that sees
// another frame than the last fit allowed for fits the window again.
void TViewForm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (holder_.loaded() && host_.FitToPicture() && FrameSize() != fittedFrame_)
        QTimer::singleShot(0, this, [this] { TryApplyPreviewScale(); });
}

void TViewForm::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    host_.PreviewClosedByUser();
    event->accept();
}

// The wheel neither moves through the list nor changes the scale.
void TViewForm::wheelEvent(QWheelEvent* event) {
    TryApplyPreviewScale();
    event->accept();
}

// The picture acts as a title bar: dragging it moves the window, clicks change nothing.
bool TViewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Image1) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                dragging_ = true;
                dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            return true;
        }
        case QEvent::MouseMove:
            if (dragging_)
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
            return true;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            return true;
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace brovanta
