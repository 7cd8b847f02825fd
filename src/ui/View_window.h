#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "imagearea.h"
#include "photolistaccess.h"

namespace brovanta {

class DesktopServices;

// What the preview asks of the main window besides its photo list.
class PreviewHost {
public:
    virtual ~PreviewHost() = default;
    virtual int ThumbnailScale() const = 0;
    virtual bool FitToPicture() const = 0;
    // The preview was closed by its own close box.
    virtual void PreviewClosedByUser() = 0;
};

// The preview's picture holder: a photo's compressed bytes and the picture decoded
// from them at one scale, so a change of scale decodes again without reading the file.
struct PhotoHolder {
    QString name;
    QByteArray bytes;
    int scale = -1;
    QImage image;
    bool loaded() const { return !image.isNull(); }
};

// Reads the photo file `name` in `folder` (a held path, so a name that is not UTF-8 is
// found) and decodes it at 1/2^scale, upright, as the run's thumbnail at that scale (a
// JPEG or a photo in another format). Throws Failure and leaves `holder` as it was.
void LoadPreviewPicture(const QDir& folder, const QString& name, int scale, PhotoHolder& holder);

// The preview window: the selected photo at the thumbnail's size, with its file size
// and name below. Dragging the picture moves the window.
class TViewForm : public QWidget {
    Q_OBJECT
public:
    TViewForm(DesktopServices& desktop, const PhotoListAccess& photos, PreviewHost& host,
              QWidget* parent = nullptr);

    // Loads the photo, applies the scale and sets both status texts; throws Failure
    // and keeps picture, size and texts when the photo cannot be loaded.
    void ShowPhoto(const QString& name);
    // Decodes at the thumbnail scale if needed and, when fitting, sizes the window to
    // the picture: outer width = picture width, outer height = picture height + 48.
    void ApplyPreviewScale();
    // Loads the photo selected in the main window, as every activation does. A failure
    // is shown once; the same failure again (its box's closing activates the window
    // once more) is not shown again.
    void LoadSelected();
    void SetBusy(bool busy) { busy_ = busy; }

    QString SizeText() const { return sizePanel_->text(); }
    QString NameText() const { return namePanel_->text(); }
    const QImage& PictureImage() const { return holder_.image; }

    ImageArea* Image1;  // the photo, at the thumbnail's size

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormResize();
    void TryApplyPreviewScale();
    // Outer size less client size: what the desktop's frame adds.
    QSize FrameSize() const;
    void SetNameText(const QString& name);
    void SetSizeText(const QString& name);
    QString SelectedName() const;

    DesktopServices& desktop_;  // where a photo that cannot be shown is reported
    const PhotoListAccess& photos_;
    PreviewHost& host_;
    PhotoHolder holder_;
    QWidget* StatusBar1;  // the file's size and name, under the photo
    QLabel* sizePanel_;
    QLabel* namePanel_;
    QPoint dragOffset_;
    bool dragging_ = false;
    bool busy_ = false;
    QString lastActivationFailure_;
    QSize fittedFrame_;  // the frame the last fit allowed for
};

}  // namespace brovanta
